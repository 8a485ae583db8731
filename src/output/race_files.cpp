// The index files of one Execute: reading their races, appending under a
// lock, and the rewrite that replaces races in place.
#include "output/race_files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>
#include <unordered_map>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "output/execute.h"
#include "text/cp932.h"

namespace tessellan {

const char kMsgRepeatedRacesFmt[] =
    "既に出力済みのレースを再度追加しました（%dレース）。"
    "置き換えるにはプロジェクト設定の「同じレースの行を置き換える」をオンにして下さい";
const char kMsgNotOurFileFmt[] =
    "%s は本プログラムが出力した形式（シフトJISの文字とCR LFの改行）ではないため、"
    "レースの行を置き換えられません。ファイルは変更していません";
const char kMsgRewriteFailedFmt[] = "%s を書き換えられませんでした。ファイルは元のままです";
const char kMsgFileBusyFmt[] = "%s は他の処理が書き込み中のため出力できません";

namespace {

std::function<bool(const std::string&)>& BeforeRenameHook() {
    static std::function<bool(const std::string&)> hook;
    return hook;
}

bool IsTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// How long a run waits for another run's lock on a file.
constexpr auto kLockWait = std::chrono::seconds(10);

bool ReadAll(int fd, std::string& out) {
    out.clear();
    char buf[1 << 16];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        out.append(buf, static_cast<std::size_t>(n));
        at += n;
    }
}

bool WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string RaceKey(const RaceLines& r) { return (r.perHorse ? "H" : "R") + std::string(r.id); }

}  // namespace

const char* RaceActionWord(RaceAction action) { return action == RaceAction::Replace ? "replace" : "append"; }

// ---- the lines of a file ------------------------------------------------------

RaceFileContent::RaceFileContent(std::string bytes) : bytes_(std::move(bytes)) {
    const std::string_view b = bytes_;
    // A byte order mark never starts a file Execute wrote.
    if (b.size() >= 3 && b.compare(0, 3, "\xEF\xBB\xBF") == 0) ours_ = false;
    std::size_t start = 0;
    std::size_t pos = 0;
    while (pos < b.size()) {
        const unsigned char c = static_cast<unsigned char>(b[pos]);
        if (c == '\n' || c == '\r') {
            std::size_t end = pos;
            if (c == '\r' && pos + 1 < b.size() && b[pos + 1] == '\n') {
                pos += 2;
            } else {
                ours_ = false;  // a lone CR or LF
                pos += 1;
            }
            lines_.push_back({start, end - start});
            start = pos;
            continue;
        }
        if (IsLeadByte(c)) {
            if (pos + 1 >= b.size() || !IsTrailByte(static_cast<unsigned char>(b[pos + 1]))) ours_ = false;
            pos += pos + 1 < b.size() ? 2 : 1;
            continue;
        }
        if ((c < 0x20 && c != '\t') || c == 0x7F || c == 0x80 || c == 0xA0 || c >= 0xFD) ours_ = false;
        ++pos;
    }
    if (start < b.size()) {
        ours_ = false;  // the last line has no line end
        lines_.push_back({start, b.size() - start});
    }
}

std::string_view RaceFileContent::Line(std::size_t n) const {
    return std::string_view(bytes_).substr(lines_[n].start, lines_[n].length);
}

// The line up to its first comma (a trail byte is never a comma).
std::string_view RaceFileContent::FirstField(std::size_t n) const {
    const std::string_view line = Line(n);
    return line.substr(0, line.find(','));
}

bool RaceFileContent::Holds(std::string_view id, bool perHorse) const {
    if (id.empty()) return false;
    // The first fields, gathered at the first question: Execute asks once per race.
    bool& built = perHorse ? index_.racesOfHorsesBuilt : index_.fieldsBuilt;
    std::unordered_set<std::string_view>& set = perHorse ? index_.racesOfHorses : index_.fields;
    if (!built) {
        set.reserve(lines_.size());
        for (std::size_t n = 0; n < lines_.size(); ++n) {
            const std::string_view field = FirstField(n);
            if (!perHorse)
                set.insert(field);
            else if (field.size() >= 2 && IsDigit(field[field.size() - 1]) && IsDigit(field[field.size() - 2]))
                set.insert(field.substr(0, field.size() - 2));
        }
        built = true;
    }
    return set.count(id) > 0;
}

std::string WithCrLf(std::string_view lines) {
    std::string out;
    out.reserve(lines.size() + lines.size() / 8 + 8);
    for (char c : lines) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string MergeRaces(const RaceFileContent& old, const std::vector<PendingRace>& races,
                       std::vector<bool>* replaced) {
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // One group per race identifier and layout, in the order first written.
    struct Group {
        std::size_t firstLine = kNone;  // kNone: the race stood nowhere, its races are appended
        std::vector<std::size_t> races;
    };
    std::vector<Group> groups;
    std::unordered_map<std::string_view, std::size_t> perRace, perHorse;  // identifier -> group
    std::vector<std::size_t> groupOfRace(races.size(), kNone);
    for (std::size_t r = 0; r < races.size(); ++r) {
        if (races[r].id.empty()) continue;  // lines without a race are appended
        auto& table = races[r].perHorse ? perHorse : perRace;
        auto known = table.find(races[r].id);
        if (known == table.end()) {
            known = table.emplace(races[r].id, groups.size()).first;
            groups.emplace_back();
        }
        groupOfRace[r] = known->second;
        groups[known->second].races.push_back(r);
    }

    // One pass over the old lines, so that a file of a season's races costs
    // one look per line: a line whose first field is a race's identifier, or
    // (per-horse layouts) the identifier and two digits, belongs to that race.
    std::vector<std::size_t> owner(old.LineCount(), kNone);
    for (std::size_t n = 0; n < old.LineCount() && !groups.empty(); ++n) {
        const std::string_view line = old.Line(n);
        const std::string_view field = line.substr(0, line.find(','));
        std::size_t g = kNone;
        if (auto hit = perRace.find(field); hit != perRace.end()) {
            g = hit->second;
        } else if (field.size() >= 2 && IsDigit(field[field.size() - 1]) && IsDigit(field[field.size() - 2])) {
            if (auto h = perHorse.find(field.substr(0, field.size() - 2)); h != perHorse.end()) g = h->second;
        }
        if (g == kNone) continue;
        owner[n] = g;
        if (groups[g].firstLine == kNone) groups[g].firstLine = n;
    }

    if (replaced) replaced->assign(races.size(), false);
    std::vector<std::size_t> appended;
    for (std::size_t r = 0; r < races.size(); ++r) {
        const bool replacing = groupOfRace[r] != kNone && groups[groupOfRace[r]].firstLine != kNone;
        if (replaced) (*replaced)[r] = replacing;
        if (!replacing) appended.push_back(r);
    }

    std::string out;
    out.reserve(old.Bytes().size() + 4096);
    for (std::size_t n = 0; n < old.LineCount(); ++n) {
        if (owner[n] == kNone) {
            out += old.Line(n);
            out += "\r\n";
            continue;
        }
        const Group& g = groups[owner[n]];
        if (g.firstLine != n) continue;
        for (std::size_t r : g.races) out += WithCrLf(races[r].lines);
    }
    for (std::size_t r : appended) out += WithCrLf(races[r].lines);
    return out;
}

bool ReadRaceFile(const std::string& nativePath, RaceFileContent& out) {
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) return false;
        out = RaceFileContent();
        return true;
    }
    struct stat st;
    std::string bytes;
    bool ok = ::fstat(fd, &st) == 0;
    // Only a regular file is read: a pipe would wait for a writer.
    if (ok && S_ISREG(st.st_mode)) ok = ReadAll(fd, bytes);
    else ok = false;
    ::close(fd);
    if (ok) out = RaceFileContent(std::move(bytes));
    return ok;
}

void SetBeforeRenameHookForTests(std::function<bool(const std::string&)> hook) { BeforeRenameHook() = std::move(hook); }

bool ReplaceFileContents(const std::string& nativePath, const std::string& bytes) {
    // The file itself, where the path is a symbolic link: renaming over the
    // link would put a plain file in its place.
    std::string target = nativePath;
    if (char* real = ::realpath(nativePath.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    struct stat st;
    if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;

    const std::string folder = FolderOf(target);
    std::string name = target.substr(target.find_last_of('/') + 1);
    std::string tmp = folder + "/." + name + ".tessellan-XXXXXX";
    std::vector<char> tmpl(tmp.begin(), tmp.end());
    tmpl.push_back('\0');
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) return false;
    tmp = tmpl.data();
    bool ok = WriteAll(fd, bytes);
    // The old file's permissions; its owner and group where this user may give them.
    ok = ok && ::fchmod(fd, st.st_mode & 07777) == 0;
    if (ok && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
        // Another user's file: the new one is this user's, with the same permissions.
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && BeforeRenameHook()) ok = BeforeRenameHook()(tmp);
    if (ok) ok = std::rename(tmp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// ---- the writer of one Execute --------------------------------------------------

namespace {

// A file opened and locked, the path checked to name it still.
struct LockedFile {
    int fd = -1;
    struct stat st {};
};

enum class LockResult { Locked, Busy, Failed, NotRegular };

LockResult OpenLocked(const std::string& native, LockedFile& out) {
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    for (;;) {
        const int fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) return LockResult::Failed;
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            return LockResult::Failed;
        }
        if (!S_ISREG(st.st_mode)) {
            ::close(fd);
            return LockResult::NotRegular;
        }
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
                const bool busy = errno == EWOULDBLOCK;
                ::close(fd);
                return busy ? LockResult::Busy : LockResult::Failed;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // A rewrite may have renamed a new file over the path while this run
        // waited: then the lock is on a file nobody will read again.
        struct stat now;
        if (::stat(native.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
            // Blocking mode again for the writes.
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            out.fd = fd;
            out.st = st;
            return LockResult::Locked;
        }
        ::close(fd);
        if (std::chrono::steady_clock::now() >= deadline) return LockResult::Busy;
    }
}

class RaceFileWriter : public IndexWriter {
public:
    explicit RaceFileWriter(std::unique_ptr<IndexWriter> appender) : appender_(std::move(appender)) {}
    ~RaceFileWriter() override {
        Close();
        Release();
    }

    void BeginExecute(bool replaceRaces) override {
        Close();
        Release();
        replace_ = replaceRaces;
    }

    bool Open(int slot, const std::string& path) override {
        Close();
        refusal_.clear();
        return replace_ ? OpenToReplace(path) : OpenToAppend(slot, path);
    }
    bool IsOpen() const override { return current_ != nullptr || appending_; }

    bool WriteBlock(std::string_view lines) override { return WriteRace(RaceLines{{}, false, lines}); }

    bool WriteRace(const RaceLines& race) override {
        if (replace_) {
            if (!current_) return false;
            current_->pending.push_back({std::string(race.id), race.perHorse, std::string(race.lines)});
            return true;
        }
        if (!appending_) return false;
        if (current_ && !race.id.empty() && current_->old.Holds(race.id, race.perHorse)) {
            const std::string key = RaceKey(race);
            auto& seen = current_->repeated;
            if (std::find(seen.begin(), seen.end(), key) == seen.end()) seen.push_back(key);
        }
        return appender_->WriteBlock(race.lines);
    }

    bool Close() override {
        bool ok = true;
        if (appending_) {
            ok = appender_->Close();
            appending_ = false;
            // Appending is done: another run may have the file.
            if (appendLock_ >= 0) ::close(appendLock_);
            appendLock_ = -1;
        }
        current_ = nullptr;
        return ok;
    }

    std::string TakeRefusal() override { return std::move(refusal_); }

    void EndExecute(ExecuteFileReport& report) override {
        Close();
        for (auto& e : files_) {
            if (!e->repeated.empty()) report.repeated.push_back({e->path, static_cast<int>(e->repeated.size())});
            if (!e->pending.empty() && !Commit(*e)) report.failed.push_back({e->path, Format(kMsgRewriteFailedFmt, e->path.c_str())});
        }
        Release();
    }

private:
    struct File {
        std::string path;  // code page 932, as first opened in this Execute
        std::string native;
        dev_t dev = 0;
        ino_t ino = 0;
        int fd = -1;  // locked until the end of the Execute (replacing)
        RaceFileContent old;
        std::vector<std::string> repeated;  // keys of races appended again (appending)
        std::vector<PendingRace> pending;   // races to write (replacing)
    };

    File* Known(const struct stat& st) {
        for (auto& e : files_)
            if (e->dev == st.st_dev && e->ino == st.st_ino) return e.get();
        return nullptr;
    }

    bool OpenToAppend(int slot, const std::string& path) {
        const std::string native = NativePath(path);
        LockedFile lf;
        const LockResult lock = OpenLocked(native, lf);
        if (lock == LockResult::Busy) {
            refusal_ = Format(kMsgFileBusyFmt, path.c_str());
            return false;
        }
        // What cannot be locked (a device, a file this user may only write)
        // is appended to as before, without a look at its races.
        if (lock == LockResult::Locked) {
            File* e = Known(lf.st);
            if (!e) {
                auto f = std::make_unique<File>();
                f->path = path;
                f->native = native;
                f->dev = lf.st.st_dev;
                f->ino = lf.st.st_ino;
                std::string bytes;
                if (ReadAll(lf.fd, bytes)) f->old = RaceFileContent(std::move(bytes));
                files_.push_back(std::move(f));
                e = files_.back().get();
            }
            current_ = e;
            appendLock_ = lf.fd;
        }
        if (!appender_->Open(slot, path)) {
            current_ = nullptr;
            if (appendLock_ >= 0) ::close(appendLock_);
            appendLock_ = -1;
            return false;
        }
        appending_ = true;
        return true;
    }

    bool OpenToReplace(const std::string& path) {
        const std::string native = NativePath(path);
        // A file this Execute holds already (two indexes, or two racecourse
        // blocks, naming it): its lock is this run's own.
        struct stat st;
        if (::stat(native.c_str(), &st) == 0) {
            if (File* e = Known(st)) {
                current_ = e;
                return true;
            }
        }
        LockedFile lf;
        switch (OpenLocked(native, lf)) {
            case LockResult::Locked:
                break;
            case LockResult::Busy:
                refusal_ = Format(kMsgFileBusyFmt, path.c_str());
                return false;
            case LockResult::NotRegular:
                refusal_ = Format(kMsgNotOurFileFmt, path.c_str());
                return false;
            case LockResult::Failed:
                return false;
        }
        std::string bytes;
        if (!ReadAll(lf.fd, bytes)) {
            ::close(lf.fd);
            return false;
        }
        RaceFileContent content(std::move(bytes));
        if (!content.Ours()) {
            ::close(lf.fd);
            refusal_ = Format(kMsgNotOurFileFmt, path.c_str());
            return false;
        }
        auto f = std::make_unique<File>();
        f->path = path;
        f->native = native;
        f->dev = lf.st.st_dev;
        f->ino = lf.st.st_ino;
        f->fd = lf.fd;
        f->old = std::move(content);
        files_.push_back(std::move(f));
        current_ = files_.back().get();
        return true;
    }

    // Writes a file's races: appended where none replaces a line, else the
    // whole file rewritten. All or nothing.
    bool Commit(File& e) {
        std::vector<bool> replaced;
        const std::string merged = MergeRaces(e.old, e.pending, &replaced);
        const bool anyReplaced = std::find(replaced.begin(), replaced.end(), true) != replaced.end();
        if (anyReplaced) return ReplaceFileContents(e.native, merged);
        // Nothing replaced: the new lines are what follows the old bytes.
        const std::string_view tail = std::string_view(merged).substr(e.old.Bytes().size());
        const off_t before = ::lseek(e.fd, 0, SEEK_END);
        if (before < 0) return false;
        if (WriteAll(e.fd, tail)) return true;
        if (::ftruncate(e.fd, before) != 0) return false;
        return false;
    }

    void Release() {
        for (auto& e : files_)
            if (e->fd >= 0) ::close(e->fd);
        files_.clear();
        current_ = nullptr;
    }

    std::unique_ptr<IndexWriter> appender_;
    bool replace_ = false;
    bool appending_ = false;
    int appendLock_ = -1;
    File* current_ = nullptr;
    std::vector<std::unique_ptr<File>> files_;
    std::string refusal_;
};

}  // namespace

std::unique_ptr<IndexWriter> NewRaceFileWriter(std::unique_ptr<IndexWriter> appender) {
    return std::make_unique<RaceFileWriter>(std::move(appender));
}

}  // namespace tessellan
