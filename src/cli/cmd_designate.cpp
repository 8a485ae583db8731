// designate PROJECT PAGE [options]
//
// Does what a user does in the project settings dialog: opens it on the
// project, sets the race, racecourse, meeting/day and line-break options, shows
// the page's CSV list, presses the designation buttons with the given cells
// selected, sets the several-numbers, value-type and output-file options, and
// presses OK. The project file is written only when every step succeeded.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/commands.h"
#include "cli/pages.h"
#include "output/execute.h"
#include "project/project_file.h"
#include "settings/designation.h"
#include "settings/selection.h"
#include "table/csv_grid.h"
#include "project/extract_options.h"
#include "text/cp932.h"

namespace tessellan::cli {

namespace {

const char kUsage[] =
    "usage: tessellan-cli designate PROJECT PAGE [options]\n"
    "  --races single|multi        --courses single|multi\n"
    "  --kai-nichi on|off          --cell-break off|CHAR\n"
    "  --reading classic|extended\n"
    "  --date R,C  --course R,C  --kai R,C  --nichi R,C  --race R,C\n"
    "  --horse R1,C1[:R2,C2]       --horse-multi DELIM,ORDINAL\n"
    "  per index N (1..5):\n"
    "  --index N=R1,C1[:R2,C2]     --index-multi N=DELIM,ORDINAL\n"
    "  --value-type N=number|symbol\n"
    "  --out-folder N=DIR  --template N=TEMPLATE  --single N=NAME  --format N=1..6\n"
    "Rows and columns are grid coordinates (row 0 is the header row).\n";

int Usage() {
    std::fputs(kUsage, stderr);
    std::fputs(kPageOptionsUsage, stderr);
    return 2;
}

// Messages on standard error in UTF-8, one a line.
class ErrorSink : public MessageSink {
public:
    void Show(const std::string& text) override { PrintError(text); }
};

// A press cell and a release cell, as a click or a drag leaves them.
struct CellRange {
    CellPos press;
    CellPos release;
};

// A non-negative decimal number written with digits only.
bool ParseCount(const std::string& s, int& out) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (!IsDigit(c)) return false;
    out = std::stoi(s);
    return true;
}

bool ParseCell(const std::string& s, CellPos& out) {
    std::size_t comma = s.find(',');
    if (comma == std::string::npos) return false;
    return ParseCount(s.substr(0, comma), out.row) && ParseCount(s.substr(comma + 1), out.col);
}

// "R,C" or "R1,C1:R2,C2".
bool ParseRange(const std::string& s, CellRange& out) {
    std::size_t colon = s.find(':');
    if (colon == std::string::npos) {
        if (!ParseCell(s, out.press)) return false;
        out.release = out.press;
        return true;
    }
    return ParseCell(s.substr(0, colon), out.press) && ParseCell(s.substr(colon + 1), out.release);
}

// "N=VALUE" with N in 1..5; slot is N-1.
bool ParseIndexed(const std::string& s, int& slot, std::string& value) {
    std::size_t eq = s.find('=');
    if (eq != 1 || s[0] < '1' || s[0] > '5') return false;
    slot = s[0] - '1';
    value = s.substr(eq + 1);
    return true;
}

// "DELIM,ORDINAL", split at the last comma so the delimiter may be a comma.
struct Multi {
    std::string delim;    // code page 932
    std::string ordinal;  // the ordinal combo's text, read as OK reads it
};
bool ParseMulti(const std::string& s, Multi& out) {
    std::size_t comma = s.rfind(',');
    if (comma == std::string::npos) return false;
    out.delim = Utf8ToCp932(s.substr(0, comma));
    out.ordinal = Utf8ToCp932(s.substr(comma + 1));
    return true;
}

struct IndexOptions {
    std::optional<CellRange> cells;
    std::optional<Multi> multi;
    std::optional<int> valueType;
    std::optional<std::string> folder;
    std::optional<std::string> dayTemplate;
    std::optional<std::string> singleName;
    std::optional<int> idFormat;
    bool HasOutputSettings() const { return folder || dayTemplate || singleName || idFormat; }
};

struct Options {
    std::string project;
    std::string page;
    PageOptions pageOptions;
    std::optional<int> raceMode;
    std::optional<int> courseMode;
    std::optional<int> readingMode;
    std::optional<bool> kaiNichi;
    std::optional<std::string> cellBreak;  // "off" or the replacement, code page 932
    bool cellBreakOff = false;
    std::optional<CellPos> date, course, kai, nichi, race;
    std::optional<CellRange> horse;
    std::optional<Multi> horseMulti;
    IndexOptions index[kIndexCount];
};

bool ParseMode(const std::string& v, const char* one, const char* two, int& out) {
    if (v == one) out = 1;
    else if (v == two) out = 2;
    else return false;
    return true;
}

// False on any malformed argument.
bool ParseOptions(const Args& args, Options& o) {
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() < 3 || a.compare(0, 2, "--") != 0) {
            positional.push_back(a);
            continue;
        }
        if (const int taken = ParsePageOption(args, i, o.pageOptions)) {
            if (taken < 0) return false;
            continue;
        }
        if (i + 1 >= args.size()) return false;
        const std::string& v = args[++i];
        int mode = 0;
        CellPos cell;
        CellRange range;
        Multi multi;
        int slot = 0;
        std::string value;
        if (a == "--races") {
            if (!ParseMode(v, "single", "multi", mode)) return false;
            o.raceMode = mode;
        } else if (a == "--courses") {
            if (!ParseMode(v, "single", "multi", mode)) return false;
            o.courseMode = mode;
        } else if (a == "--reading") {
            if (!ParseMode(v, "classic", "extended", mode)) return false;
            o.readingMode = mode;
        } else if (a == "--kai-nichi") {
            if (v != "on" && v != "off") return false;
            o.kaiNichi = v == "on";
        } else if (a == "--cell-break") {
            o.cellBreakOff = v == "off";
            o.cellBreak = o.cellBreakOff ? std::string() : Utf8ToCp932(v);
        } else if (a == "--date" || a == "--course" || a == "--kai" || a == "--nichi" || a == "--race") {
            if (!ParseCell(v, cell)) return false;
            std::optional<CellPos>& target = a == "--date"     ? o.date
                                             : a == "--course" ? o.course
                                             : a == "--kai"    ? o.kai
                                             : a == "--nichi"  ? o.nichi
                                                               : o.race;
            target = cell;
        } else if (a == "--horse") {
            if (!ParseRange(v, range)) return false;
            o.horse = range;
        } else if (a == "--horse-multi") {
            if (!ParseMulti(v, multi)) return false;
            o.horseMulti = multi;
        } else if (a == "--index" || a == "--index-multi" || a == "--value-type" || a == "--out-folder" ||
                   a == "--template" || a == "--single" || a == "--format") {
            if (!ParseIndexed(v, slot, value)) return false;
            IndexOptions& ix = o.index[slot];
            if (a == "--index") {
                if (!ParseRange(value, range)) return false;
                ix.cells = range;
            } else if (a == "--index-multi") {
                if (!ParseMulti(value, multi)) return false;
                ix.multi = multi;
            } else if (a == "--value-type") {
                if (!ParseMode(value, "number", "symbol", mode)) return false;
                ix.valueType = mode;
            } else if (a == "--out-folder") {
                ix.folder = Utf8ToCp932(value);
            } else if (a == "--template") {
                ix.dayTemplate = Utf8ToCp932(value);
            } else if (a == "--single") {
                ix.singleName = Utf8ToCp932(value);
            } else {
                if (value.size() != 1 || value[0] < '1' || value[0] > '6') return false;
                ix.idFormat = value[0] - '0';
            }
        } else {
            return false;
        }
    }
    if (positional.size() != 2) return false;
    o.project = positional[0];
    o.page = positional[1];
    // One output mode per index: a template and a single name together are ambiguous.
    for (const IndexOptions& ix : o.index)
        if (ix.dayTemplate && ix.singleName) return false;
    return true;
}

// The grid selection a click on one cell, or a drag over a run, leaves.
FixedSelection Select(const CellRange& r) {
    long long rows = std::llabs(static_cast<long long>(r.release.row) - r.press.row) + 1;
    long long cols = std::llabs(static_cast<long long>(r.release.col) - r.press.col) + 1;
    long long cells = rows * cols;
    return FixedSelection(cells > INT_MAX ? INT_MAX : static_cast<int>(cells), r.press, r.release);
}

}  // namespace

int DesignateCommand(const Args& args) {
    Options o;
    if (!ParseOptions(args, o)) return Usage();

    ErrorSink sink;
    PageSource source(o.pageOptions);
    std::string message;
    if (!source.Start({o.page}, message)) {
        PrintError(message);
        return 2;
    }
    // The project as stored, or every default when there is none yet.
    // A file that exists must be a project this program reads (an empty file
    // counts as none); anything else is left alone.
    ProjectRecord rec;
    std::error_code ec;
    if (std::filesystem::exists(o.project, ec) || ec) {
        std::string bytes;
        if (ec || !ReadFileBytes(o.project, bytes, kMaxProjectFileBytes) ||
            LoadProjectBytes(bytes, rec) == ProjectLoad::Invalid) {
            sink.Show(kMsgNotForThisApp);
            return 1;
        }
    }
    source.SetExtendedReading((o.readingMode ? *o.readingMode : rec.m_nReadingMode) == kReadingExtended);
    PageText page;
    if (!source.Read(o.page, page, message)) {
        // A file keeps the window's message; an address is named with what went wrong.
        if (IsAddress(o.page)) PrintPageError(o.page, message);
        else sink.Show(message);
        return 1;
    }

    Grid grid;
    FixedSelection selection;
    DesignationContext ctx(rec, grid, selection, sink);
    ctx.m_nViewMode = 2;
    LoadControlsFromProject(ctx);

    // Radio buttons and check boxes write the record at once.
    if (o.raceMode) rec.m_nRaceMode = *o.raceMode;
    if (o.courseMode) rec.m_nCourseMode = *o.courseMode;
    if (o.readingMode) rec.m_nReadingMode = *o.readingMode;  // the page below is read with it
    if (o.kaiNichi) OnCheckKaiNichi(ctx, *o.kaiNichi);
    if (o.cellBreak) {
        rec.m_nCellBreakMode = o.cellBreakOff ? 1 : 2;
        if (!o.cellBreakOff) {
            ctx.m_strComboCellBreak = *o.cellBreak;
            rec.m_strCellBreakChar = *o.cellBreak;  // the page below is extracted with it
        }
    }

    // The CSV list of the page.
    FillGridFromCsv(grid, ExtractCsv(page, ExtractOptionsOf(rec)));

    // The designation buttons, each pressed with its cells selected; every one
    // runs, as separate presses would, whatever the ones before did.
    bool ok = true;
    auto press = [&](const CellRange& cells, auto&& routine) {
        selection = Select(cells);
        if (!routine()) ok = false;
    };
    auto one = [](CellPos c) { return CellRange{c, c}; };
    if (o.date) press(one(*o.date), [&] { return DesignateDate(ctx); });
    if (o.course) press(one(*o.course), [&] { return DesignateRacecourse(ctx); });
    if (o.kai) press(one(*o.kai), [&] { return DesignateKai(ctx); });
    if (o.nichi) press(one(*o.nichi), [&] { return DesignateNichi(ctx); });
    if (o.race) press(one(*o.race), [&] { return DesignateRaceNumber(ctx); });
    if (o.horse) press(*o.horse, [&] { return DesignateHorseNumbers(ctx); });
    for (int slot = 0; slot < kIndexCount; ++slot) {
        const IndexOptions& ix = o.index[slot];
        if (!ix.cells) continue;
        OnCheckIndex(ctx, slot, true);
        press(*ix.cells, [&] { return OnDesignateIndexButton(ctx, slot); });
    }

    // Several numbers in one cell: the check box and the two combo texts.
    if (o.horseMulti) {
        OnCheckHorseMulti(ctx, true);
        ctx.m_strComboHorseDelim = o.horseMulti->delim;
        ctx.m_strComboHorseOrdinal = o.horseMulti->ordinal;
    }
    for (int slot = 0; slot < kIndexCount; ++slot) {
        const IndexOptions& ix = o.index[slot];
        if (ix.multi) {
            OnCheckIndexMulti(ctx, slot, true);
            ctx.m_strComboIndexDelim[slot] = ix.multi->delim;
            ctx.m_strComboIndexOrdinal[slot] = ix.multi->ordinal;
        }
        if (ix.valueType) rec.m_nIndexValueType[slot] = *ix.valueType;
    }

    // The output-file settings of each index, as its dialog stores them: the
    // radios at once, the texts on OK, which then checks the day template.
    for (int slot = 0; slot < kIndexCount; ++slot) {
        const IndexOptions& ix = o.index[slot];
        if (!ix.HasOutputSettings()) continue;
        rec.m_nOutSetIndex = slot;
        if (ix.idFormat) rec.m_nIdFormat[slot] = *ix.idFormat;
        if (ix.dayTemplate) rec.m_nOutputMode[slot] = 1;
        if (ix.singleName) rec.m_nOutputMode[slot] = 2;
        if (ix.folder) rec.m_strOutFolder[slot] = *ix.folder;
        if (ix.dayTemplate) rec.m_strOutDayTemplate[slot] = *ix.dayTemplate;
        if (ix.singleName) rec.m_strOutSingleName[slot] = *ix.singleName;
        if (!ValidateFileNameTemplate(rec.m_strOutDayTemplate[slot], sink)) ok = false;
    }

    // OK: the combo texts into the record.
    StoreComboTexts(ctx);

    if (!ok) return 1;
    rec.m_strDocType = "tsp";
    if (!WriteFileReplacing(o.project, SaveProjectBytes(rec))) {
        sink.Show("指定したファイルに誤りがあります");
        return 1;
    }
    return 0;
}

}  // namespace tessellan::cli
