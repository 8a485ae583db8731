// run PROJECT PAGE... [--urls FILE] [--out-dir DIR] [--views] [--dry-run] [page options]
// run PROJECT PAGE --day [--max-pages N] [...]: PAGE and the pages of its day (run_day.h)
//
// For each page in order, what the window does after "処理実行": extract the
// page with the project's settings, fill the grid, update the project on it and
// execute. The project file itself is never written.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "cli/commands.h"
#include "cli/pages.h"
#include "cli/run_day.h"
#include "cli/page_messages.h"
#include "output/execute.h"
#include "project/messages.h"
#include "project/project_file.h"
#include "designation/designation.h"
#include "designation/selection.h"
#include "table/csv_grid.h"
#include "project/extract_options.h"
#include "text/cp932.h"

namespace tessellan::cli {

namespace {

int Usage() {
    std::fputs("usage: tessellan-cli run PROJECT PAGE... [--out-dir DIR] [--views]\n", stderr);
    std::fputs("  --urls FILE       read further pages from FILE, one a line (- for standard input)\n"
               "  --dry-run         print the lines each index would get instead of writing them\n"
               "  --day             run PAGE and the pages of its day it links to, in race order\n"
               "  --max-pages N     with --day, the most pages run (48)\n",
               stderr);
    std::fputs(kPageOptionsUsage, stderr);
    return 2;
}

// The progress line, on a terminal only: rewritten in place, and wiped before
// a message so that messages stay whole lines.
class Progress {
public:
    Progress() : shown_(::isatty(STDERR_FILENO) == 1) {}
    void Show(const std::string& utf8) {
        if (!shown_) return;
        std::string line = "\r\x1b[K" + utf8;
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
        visible_ = true;
    }
    void Wipe() {
        if (!visible_) return;
        std::fputs("\r\x1b[K", stderr);
        std::fflush(stderr);
        visible_ = false;
    }

private:
    bool shown_;
    bool visible_ = false;
};

// Messages on standard error in UTF-8, each after the path it concerns as given.
class PrefixedSink : public MessageSink {
public:
    PrefixedSink(std::string prefix, Progress& progress) : prefix_(std::move(prefix)), progress_(progress) {}
    void Show(const std::string& text) override {
        progress_.Wipe();
        PrintPageError(prefix_, text);
    }

private:
    std::string prefix_;
    Progress& progress_;
};

// Where Execute's lines go in a run: the files, or, in a dry run, a list of
// what each file would get. Counts the lines of each index either way.
class BatchWriter : public IndexWriter {
public:
    struct Appended {
        int slot;
        std::string path;   // code page 932
        std::string lines;  // code page 932, "\n" line ends
    };

    // projectPath: the run's project, never written into; outDir, when not
    // empty, the folder every file must stay in (--out-dir).
    BatchWriter(bool dryRun, const std::string& projectPath, const std::string& outDir)
        : dryRun_(dryRun), file_(NewFileAppender()), project_(projectPath) {
        if (!outDir.empty()) {
            outDir_ = std::filesystem::path(outDir).lexically_normal();
            // "DIR/" and "DIR" are the same folder.
            if (!outDir_.has_filename() && outDir_.has_relative_path()) outDir_ = outDir_.parent_path();
            realOutDir_ = ResolvedPath(outDir_);
        }
    }

    // Where the reasons a file is refused go: the current page's messages.
    void SetSink(MessageSink& sink) { sink_ = &sink; }

    bool Open(int slot, const std::string& path) override {
        slot_ = slot;
        const std::filesystem::path native = NativePath(path);
        if (const char* why = Refusal(native)) {
            if (sink_) sink_->Show(why + path);
            return false;
        }
        if (!dryRun_) {
            openPath_ = path;
            return file_->Open(slot, path);
        }
        if (!WouldOpen(native)) return false;
        // What the file holds, read once per page as the real run reads it;
        // with the option on, a file the real run would not rewrite is refused.
        bool known = !replaceRaces_;
        for (const auto& looked : lookedAt_) known = known || looked.first == path;
        if (!known) {
            RaceFileContent content;
            const bool read = ReadRaceFile(native, content);
            if (!read || !content.Ours()) {
                if (read) refusal_ = Format(kMsgNotOurFileFmt, path.c_str());
                return false;
            }
            lookedAt_.emplace_back(path, std::move(content));
        }
        if (appended_.empty() || appended_.back().slot != slot || appended_.back().path != path)
            appended_.push_back({slot, path, std::string()});
        open_ = true;
        return true;
    }
    bool IsOpen() const override { return dryRun_ ? open_ : file_->IsOpen(); }
    bool WriteBlock(std::string_view lines) override { return WriteRace(RaceLines{{}, false, lines}); }
    // With "同じレースの行を置き換える" on, a dry run heads each race's lines
    // with what the real run would do to it, "[append] ID" or "[replace] ID".
    bool WriteRace(const RaceLines& race) override {
        if (dryRun_) {
            if (!open_) return false;
            if (replaceRaces_) {
                const RaceFileContent* old = nullptr;
                for (const auto& [path, content] : lookedAt_)
                    if (path == appended_.back().path) old = &content;
                const bool replace = old && old->Holds(race.id, race.perHorse);
                appended_.back().lines +=
                    "[" + std::string(RaceActionWord(replace ? RaceAction::Replace : RaceAction::Append)) + "] " +
                    std::string(race.id) + "\n";
            }
            appended_.back().lines += race.lines;
        } else if (!file_->WriteRace(race)) {
            return false;
        }
        const long long n = std::count(race.lines.begin(), race.lines.end(), '\n');
        lines_[slot_] += n;
        pending_.push_back({slot_, appended_.empty() ? std::string() : appended_.back().path, n});
        if (!dryRun_) pending_.back().path = openPath_;
        return true;
    }
    bool Close() override {
        if (!dryRun_) return file_->Close();
        open_ = false;
        return true;
    }
    std::string TakeRefusal() override { return dryRun_ ? std::move(refusal_) : file_->TakeRefusal(); }
    void BeginExecute(bool replaceRaces) override {
        replaceRaces_ = replaceRaces;
        lookedAt_.clear();
        pending_.clear();
        if (!dryRun_) file_->BeginExecute(replaceRaces);
    }
    // A file whose rewrite failed got none of its lines: they are not counted.
    void EndExecute(ExecuteFileReport& report) override {
        if (!dryRun_) file_->EndExecute(report);
        for (const ExecuteFileReport::Failure& f : report.failed)
            for (const Pending& p : pending_)
                if (p.path == f.path) lines_[p.slot] -= p.lines;
        pending_.clear();
    }

    // What a dry run collected since the last call.
    std::vector<Appended> TakeAppended() { return std::move(appended_); }
    long long LinesOf(int slot) const { return lines_[slot]; }

private:
    // Why a file may not be written whatever the file system says: it leaves
    // --out-dir, or it is the project file (a run never changes that).
    const char* Refusal(const std::filesystem::path& native) const {
        if (!outDir_.empty()) {
            const std::filesystem::path inside = native.lexically_normal().lexically_relative(outDir_);
            if (inside.empty() || *inside.begin() == "..") return "outside --out-dir, not written: ";
            // Where the file really is, every link followed: a link inside
            // the folder may lead out of it.
            const std::filesystem::path real = ResolvedPath(native).lexically_relative(realOutDir_);
            if (real.empty() || *real.begin() == "..") return "outside --out-dir, not written: ";
        }
        std::error_code ec;
        if (std::filesystem::equivalent(native, project_, ec)) return "the project file, not written: ";
        return nullptr;
    }

    // The absolute path with every link followed, those of the last name
    // included, also where it leads to no file (an append would create it).
    static std::filesystem::path ResolvedPath(std::filesystem::path path) {
        std::error_code ec;
        path = std::filesystem::absolute(path, ec);
        for (int links = 0; links < 40; ++links) {
            // The folder first, so that a relative link is read from where it really is.
            const std::filesystem::path folder = std::filesystem::weakly_canonical(path.parent_path(), ec);
            if (!ec && path.has_filename()) path = folder / path.filename();
            if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) break;
            const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
            if (ec) break;
            path = path.parent_path() / target;
        }
        const std::filesystem::path real = std::filesystem::weakly_canonical(path, ec);
        return ec ? path.lexically_normal() : real;
    }

    // Whether the real run could open the file for appending: an existing
    // file that may be written, or a new name in a folder that may be written to.
    static bool WouldOpen(const std::filesystem::path& native) {
        std::error_code ec;
        const std::filesystem::file_status st = std::filesystem::status(native, ec);
        if (std::filesystem::exists(st))
            return !std::filesystem::is_directory(st) && ::access(native.c_str(), W_OK) == 0;
        std::filesystem::path folder = native.parent_path();
        if (folder.empty()) folder = ".";
        if (!std::filesystem::is_directory(folder, ec) || ::access(folder.c_str(), W_OK | X_OK) != 0) return false;
        const std::string name = native.filename().string();
        if (name.empty() || name == "." || name == "..") return false;
        long maxName = ::pathconf(folder.c_str(), _PC_NAME_MAX);
        if (maxName <= 0) maxName = 255;
        return name.size() <= static_cast<std::size_t>(maxName) && native.string().size() < PATH_MAX;
    }

    bool dryRun_;
    std::unique_ptr<IndexWriter> file_;
    std::filesystem::path project_;
    std::filesystem::path outDir_;
    std::filesystem::path realOutDir_;
    MessageSink* sink_ = nullptr;
    bool open_ = false;
    int slot_ = 0;
    std::vector<Appended> appended_;
    // This page's Execute: the option, what each file held before it (dry
    // run), and the lines given to each file (path, code page 932).
    bool replaceRaces_ = false;
    std::vector<std::pair<std::string, RaceFileContent>> lookedAt_;
    struct Pending {
        int slot;
        std::string path;
        long long lines;
    };
    std::vector<Pending> pending_;
    std::string openPath_;
    std::string refusal_;
    std::array<long long, kIndexCount> lines_{};
};

// Lines printed on standard output as they are, except on a terminal, which
// gets the control characters of a page's texts escaped.
std::string ForStandardOutput(const std::string& utf8) {
    static const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    return terminal ? EscapedControls(utf8, "\n") : utf8;
}

void PrintAppended(const std::vector<BatchWriter::Appended>& appended) {
    std::string out;
    for (const BatchWriter::Appended& a : appended) {
        out += "[index " + std::to_string(a.slot + 1) + "] " + Cp932ToUtf8(a.path) + "\n";
        out += Cp932ToUtf8(a.lines);
    }
    out = ForStandardOutput(out);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

// The frame members Execute writes, kept from one page to the next.
struct FrameOutputs {
    std::array<std::string, kIndexCount> indexCsv;
    std::array<int, kIndexCount> enableIndexView{};
    int indexOutputReady = 0;
};

void PrintViews(const ProjectRecord& rec, const FrameOutputs& outputs) {
    std::string out;
    for (int slot = 0; slot < kIndexCount; ++slot) {
        if (rec.m_bIndexDesignated[slot] != 1) continue;
        out += "[index " + std::to_string(slot + 1) + "]\n";
        std::string text = Cp932ToUtf8(outputs.indexCsv[slot]);
        if (!text.empty() && text.back() != '\n') text += '\n';
        out += text;
    }
    out = ForStandardOutput(out);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

int RunCommand(const Args& args) {
    std::string projectPath;
    std::vector<std::string> pages;
    std::vector<std::string> lists;
    bool haveOutDir = false;
    std::string outDir;
    bool views = false;
    bool dryRun = false;
    bool dayMode = false;
    bool haveMaxPages = false;
    int maxPages = 48;
    PageOptions pageOptions;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (const int taken = ParsePageOption(args, i, pageOptions)) {
            if (taken < 0) return Usage();
        } else if (a == "--out-dir") {
            if (i + 1 >= args.size()) return Usage();
            haveOutDir = true;
            outDir = args[++i];
        } else if (a == "--urls") {
            if (i + 1 >= args.size()) return Usage();
            lists.push_back(args[++i]);
        } else if (a == "--views") {
            views = true;
        } else if (a == "--dry-run") {
            dryRun = true;
        } else if (a == "--day") {
            dayMode = true;
        } else if (a == "--max-pages") {
            if (!ParseMaxPages(args, i, maxPages)) return Usage();
            haveMaxPages = true;
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            return Usage();
        } else if (projectPath.empty()) {
            projectPath = a;
        } else {
            pages.push_back(a);
        }
    }
    if (projectPath.empty() || (pages.empty() && lists.empty())) return Usage();
    // A day starts from one page; --max-pages bounds a day only.
    if (dayMode ? pages.size() != 1 || !lists.empty() : haveMaxPages) return Usage();

    Progress progress;
    ProjectRecord rec;
    std::string bytes;
    // A project file that is not a regular file (a named pipe) is read
    // within --timeout, as a page is: nobody writing to it holds up nothing.
    bool projectTimedOut = false;
    if (!ReadFileBytes(projectPath, bytes, kMaxProjectFileBytes, nullptr, pageOptions.timeoutSeconds * 1000,
                       &projectTimedOut) ||
        LoadProjectBytes(bytes, rec) != ProjectLoad::Loaded) {
        PrefixedSink(projectPath, progress)
            .Show(projectTimedOut ? NoAnswerMessage(pageOptions.timeoutSeconds) : kMsgNotForThisApp);
        return 1;
    }
    for (const std::string& list : lists) {
        bool timedOut = false;
        if (!ReadPageList(list, pages, static_cast<std::size_t>(pageOptions.maxMegabytes) << 20,
                          pageOptions.timeoutSeconds, &timedOut)) {
            PrefixedSink(list, progress).Show(timedOut ? NoAnswerMessage(pageOptions.timeoutSeconds) : kMsgBadFile);
            return 1;
        }
    }
    // Lines whose identifiers hold meeting and day 00: said once, not a failure.
    if (WritesKaiNichiOff(rec)) PrefixedSink(projectPath, progress).Show(kMsgKaiNichiOff);
    // The folder given replaces every index's folder for this run only.
    if (haveOutDir)
        for (std::string& folder : rec.m_strOutFolder) folder = Utf8ToCp932(outDir);

    pageOptions.markStyleHidden = rec.m_nReadingMode == kReadingExtended;
    PageSource source(pageOptions);
    std::string message;
    if (!source.Start(pages, message)) {
        PrintError(message);
        return 2;
    }

    // What the window keeps from one page to the next: the record, Execute's
    // working values and the index outputs.
    RunContext doc;
    doc.m_bCanExecute = 1;
    FrameOutputs outputs;
    BatchWriter writer(dryRun, projectPath, haveOutDir ? outDir : std::string());
    bool allOk = true;
    int pagesRead = 0;
    int pagesFailed = 0;
    long long racesWritten = 0;
    long long horsesWritten = 0;
    // With --day the pages are those of the day, collected as they are read.
    std::unique_ptr<DayFeed> day;
    if (dayMode) day = std::make_unique<DayFeed>(pages.front(), maxPages);
    std::string page;
    for (std::size_t n = 0; day ? day->Next(source, rec, page) : n < pages.size(); ++n) {
        if (!day) page = pages[n];
        const std::string total = std::to_string(day ? static_cast<std::size_t>(day->Collected()) : pages.size());
        const std::string counter = "[" + std::to_string(n + 1) + "/" + total + "] ";
        auto showProgress = [&] {
            progress.Show(counter + ShownPage(page) + "  " + std::to_string(racesWritten) + " races, " +
                          std::to_string(horsesWritten) + " horses");
        };
        showProgress();
        PrefixedSink sink(page, progress);
        writer.SetSink(sink);
        // The page read, extracted, its grid filled, the project updated on it
        // and executed; false when any of it failed.
        auto runPage = [&] {
            PageText text;
            std::string csv;
            std::string title;
            PageLinks links;
            if (day ? !day->Read(csv, title, links, message)
                    : !source.Read(page, text, message) ||
                          !ExtractCsv(text, ExtractOptionsOf(rec), csv, message, &title)) {
                sink.Show(message);
                return false;
            }
            ++pagesRead;
            Grid grid;
            FillGridFromCsv(grid, csv);
            std::string().swap(csv);

            FixedSelection noSelection;
            DesignationContext ctx(rec, grid, noSelection, sink);
            ctx.m_nViewMode = kModeCsvList;
            ctx.m_strPageTitle = title;
            const bool updated = UpdateProject(ctx, nullptr);
            // Where the page had moved, what was found where: a note, not a failure.
            const std::vector<std::string> followed = FollowedNotes(rec);
            if (!followed.empty()) {
                std::string note = "followed: ";
                for (std::size_t i = 0; i < followed.size(); ++i) note += (i ? "; " : "") + followed[i];
                sink.Show(note);
            }
            if (!updated) return false;
            // A page of another day is left out: a note, not a failure.
            if (day && !day->OfDay(page, rec, links)) {
                sink.Show(kMsgOtherDay);
                return true;
            }
            ExecuteEnv env{rec, grid, kModeCsvList, 0, outputs.indexCsv, outputs.enableIndexView,
                           outputs.indexOutputReady, sink};
            env.page.title = title;
            env.writer = &writer;
            const bool executed = RunExecute(doc, env);
            // Races appended again (the option off): one line per file, not a failure.
            for (const ExecuteFileReport::Repeat& r : doc.m_repeatedRaces)
                sink.Show(r.path + ": " + Format(kMsgRepeatedRacesFmt, r.races) + " (designate --replace-races on)");
            // The page's races and horses: those of the index that wrote the most
            // (an index may stop midway or leave races out).
            const IndexRunResult* most = nullptr;
            for (const IndexRunResult& r : doc.m_indexResult)
                if (!most || r.races > most->races) most = &r;
            racesWritten += most->races;
            horsesWritten += most->horses;
            showProgress();
            if (dryRun && day) PrintDayPage(page);
            if (dryRun) PrintAppended(writer.TakeAppended());
            if (views) PrintViews(rec, outputs);
            return executed;
        };
        // Running out of memory on one page is that page's failure: the run
        // goes on with the next.
        bool ok = false;
        try {
            ok = runPage();
        } catch (const std::bad_alloc&) {
            sink.Show(kMsgCannotParse);
        }
        if (!ok) {
            allOk = false;
            ++pagesFailed;
        }
    }
    // The closing summary: always, on standard error.
    progress.Wipe();
    if (day && day->LeftOut() > 0) PrintLeftOut(day->LeftOut(), maxPages);
    std::string summary = "tessellan-cli: " + std::to_string(pagesRead) + " pages read, " +
                          std::to_string(pagesFailed) + " failed; " +
                          (dryRun ? "lines to append (dry run, nothing written):" : "lines written:");
    bool anyIndex = false;
    for (int slot = 0; slot < kIndexCount; ++slot) {
        if (rec.m_bIndexDesignated[slot] != 1) continue;
        summary += std::string(anyIndex ? "," : "") + " index " + std::to_string(slot + 1) + " " +
                   std::to_string(writer.LinesOf(slot));
        anyIndex = true;
    }
    if (!anyIndex) summary += " none";
    summary += "\n";
    std::fwrite(summary.data(), 1, summary.size(), stderr);
    return allOk ? 0 : 1;
}

}  // namespace tessellan::cli
