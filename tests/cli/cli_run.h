// Runs tessellan-cli with arguments and captures its output and exit status.
#pragma once

#include <string>
#include <vector>

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

CliResult RunCli(const std::vector<std::string>& args);
// The same with another copy of the program.
CliResult RunProgram(const std::string& program, const std::vector<std::string>& args);

// A fresh temporary folder for one test, removed by the caller when wanted.
std::string MakeTempDir();
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// The words of a command line written as one text, split at blanks.
std::vector<std::string> Words(const std::string& text);
