// Execute and the index output files.
#include "output/execute.h"

#include <algorithm>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "project/frame_state.h"
#include "project/messages.h"
#include "readings/cell_evidence.h"
#include "text/cp932.h"

namespace tessellan {

const char kMsgBadFileOrFolder[] = "指定したファイルまたはフォルダに誤りがあります";
const char kMsgReviewIndexFmt[] = "指数番号[%d]のプロジェクト設定またはHTMLを見直して下さい";

namespace {

// Names the races left out, as "1R、2R".
const char kMsgRacesBeforeCourseFmt[] = "指数番号[%d]の競馬場より前にあるレース（%s）は出力されません";
const char kMsgRaceWithoutHorsesFmt[] = "指数番号[%d]の%dレースは馬番が見つからないため出力されません";
const char kMsgRaceWithoutIndexHeaderFmt[] = "指数番号[%d]の%dレースは指数の見出しが見つからないため出力されません";
const char kMsgRaceTwiceFmt[] = "指数番号[%d]の%dレースはレース番号のセルが続けて二つあるため出力されません";
const char kMsgRunnersWithoutRaceFmt[] = "指数番号[%d]の%d行目からの馬番はレース番号が見つからないため出力されません";
const char kMsgRaceDoubtfulHorsesFmt[] =
    "指数番号[%d]の%dレースは馬番の見出しの後の馬番（%d）がこのレースのものか分からないため出力されません";

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// Whether the folder's last character is a path separator. The last byte alone
// would not do: the second byte of a double-byte character may be a backslash.
bool EndsWithSeparator(std::string_view folder) {
    if (folder.empty()) return false;
    std::size_t last = 0;
    for (std::size_t pos = 0; pos < folder.size(); pos += CharLen(folder, pos)) last = pos;
    std::string_view ch = folder.substr(last);
    if (ch.size() != 1) return false;
#ifdef _WIN32
    return ch[0] == '\\' || ch[0] == '/';
#else
    return ch[0] == '/';
#endif
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (EndsWithSeparator(folder)) return folder + name;
    return folder + kPathSeparator + name;
}

// The length of an open file; -1 when it cannot be told.
long long FileLength(std::FILE* f) {
#ifdef _WIN32
    return _filelengthi64(_fileno(f));
#else
    struct stat st;
    return ::fstat(fileno(f), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
#endif
}

bool CutFileTo(std::FILE* f, long long length) {
#ifdef _WIN32
    return _chsize_s(_fileno(f), length) == 0;
#else
    return ::ftruncate(fileno(f), static_cast<off_t>(length)) == 0;
#endif
}

// One output file: opened for appending (created when missing, never
// truncated), every "\n" written as CR LF. The file is unbuffered and each
// block of lines goes out in one write; a block that cannot be written whole
// (a full disk, a size limit) is cut off again, so the file never ends in a
// half-written race.
class OutputFile : public IndexWriter {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() override { Close(); }

    // path is code page 932; the file system sees it as a native path.
    bool Open(int, const std::string& path) override {
        Close();
        file_ = std::fopen(NativePath(path).c_str(), "ab");
        if (file_) std::setvbuf(file_, nullptr, _IONBF, 0);
        ok_ = file_ != nullptr;
        return ok_;
    }
    bool IsOpen() const override { return file_ != nullptr; }

    // Appends a block of lines whole, or not at all (false, and Ok() turns false).
    bool WriteBlock(std::string_view text) override {
        if (!file_ || !ok_) return false;
        std::string out;
        out.reserve(text.size() + text.size() / 8 + 8);
        for (char c : text) {
            if (c == '\n') out += '\r';
            out += c;
        }
        const long long before = FileLength(file_);
        if (std::fwrite(out.data(), 1, out.size(), file_) == out.size()) return true;
        ok_ = false;
        if (before >= 0) CutFileTo(file_, before);
        std::clearerr(file_);
        return false;
    }
    // False once a write has failed.
    bool Ok() const { return ok_; }

    // Closes the file; false when the file was open and a write or the close failed.
    bool Close() override {
        if (!file_) return true;
        bool ok = std::fclose(file_) == 0 && ok_;
        file_ = nullptr;
        ok_ = true;
        return ok;
    }

private:
    std::FILE* file_ = nullptr;
    bool ok_ = true;
};

// Closes a writer Execute was handed when an index stops early; the writer
// Execute owns closes itself.
struct CloseOnExit {
    IndexWriter& writer;
    ~CloseOnExit() { writer.Close(); }
};

// Passes every message on and notes it for the index's result.
class NotingSink : public MessageSink {
public:
    NotingSink(MessageSink& to, std::vector<std::string>& noted) : to_(to), noted_(noted) {}
    void Show(const std::string& text) override {
        noted_.push_back(text);
        to_.Show(text);
    }

private:
    MessageSink& to_;
    std::vector<std::string>& noted_;
};

// On a page of several races, the first row past race `race`'s run and in its
// own rows where runners stand, when the next race's number (nextNumber, 0
// for none; raceNumber being this race's) skips one; -1 otherwise.
int RunnersPastRun(const ProjectRecord& rec, const GridReader& grid, const RaceLayout& layout, int slot, int race,
                   int raceNumber, int nextNumber) {
    if (rec.m_nRaceMode != kMultiple || rec.m_nHorseDir != kDownColumn) return -1;
    if (static_cast<std::size_t>(race) >= layout.races.size() || nextNumber <= raceNumber + 1) return -1;
    std::vector<RaceHorse> horses;
    if (!ReadRaceHorses(rec, grid, slot, race, horses) || horses.empty()) return -1;
    long long last = 0;
    for (const RaceHorse& h : horses) last = std::max(last, h.horseRow);
    const int end = std::min(layout.races[race].endRow, grid.GetRowCount());
    if (last + 1 >= end) return -1;
    return FirstRunnerRow(grid, static_cast<int>(last + 1), end, rec.m_nHorseCol, CellBreakText(rec));
}

bool NamesPerBlock(std::string_view path) {
    return ContainsText(path, "%P") || ContainsText(path, "%K") || ContainsText(path, "%N");
}

}  // namespace

std::unique_ptr<IndexWriter> NewFileAppender() { return NewRaceFileWriter(std::make_unique<OutputFile>()); }

// The date pass of the template puts only digits and signs where date variables
// stood, so the racecourse variables are there before it as after it.
bool FilesPerBlock(const ProjectRecord& rec, int slot) {
    if (slot < 0 || slot >= kIndexCount) return false;
    const bool byTemplate = rec.m_nOutputMode[slot] == kOutputPerDay;
    return NamesPerBlock(
        JoinPath(rec.m_strOutFolder[slot], byTemplate ? rec.m_strOutDayTemplate[slot] : rec.m_strOutSingleName[slot]));
}

std::vector<RaceStep> RaceWalk(const ProjectRecord& rec) {
    std::vector<RaceStep> steps;
    const int raceCount = Clamp(rec.m_nRaceCount, 0, kMaxRaces);
    const int courseCount = Clamp(rec.m_nCourseCount, 0, kMaxBlocks);
    // With one racecourse its block holds every race of the page, whatever row
    // the racecourse cell stands in.
    const bool oneCourse = rec.m_nCourseMode != kMultiple && courseCount == 1;
    int block = 0;
    int previousRow = 0;
    for (int race = 0; race < raceCount; ++race) {
        const int raceRow = rec.m_nRaceRow[race];
        int entered = -1;
        if (oneCourse ? race == 0
                      : block < courseCount && rec.m_nCourseRow[block] >= previousRow &&
                            rec.m_nCourseRow[block] <= raceRow)
            entered = block++;
        steps.push_back({race, entered});
        previousRow = raceRow;
    }
    return steps;
}

bool WriteIndexOutput(RunContext& doc, const ExecuteEnv& env, int slot) {
    if (slot < 0 || slot >= kIndexCount) return false;
    ProjectRecord& rec = env.rec;
    IndexRunResult& result = doc.m_indexResult[slot];
    result = IndexRunResult();
    NotingSink sink(env.sink, result.messages);
    const std::string reviewMessage = Format(kMsgReviewIndexFmt, slot + 1);

    // A save format outside 1..6 (only a project file can hold one) has no layout.
    const int format = rec.m_nIdFormat[slot];
    if (format < 1 || format > 6) {
        sink.Show(reviewMessage);
        return false;
    }

    const bool byTemplate = rec.m_nOutputMode[slot] == kOutputPerDay;
    if (byTemplate && !ValidateFileNameTemplate(rec.m_strOutDayTemplate[slot], sink)) return false;

    // The two-digit year of this run, also for a single file name holding
    // racecourse variables, whose block pass expands date variables too.
    PrepareYear2(doc);
    const std::string& folder = rec.m_strOutFolder[slot];
    const std::string name = byTemplate ? ExpandFileName(doc, rec.m_strOutDayTemplate[slot], ExpandPass::Date)
                                        : rec.m_strOutSingleName[slot];
    const std::string base = JoinPath(folder, name);
    const bool perBlock = FilesPerBlock(rec, slot);

    OutputFile ownFile;
    IndexWriter& file = env.writer ? *env.writer : ownFile;
    CloseOnExit closeOnExit{file};
    // An empty folder would put the file at the root of the file system: it is
    // refused like a folder that cannot be opened.
    auto open = [&](const std::string& path) {
        if (folder.empty() || !file.Open(slot, path)) {
            const std::string why = folder.empty() ? std::string() : file.TakeRefusal();
            sink.Show(why.empty() ? std::string(kMsgBadFileOrFolder) : why);
            return false;
        }
        if (std::find(result.files.begin(), result.files.end(), path) == result.files.end())
            result.files.push_back(path);
        return true;
    };
    if (!perBlock && !open(base)) return false;

    std::string view;
    // The races above the first racecourse row have no racecourse, meeting or
    // day of their own (what the working values hold is another block's, or
    // another page's), nor, with files named per racecourse, a file to go to:
    // they are left out, and named in one message when the first racecourse
    // block starts or, without one, after the last race. With one racecourse
    // its block holds every race.
    std::string leftOut;
    bool blockEntered = false;
    auto reportLeftOut = [&] {
        if (!leftOut.empty()) sink.Show(Format(kMsgRacesBeforeCourseFmt, slot + 1, leftOut.c_str()));
        leftOut.clear();
    };

    // The page as the races own it: a race lacking its own header is named and
    // left out, never given a neighbour's.
    const RaceLayout layout = LayOutRaces(rec, env.grid);
    auto leaveOut = [&](const char* fmt, int raceNumber) {
        sink.Show(Format(fmt, slot + 1, raceNumber));
        ++result.racesLeftOut;
    };
    auto reportUnlisted = [&](int before) {
        if (rec.m_nIndexValueMode[slot] != kValueModeOnly) return;
        for (const UnlistedRace& u : layout.unlisted)
            if (u.before == before) leaveOut(kMsgRaceWithoutHorsesFmt, u.number);
    };

    // Runners above the first race found, which no race cell claims: their
    // race is named by its row and left out.
    if (layout.runnersWithoutRace >= 0 && rec.m_nIndexValueMode[slot] == kValueModeOnly)
        leaveOut(kMsgRunnersWithoutRaceFmt, layout.runnersWithoutRace);

    // On a page of several races, a race number read twice in a row within one
    // racecourse block: the header repeated inside a race's table (its race
    // cell with it), or a copy of the race's table. Which rows hold the race
    // cannot be told: each of them is left out, the race named once.
    const std::vector<RaceStep> steps = RaceWalk(rec);
    std::vector<bool> twice(steps.size(), false);
    std::vector<int> numbers;
    for (std::size_t k = 0; k < steps.size(); ++k)
        numbers.push_back(RaceNumberOfCell(env.grid.GetItemText(rec.m_nRaceRow[k], rec.m_nRaceCol)));
    if (rec.m_nRaceMode == kMultiple)
        for (std::size_t k = 1; k < steps.size(); ++k)
            if (steps[k].enteredBlock < 0 && numbers[k] != 0 && numbers[k] == numbers[k - 1])
                twice[k - 1] = twice[k] = true;

    for (const RaceStep& step : steps) {
        const int race = step.race;
        reportUnlisted(race);
        if (step.enteredBlock >= 0) {
            blockEntered = true;
            reportLeftOut();
            ReadBlockValues(doc, rec, env.grid, step.enteredBlock);
            if (perBlock) {
                if (!file.Close()) {
                    sink.Show(kMsgBadFileOrFolder);
                    return false;
                }
                if (!open(ExpandFileName(doc, base, ExpandPass::Block))) return false;
            }
        }
        ReadRaceNumber(doc, rec, env.grid, race);

        if (rec.m_nIndexValueMode[slot] != kValueModeOnly) continue;

        if (!blockEntered && (perBlock || rec.m_nCourseMode == kMultiple)) {
            leftOut += (leftOut.empty() ? "" : "、") + Format("%dR", IntValue(doc.m_strIdRace));
            ++result.racesLeftOut;
            continue;
        }

        const std::size_t at = static_cast<std::size_t>(race);
        if (twice[at]) {
            if (at == 0 || !twice[at - 1] || numbers[at - 1] != numbers[at]) leaveOut(kMsgRaceTwiceFmt, numbers[at]);
            else ++result.racesLeftOut;
            continue;
        }
        if (rec.m_nRaceMode == kMultiple && static_cast<std::size_t>(race) < layout.races.size()) {
            const RaceParts& parts = layout.races[race];
            if (parts.horseHeadRow < 0) {
                leaveOut(kMsgRaceWithoutHorsesFmt, IntValue(doc.m_strIdRace));
                continue;
            }
            if (parts.indexHeadRow[slot] < 0) {
                leaveOut(kMsgRaceWithoutIndexHeaderFmt, IntValue(doc.m_strIdRace));
                continue;
            }
        }
        int doubtfulAfter = 0;
        if (!ExtractIndexValues(doc, rec, env.grid, slot, race, sink, &doubtfulAfter)) {
            sink.Show(reviewMessage);
            file.Close();
            return false;
        }
        if (doubtfulAfter != 0) {
            sink.Show(Format(kMsgRaceDoubtfulHorsesFmt, slot + 1, IntValue(doc.m_strIdRace), doubtfulAfter));
            ++result.racesLeftOut;
            continue;
        }

        const int horses = Clamp(doc.m_nHorseCount[race], 0, kHorseSlots);
        // A race whose horse run holds no horse number has nothing to write:
        // its identifier alone would read as a race without values.
        if (horses == 0) {
            sink.Show(Format(kMsgRaceWithoutHorsesFmt, slot + 1, IntValue(doc.m_strIdRace)));
            ++result.racesLeftOut;
            continue;
        }
        const std::string id = BuildRaceId(doc, format);
        // The race's lines for the file, and what the view shows of them.
        std::string lines;
        std::string viewLines;
        if (OneLinePerRace(format)) {
            lines = id + ",";
            for (int n = 1; n <= horses; ++n) lines += doc.m_strHorseValue[n - 1] + (n < horses ? "," : "");
            lines += "\n";
            viewLines = lines;
        } else {
            viewLines = id;
            for (int n = 1; n <= horses; ++n) {
                std::string rest = Format("%02d,", n) + doc.m_strHorseValue[n - 1] + "\n";
                lines += id + rest;
                viewLines += rest;
            }
        }
        view += viewLines;
        if (!file.WriteRace(RaceLines{id, !OneLinePerRace(format), lines})) {
            sink.Show(kMsgBadFileOrFolder);
            file.Close();
            return false;
        }
        ++result.races;
        result.horses += horses;
        // Runners in the race's rows past its own run, where the next race's
        // number skips one: the skipped race lost its header row with its race
        // cell (a table below the race, with no race skipped, is no race's).
        const int next = at + 1 < numbers.size() ? numbers[at + 1] : 0;
        const int stray = RunnersPastRun(rec, env.grid, layout, slot, race, IntValue(doc.m_strIdRace), next);
        if (stray >= 0) leaveOut(kMsgRunnersWithoutRaceFmt, stray);
    }
    reportUnlisted(static_cast<int>(layout.races.size()));
    reportLeftOut();

    if (!file.Close()) {
        sink.Show(kMsgBadFileOrFolder);
        return false;
    }
    env.indexCsv[slot] = view;
    return true;
}

bool RunExecute(RunContext& doc, const ExecuteEnv& env) {
    doc.m_indexResult.fill(IndexRunResult());
    doc.m_repeatedRaces.clear();
    if (env.viewMode != kModeCsvList) {
        env.sink.Show(kMsgSwitchToCsvView);
        return false;
    }
    // Every race's racecourse, meeting and day come from this page: a project
    // without 回次日次 writes 0 for them whatever an earlier run read.
    ForgetRaceValues(doc);
    PrepareDateStrings(doc, env.rec, env.grid, env.page);
    // One writer for the whole Execute: it sees every index's races, so that a
    // file is read once, and with "同じレースの行を置き換える" rewritten once.
    std::unique_ptr<IndexWriter> ownFiles;
    ExecuteEnv run = env;
    if (!run.writer) {
        ownFiles = NewFileAppender();
        run.writer = ownFiles.get();
    }
    run.writer->BeginExecute(env.rec.m_nReplaceRaces == 1);
    bool allWritten = true;
    for (int slot = 0; slot < kIndexCount; ++slot) {
        if (env.rec.m_bIndexDesignated[slot] != 1) continue;
        const bool written = WriteIndexOutput(doc, run, slot);
        doc.m_indexResult[slot].state = written ? IndexRunResult::State::Written : IndexRunResult::State::Failed;
        // An index that left races out was not written whole either.
        if (!written || doc.m_indexResult[slot].racesLeftOut > 0) allWritten = false;
    }
    ExecuteFileReport files;
    run.writer->EndExecute(files);
    doc.m_repeatedRaces = files.repeated;
    // A file whose rewrite failed is as it was: every index that wrote to it failed.
    for (const ExecuteFileReport::Failure& f : files.failed) {
        env.sink.Show(f.message);
        for (IndexRunResult& r : doc.m_indexResult) {
            if (std::find(r.files.begin(), r.files.end(), f.path) == r.files.end()) continue;
            r.state = IndexRunResult::State::Failed;
            r.messages.push_back(f.message);
            allWritten = false;
        }
    }
    env.indexOutputReady = 1;
    for (int slot = 0; slot < kIndexCount; ++slot)
        env.enableIndexView[slot] = env.rec.m_bIndexDesignated[slot] == 1 && env.pageChanged == 0;
    return allWritten;
}

}  // namespace tessellan
