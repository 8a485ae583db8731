// Sub-commands of tessellan-cli. Each takes the arguments after its own name
// and returns the exit status.
#pragma once

#include <string>
#include <vector>

namespace tessellan::cli {

using Args = std::vector<std::string>;

int ProjectCommand(const Args& args);
int ExtractCommand(const Args& args);
int DesignateCommand(const Args& args);
int RunCommand(const Args& args);
int InspectCommand(const Args& args);

// Writes a code page 932 text to standard error as UTF-8, with a line end.
void PrintError(const std::string& cp932);
// Writes "PAGE: message" to standard error: the page as given, the message
// (code page 932) as UTF-8.
void PrintPageError(const std::string& page, const std::string& cp932);
// A page a command could not read: an address, or a page too large or
// malformed to parse, with what went wrong ("PAGE: message"); any other file
// as "tessellan-cli: cannot read 'PAGE'".
void PrintReadFailure(const std::string& page, const std::string& cp932);

// A code page 932 text as a JSON string literal in UTF-8: only the double quote,
// the backslash and control characters are escaped.
std::string JsonString(const std::string& cp932);

}  // namespace tessellan::cli
