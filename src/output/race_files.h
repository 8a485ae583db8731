// The index files as one Execute sees them: the races each file held before
// the Execute, whether a race about to be written already stands there, and,
// with the project option "同じレースの行を置き換える", the rewrite that puts
// each race's new lines where its old ones stood.
//
// Every file is locked (flock, an advisory exclusive lock on the file itself)
// while Execute appends to it or reads and rewrites it, so two runs writing
// the same file take turns. After the lock is had, the path is checked to
// still name the locked file: a rewrite renames a new file over the old one,
// and a run that waited for it then opens the new file.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tessellan {

class IndexWriter;

// One race's lines as Execute writes them.
struct RaceLines {
    std::string_view id;      // the race identifier at the head of every line
    bool perHorse = false;    // layouts 2, 4, 6: each line is the identifier, two digits of horse number, ","
    std::string_view lines;   // "\n" line ends
};

// What writing a race does to its file.
enum class RaceAction { Append, Replace };
const char* RaceActionWord(RaceAction action);  // "append", "replace"

// The lines of an index file as they stood before this Execute.
class RaceFileContent {
public:
    // Takes the file's bytes and finds its lines.
    explicit RaceFileContent(std::string bytes = std::string());

    // Whether the file is text as Execute writes it: code page 932 characters
    // (no control characters but the tab), every line ended by CR LF, no byte
    // order mark. An empty file is.
    bool Ours() const { return ours_; }
    // Whether lines of the race stand in the file: a line whose first field
    // is the identifier (per-race layouts), or the identifier followed by two
    // digits (per-horse layouts).
    bool Holds(std::string_view id, bool perHorse) const;

    const std::string& Bytes() const { return bytes_; }
    std::size_t LineCount() const { return lines_.size(); }
    // Line n without its line end.
    std::string_view Line(std::size_t n) const;

private:
    struct Span {
        std::size_t start, length;  // the line without its line end
    };
    std::string_view FirstField(std::size_t n) const;
    std::string bytes_;
    std::vector<Span> lines_;
    bool ours_ = true;
    // What Holds looks in, made when first asked. It points into bytes_: a
    // copied or moved content makes its own again.
    struct Index {
        bool fieldsBuilt = false, racesOfHorsesBuilt = false;
        std::unordered_set<std::string_view> fields, racesOfHorses;
        Index() = default;
        Index(const Index&) {}
        Index& operator=(const Index&) {
            *this = Index();
            return *this;
        }
        Index& operator=(Index&& o) noexcept {
            fieldsBuilt = racesOfHorsesBuilt = false;
            fields.clear();
            racesOfHorses.clear();
            (void)o;
            return *this;
        }
    };
    mutable Index index_;
};

// A race waiting to be written by a rewrite.
struct PendingRace {
    std::string id;
    bool perHorse = false;
    std::string lines;  // "\n" line ends
};

// The file's new bytes: each race whose lines stand in the old file takes the
// place of the first of them and the others go (several new races of one
// identifier, written by two indexes, stand there one after the other); the
// others are appended in order. Old lines keep their bytes and order; new
// lines end in CR LF. replaced, when given, is set per race.
std::string MergeRaces(const RaceFileContent& old, const std::vector<PendingRace>& races,
                       std::vector<bool>* replaced = nullptr);

// "\n" line ends written as CR LF.
std::string WithCrLf(std::string_view lines);

// Reads a file for a look at its races (no lock): false when it exists but
// cannot be read; a missing file reads as an empty one.
bool ReadRaceFile(const std::string& nativePath, RaceFileContent& out);

// What the files of one Execute came to, for the user.
struct ExecuteFileReport {
    struct Repeat {
        std::string path;  // code page 932, as Execute named it
        int races = 0;     // races appended that already stood in the file
    };
    struct Failure {
        std::string path;
        std::string message;
    };
    std::vector<Repeat> repeated;    // without the option: files that got a race again
    std::vector<Failure> failed;     // with it: files left as they were because the rewrite failed
};

// The notice after an Execute that appended races again (without the option).
extern const char kMsgRepeatedRacesFmt[];  // "既に出力済みのレースを再度追加しました（%dレース）。..."
// A file that is not as Execute writes it is not rewritten (%s: the file).
extern const char kMsgNotOurFileFmt[];
// The rewrite failed; the file is as it was (%s: the file).
extern const char kMsgRewriteFailedFmt[];
// Another run held the file's lock too long (%s: the file).
extern const char kMsgFileBusyFmt[];

// The files themselves, for one Execute after another: appends through
// `appender` (which opens, writes and closes the file as told), locked and
// with a look at the races the file held, or, with replaceRaces, collects
// the races and writes each file once at the end of the Execute.
std::unique_ptr<IndexWriter> NewRaceFileWriter(std::unique_ptr<IndexWriter> appender);

// For tests: called with the temporary file's path after it is written and
// before it is renamed over the index file; returning false makes the rewrite
// fail there. Empty: none.
void SetBeforeRenameHookForTests(std::function<bool(const std::string& tempPath)> hook);

// Writes bytes into a temporary file in the file's folder, flushes it to the
// disk and renames it over the file, so the file is either the old one or the
// new one whole. The new file keeps the old one's permissions (and owner,
// where allowed). A symbolic link is followed: the file it names is replaced.
// False when anything failed: the old file is then untouched and the
// temporary file gone.
bool ReplaceFileContents(const std::string& nativePath, const std::string& bytes);

}  // namespace tessellan
