// The batch over addresses: a real web server on the loopback address serves
// invented pages; nothing leaves this machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include "cli_run.h"
#include "http_server.h"

namespace {

const std::string kFixtures = TESSELLAN_FIXTURES;

std::string WithoutCr(std::string s) {
    std::string out;
    for (char c : s)
        if (c != '\r') out += c;
    return out;
}

class CliWeb : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new TestHttpServer(kFixtures); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(server_->Ok()); }
    static std::string Url(const std::string& path) { return server_->Url(path); }
    static TestHttpServer* server_;
};
TestHttpServer* CliWeb::server_ = nullptr;

}  // namespace

// An address reads as the same page saved to a file; failures name the address
// and what went wrong, and end with status 1.
TEST_F(CliWeb, ExtractAddresses) {
    const CliResult file = RunCli({"extract", kFixtures + "/web/header_charset.html"});
    ASSERT_EQ(file.status, 0);
    ASSERT_NE(file.out, "");
    // Shift_JIS bytes whose charset only the response header names; the same
    // page behind a redirect; and gzipped; UTF-16 without a byte order mark,
    // named only in the response header.
    for (const char* path :
         {"/sjis/web/header_charset.html", "/redirect/web/header_charset.html", "/gzip/whole/web/header_charset.html",
          "/utf16/utf-16le/web/header_charset.html", "/utf16/UTF-16/web/header_charset.html",
          "/utf16/utf-16be/web/header_charset.html"}) {
        const CliResult r = RunCli({"extract", Url(path)});
        EXPECT_EQ(r.status, 0) << path << r.err;
        EXPECT_EQ(r.out, file.out) << path;
        EXPECT_EQ(r.err, "") << path;
    }

    struct Failure {
        std::vector<std::string> args;
        std::string path;
        std::string message;
    };
    const Failure failures[] = {
        {{}, "/missing.html", "HTTP status 404"},
        {{"--timeout", "1"}, "/never", "no answer within 1 s (--timeout)"},
        {{"--max-size", "1"}, "/big", "larger than 1 MB (--max-size)"},
        // A compressed answer cut short, however its end is marked, is no whole page.
        {{}, "/gzip/length/multi_race.html", "network error: the compressed answer ended early"},
        {{}, "/gzip/chunked/multi_race.html", "network error: the compressed answer ended early"},
        {{}, "/gzip/close/multi_race.html", "network error: the compressed answer ended early"},
    };
    for (const Failure& f : failures) {
        std::vector<std::string> args = {"extract", Url(f.path)};
        args.insert(args.end(), f.args.begin(), f.args.end());
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 1) << f.path;
        EXPECT_EQ(r.out, "") << f.path;
        EXPECT_EQ(r.err, Url(f.path) + ": " + f.message + "\n");
    }

    // An address's user and password are not shown.
    const std::string secret = "http://alice:s3cretPW@" + Url("/missing.html").substr(7);
    const CliResult withPassword = RunCli({"extract", secret});
    EXPECT_EQ(withPassword.status, 1);
    EXPECT_EQ(withPassword.err, "http://***@" + Url("/missing.html").substr(7) + ": HTTP status 404\n");

    // A plain answer cut short fails too; libcurl's words name why.
    const CliResult cut = RunCli({"extract", Url("/cut/multi_race.html")});
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.out, "");
    EXPECT_EQ(cut.err.rfind(Url("/cut/multi_race.html") + ": network error: ", 0), 0u) << cut.err;

    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--timeout", "0"}, {"--timeout", "x"}, {"--max-size", "0"}, {"--wait", "-1"}, {"--wait"}}) {
        std::vector<std::string> args = {"extract", Url("/web/header_charset.html")};
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_EQ(RunCli(args).status, 2) << bad[0];
    }
}

// run over addresses writes what run over the saved pages writes; a page that
// cannot be had is reported and the others still run; the summary closes the run.
TEST_F(CliWeb, RunOverAddressesMatchesFiles) {
    const std::string page = kFixtures + "/multi_race.html";
    const std::string dir = MakeTempDir();
    const std::string project = dir + "/site.tsp";
    const CliResult made = RunCli({"designate", project, Url("/multi_race.html"), "--races", "multi", "--courses",
                                   "multi", "--kai-nichi", "on", "--date", "3,0", "--course", "4,0", "--kai", "4,0",
                                   "--nichi", "4,0", "--race", "6,0", "--horse", "7,1:15,1", "--index",
                                   "1=7,3:15,3", "--index", "2=7,4:15,4", "--template", "1=%Y3%M1%D1_%P2.csv",
                                   "--single", "2=all.csv", "--format", "2=4"});
    ASSERT_EQ(made.status, 0) << made.err;
    std::system(("mkdir '" + dir + "/fromfiles' '" + dir + "/fromweb' '" + dir + "/dry'").c_str());

    const CliResult files = RunCli({"run", project, page, page, "--out-dir", dir + "/fromfiles"});
    ASSERT_EQ(files.status, 0) << files.err;

    // Addresses from a list: the page, a missing one, the page behind a redirect.
    WriteFile(dir + "/day.txt", Url("/multi_race.html") + "\r\n\n  " + Url("/gone.html") + "\n" +
                                    Url("/redirect/multi_race.html") + "\n");
    const CliResult web =
        RunCli({"run", project, "--urls", dir + "/day.txt", "--out-dir", dir + "/fromweb", "--wait", "0"});
    EXPECT_EQ(web.status, 1);
    long long index1Lines = 0;
    for (const char* name : {u8"/20240526_東京.csv", u8"/20240526_京都.csv", u8"/20240526_新潟.csv", "/all.csv"}) {
        const std::string want = ReadFile(dir + "/fromfiles" + name);
        EXPECT_NE(want, "") << name;
        EXPECT_EQ(ReadFile(dir + "/fromweb" + name), want) << name;
        if (std::string(name) != "/all.csv") index1Lines += std::count(want.begin(), want.end(), '\n');
    }
    const std::string all = ReadFile(dir + "/fromweb/all.csv");
    const std::string summary = "tessellan-cli: 2 pages read, 1 failed; lines written: index 1 " +
                                std::to_string(index1Lines) + ", index 2 " +
                                std::to_string(std::count(all.begin(), all.end(), '\n')) + "\n";
    // The second page appends the first one's races again: one notice per file.
    std::string notices;
    for (const auto& [name, races] : std::vector<std::pair<std::string, int>>{
             {u8"/20240526_東京.csv", 12}, {u8"/20240526_京都.csv", 12}, {u8"/20240526_新潟.csv", 12}, {"/all.csv", 36}})
        notices += Url("/redirect/multi_race.html") + ": " + dir + "/fromweb" + name +
                   u8": 既に出力済みのレースを再度追加しました（" + std::to_string(races) +
                   u8"レース）。置き換えるにはプロジェクト設定の「同じレースの行を置き換える」をオンにして下さい"
                   " (designate --replace-races on)\n";
    EXPECT_EQ(web.err, Url("/gone.html") + ": HTTP status 404\n" + notices + summary);

    // A dry run prints each file's name and the lines it would get, and writes nothing.
    const CliResult dry = RunCli({"run", project, Url("/multi_race.html"), "--out-dir", dir + "/dry", "--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(ReadFile(dir + "/dry/all.csv"), "");
    EXPECT_EQ(std::system(("rmdir '" + dir + "/dry'").c_str()), 0) << "the dry run wrote into its folder";
    const std::string once = [&] {
        std::string s = ReadFile(dir + "/fromfiles/all.csv");
        return WithoutCr(s.substr(0, s.size() / 2));
    }();
    EXPECT_NE(dry.out.find("[index 2] " + dir + "/dry/all.csv\n" + once), std::string::npos) << dry.out;
    const std::string tokyo = ReadFile(dir + u8"/fromfiles/20240526_東京.csv");
    EXPECT_NE(dry.out.find(u8"[index 1] " + dir + u8"/dry/20240526_東京.csv\n" +
                           WithoutCr(tokyo.substr(0, tokyo.size() / 2)) + "[index 1] "),
              std::string::npos)
        << dry.out;
    EXPECT_EQ(dry.err.rfind("tessellan-cli: 1 pages read, 0 failed; lines to append (dry run, nothing written): "
                            "index 1 ",
                            0),
              0u)
        << dry.err;
    std::system(("rm -rf '" + dir + "'").c_str());
}

// Two requests to one host are spaced by --wait.
TEST_F(CliWeb, WaitBetweenRequestsToOneHost) {
    const std::string dir = MakeTempDir();
    const std::string url = Url("/web/header_charset.html");
    // The host is the same however the address spells it.
    const std::string respelled = "HTTP://guest@" + url.substr(std::string("http://").size());
    WriteFile(dir + "/list.txt", url + "\n" + respelled + "\n");
    // The page has no race in it: every page fails, but each is fetched.
    const CliResult made = RunCli({"project", "new", dir + "/p.tsp"});
    ASSERT_EQ(made.status, 0);
    const auto start = std::chrono::steady_clock::now();
    const CliResult run = RunCli({"run", dir + "/p.tsp", "--urls", dir + "/list.txt", "--wait", "1.5"});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_NE(run.err.find("tessellan-cli: 2 pages read, "), std::string::npos) << run.err;
    EXPECT_GE(seconds, 1.5);
    std::system(("rm -rf '" + dir + "'").c_str());
}

// --wait spaces the requests to every host the batch contacts, those a
// redirect leads to included: an address on another host that leads to the
// one just asked waits as an address on it would.
TEST_F(CliWeb, WaitCoversTheHostsRedirectsLeadTo) {
    const std::string dir = MakeTempDir();
    const std::string direct = Url("/web/header_charset.html");
    const std::string port = direct.substr(0, direct.find("/web/")).substr(std::string("http://127.0.0.1:").size());
    const std::string viaOtherHost = "http://localhost:" + port + "/redirect-host/127.0.0.1/web/header_charset.html";
    const CliResult made = RunCli({"project", "new", dir + "/p.tsp"});
    ASSERT_EQ(made.status, 0);
    for (const std::vector<std::string>& list : {std::vector<std::string>{direct, viaOtherHost},
                                                 std::vector<std::string>{viaOtherHost, direct}}) {
        WriteFile(dir + "/list.txt", list[0] + "\n" + list[1] + "\n");
        const auto start = std::chrono::steady_clock::now();
        const CliResult run = RunCli({"run", dir + "/p.tsp", "--urls", dir + "/list.txt", "--wait", "1.5"});
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_NE(run.err.find("tessellan-cli: 2 pages read, "), std::string::npos) << run.err;
        EXPECT_GE(seconds, 1.5) << list[0];
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

// HTTP is a module loaded only for addresses: a copy of the program without it
// reads files as before, and refuses an address with status 2 before reading
// any page.
TEST_F(CliWeb, WithoutTheHttpModule) {
    const std::string dir = MakeTempDir();
    const std::string cli = dir + "/bin/tessellan-cli";
    ASSERT_EQ(std::system(("mkdir '" + dir + "/bin' && cp '" + TESSELLAN_CLI + "' '" + cli + "'").c_str()), 0);
    const std::string page = kFixtures + "/multi_race.html";
    const CliResult file = RunProgram(cli, {"extract", page});
    EXPECT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(file.out, RunCli({"extract", page}).out);

    ASSERT_EQ(RunProgram(cli, {"project", "new", dir + "/p.tsp"}).status, 0);
    const std::string project = ReadFile(dir + "/p.tsp");
    const std::string url = Url("/multi_race.html");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"extract", url}, {"designate", dir + "/p.tsp", url, "--date", "3,0"}, {"run", dir + "/p.tsp", page, url}}) {
        const CliResult r = RunProgram(cli, args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(r.out, "") << args[0];
        EXPECT_EQ(r.err.rfind("tessellan-cli: an http:// or https:// address needs the HTTP module, which could not "
                              "be loaded (",
                              0),
                  0u)
            << r.err;
    }
    EXPECT_EQ(ReadFile(dir + "/p.tsp"), project) << "designate changed the project";
    std::system(("rm -rf '" + dir + "'").c_str());
}

namespace {
bool HaveBrowser() {
    const std::string cli = TESSELLAN_CLI;
    return std::ifstream(cli.substr(0, cli.rfind('/') + 1) + "libtessellan_render.so").good();
}
}  // namespace

// A build without the desktop program has no browser: --render says so and
// ends with status 2 before any page is read.
TEST(CliRender, WithoutTheBrowserModule) {
    if (HaveBrowser()) GTEST_SKIP() << "this build has the browser";
    const CliResult r = RunCli({"extract", kFixtures + "/web/script_race.html", "--render"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("tessellan-cli: --render needs the browser, which this build does not include", 0), 0u)
        << r.err;
}

// A page whose script never ends is abandoned at --timeout with its renderer:
// the next pages, of the same site, load as usual, and the time-out holds.
TEST_F(CliWeb, RenderAfterASpinningPage) {
    if (!HaveBrowser()) GTEST_SKIP() << "this build has no browser";
    const std::string dir = MakeTempDir();
    ASSERT_EQ(RunCli({"project", "new", dir + "/p.tsp"}).status, 0);
    const std::string spinning = Url("/web/spinning.html");
    WriteFile(dir + "/list.txt", spinning + "\n" + spinning + "\n" + Url("/web/script_race.html") + "\n");
    const auto start = std::chrono::steady_clock::now();
    const CliResult r =
        RunCli({"run", dir + "/p.tsp", "--urls", dir + "/list.txt", "--render", "--timeout", "2", "--wait", "0"});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string timedOut = spinning + ": no answer within 2 s (--timeout)\n";
    EXPECT_EQ(r.err.rfind(timedOut + timedOut, 0), 0u) << r.err;
    EXPECT_EQ(r.err.find("no answer", 2 * timedOut.size()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("tessellan-cli: 1 pages read, 3 failed"), std::string::npos) << r.err;
    // Two time-outs of 2 s each, the browser's start and the last page.
    EXPECT_LT(seconds, 7.0);
    std::system(("rm -rf '" + dir + "'").c_str());
}

// The browser loads web addresses and files named by their path, nothing else;
// a local page loads its own script but reads no other local file.
TEST(CliRender, WhatTheBrowserLoads) {
    if (!HaveBrowser()) GTEST_SKIP() << "this build has no browser";
    const std::string dir = MakeTempDir();
    WriteFile(dir + "/secret.txt", "SECRET");
    WriteFile(dir + "/own.js", "document.getElementById('c').textContent = 'fromjs';");
    const std::string table = "<table><tr><td>a</td><td id=\"c\">none</td></tr></table>";
    WriteFile(dir + "/own.html", "<html><body>" + table + "<script src=\"own.js\"></script></body></html>");
    WriteFile(dir + "/xhr.html", "<html><body>" + table +
                                     "<script>var x = new XMLHttpRequest(); var c = document.getElementById('c');"
                                     "try { x.open('GET', 'secret.txt', false); x.send(); c.textContent = "
                                     "x.responseText; } catch (e) { c.textContent = 'blocked'; }</script></body></html>");
    WriteFile(dir + "/frame.html", "<html><body>" + table +
                                       "<iframe src=\"secret.txt\" onload=\"try { document.getElementById('c')"
                                       ".textContent = this.contentDocument.body.textContent; } catch (e) {}\">"
                                       "</iframe></body></html>");
    const struct {
        std::string page, csv;
    } read[] = {
        {dir + "/own.html", "a,fromjs,\n"}, {dir + "/xhr.html", "a,blocked,\n"}, {dir + "/frame.html", "a,none,\n"}};
    for (const auto& c : read) {
        const CliResult r = RunCli({"extract", c.page, "--render"});
        EXPECT_EQ(r.status, 0) << c.page << r.err;
        EXPECT_EQ(r.out, c.csv) << c.page;
    }
    for (const std::string& page : {"file://" + dir + "/own.html", std::string("chrome://gpu"),
                                    std::string("data:text/html,<table><tr><td>x</td></tr></table>"),
                                    std::string("view-source:http://127.0.0.1/")}) {
        const CliResult r = RunCli({"extract", page, "--render"});
        EXPECT_EQ(r.status, 1) << page;
        EXPECT_EQ(r.out, "") << page;
        EXPECT_EQ(r.err, "tessellan-cli: cannot read '" + page + "'\n");
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}
