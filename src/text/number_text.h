// Numbers as racing pages write them, read as the ASCII number they mean.
#pragma once

#include <string>
#include <string_view>

namespace tessellan {

// The text with the full-width forms of a number made ASCII and its thousands
// separators dropped: the full-width digits become "0".."9"; "－" (also
// written "−") before a digit (or before "．" and a digit) becomes "-", "．"
// next to a digit ".", and "，" between digits ","; a sign, point or comma
// elsewhere is no part of a number and stays. Then a comma between groups of
// digits whose first group has one to three digits and every later group
// three ("1,068.3", "12,345") is dropped. Every other character, and a comma
// that separates anything else ("1,2", "1234,567"), stays as it is, so a text
// with none of these keeps its bytes.
std::string AsciiNumberText(std::string_view text);

}  // namespace tessellan
