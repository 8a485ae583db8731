// project new FILE / project show FILE
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/pages.h"
#include "project/messages.h"
#include "project/project_file.h"
#include "text/cp932.h"

namespace tessellan::cli {

namespace {

struct Printer {
    std::string out;
    void Int(const char* name, const int& v) { out += std::string(name) + "=" + std::to_string(v) + "\n"; }
    void Int(const char* name, const int& v, int, int) { Int(name, v); }
    void Ints(const char* name, const int* p, int n) {
        out += std::string(name) + "=";
        for (int i = 0; i < n; ++i) out += (i ? "," : "") + std::to_string(p[i]);
        out += "\n";
    }
    // An option written only when set: listed only then.
    void Ints(const char* name, const int* p, int n, int, int) {
        for (int i = 0; i < n; ++i)
            if (p[i] != 0) return Ints(name, p, n);
    }
    void Str(const char* name, const std::string& s) { out += std::string(name) + "=" + JsonString(s) + "\n"; }
    void Strs(const char* name, const std::string* p, int n) {
        out += std::string(name) + "=";
        for (int i = 0; i < n; ++i) out += (i ? "," : "") + JsonString(p[i]);
        out += "\n";
    }
};

int Usage() {
    std::fputs("usage: tessellan-cli project new FILE | project show FILE\n", stderr);
    return 2;
}

}  // namespace

int ProjectCommand(const Args& args) {
    if (args.size() != 2) return Usage();
    const std::string& path = args[1];
    if (args[0] == "new") {
        ProjectRecord rec;
        rec.m_strDocType = "tsp";
        if (!WriteFileReplacing(path, SaveProjectBytes(rec))) {
            PrintError(kMsgBadFile);
            return 1;
        }
        return 0;
    }
    if (args[0] == "show") {
        std::string bytes;
        ProjectRecord rec;
        // One that is not a regular file (a named pipe) is read within a
        // page's default time-out: nobody writing to it holds up nothing.
        bool timedOut = false;
        const long timeoutSeconds = PageOptions{}.timeoutSeconds;
        if (!ReadFileBytes(path, bytes, kMaxProjectFileBytes, nullptr, timeoutSeconds * 1000, &timedOut) ||
            LoadProjectBytes(bytes, rec) != ProjectLoad::Loaded) {
            if (timedOut) PrintPageError(path, "no answer within " + std::to_string(timeoutSeconds) + " s");
            else PrintError(kMsgNotForThisApp);
            return 1;
        }
        Printer p;
        VisitStoredMembers(rec, p);
        VisitExtensionMembers(rec, p);  // printed whether or not the file holds the block
        VisitSetOptions(rec, p);        // printed only where set
        std::fwrite(p.out.data(), 1, p.out.size(), stdout);
        return 0;
    }
    return Usage();
}

}  // namespace tessellan::cli
