// The project update (every designation in update mode) and Execute over a
// grid and a valid record both made from the input, writing the index files
// into a temporary folder that is emptied after every run.
//
// Input: the record's values first (one byte per number, a few more for a
// position far out; one byte per text choosing a common text or taking the
// next bytes), then the CSV text of the grid.
#include <dirent.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "output/execute.h"
#include "project/message_sink.h"
#include "project/project_file.h"
#include "project/project_record.h"
#include "designation/designation.h"
#include "designation/selection.h"
#include "table/csv_grid.h"
#include "table/grid.h"

namespace {

using namespace tessellan;

const char* const kTexts[] = {"",   "R",  "Ｒ",  "回", "日",   "/",   "年",       "月",
                              ",",  "-",  "・",  "番", "%Y%M%D.txt", "%P%K%N_%Y.csv", "idx.txt",
                              "%y%m%d%p%k%n"};

struct Filler {
    std::string_view in;
    std::uint8_t Byte() {
        if (in.empty()) return 0;
        std::uint8_t b = static_cast<std::uint8_t>(in[0]);
        in.remove_prefix(1);
        return b;
    }
    // Mostly a position near the grid; now and then one at the farthest a
    // project file may hold, one beyond it, or any int at all.
    void Int(const char*, int& v) {
        const std::uint8_t b = Byte();
        if (b < 250) {
            v = static_cast<int>(b % 42) - 2;
        } else if (b < 254) {
            v = b % 2 ? kMaxStoredPosition - b % 4 / 2 : -kMaxStoredPosition + b % 4 / 2;
        } else if (b == 254) {
            const int beyond[] = {INT_MIN, INT_MAX, -kMaxStoredPosition - 1, kMaxStoredPosition + 1};
            v = beyond[Byte() % 4];
        } else {
            std::uint32_t u = 0;
            for (int i = 0; i < 4; ++i) u = u << 8 | Byte();
            v = static_cast<int>(u);
        }
    }
    void Ints(const char*, int* p, int n) {
        for (int i = 0; i < n; ++i) Int(nullptr, p[i]);
    }
    void Str(const char*, std::string& s) {
        std::uint8_t b = Byte();
        if (b < 2 * std::size(kTexts)) {
            s = kTexts[b % std::size(kTexts)];
            return;
        }
        std::size_t n = Byte() % 16;
        n = n < in.size() ? n : in.size();
        s.assign(in.substr(0, n));
        in.remove_prefix(n);
    }
    void Strs(const char*, std::string* p, int n) {
        for (int i = 0; i < n; ++i) Str(nullptr, p[i]);
    }
};

int Within(int v, int lo, int hi) { return lo + ((v % (hi - lo + 1)) + (hi - lo + 1)) % (hi - lo + 1); }

// The values a project file must hold to load at all.
void MakeLoadable(ProjectRecord& r) {
    r.m_nCourseCount = Within(r.m_nCourseCount, 1, 3);
    r.m_nKaiCount = Within(r.m_nKaiCount, 1, 3);
    r.m_nNichiCount = Within(r.m_nNichiCount, 1, 3);
    r.m_nRaceCount = Within(r.m_nRaceCount, 1, 36);
    r.m_nHorseHeadCount = Within(r.m_nHorseHeadCount, 1, 36);
    for (int& c : r.m_nIndexHeadCount) c = Within(c, 1, 36);
    r.m_nOutSetIndex = Within(r.m_nOutSetIndex, 0, 4);
    r.m_nLastDesignatedIndex = Within(r.m_nLastDesignatedIndex, 0, 4);
    r.m_nHorseOrdinal = Within(r.m_nHorseOrdinal, 0, 9);
    for (int& o : r.m_nIndexOrdinal) o = Within(o, 0, 9);
}

// File names never leave the output folder, and hold no NUL (a project
// holding one does not load).
void KeepInFolder(std::string& name) {
    for (char& c : name)
        if (c == '/' || c == '\\' || c == '\0') c = '_';
}

const std::string& OutFolder() {
    static const std::string folder = [] {
        char tmpl[] = "/tmp/tessellan-fuzz-XXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        return std::string(tmpl) + "/";
    }();
    return folder;
}

void EmptyFolder(const std::string& folder) {
    DIR* d = opendir(folder.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") unlink((folder + name).c_str());
    }
    closedir(d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Filler filler{std::string_view(reinterpret_cast<const char*>(data), size)};
    ProjectRecord rec;
    VisitStoredMembers(rec, filler);
    MakeLoadable(rec);
    for (int i = 0; i < kIndexCount; ++i) {
        rec.m_strOutFolder[i] = OutFolder();
        KeepInFolder(rec.m_strOutDayTemplate[i]);
        KeepInFolder(rec.m_strOutSingleName[i]);
    }
    // The record goes through its file, as a project reaches the update: a
    // file is refused exactly when a position lies beyond the bound.
    bool inside = true;
    ForEachStoredPosition(rec, [&inside](int v) { inside = inside && v >= -kMaxStoredPosition && v <= kMaxStoredPosition; });
    ProjectRecord loaded;
    const bool wasLoaded = LoadProjectBytes(SaveProjectBytes(rec), loaded) == ProjectLoad::Loaded;
    if (wasLoaded != inside) std::abort();
    if (!wasLoaded) return 0;
    rec = loaded;

    Grid grid;
    FillGridFromCsv(grid, std::string(filler.in));

    RecordingSink sink;
    FixedSelection noSelection;
    DesignationContext ctx(rec, grid, noSelection, sink);
    ctx.m_nViewMode = kModeCsvList;
    UpdateProject(ctx, nullptr);

    RunContext doc;
    doc.m_bCanExecute = 1;
    std::array<std::string, kIndexCount> indexCsv;
    std::array<int, kIndexCount> enable{};
    int ready = 0;
    ExecuteEnv env{rec, grid, kModeCsvList, 0, indexCsv, enable, ready, sink};
    RunExecute(doc, env);
    EmptyFolder(OutFolder());
    return 0;
}
