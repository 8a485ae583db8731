// designate PROJECT PAGE [options]
//
// Does what a user does in the project settings dialog: opens it on the
// project, sets the race, racecourse, meeting/day and line-break options, shows
// the page's CSV list, presses the designation buttons with the given cells
// selected, sets the several-numbers, value-type and output-file options, and
// presses OK. The project file is written only when every step succeeded.
// With --auto the cells and settings not given are those the program proposes
// for the page; --index-header picks an index column by its title.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/commands.h"
#include "cli/page_messages.h"
#include "cli/pages.h"
#include "cli/proposal_page.h"
#include "output/execute.h"
#include "project/messages.h"
#include "project/project_file.h"
#include "designation/cell_follow.h"
#include "designation/designation.h"
#include "designation/proposal.h"
#include "designation/selection.h"
#include "table/csv_grid.h"
#include "project/extract_options.h"
#include "text/cp932.h"

namespace tessellan::cli {

namespace {

const char kUsage[] =
    "usage: tessellan-cli designate PROJECT PAGE [options]\n"
    "  --races single|multi        --courses single|multi\n"
    "  --kai-nichi on|off          --cell-break off|CHAR\n"
    "  --reading classic|extended  --auto\n"
    "  --replace-races on|off\n"
    "  --date R,C  --course R,C  --kai R,C  --nichi R,C  --race R,C\n"
    "  --horse R1,C1[:R2,C2]       --horse-multi DELIM,ORDINAL\n"
    "  per index N (1..5):\n"
    "  --index N=R1,C1[:R2,C2]     --index-header N=TEXT\n"
    "  --index-multi N=DELIM,ORDINAL\n"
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

// A non-negative decimal number written with digits only.
bool ParseCount(const std::string& s, int& out) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (!IsDigit(c)) return false;
    out = std::stoi(s);
    return true;
}

// A cell no farther out than a project file may hold one.
bool ParseCell(const std::string& s, CellPos& out) {
    std::size_t comma = s.find(',');
    if (comma == std::string::npos) return false;
    return ParseCount(s.substr(0, comma), out.row) && ParseCount(s.substr(comma + 1), out.col) &&
           out.row <= kMaxStoredPosition && out.col <= kMaxStoredPosition;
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
    std::optional<std::string> header;  // --index-header, code page 932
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
    std::optional<bool> replaceRaces;
    std::optional<std::string> cellBreak;  // "off" or the replacement, code page 932
    bool cellBreakOff = false;
    std::optional<CellPos> date, course, kai, nichi, race;
    std::optional<CellRange> horse;
    std::optional<Multi> horseMulti;
    IndexOptions index[kIndexCount];
    bool autoPropose = false;
};

// A mode option's value: one of two words, each naming a mode of the record.
struct ModeWord {
    const char* word;
    int mode;
};
bool ParseMode(const std::string& v, ModeWord a, ModeWord b, int& out) {
    for (const ModeWord& w : {a, b}) {
        if (v == w.word) {
            out = w.mode;
            return true;
        }
    }
    return false;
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
        if (a == "--auto") {
            o.autoPropose = true;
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
            if (!ParseMode(v, {"single", kSingle}, {"multi", kMultiple}, mode)) return false;
            o.raceMode = mode;
        } else if (a == "--courses") {
            if (!ParseMode(v, {"single", kSingle}, {"multi", kMultiple}, mode)) return false;
            o.courseMode = mode;
        } else if (a == "--reading") {
            if (!ParseMode(v, {"classic", kReadingClassic}, {"extended", kReadingExtended}, mode)) return false;
            o.readingMode = mode;
        } else if (a == "--replace-races") {
            if (v != "on" && v != "off") return false;
            o.replaceRaces = v == "on";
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
        } else if (a == "--index" || a == "--index-header" || a == "--index-multi" || a == "--value-type" || a == "--out-folder" ||
                   a == "--template" || a == "--single" || a == "--format") {
            if (!ParseIndexed(v, slot, value)) return false;
            IndexOptions& ix = o.index[slot];
            if (a == "--index") {
                if (!ParseRange(value, range)) return false;
                ix.cells = range;
            } else if (a == "--index-header") {
                if (value.empty()) return false;
                ix.header = Utf8ToCp932(value);
            } else if (a == "--index-multi") {
                if (!ParseMulti(value, multi)) return false;
                ix.multi = multi;
            } else if (a == "--value-type") {
                if (!ParseMode(value, {"number", kValueNumber}, {"symbol", kValueSymbol}, mode)) return false;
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
    // One output mode per index: a template and a single name together are
    // ambiguous; so are cells and a column title.
    for (const IndexOptions& ix : o.index)
        if ((ix.dayTemplate && ix.singleName) || (ix.cells && ix.header)) return false;
    return true;
}

std::string At(const CellRange& r) {
    return Format("%d,%d:%d,%d", r.press.row, r.press.col, r.release.row, r.release.col);
}

// The proposal fills every part the options leave open: the reading, the
// in-cell break, the race and racecourse modes, the meeting and day numbers
// and the cells. False, with the message of the first part neither gives.
bool TakeProposal(const ReadProposal& pp, const PageReading& given, const ProjectRecord& rec, Options& o,
                  MessageSink& sink) {
    // An index written with an identifier layout holding meeting and day
    // takes them from a row of tabs too.
    bool layoutHoldsKaiNichi = false;
    for (int slot = 0; slot < kIndexCount; ++slot) {
        const IndexOptions& ix = o.index[slot];
        if (ix.cells || ix.header || rec.m_bIndexDesignated[slot] == 1)
            layoutHoldsKaiNichi = layoutHoldsKaiNichi || IdFormatHoldsKaiNichi(ix.idFormat.value_or(rec.m_nIdFormat[slot]));
    }
    const Proposal p = layoutHoldsKaiNichi ? WithKaiNichiFromTabs(pp.proposal) : pp.proposal;
    if (!o.readingMode && pp.reading.extended != given.extended)
        o.readingMode = pp.reading.extended ? kReadingExtended : kReadingClassic;
    if (!o.cellBreak && pp.reading.cellBreak != given.cellBreak) {
        o.cellBreakOff = !pp.reading.cellBreak;
        o.cellBreak = pp.reading.cellBreak.value_or(std::string());
    }
    if (!o.raceMode) o.raceMode = p.raceMode;
    if (!o.courseMode) o.courseMode = p.courseMode;
    if (!o.kaiNichi) o.kaiNichi = p.kaiNichi;
    if (!o.date) o.date = p.date;
    if (!o.course) o.course = p.course;
    if (o.kaiNichi.value_or(false)) {
        if (!o.kai) o.kai = p.kai;
        if (!o.nichi) o.nichi = p.nichi;
    }
    if (!o.race) o.race = p.race;
    if (!o.horse && p.horse) o.horse = p.horse->run;
    const char* missing = !o.date ? kMsgDateNotFound : !o.course ? kMsgCourseNotFound : !o.race ? kMsgRaceNotFound
                          : !o.horse ? kMsgHorseNotFound : nullptr;
    if (missing) sink.Show(missing);
    return !missing;
}

// The index columns chosen by title: among the columns of the horse table (the
// one given by --horse, else the proposed one), the column whose header is the
// text, else the one whose header contains it. False, with a message, when no
// column or several do.
bool TakeIndexHeaders(const ReadProposal& pp, Options& o, MessageSink& sink) {
    const std::string breakText = pp.reading.cellBreak.value_or(std::string());
    std::vector<IndexCandidate> candidates;
    bool haveTable = true;
    if (o.horse) candidates = IndexCandidatesOf(pp.grid, HorseTableOf(pp.grid, *o.horse, breakText), breakText);
    else if (pp.proposal.horse) candidates = pp.proposal.candidates;
    else haveTable = false;
    for (int slot = 0; slot < kIndexCount; ++slot) {
        IndexOptions& ix = o.index[slot];
        if (!ix.header) continue;
        if (!haveTable) {
            sink.Show(kMsgHorseNotFound);
            return false;
        }
        const std::vector<int> found = CandidatesWithHeader(candidates, *ix.header, breakText);
        if (found.size() == 1) {
            ix.cells = candidates[static_cast<std::size_t>(found[0])].run;
            continue;
        }
        std::string message = found.empty() ? Format("指数%dの見出し「%s」の列が見つかりません", slot + 1, ix.header->c_str())
                                             : Format("指数%dの見出し「%s」に合う列が複数あります", slot + 1, ix.header->c_str());
        for (int i : found) {
            const IndexCandidate& c = candidates[static_cast<std::size_t>(i)];
            message += "\n" + At(c.run) + " " + c.header;
        }
        sink.Show(message);
        return false;
    }
    return true;
}

bool HasIndexHeader(const Options& o) {
    for (const IndexOptions& ix : o.index)
        if (ix.header) return true;
    return false;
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
        // One that is not a regular file (a named pipe) is read within
        // --timeout, as the page is.
        bool timedOut = false;
        if (ec ||
            !ReadFileBytes(o.project, bytes, kMaxProjectFileBytes, nullptr, o.pageOptions.timeoutSeconds * 1000,
                           &timedOut) ||
            LoadProjectBytes(bytes, rec) == ProjectLoad::Invalid) {
            if (timedOut) PrintPageError(o.project, NoAnswerMessage(o.pageOptions.timeoutSeconds));
            else sink.Show(kMsgNotForThisApp);
            return 1;
        }
    }
    // The reading and in-cell break the page is read with as the options and
    // the project set them.
    PageReading given = ReadingOf(rec);
    if (o.readingMode) given.extended = *o.readingMode == kReadingExtended;
    if (o.cellBreak) given.cellBreak = o.cellBreakOff ? std::nullopt : o.cellBreak;
    source.SetExtendedReading(given.extended);
    PageText page;
    auto readFailed = [&] {
        // A file keeps the window's message; an address is named with what went wrong.
        if (IsAddress(o.page)) PrintPageError(o.page, message);
        else sink.Show(message);
        return 1;
    };
    if (!source.Read(o.page, page, message)) return readFailed();

    if (o.autoPropose || HasIndexHeader(o)) {
        // Without --auto only the columns are looked for, on the page as the
        // options read it.
        ReadProposal pp;
        const bool fixed = !o.autoPropose;
        if (!ProposeOnPage(source, o.page, page, given, fixed || o.readingMode, fixed || o.cellBreak, pp, message))
            return readFailed();
        if (o.autoPropose && !TakeProposal(pp, given, rec, o, sink)) return 1;
        if (!TakeIndexHeaders(pp, o, sink)) return 1;
        // A page from the browser is read again when the proposal needs the other reading.
        const bool extended = (o.readingMode ? *o.readingMode : rec.m_nReadingMode) == kReadingExtended;
        if (page.fromBrowser && extended != given.extended) {
            source.SetExtendedReading(extended);
            if (!source.Read(o.page, page, message)) return readFailed();
        }
    }

    Grid grid;
    FixedSelection selection;
    DesignationContext ctx(rec, grid, selection, sink);
    ctx.m_nViewMode = kModeCsvList;
    LoadControlsFromProject(ctx);

    // Radio buttons and check boxes write the record at once.
    if (o.raceMode) rec.m_nRaceMode = *o.raceMode;
    if (o.courseMode) rec.m_nCourseMode = *o.courseMode;
    if (o.readingMode) rec.m_nReadingMode = *o.readingMode;  // the page below is read with it
    if (o.replaceRaces) rec.m_nReplaceRaces = *o.replaceRaces ? 1 : 0;
    if (o.kaiNichi) OnCheckKaiNichi(ctx, *o.kaiNichi);
    if (o.cellBreak) {
        rec.m_nCellBreakMode = o.cellBreakOff ? kCellBreakKeep : kCellBreakReplace;
        if (!o.cellBreakOff) {
            ctx.m_strComboCellBreak = *o.cellBreak;
            rec.m_strCellBreakChar = *o.cellBreak;  // the page below is extracted with it
        }
    }

    // The CSV list of the page.
    std::string csv;
    if (!ExtractCsv(page, ExtractOptionsOf(rec), csv, message)) return readFailed();
    FillGridFromCsv(grid, csv);

    // The designation buttons, each pressed with its cells selected; every one
    // runs, as separate presses would, whatever the ones before did.
    DesignationPresses presses;
    presses.date = o.date;
    presses.course = o.course;
    presses.kai = o.kai;
    presses.nichi = o.nichi;
    presses.race = o.race;
    presses.horse = o.horse;
    for (int slot = 0; slot < kIndexCount; ++slot) presses.index[static_cast<std::size_t>(slot)] = o.index[slot].cells;
    bool ok = PressDesignations(ctx, selection, presses);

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
        if (ix.dayTemplate) rec.m_nOutputMode[slot] = kOutputPerDay;
        if (ix.singleName) rec.m_nOutputMode[slot] = kOutputSingle;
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
        sink.Show(kMsgBadFile);
        return 1;
    }
    // OK's warning: the project is written, its lines hold meeting and day 00.
    if (WritesKaiNichiOff(rec)) PrintError(std::string("warning: ") + kMsgKaiNichiOff);
    return 0;
}

}  // namespace tessellan::cli
