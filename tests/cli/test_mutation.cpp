// The mutation suite: a project designated on one page of a site, run on a
// next page made the way sites change theirs, writes the true lines or refuses
// the race; never another line. Every case is data under
// tests/fixtures/mutation/ (see its README.txt): the case folders, and each site
// file under sites/ taken with each edit of edits.txt. A case listed in
// known_faults.txt is reported as a known fault while it fails, and fails once
// it passes, so the list only shrinks.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "cli_run.h"
#include "table/page_charset.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = fs::path(TESSELLAN_FIXTURES) / "mutation";

// One step of an edit: an operation and its argument, as written.
struct EditOp {
    std::string op, arg;
};

// A case as its files give it: the site's part (pages, options, lines,
// anchors) and the edit made to the next page with what it must give.
struct MutationCase {
    std::string name;
    std::string cls;                 // the class of the issue it stands for, "-" for none
    fs::path folder;                 // paths are relative to the file that names them
    fs::path designated, next;       // next empty: the designated page itself
    std::string options;             // designate's options
    std::string file;                // the index file compared
    fs::path right, fewer, lines;    // the true lines; without the last runner; the exact lines of a refusal
    std::string expect = "right";    // right, fewer, refused, partial, right-or-refused
    std::string message;             // a part of the refusal's message
    std::map<std::string, std::string> anchors;
    std::vector<EditOp> ops;
    std::set<std::string> skips;     // edits that do not apply to a site
    std::map<std::string, std::string> expects;  // a site's own expectation of an edit
};

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// "key rest of the line"; the key alone gives an empty rest. "\n" in the rest
// stands for a line break (an anchor spanning lines of the page).
void SplitKey(const std::string& line, std::string& key, std::string& rest) {
    const std::size_t sp = line.find_first_of(" \t");
    key = line.substr(0, sp);
    rest = sp == std::string::npos ? "" : Trim(line.substr(sp));
    for (std::size_t at = rest.find("\\n"); at != std::string::npos; at = rest.find("\\n", at + 1))
        rest.replace(at, 2, "\n");
}

bool IsOp(const std::string& key) {
    static const std::set<std::string> ops = {"insert-before", "insert-after", "remove",      "replace",
                                              "replace-in",    "column-first", "page"};
    return ops.count(key) > 0;
}

// Reads the keys of a site or case file into c; false with the reason in error.
bool ReadCaseLines(const fs::path& path, MutationCase& c, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path.string();
        return false;
    }
    c.folder = path.parent_path();
    for (std::string raw; std::getline(in, raw);) {
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        std::string key, rest;
        SplitKey(line, key, rest);
        if (key == "class") c.cls = rest;
        else if (key == "designated") c.designated = c.folder / rest;
        else if (key == "next") c.next = c.folder / rest;
        else if (key == "options") c.options = rest;
        else if (key == "file") c.file = rest;
        else if (key == "right") c.right = c.folder / rest;
        else if (key == "fewer") c.fewer = c.folder / rest;
        else if (key == "lines") c.lines = c.folder / rest;
        else if (key == "expect") {
            std::string edit, kind;
            SplitKey(rest, edit, kind);
            if (kind.empty()) c.expect = edit;
            else c.expects[edit] = kind;
        } else if (key == "message") c.message = rest;
        else if (key == "skip") {
            std::string edit, why;
            SplitKey(rest, edit, why);
            c.skips.insert(edit);
        } else if (key == "anchor") {
            std::string name, text;
            SplitKey(rest, name, text);
            c.anchors[name] = text;
        } else if (IsOp(key)) c.ops.push_back({key, rest});
        else {
            error = path.string() + ": unknown key " + key;
            return false;
        }
    }
    return true;
}

struct Edit {
    std::string name, cls, expect;
    std::vector<EditOp> ops;
};

std::vector<Edit> ReadEdits(const fs::path& path) {
    std::vector<Edit> edits;
    std::ifstream in(path);
    for (std::string raw; std::getline(in, raw);) {
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        std::string key, rest;
        SplitKey(line, key, rest);
        if (key == "edit") {
            std::istringstream words(rest);
            Edit e;
            words >> e.name >> e.cls >> e.expect;
            edits.push_back(e);
        } else if (!edits.empty()) {
            edits.back().ops.push_back({key, rest});
        }
    }
    return edits;
}

// Every case: the folders under cases/, then each site with each edit.
std::vector<MutationCase> AllCases() {
    std::vector<MutationCase> all;
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(kRoot / "cases"))
        if (entry.is_directory()) folders.push_back(entry.path());
    std::sort(folders.begin(), folders.end());
    for (const fs::path& folder : folders) {
        MutationCase c;
        c.name = folder.filename().string();
        std::string error;
        if (!ReadCaseLines(folder / "case.txt", c, error)) c.message = "BROKEN " + error;
        all.push_back(c);
    }
    const std::vector<Edit> edits = ReadEdits(kRoot / "edits.txt");
    std::vector<fs::path> sites;
    for (const auto& entry : fs::directory_iterator(kRoot / "sites"))
        if (entry.path().extension() == ".txt") sites.push_back(entry.path());
    std::sort(sites.begin(), sites.end());
    for (const fs::path& sitePath : sites) {
        MutationCase site;
        std::string error;
        if (!ReadCaseLines(sitePath, site, error)) site.message = "BROKEN " + error;
        for (const Edit& e : edits) {
            if (site.skips.count(e.name)) continue;
            MutationCase c = site;
            c.name = sitePath.stem().string() + "/" + e.name;
            c.cls = e.cls;
            c.expect = site.expects.count(e.name) ? site.expects.at(e.name) : e.expect;
            c.ops = e.ops;
            all.push_back(c);
        }
    }
    return all;
}

// known_faults.txt: "case class" a line.
std::map<std::string, std::string> KnownFaults() {
    std::map<std::string, std::string> known;
    std::ifstream in(kRoot / "known_faults.txt");
    for (std::string raw; std::getline(in, raw);) {
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        std::string name, cls;
        SplitKey(line, name, cls);
        known[name] = cls;
    }
    return known;
}

// The page as UTF-8 with its declaration saying so, so that edits written in
// UTF-8 fit every page whatever its charset.
std::string AsUtf8Page(const std::string& bytes) {
    const std::string text = tessellan::DecodePageToUtf8(bytes);
    static const std::regex declared(R"((charset\s*=\s*["']?)[-A-Za-z0-9_]+)", std::regex::icase);
    return std::regex_replace(text, declared, "$1UTF-8");
}

// The texts {name} stands for in an edit: the site's anchors, "body" (the
// <body> tag) and "whole" (the horse table from its anchor "table" to its end).
bool AnchorText(const MutationCase& c, const std::string& page, const std::string& name, std::string& out) {
    if (name == "body") {
        static const std::regex body("<body[^>]*>", std::regex::icase);
        std::smatch m;
        if (!std::regex_search(page, m, body)) return false;
        out = m.str();
        return true;
    }
    if (name == "whole") {
        std::string open;
        if (!AnchorText(c, page, "table", open)) return false;
        const std::size_t at = page.find(open), end = page.find("</table>", at);
        if (at == std::string::npos || end == std::string::npos) return false;
        out = page.substr(at, end + 8 - at);
        return true;
    }
    const auto it = c.anchors.find(name);
    if (it == c.anchors.end() || page.find(it->second) == std::string::npos) return false;
    out = it->second;
    return true;
}

// text with every {name} replaced by its anchor's text.
bool Expand(const MutationCase& c, const std::string& page, const std::string& text, std::string& out,
            std::string& error) {
    out.clear();
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t open = text.find('{', pos), close = text.find('}', open);
        if (open == std::string::npos || close == std::string::npos) {
            out += text.substr(pos);
            break;
        }
        std::string anchor;
        if (!AnchorText(c, page, text.substr(open + 1, close - open - 1), anchor)) {
            error = "anchor " + text.substr(open, close - open + 1) + " not on the page";
            return false;
        }
        out += text.substr(pos, open - pos) + anchor;
        pos = close + 1;
    }
    return true;
}

// "FROM => TO".
bool Pair(const std::string& arg, std::string& from, std::string& to) {
    const std::size_t at = arg.find(" => ");
    if (at == std::string::npos) return false;
    from = arg.substr(0, at);
    to = arg.substr(at + 4);
    return true;
}

bool ApplyOp(const MutationCase& c, const EditOp& e, std::string& page, std::string& error) {
    if (e.op == "page") {
        page = AsUtf8Page(ReadFile((c.folder / e.arg).string()));
        if (page.empty()) error = "page " + e.arg + " not found";
        return !page.empty();
    }
    if (e.op == "column-first") {
        std::string th, td, table;
        if (!Pair(e.arg, th, td) || !AnchorText(c, page, "whole", table)) {
            error = "column-first needs TH => TD and the anchor table";
            return false;
        }
        static const std::regex headRow(R"((<tr[^>]*>\s*)(<th))", std::regex::icase);
        static const std::regex bodyRow(R"((<tr[^>]*>\s*)(<td))", std::regex::icase);
        std::string edited = std::regex_replace(table, headRow, "$1" + th + "$2");
        edited = std::regex_replace(edited, bodyRow, "$1" + td + "$2");
        page.replace(page.find(table), table.size(), edited);
        return true;
    }
    std::string name = e.arg, text;
    const std::size_t sp = e.arg.find(' ');
    if (sp != std::string::npos) {
        name = e.arg.substr(0, sp);
        text = e.arg.substr(sp + 1);
    }
    std::string anchor;
    if (!AnchorText(c, page, name, anchor)) {
        error = "anchor {" + name + "} not on the page";
        return false;
    }
    const std::size_t at = page.find(anchor);
    if (e.op == "replace-in") {
        std::string from, to, edited = anchor;
        if (!Pair(text, from, to) || from.empty()) {
            error = "replace-in needs ANCHOR FROM => TO";
            return false;
        }
        for (std::size_t p = edited.find(from); p != std::string::npos; p = edited.find(from, p + to.size()))
            edited.replace(p, from.size(), to);
        page.replace(at, anchor.size(), edited);
        return true;
    }
    std::string expanded;
    if (!Expand(c, page, text, expanded, error)) return false;
    if (e.op == "insert-before") page.insert(at, expanded);
    else if (e.op == "insert-after") page.insert(at + anchor.size(), expanded);
    else if (e.op == "remove") page.erase(at, anchor.size());
    else if (e.op == "replace") page.replace(at, anchor.size(), expanded);
    return true;
}

// What gtest prints of a case: its name.
void PrintTo(const MutationCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Runs one case; "" when it holds, else what went wrong.
std::string RunCase(const MutationCase& c) {
    if (c.message.rfind("BROKEN ", 0) == 0) return c.message;
    const std::string dir = MakeTempDir();
    struct Cleanup {
        std::string dir;
        ~Cleanup() {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    } cleanup{dir};

    // The project, designated once for every case of the same page and options
    // (cases run side by side: two may designate the same at once).
    static std::mutex projectsLock;
    static std::map<std::string, std::pair<bool, std::string>> projects;
    const std::string key = c.designated.string() + "\n" + c.options;
    std::pair<bool, std::string> project;
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(projectsLock);
        if (projects.count(key)) {
            project = projects[key];
            known = true;
        }
    }
    if (!known) {
        std::vector<std::string> designate = {"designate", dir + "/site.tsp", c.designated.string()};
        for (const std::string& w : Words(c.options)) designate.push_back(w);
        const CliResult made = RunCli(designate);
        project = made.status == 0 ? std::make_pair(true, ReadFile(dir + "/site.tsp")) : std::make_pair(false, made.err);
        std::lock_guard<std::mutex> lock(projectsLock);
        projects[key] = project;
    }
    if (!project.first) return "designate failed: " + project.second;
    WriteFile(dir + "/site.tsp", project.second);

    std::string nextPath = c.next.empty() ? c.designated.string() : c.next.string();
    if (!c.ops.empty()) {
        std::string page = AsUtf8Page(ReadFile(nextPath));
        for (const EditOp& e : c.ops) {
            std::string error;
            if (!ApplyOp(c, e, page, error)) return "BROKEN edit " + e.op + ": " + error;
        }
        nextPath = dir + "/next.html";
        WriteFile(nextPath, page);
    }
    const std::string out = dir + "/out";
    fs::create_directory(out);
    const CliResult run = RunCli({"run", dir + "/site.tsp", nextPath, "--out-dir", out + "/"});
    const std::string got = ReadFile(out + "/" + c.file);
    const std::string right = c.right.empty() ? "" : ReadFile(c.right.string());
    std::ostringstream why;

    auto rightHolds = [&](const std::string& wanted) {
        if (run.status == 0 && got == wanted) return true;
        why << "wanted the true lines, exit 0; got exit " << run.status << "\n--- written:\n"
            << got << "--- true:\n" << wanted << "--- messages:\n" << run.err;
        return false;
    };
    auto refusalHolds = [&](bool nothing) {
        // A refusal says why, as "PAGE: message".
        bool ok = run.status == 1 && run.err.find(nextPath + ": ") != std::string::npos;
        if (!c.message.empty() && run.err.find(c.message) == std::string::npos) ok = false;
        if (!c.lines.empty()) {
            if (got != ReadFile(c.lines.string())) ok = false;
        } else if (nothing) {
            if (!got.empty()) ok = false;
        } else {
            const std::vector<std::string> trueLines = LinesOf(right);
            for (const std::string& line : LinesOf(got))
                if (std::find(trueLines.begin(), trueLines.end(), line) == trueLines.end()) ok = false;
        }
        if (!ok)
            why << "wanted a refusal (exit 1" << (c.message.empty() ? "" : ", \"" + c.message + "\"")
                << (nothing ? ", nothing written" : ", only true lines") << "); got exit " << run.status
                << "\n--- written:\n"
                << got << "--- messages:\n"
                << run.err;
        return ok;
    };

    bool holds = false;
    if (c.expect == "right") holds = rightHolds(right);
    else if (c.expect == "fewer") holds = rightHolds(ReadFile(c.fewer.string()));
    else if (c.expect == "refused") holds = refusalHolds(true);
    else if (c.expect == "partial") holds = refusalHolds(false);
    else if (c.expect == "right-or-refused") {
        holds = (run.status == 0 && got == right) || refusalHolds(false);
        if (!holds) why << "\n(or the true lines with exit 0)";
    } else {
        return "BROKEN expectation " + c.expect;
    }
    return holds ? "" : why.str();
}

std::string SafeName(const std::string& caseName) {
    std::string name;
    for (char ch : caseName) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

std::string TestName(const testing::TestParamInfo<MutationCase>& info) { return SafeName(info.param.name); }

// The outcome of every case this run selects, run a few at a time: each case
// mostly waits for the program it starts. Keyed by case name.
std::map<std::string, std::string> RunSelectedCases(const std::vector<MutationCase>& all) {
    std::set<std::string> selected;
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const testing::TestSuite& suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const testing::TestInfo& test = *suite.GetTestInfo(j);
            const std::string name = test.name();
            if (test.should_run() && name.rfind("TrueLinesOrRefused/", 0) == 0) selected.insert(name.substr(19));
        }
    }
    std::vector<const MutationCase*> todo;
    for (const MutationCase& c : all)
        if (selected.count(SafeName(c.name))) todo.push_back(&c);
    std::map<std::string, std::string> results;
    std::mutex lock;
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&] {
            for (std::size_t k = next++; k < todo.size(); k = next++) {
                const std::string outcome = RunCase(*todo[k]);
                std::lock_guard<std::mutex> guard(lock);
                results[todo[k]->name] = outcome;
            }
        });
    for (std::thread& t : workers) t.join();
    return results;
}

class Mutation : public testing::TestWithParam<MutationCase> {};

}  // namespace

TEST_P(Mutation, TrueLinesOrRefused) {
    const MutationCase& c = GetParam();
    static const std::map<std::string, std::string> known = KnownFaults();
    static const std::map<std::string, std::string> outcomes = RunSelectedCases(AllCases());
    const auto outcome = outcomes.find(c.name);
    const std::string failure = outcome != outcomes.end() ? outcome->second : RunCase(c);
    ASSERT_EQ(failure.rfind("BROKEN", 0), std::string::npos) << c.name << ": " << failure;
    const auto listed = known.find(c.name);
    if (listed != known.end()) {
        if (failure.empty())
            FAIL() << c.name << " passes: take it off tests/fixtures/mutation/known_faults.txt";
        GTEST_SKIP() << "known fault (class " << listed->second << "): " << c.name << "\n" << failure;
    }
    EXPECT_EQ(failure, "") << c.name << " (class " << c.cls << ")";
}

INSTANTIATE_TEST_SUITE_P(Cases, Mutation, testing::ValuesIn(AllCases()), TestName);

// Every listed fault names a case that exists, so a renamed case cannot hide.
TEST(MutationSuite, EveryKnownFaultIsACase) {
    std::set<std::string> names;
    for (const MutationCase& c : AllCases()) names.insert(c.name);
    for (const auto& [name, cls] : KnownFaults()) EXPECT_TRUE(names.count(name)) << name;
}
