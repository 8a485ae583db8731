// tessellan-cli: the batch front end over the same core calls as the window.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "text/cp932.h"

namespace tessellan::cli {

void PrintError(const std::string& cp932) {
    std::string utf8 = Cp932ToUtf8(cp932);
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    std::fputc('\n', stderr);
}

void PrintPageError(const std::string& page, const std::string& cp932) {
    std::string line = page + ": " + Cp932ToUtf8(cp932) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// A code page 932 text as a JSON string literal in UTF-8.
std::string JsonString(const std::string& cp932) {
    std::string utf8 = Cp932ToUtf8(cp932);
    std::string out = "\"";
    for (unsigned char c : utf8) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20) out += Format("\\u%04x", c);
                else out.push_back(static_cast<char>(c));
        }
    }
    return out + "\"";
}

}  // namespace tessellan::cli

namespace {

const char kUsage[] =
    "usage: tessellan-cli COMMAND ...\n"
    "  project new FILE        write a project holding every default\n"
    "  project show FILE       print every stored member of a project\n"
    "  extract PAGE [--cell-break CHAR] [--json]\n"
    "                          print the CSV text (or the grid as JSON) of a page\n"
    "  designate PROJECT PAGE [options]\n"
    "                          designate cells of PAGE and store them in PROJECT\n"
    "  run PROJECT PAGE... [--out-dir DIR] [--views]\n"
    "                          update the project on each page and write the index files\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace tessellan::cli;
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string command = argv[1];
    Args args(argv + 2, argv + argc);
    if (command == "project") return ProjectCommand(args);
    if (command == "extract") return ExtractCommand(args);
    if (command == "designate") return DesignateCommand(args);
    if (command == "run") return RunCommand(args);
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::fprintf(stderr, "tessellan-cli: unknown command '%s'\n", command.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}
