/*
 * Runs a program through the shell with its output redirected to two files in a temporary folder,
 * then gathers those files and the exit status into a CliResult.
 */
#include "cli_run.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Single quotes stop the shell from expanding anything; a quote inside closes them, adds an
// escaped one and reopens, so it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}
}  // namespace

// A file that cannot be opened reads as "", which lets a test compare with "" to check that no
// project was written.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::string MakeTempDir() {
    char tmpl[] = "/tmp/tessellan-test-XXXXXX";
    char* d = mkdtemp(tmpl);
    return d ? std::string(d) : std::string("/tmp");
}

CliResult RunCli(const std::vector<std::string>& args) { return RunProgram(TESSELLAN_CLI, args); }

CliResult RunProgram(const std::string& program, const std::vector<std::string>& args) {
    std::string dir = MakeTempDir();
    std::string cmd = Quote(program);
    for (const auto& a : args) cmd += " " + Quote(a);
    cmd += " >" + Quote(dir + "/out") + " 2>" + Quote(dir + "/err") + " </dev/null";
    CliResult r;
    int raw = std::system(cmd.c_str());
    // The raw value is a wait status, not the exit code; -1 means the shell did not exit normally.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(dir + "/out");
    r.err = ReadFile(dir + "/err");
    std::system(("rm -rf " + Quote(dir)).c_str());
    return r;
}
