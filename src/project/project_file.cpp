#include "project/project_file.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cerrno>
#include <cstdint>
#include <new>
#include <cstdio>
#include <iterator>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "text/cp932.h"

namespace tessellan {

const char* const kMsgNotForThisApp = "アプリケーションの対象外のファイルです";

namespace {

void PutU16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

struct Writer {
    std::string out;
    void Int(const char*, const int& v) { PutU32(out, static_cast<std::uint32_t>(v)); }
    void Ints(const char*, const int* p, int n) {
        for (int i = 0; i < n; ++i) Int(nullptr, p[i]);
    }
    void Str(const char*, const std::string& s) {
        std::size_t n = s.size();
        if (n < 255) {
            out.push_back(static_cast<char>(n));
        } else if (n < 0xFFFE) {
            out.push_back(static_cast<char>(0xFF));
            PutU16(out, static_cast<std::uint16_t>(n));
        } else {
            out.push_back(static_cast<char>(0xFF));
            PutU16(out, 0xFFFF);
            PutU32(out, static_cast<std::uint32_t>(n));
        }
        out += s;
    }
    void Strs(const char*, const std::string* p, int n) {
        for (int i = 0; i < n; ++i) Str(nullptr, p[i]);
    }
};

class Reader {
public:
    explicit Reader(const std::string& bytes) : b_(bytes) {}
    bool ok = true;

    void Int(const char*, int& v) {
        std::uint32_t u;
        if (Take(4, u)) v = static_cast<int>(u);
    }
    void Ints(const char*, int* p, int n) {
        for (int i = 0; i < n && ok; ++i) Int(nullptr, p[i]);
    }
    void Str(const char*, std::string& s) {
        if (!ok) return;
        bool utf16 = false;
        std::uint64_t len = ReadLength(utf16);
        if (!ok) return;
        if (utf16) {
            len = ReadLength(utf16);  // the second prefix gives the length in 16-bit units
            if (!ok || utf16 || len > (Remaining() / 2)) return Fail();
            std::u16string w;
            w.reserve(static_cast<std::size_t>(len));
            for (std::uint64_t i = 0; i < len; ++i) {
                std::uint32_t c = 0;
                Take(2, c);
                w.push_back(static_cast<char16_t>(c));
            }
            s = Utf16ToCp932(w);
            return;
        }
        if (len > Remaining()) return Fail();
        s.assign(b_, pos_, static_cast<std::size_t>(len));
        pos_ += static_cast<std::size_t>(len);
    }
    void Strs(const char*, std::string* p, int n) {
        for (int i = 0; i < n && ok; ++i) Str(nullptr, p[i]);
    }

    std::size_t Remaining() const { return b_.size() - pos_; }
    void Fail() { ok = false; }

    // n bytes (1..4) as a little-endian number; fails at the end of the bytes.
    bool Take(int n, std::uint32_t& v) {
        if (!ok || Remaining() < static_cast<std::size_t>(n)) {
            Fail();
            return false;
        }
        v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b_[pos_ + i])) << (8 * i);
        pos_ += static_cast<std::size_t>(n);
        return true;
    }
    // The next n bytes as they stand; fails when fewer remain.
    bool TakeBytes(std::size_t n, std::string& out) {
        if (!ok || Remaining() < n) {
            Fail();
            return false;
        }
        out.assign(b_, pos_, n);
        pos_ += n;
        return true;
    }
    bool NextBytesAre(const char* text, std::size_t n) const {
        return Remaining() >= n && b_.compare(pos_, n, text, n) == 0;
    }

private:
    // A length prefix; sets utf16 when it is the UTF-16 marker 0xFF 0xFFFE.
    std::uint64_t ReadLength(bool& utf16) {
        utf16 = false;
        std::uint32_t v;
        if (!Take(1, v)) return 0;
        if (v < 0xFF) return v;
        if (!Take(2, v)) return 0;
        if (v == 0xFFFE) {
            utf16 = true;
            return 0;
        }
        if (v < 0xFFFF) return v;
        if (!Take(4, v)) return 0;
        if (v < 0xFFFFFFFFu) {
            if (v >= 0x80000000u) Fail();
            return v;
        }
        std::uint32_t lo, hi;
        if (!Take(4, lo) || !Take(4, hi)) return 0;
        if (hi != 0 || lo >= 0x80000000u) Fail();
        return lo;
    }

    const std::string& b_;
    std::size_t pos_ = 0;
};

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The extension block (see project_file.h).
constexpr char kExtensionTag[] = "TSPX";
constexpr std::size_t kExtensionTagSize = 4;
constexpr std::uint32_t kExtensionVersion = 1;
constexpr std::uint32_t kExtensionInt = 1;   // entry type: a 4-byte signed int
constexpr std::uint32_t kExtensionText = 2;  // entry type: a text, its bytes
// Longest text the block keeps; a longer one is left out (kept as "").
constexpr std::size_t kExtensionTextMax = 4096;

// The options (see VisitExtensionMembers for which are written when); then what the block keeps
// for following a page (texts and flags), each written only when it holds
// something.
struct ExtensionValues {
    std::vector<const char*> names;
    std::vector<int> values;
    struct Entry {
        const char* name;
        std::uint32_t type;
        std::string bytes;
    };
    std::vector<Entry> kept;
    void Int(const char* name, const int& v, int, int) {
        names.push_back(name);
        values.push_back(v);
    }
};

struct KeptValues {
    std::vector<ExtensionValues::Entry>& kept;
    void Int(const char* name, const int& v, int, int) {
        if (v == 0) return;
        std::string bytes;
        PutU32(bytes, static_cast<std::uint32_t>(v));
        kept.push_back({name, kExtensionInt, bytes});
    }
    void Text(const char* name, const std::string& t) {
        if (!t.empty() && t.size() <= kExtensionTextMax) kept.push_back({name, kExtensionText, t});
    }
    void Ints(const char* name, const int* p, int n, int, int) {
        if (std::all_of(p, p + n, [](int v) { return v == 0; })) return;
        std::string bytes;
        for (int i = 0; i < n; ++i) PutU32(bytes, static_cast<std::uint32_t>(p[i]));
        kept.push_back({name, kExtensionInt, bytes});
    }
};

ExtensionValues ExtensionValuesOf(const ProjectRecord& rec) {
    ExtensionValues e;
    VisitExtensionMembers(rec, e);
    KeptValues k{e.kept};
    VisitSetOptions(rec, k);
    VisitFollowingMembers(rec, k);
    return e;
}

const std::vector<int>& ExtensionDefaults() {
    static const std::vector<int> defaults = ExtensionValuesOf(ProjectRecord()).values;
    return defaults;
}

// The block holding every option, or nothing when each has its default and
// nothing else is kept.
std::string ExtensionBlock(const ProjectRecord& rec) {
    const ExtensionValues now = ExtensionValuesOf(rec);
    if (now.values == ExtensionDefaults() && now.kept.empty()) return std::string();
    std::string out(kExtensionTag, kExtensionTagSize);
    PutU16(out, static_cast<std::uint16_t>(kExtensionVersion));
    auto entry = [&out](const std::string& name, std::uint32_t type, const std::string& value) {
        out.push_back(static_cast<char>(name.size()));
        out += name;
        out.push_back(static_cast<char>(type));
        PutU32(out, static_cast<std::uint32_t>(value.size()));
        out += value;
    };
    // The reading mode always, the later options where they are not at their default.
    std::size_t written = 0;
    for (std::size_t i = 0; i < now.names.size(); ++i)
        if (i == 0 || now.values[i] != ExtensionDefaults()[i]) ++written;
    PutU16(out, static_cast<std::uint16_t>(written + now.kept.size()));
    for (std::size_t i = 0; i < now.names.size(); ++i) {
        if (i != 0 && now.values[i] == ExtensionDefaults()[i]) continue;
        std::string value;
        PutU32(value, static_cast<std::uint32_t>(now.values[i]));
        entry(now.names[i], kExtensionInt, value);
    }
    for (const auto& k : now.kept) entry(k.name, k.type, k.bytes);
    return out;
}

// Every option back to its default: a file without the block means defaults,
// whatever the record held before loading.
void ResetExtensionMembers(ProjectRecord& rec) {
    struct Assign {
        const std::vector<int>& values;
        std::size_t next = 0;
        void Int(const char*, int& member, int, int) { member = values[next++]; }
    } assign{ExtensionDefaults()};
    VisitExtensionMembers(rec, assign);
    struct Clear {
        void Int(const char*, int& member, int, int) { member = 0; }
        void Ints(const char*, int* first, int n, int, int) { std::fill(first, first + n, 0); }
        void Text(const char*, std::string& member) { member.clear(); }
    } clear;
    VisitSetOptions(rec, clear);
    VisitFollowingMembers(rec, clear);
}

// One entry read from a block: stores it in the option of its name, if any.
struct ExtensionEntry {
    const std::string& name;
    std::uint32_t type;
    const std::string& value;
    std::vector<std::string>& seen;
    bool ok = true;

    void Int(const char* option, int& member, int lo, int hi) {
        if (name != option) return;
        if (std::find(seen.begin(), seen.end(), name) != seen.end() || type != kExtensionInt || value.size() != 4) {
            ok = false;
            return;
        }
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(value[i])) << (8 * i);
        const int v = static_cast<int>(u);
        if (!InRange(v, lo, hi)) {
            ok = false;
            return;
        }
        member = v;
        seen.push_back(name);
    }

    void Ints(const char* option, int* first, int n, int lo, int hi) {
        if (name != option) return;
        if (std::find(seen.begin(), seen.end(), name) != seen.end() || type != kExtensionInt ||
            value.size() != 4 * static_cast<std::size_t>(n)) {
            ok = false;
            return;
        }
        std::vector<int> read(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) {
            std::uint32_t u = 0;
            for (int i = 0; i < 4; ++i)
                u |= static_cast<std::uint32_t>(static_cast<unsigned char>(value[4 * k + i])) << (8 * i);
            read[static_cast<std::size_t>(k)] = static_cast<int>(u);
            if (!InRange(read[static_cast<std::size_t>(k)], lo, hi)) {
                ok = false;
                return;
            }
        }
        std::copy(read.begin(), read.end(), first);
        seen.push_back(name);
    }

    void Text(const char* option, std::string& member) {
        if (name != option) return;
        if (std::find(seen.begin(), seen.end(), name) != seen.end() || type != kExtensionText ||
            value.size() > kExtensionTextMax) {
            ok = false;
            return;
        }
        member = value;
        seen.push_back(name);
    }
};

// Reads the block that follows the last member, when there is one; false
// when it is damaged.
bool ReadExtensionBlock(Reader& r, ProjectRecord& rec) {
    if (!r.NextBytesAre(kExtensionTag, kExtensionTagSize)) return true;  // other trailing bytes: ignored
    std::string tag;
    std::uint32_t version = 0, count = 0;
    r.TakeBytes(kExtensionTagSize, tag);
    r.Take(2, version);
    r.Take(2, count);
    if (!r.ok || version != kExtensionVersion) return false;
    std::vector<std::string> seen;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t nameLength = 0, type = 0, valueLength = 0;
        std::string name, value;
        r.Take(1, nameLength);
        if (!r.ok || nameLength == 0) return false;
        r.TakeBytes(nameLength, name);
        r.Take(1, type);
        r.Take(4, valueLength);
        if (!r.TakeBytes(valueLength, value)) return false;
        ExtensionEntry entry{name, type, value, seen};
        VisitExtensionMembers(rec, entry);
        VisitSetOptions(rec, entry);
        VisitFollowingMembers(rec, entry);
        if (!entry.ok) return false;
    }
    return r.ok;
}

// Values that later code uses as array positions or counts.
bool IndexesStayInside(const ProjectRecord& r) {
    if (!InRange(r.m_nCourseCount, 1, 3) || !InRange(r.m_nKaiCount, 1, 3) || !InRange(r.m_nNichiCount, 1, 3))
        return false;
    if (!InRange(r.m_nRaceCount, 1, 36) || !InRange(r.m_nHorseHeadCount, 1, 36)) return false;
    for (int c : r.m_nIndexHeadCount)
        if (!InRange(c, 1, 36)) return false;
    if (!InRange(r.m_nOutSetIndex, 0, 4) || !InRange(r.m_nLastDesignatedIndex, 0, 4)) return false;
    if (!InRange(r.m_nHorseOrdinal, 0, 9)) return false;
    for (int o : r.m_nIndexOrdinal)
        if (!InRange(o, 0, 9)) return false;
    return true;
}

// Whether every position lies within reach of a grid (kMaxStoredPosition).
bool PositionsStayInside(const ProjectRecord& r) {
    bool inside = true;
    ForEachStoredPosition(r, [&inside](int v) { inside = inside && InRange(v, -kMaxStoredPosition, kMaxStoredPosition); });
    return inside;
}

// Whether the names of the output files hold no NUL: the file system would
// end a name there, and the lines would go to another file.
bool NamesHoldNoNul(const ProjectRecord& r) {
    for (const auto* names : {&r.m_strOutFolder, &r.m_strOutDayTemplate, &r.m_strOutSingleName})
        for (const std::string& name : *names)
            if (name.find('\0') != std::string::npos) return false;
    return true;
}

}  // namespace

std::string SaveProjectBytes(const ProjectRecord& rec) {
    // A file keeps the positions the user designated, not where the last
    // update found them.
    if (!rec.m_followed.empty()) {
        ProjectRecord designated = rec;
        RestoreDesignatedCells(designated);
        return SaveProjectBytes(designated);
    }
    Writer w;
    VisitStoredMembers(rec, w);
    return std::move(w.out) + ExtensionBlock(rec);
}

ProjectLoad LoadProjectBytes(const std::string& bytes, ProjectRecord& rec) {
    if (bytes.empty()) return ProjectLoad::Empty;
    ProjectRecord fresh = rec;
    Reader r(bytes);
    VisitStoredMembers(fresh, r);
    if (!r.ok || !IndexesStayInside(fresh) || !PositionsStayInside(fresh) || !NamesHoldNoNul(fresh))
        return ProjectLoad::Invalid;
    ResetExtensionMembers(fresh);
    if (!ReadExtensionBlock(r, fresh)) return ProjectLoad::Invalid;
    // What an update followed belongs to the project it followed: the next
    // update would put the loaded positions back to that project's.
    fresh.m_followed.clear();
    rec = std::move(fresh);
    return ProjectLoad::Loaded;
}

bool ReadFileBytes(const std::string& nativePath, std::string& bytes, std::size_t maxBytes, bool* tooLarge,
                   long timeoutMs, bool* timedOut) {
    if (tooLarge) *tooLarge = false;
    if (timedOut) *timedOut = false;
    // Opened without waiting: a pipe nobody writes to would hold up the open
    // itself.
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | (timeoutMs > 0 ? O_NONBLOCK : 0));
    if (fd < 0) return false;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    try {
        // A file of known size is read in one call into a buffer of that size;
        // anything else (a pipe, a file still growing) in steps after that.
        std::string data;
        struct stat st;
        const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        if (regular && st.st_size > 0) data.resize(static_cast<std::size_t>(st.st_size));
        if (regular) maxBytes = SIZE_MAX;
        // A pipe is waited on before each read: opened without waiting, it
        // reads as ended until a writer comes, so it is read once poll says a
        // writer wrote or went.
        const bool waits = !regular && timeoutMs > 0;
        std::size_t used = 0;
        char more[4096];
        for (;;) {
            if (waits) {
                const long long left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
                pollfd p{fd, POLLIN, 0};
                const int ready = left > 0 ? ::poll(&p, 1, static_cast<int>(std::min<long long>(left, INT_MAX))) : 0;
                if (ready < 0 && errno == EINTR) continue;
                if (ready == 0) {
                    if (timedOut) *timedOut = true;
                    return false;
                }
            }
            const bool full = used == data.size();
            const ssize_t n = full ? ::read(fd, more, sizeof more) : ::read(fd, &data[used], data.size() - used);
            if (n < 0) {
                if (errno == EINTR || (waits && (errno == EAGAIN || errno == EWOULDBLOCK))) continue;
                return false;  // a folder given as a file, say
            }
            if (n == 0) break;
            if (full) {
                data.resize(used);
                data.append(more, static_cast<std::size_t>(n));
                data.resize(data.capacity());
            }
            used += static_cast<std::size_t>(n);
            if (used > maxBytes) {
                if (tooLarge) *tooLarge = true;
                return false;
            }
        }
        data.resize(used);
        bytes = std::move(data);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool WriteFileReplacing(const std::string& nativePath, const std::string& bytes) {
    std::string tmp = nativePath + ".tmp-" + std::to_string(::getpid());
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fflush(f) == 0) && ok;
    ok = (::fsync(fileno(f)) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    if (ok) ok = std::rename(tmp.c_str(), nativePath.c_str()) == 0;
    if (!ok) std::remove(tmp.c_str());
    return ok;
}

namespace {
std::string BaseName(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

std::string ExtensionAfterFirstDot(const std::string& path) {
    std::string name = BaseName(path);
    std::size_t dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

std::string ExtensionAfterLastDot(const std::string& path) {
    std::string name = BaseName(path);
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

}  // namespace tessellan
