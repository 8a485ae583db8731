#include "designation/designation.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "project/messages.h"
#include "readings/cell_evidence.h"
#include "readings/cell_readings.h"
#include "readings/racecourse.h"
#include "designation/cell_follow.h"
#include "text/cp932.h"

namespace tessellan {

namespace {

const char kMsgNotProcessable[] = "本ソフトウェアで処理できるフォーマットではありません";
const char kMsgBadRange[] = "選択領域が不正です";
const char kMsgUpdateFailed[] =
    "指数情報サイトの構成が変わった可能性があります\nサイトを確認しプロジェクトの再設定と保存をお願い致します";
const char kMsgTickKaiNichi[] = "回次日次使用のチェックボタンをチェックして下さい";
// A racecourse block beyond the third, found by the racecourse or the day-number scan.
const char kMsgCourseBlocks[] = "競馬場検出エラーしました";

// Most cells a horse-number designation reads.
constexpr int kMaxHorseCells = 18;


bool Fail(DesignationContext& ctx, const std::string& message) {
    // An update that looked for the designated cell in vain says so too.
    ctx.sink.Show(ctx.m_strFollowNote.empty() ? message : message + "\n" + ctx.m_strFollowNote);
    ctx.m_strFollowNote.clear();
    ctx.m_bUpdating = 0;
    return false;
}

bool ViewIsCsvList(DesignationContext& ctx) {
    if (ctx.m_nViewMode == kModeCsvList) return true;
    return Fail(ctx, kMsgSwitchToCsvView);
}

bool Interactive(const DesignationContext& ctx) { return ctx.m_bUpdating == 0; }

// The opening of an interactive designation: the cell the selection was
// started on. False, after noSelection, when nothing is selected.
bool PickCell(DesignationContext& ctx, const char* noSelection, CellPos& cell) {
    if (ctx.selection.GetSelectedCount() <= 0) return Fail(ctx, noSelection);
    cell = ctx.selection.GetPressCell();
    return true;
}

// A run of cells an interactive designation takes: from the cell the selection
// was started on to the one it ended on, down a column or along a row.
struct PickedRun {
    int dir;           // kDownColumn or kAlongRow
    int row, col;      // the run's first cell
    long long length;  // in cells
};

// The run selected. False, after the message, when nothing is selected or the
// two cells share neither a column nor a row.
bool PickRun(DesignationContext& ctx, const char* noSelection, PickedRun& run) {
    CellPos press;
    if (!PickCell(ctx, noSelection, press)) return false;
    const CellPos release = ctx.selection.GetReleaseCell();
    if (press.col == release.col)
        run = {kDownColumn, std::min(press.row, release.row), press.col,
               std::llabs(static_cast<long long>(release.row) - press.row) + 1};
    else if (press.row == release.row)
        run = {kAlongRow, press.row, std::min(press.col, release.col),
               std::llabs(static_cast<long long>(release.col) - press.col) + 1};
    else
        return Fail(ctx, kMsgBadRange);
    return true;
}

// The text of a cell; "" outside the grid. Positions come from project files
// too, so they are added to in 64 bits and may lie anywhere.
const std::string& Cell(const DesignationContext& ctx, long long row, long long col) {
    return CellAt(ctx.grid, row, col);
}

long long LastRow(const DesignationContext& ctx) { return ctx.grid.GetRowCount() - 1LL; }

// First row of a further-row scan: the row after the start row (never above
// the grid, so a stray stored row cannot make the scan walk billions of rows).
long long ScanStart(long long startRow) { return std::max(startRow + 1, 0LL); }

// The further-row scan: every row below startRow, in order, in the designation's
// one column, is tested by qualifies(row); a qualifying row is stored in the
// next free entry of rows and count is raised. A row that would not fit fails
// with overflowMessage, keeping the rows stored so far. labelOk false: the
// stored label cannot recognise further rows, so the scan fails as soon as a
// row below the start row exists.
template <std::size_t N, class Qualifies>
bool ScanFurtherRows(DesignationContext& ctx, long long startRow, IntArray<N>& rows, int& count,
                     const char* overflowMessage, Qualifies qualifies, bool labelOk = true) {
    for (long long row = ScanStart(startRow); row <= LastRow(ctx); ++row) {
        if (!labelOk) return Fail(ctx, kMsgNotProcessable);
        if (!qualifies(row)) continue;
        if (count >= static_cast<int>(N)) return Fail(ctx, overflowMessage);
        rows[static_cast<std::size_t>(count++)] = static_cast<int>(row);
    }
    return true;
}

// ---- following a designation on a page whose rows moved ----------------------------

int RoleBit(FollowRole role) { return 1 << static_cast<int>(role); }

// An interactive designation replaces whatever an update followed for it.
void ForgetFollowed(ProjectRecord& rec, FollowRole role, int slot = 0) {
    auto& f = rec.m_followed;
    f.erase(std::remove_if(f.begin(), f.end(),
                           [&](const FollowedCell& c) { return c.role == role && c.slot == slot; }),
            f.end());
}

// The reading a designated cell is held to on a later page: the
// designation's own check, and, where the designated text passes it, what
// that text means beyond the check (a real date, a meeting number...).
CellReads HeldReading(const CellReads& reads, const CellReads& means, const std::string& designatedText) {
    if (designatedText.empty() || !means || !means(designatedText)) return reads;
    return [reads, means](const std::string& t) { return reads(t) && means(t); };
}

// Notes what an interactive designation read, for finding the cell again on a
// later page: its text, and whether it stood in a row of tabs.
void KeepDesignatedCell(DesignationContext& ctx, FollowRole role, CellPos cell, std::string& text,
                        const CellReads& reads, const CellReads& means) {
    ForgetFollowed(ctx.rec, role);
    text = Cell(ctx, cell.row, cell.col);
    if (IsTabRow(ctx.grid, cell.row, HeldReading(reads, means, text))) ctx.rec.m_nTabRoles |= RoleBit(role);
    else ctx.rec.m_nTabRoles &= ~RoleBit(role);
}

// How far the cells an update has followed so far moved: the next cell is
// expected to have moved alike.
CellPos ShiftSoFar(const ProjectRecord& rec) {
    // Rows only: a cell followed along a row of tabs says nothing of the others.
    for (const FollowedCell& f : rec.m_followed) return CellPos{f.toRow - f.fromRow, 0};
    return CellPos{0, 0};
}

// Whether an update has found a cell in another row than designated.
bool RowsMoved(const ProjectRecord& rec) {
    for (const FollowedCell& f : rec.m_followed)
        if (f.toRow != f.fromRow) return true;
    return false;
}

// Where an update reads a single-cell designation on this page: the stored
// cell while it holds what was designated; otherwise the cell that does and
// looks most like the designated text. In a row of tabs the tab the page's
// title names wins. A cell found elsewhere is noted in rec.m_followed.
// The cell is held to HeldReading(reads, means, storedText). When nothing is found the stored cell is kept and the
// designation fails on it with notFound added to its message; false when the
// stored cell would pass the designation's check all the same (the caller
// refuses with notFound).
bool LocateForUpdate(DesignationContext& ctx, FollowRole role, CellPos& cell, const std::string& storedText,
                     const CellReads& reads, const CellReads& means, const CellAccepts& accepts,
                     const CellReads& isTitleValue, const char* notFound) {
    ProjectRecord& rec = ctx.rec;
    const CellPos stored = cell;
    const CellPos shift = ShiftSoFar(rec);
    const CellReads holdsText = HeldReading(reads, means, storedText);
    CellSearch search;
    search.expected = CellPos{stored.row + shift.row, stored.col + shift.col};
    search.storedText = storedText;
    search.inTabs = (rec.m_nTabRoles & RoleBit(role)) != 0;
    search.reads = holdsText;
    search.accepts = accepts;
    // A cell holds the designation when it reads as designated and, where the
    // project keeps the designated text, stands among tabs exactly when the
    // designated cell did: a navigation row moved into its place is not it.
    // Where the project keeps the designated text, the cell must also have its
    // shape: a notice "最終更新：2024年5月27日 18:00" reads as a date too.
    if (!storedText.empty())
        search.reads = [holdsText, shape = CellShape(storedText)](const std::string& t) {
            return holdsText(t) && CellShape(t) == shape;
        };
    auto holds = [&](CellPos p) {
        return search.reads(Cell(ctx, p.row, p.col)) && (!accepts || accepts(p)) &&
               (storedText.empty() || ctx.grid.IsItemEdited(stored.row, stored.col) || IsTabRow(ctx.grid, p.row, holdsText) == search.inTabs);
    };
    auto refuse = [&] {
        // Nothing holds it: the designation fails on the stored cell, or,
        // where that cell would pass its check all the same, is refused.
        if (reads(Cell(ctx, stored.row, stored.col)) && (!accepts || accepts(stored))) return false;
        ctx.m_strFollowNote = notFound;
        return true;
    };
    // A cell designated for two things (date and racecourse in one cell) is
    // read in one place for both: where the first was read.
    for (const auto& [from, at] : ctx.m_settledCells) {
        if (!(from == stored)) continue;
        if (!(at == stored) && !(holdsText(Cell(ctx, at.row, at.col)) && (!accepts || accepts(at)))) return refuse();
        if (!(at == stored)) rec.m_followed.push_back({role, 0, stored.row, stored.col, at.row, at.col});
        cell = at;
        return true;
    }
    CellPos found;
    if (ctx.grid.IsItemEdited(stored.row, stored.col)) {
        // The user edited or cut the designated cell: it is what the user wants
        // read while it still reads as designated; it is never looked for.
        if (!holdsText(Cell(ctx, stored.row, stored.col)) || (accepts && !accepts(stored))) return refuse();
    } else if (!(search.expected == stored) && holds(search.expected)) {
        // The page moved as the cells read before it: this cell moved alike.
        cell = search.expected;
    } else if (holds(stored)) {
        // Still what was designated: read there.
    } else if (storedText.empty()) {
        // A project that does not keep the designated text: the cell is not
        // looked for, the designation reads the stored cell.
        return true;
    } else if (FindCellLike(ctx.grid, search, found) == CellSearchResult::Found) {
        cell = found;
    } else {
        return refuse();
    }
    if (isTitleValue && IsTabRow(ctx.grid, cell.row, holdsText) && !isTitleValue(Cell(ctx, cell.row, cell.col))) {
        CellPos tab;
        auto titleTab = [&](const std::string& t) { return holdsText(t) && isTitleValue(t); };
        // The page's own tab missing from the row: its neighbour is not it.
        // Another row of tabs of the designated shape may hold it (a row of
        // other days added above the page's own).
        if (FindTitleTab(ctx.grid, cell.row, titleTab, tab) != CellSearchResult::Found &&
            (storedText.empty() || ctx.grid.IsItemEdited(stored.row, stored.col) ||
             FindTitleTabElsewhere(ctx.grid, cell, search.reads, isTitleValue, tab) != CellSearchResult::Found))
            return refuse();
        cell = tab;
    }
    if (!(cell == stored)) rec.m_followed.push_back({role, 0, stored.row, stored.col, cell.row, cell.col});
    ctx.m_settledCells.emplace_back(stored, cell);
    return true;
}

// The page's title as a witness: where it states the race's date, or its race
// number with its racecourse, what the update read must agree (a single race
// for the racecourse and the race). False, after the message naming both, when
// it does not.
bool AgreesWithTitle(DesignationContext& ctx) {
    const ProjectRecord& rec = ctx.rec;
    const bool oneRace = rec.m_nRaceMode != kMultiple && rec.m_nCourseMode != kMultiple;
    const std::string disagreement = TitleDisagreement(
        ctx.m_strPageTitle, Cell(ctx, rec.m_nDateRow, rec.m_nDateCol),
        oneRace ? Cell(ctx, rec.m_nCourseRow[0], rec.m_nCourseCol) : std::string(), oneRace ? IntValue(rec.m_strRaceNo) : 0);
    return disagreement.empty() || Fail(ctx, disagreement);
}

}  // namespace

// ---- date -----------------------------------------------------------------------

bool DesignateDate(DesignationContext& ctx) {
    if (!ViewIsCsvList(ctx)) return false;
    ProjectRecord& rec = ctx.rec;
    const bool interactive = Interactive(ctx);
    CellPos cell{rec.m_nDateRow, rec.m_nDateCol};
    if (interactive) {
        if (!PickCell(ctx, "年月日のセルを選択して下さい", cell)) return false;
    } else {
        if (!LocateForUpdate(ctx, FollowRole::Date, cell, rec.m_strDateText, ReadsAsDate, HoldsDate, nullptr,
                             TitleDate(ctx.m_strPageTitle), kMsgDateNotFound))
            return Fail(ctx, kMsgDateNotFound);
    }
    const std::string& t = Cell(ctx, cell.row, cell.col);

    if (!HasDigit(t)) return Fail(ctx, "年月日のセルの選択が不正です");
    std::size_t sepPos = std::string::npos;
    for (std::size_t pos = 0; pos < t.size(); pos += CharLen(t, pos)) {
        std::string_view c = CharAt(t, pos);
        if (c == "/" || c == "年" || c == "月") {
            sepPos = pos;
            break;
        }
    }
    if (sepPos == std::string::npos) return Fail(ctx, "年月日の区切り文字（/、年、月）がありません");
    if (!HasDigit(std::string_view(t).substr(sepPos)))
        return Fail(ctx, "年月日が正しいフォーマット(yyyy/mm/dd,mm/dd,yyyy年mm月dd日,mm月dd日）になっていません");

    DateFields fields{rec.m_strYear, rec.m_strMonth, rec.m_strDay, "", 0};
    ReadDateFields(t, fields);
    rec.m_strYear = fields.year;
    rec.m_strMonth = fields.month;
    rec.m_strDay = fields.day;

    ctx.m_strEditYear = rec.m_strYear;
    ctx.m_strEditMonth = rec.m_strMonth;
    ctx.m_strEditDay = rec.m_strDay;
    if (interactive) KeepDesignatedCell(ctx, FollowRole::Date, cell, rec.m_strDateText, ReadsAsDate, HoldsDate);
    rec.m_nDateCol = cell.col;
    rec.m_nDateRow = cell.row;
    rec.m_strDateSep = fields.sep;
    rec.m_nDateFieldCount = fields.count;
    return true;
}

// ---- racecourse -----------------------------------------------------------------

bool DesignateRacecourse(DesignationContext& ctx) {
    if (!ViewIsCsvList(ctx)) return false;
    ProjectRecord& rec = ctx.rec;
    const bool interactive = Interactive(ctx);
    CellPos cell{rec.m_nCourseRow[0], rec.m_nCourseCol};
    if (interactive) {
        if (!PickCell(ctx, "競馬場のセルを選択して下さい", cell)) return false;
    } else {
        if (!LocateForUpdate(ctx, FollowRole::Course, cell, rec.m_strCourseText, ReadsAsCourse, nullptr, nullptr,
                             TitleCourse(ctx.m_strPageTitle), kMsgCourseNotFound))
            return Fail(ctx, kMsgCourseNotFound);
    }
    const std::string& t = Cell(ctx, cell.row, cell.col);
    const char* name = FindCourseName(t);
    if (!name) return Fail(ctx, "有効な競馬場名がありません");

    ctx.m_strEditCourse = name;
    ctx.m_strCoursePattern = RacecoursePattern(t);
    if (interactive) {
        KeepDesignatedCell(ctx, FollowRole::Course, cell, rec.m_strCourseText, ReadsAsCourse, nullptr);
        rec.m_strCourseLabel = ContainsText(t, "競馬場") ? "競馬場" : "無";
    }
    rec.m_nCourseCol = cell.col;
    rec.m_nCourseRow[0] = cell.row;
    rec.m_nCourseCount = 1;

    if (rec.m_nCourseMode != kMultiple) return true;
    const bool needLabel = rec.m_strCourseLabel == "競馬場";
    return ScanFurtherRows(ctx, rec.m_nCourseRow[0], rec.m_nCourseRow, rec.m_nCourseCount, kMsgCourseBlocks,
                           [&](long long row) {
                               const std::string& u = Cell(ctx, row, rec.m_nCourseCol);
                               return FindCourseName(u) && RacecoursePattern(u) == ctx.m_strCoursePattern &&
                                      (!needLabel || ContainsText(u, "競馬場"));
                           });
}

// ---- meeting and day numbers ----------------------------------------------------

bool DesignateKai(DesignationContext& ctx) {
    if (!ViewIsCsvList(ctx)) return false;
    if (!ctx.m_bCheckKaiNichi) return Fail(ctx, kMsgTickKaiNichi);
    ProjectRecord& rec = ctx.rec;
    const bool interactive = Interactive(ctx);
    CellPos cell{rec.m_nKaiRow[0], rec.m_nKaiCol};
    if (interactive) {
        if (!PickCell(ctx, "回次のセルを選択して下さい", cell)) return false;
    } else {
        if (!LocateForUpdate(ctx, FollowRole::Kai, cell, rec.m_strKaiText, ReadsAsKai, HoldsKai, nullptr, nullptr,
                             kMsgKaiNotFound))
            return Fail(ctx, kMsgKaiNotFound);
    }
    const std::string& t = Cell(ctx, cell.row, cell.col);
    std::size_t digit = FirstDigit(t);
    if (digit == std::string::npos) return Fail(ctx, "回次のセルの選択が不正です");
    rec.m_strKaiSep = "回";
    if (FindText(t, "回", digit) == std::string::npos) return Fail(ctx, "回次の区切り文字（回）がありません");

    rec.m_strKai = KaiDigits(t);
    ctx.m_strEditKai = rec.m_strKai;
    if (interactive) KeepDesignatedCell(ctx, FollowRole::Kai, cell, rec.m_strKaiText, ReadsAsKai, HoldsKai);
    rec.m_nKaiCol = cell.col;
    rec.m_nKaiRow[0] = cell.row;
    rec.m_nKaiCount = 1;

    if (rec.m_nCourseMode != kMultiple) return true;
    ctx.m_strKaiPattern = NormaliseKaiNichiText(t);
    return ScanFurtherRows(ctx, rec.m_nKaiRow[0], rec.m_nKaiRow, rec.m_nKaiCount, "回次検出エラーしました",
                           [&](long long row) {
                               const std::string& u = Cell(ctx, row, rec.m_nKaiCol);
                               return NormaliseKaiNichiText(u) == ctx.m_strKaiPattern &&
                                      ContainsText(u, rec.m_strKaiSep);
                           });
}

bool DesignateNichi(DesignationContext& ctx) {
    if (!ViewIsCsvList(ctx)) return false;
    if (!ctx.m_bCheckKaiNichi) return Fail(ctx, kMsgTickKaiNichi);
    ProjectRecord& rec = ctx.rec;
    const bool interactive = Interactive(ctx);
    CellPos cell{rec.m_nNichiRow[0], rec.m_nNichiCol};
    if (interactive) {
        if (!PickCell(ctx, "日次のセルを選択して下さい", cell)) return false;
    } else {
        if (!LocateForUpdate(ctx, FollowRole::Nichi, cell, rec.m_strNichiText, ReadsAsNichi, HoldsNichi, nullptr,
                             nullptr, kMsgNichiNotFound))
            return Fail(ctx, kMsgNichiNotFound);
    }
    const std::string& t = Cell(ctx, cell.row, cell.col);
    if (!HasDigit(t)) return Fail(ctx, "日次のセルの選択が不正です");
    rec.m_strNichiSep = "日";
    if (!ContainsText(t, "日")) return Fail(ctx, "日次の区切り文字（日）がありません");

    rec.m_strNichi = NichiDigits(t);
    ctx.m_strEditNichi = rec.m_strNichi;
    if (interactive) KeepDesignatedCell(ctx, FollowRole::Nichi, cell, rec.m_strNichiText, ReadsAsNichi, HoldsNichi);
    rec.m_nNichiCol = cell.col;
    rec.m_nNichiRow[0] = cell.row;
    rec.m_nNichiCount = 1;

    if (rec.m_nCourseMode != kMultiple) return true;
    ctx.m_strNichiPattern = NormaliseKaiNichiText(t);
    // A fourth block is reported as a racecourse detection error.
    return ScanFurtherRows(ctx, rec.m_nNichiRow[0], rec.m_nNichiRow, rec.m_nNichiCount, kMsgCourseBlocks,
                           [&](long long row) {
                               const std::string& u = Cell(ctx, row, rec.m_nNichiCol);
                               return NormaliseKaiNichiText(u) == ctx.m_strNichiPattern &&
                                      ContainsText(u, rec.m_strNichiSep);
                           });
}

// ---- race numbers ---------------------------------------------------------------

bool DesignateRaceNumber(DesignationContext& ctx) {
    if (!ViewIsCsvList(ctx)) return false;
    ProjectRecord& rec = ctx.rec;
    const bool interactive = Interactive(ctx);
    CellPos cell{rec.m_nRaceRow[0], rec.m_nRaceCol};
    // Where the "馬番" header stands next to the race cell.
    static const struct {
        int colOffset, rowOffset;
    } kPlaces[] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}};
    const std::string breakText = CellBreakText(rec);
    auto findHeader = [&](long long r, long long c, auto isHeader) {
        for (const auto& p : kPlaces) {
            if (isHeader(Cell(ctx, r + p.rowOffset, c + p.colOffset))) {
                rec.m_nHorseHeadColOffset = p.colOffset;
                rec.m_nHorseHeadRowOffset = p.rowOffset;
                return true;
            }
        }
        return false;
    };
    auto headerBeside = [&](long long r, long long c) {
        return findHeader(r, c, [](const std::string& u) { return ContainsText(u, "馬番"); }) ||
               findHeader(r, c, [&](const std::string& u) { return ContainsHorseHeader(u, breakText); });
    };
    if (interactive) {
        if (!PickCell(ctx, "レース番号のセルを選択して下さい", cell)) return false;
    } else {
        // Several races need their header beside the race cell: a cell found
        // elsewhere must have it too. (The offsets are set below from the cell
        // settled on.)
        const int headOffsets[2] = {rec.m_nHorseHeadColOffset, rec.m_nHorseHeadRowOffset};
        CellAccepts withHeader = nullptr;
        if (rec.m_nRaceMode == kMultiple) withHeader = [&](CellPos p) { return headerBeside(p.row, p.col); };
        if (!LocateForUpdate(ctx, FollowRole::Race, cell, rec.m_strRaceText, ReadsAsRaceNumber, HoldsRaceNumber,
                             withHeader, TitleRaceNumber(ctx.m_strPageTitle), kMsgRaceNotFound))
            return Fail(ctx, kMsgRaceNotFound);
        rec.m_nHorseHeadColOffset = headOffsets[0];
        rec.m_nHorseHeadRowOffset = headOffsets[1];
    }
    const std::string& t = Cell(ctx, cell.row, cell.col);
    if (!HasDigit(t)) return Fail(ctx, "レース番号のセルの選択が不正です");
    // "11R" as the rules read it; where no R follows a digit, "11レース",
    // "11 R" and "第11競走" are read too.
    const RaceNumberReading reading = ReadRaceNumberText(t);
    const bool byLetter = !RaceNumberDigits(t).empty() || reading.digits.empty();
    if (!ContainsRaceLetter(t) && reading.digits.empty())
        return Fail(ctx, "レース番号の区切り文字（R、Ｒ）がありません");

    rec.m_strRaceNo = reading.digits;
    ctx.m_strEditRaceNo = rec.m_strRaceNo;
    if (interactive) {
        KeepDesignatedCell(ctx, FollowRole::Race, cell, rec.m_strRaceText, ReadsAsRaceNumber, HoldsRaceNumber);
        if (byLetter) rec.m_strRaceLabel = ContainsText(t, "R") ? "R" : "Ｒ";
        else rec.m_strRaceLabel = reading.marker;
    }
    rec.m_nRaceCol = cell.col;
    rec.m_nRaceRow[0] = cell.row;

    const long long r = rec.m_nRaceRow[0];
    const long long c = rec.m_nRaceCol;
    bool found = headerBeside(r, c);
    // A single race needs no offset: no further race rows are looked for.
    if (!found && rec.m_nRaceMode == kMultiple) return Fail(ctx, "レース番号を処理できるフォーマットではありません");
    rec.m_nRaceCount = 1;

    if (rec.m_nRaceMode != kMultiple) return true;
    return ScanFurtherRows(
        ctx, r, rec.m_nRaceRow, rec.m_nRaceCount, "レース番号検出エラーしました",
        [&](long long row) {
            return ContainsRaceMarker(Cell(ctx, row, c), rec.m_strRaceLabel) &&
                   ContainsHorseHeader(Cell(ctx, row + rec.m_nHorseHeadRowOffset, c + rec.m_nHorseHeadColOffset),
                                       breakText);
        },
        IsRaceMarker(rec.m_strRaceLabel));
}

// ---- horse numbers --------------------------------------------------------------

namespace {

// A run of one race down a column without a horse header, in an update: the
// text above its first horse ("No.") stands for a header where a table under
// the same text follows the run directly (the run read is a picks table above
// the runners', or a copy of the table above them): the race's is the longer
// of the two runs, as between tables under a horse header, and the run moves
// there. False when which is the race's cannot be told (two runs as long that
// differ; the text repeated inside a table whose field is not whole after it).
bool FollowUnheadedRun(DesignationContext& ctx, const std::string& breakText) {
    ProjectRecord& rec = ctx.rec;
    if (rec.m_nHorseRow < 2) return true;
    const GridCell above{rec.m_nHorseRow - 1, rec.m_nHorseCol};
    const std::string label(TrimCellSpaces(Cell(ctx, above.row, above.col)));
    if (label.empty() || HasDigit(label)) return true;
    const RunnerRun here = RunUnderHeader(ctx.grid, above, 1, 0, true, breakText);
    if (here.runners.empty()) return true;
    const long long after = static_cast<long long>(rec.m_nHorseRow) + here.runners.back().offset + 1;
    if (after >= LastRow(ctx) || TrimCellSpaces(Cell(ctx, after, above.col)) != label ||
        !IsHorseNumberText(Cell(ctx, after + 1, above.col)))
        return true;
    if (here.doubtful && !here.afterRepeats) return false;
    const GridCell copy{static_cast<int>(after), above.col};
    const std::vector<std::vector<Runner>> runs = {here.runners,
                                                   RunUnderHeader(ctx.grid, copy, 1, 0, true, breakText).runners};
    const GridCell heads[] = {above, copy};
    auto alike = [&](std::size_t a, std::size_t b) {
        return RunsReadAlike(ctx.grid, 1, 0, true, heads[a], runs[a], heads[b], runs[b]);
    };
    std::size_t chosen = 0;
    if (!LongestRun(runs, alike, chosen).found()) return false;
    if (chosen == 0) return true;
    const CellPos stored{rec.m_nHorseHeadRow[0], rec.m_nHorseHeadCol};
    rec.m_nHorseRow += copy.row - above.row;
    rec.m_followed.push_back({FollowRole::Horse, 0, stored.row, stored.col, rec.m_nHorseRow, rec.m_nHorseCol});
    return true;
}

}  // namespace

bool DesignateHorseNumbers(DesignationContext& ctx) {
    if (!ViewIsCsvList(ctx)) return false;
    ProjectRecord& rec = ctx.rec;
    long long n = 0;
    if (Interactive(ctx)) {
        PickedRun run;
        if (!PickRun(ctx, "馬番のセルを選択して下さい", run)) return false;
        n = run.length;
        // No race has more than 18 horses: a longer run is refused, not cut.
        // (A single race split over two tables repeats its header once inside
        // the run.)
        bool headerInside = false;
        if (run.dir == kDownColumn && rec.m_nRaceMode != kMultiple)
            for (long long k = 1; k + 1 < n && !headerInside; ++k)
                headerInside = RepeatsRunHeader(Cell(ctx, run.row + k, run.col), Cell(ctx, run.row - 1LL, run.col),
                                                CellBreakText(rec));
        if (n > kMaxHorseCells + (headerInside ? 1 : 0)) return Fail(ctx, kMsgBadRange);
        rec.m_nHorseDir = run.dir;
        rec.m_nHorseCol = run.col;
        rec.m_nHorseRow = run.row;
    }

    const bool down = rec.m_nHorseDir == kDownColumn;
    const std::string breakText = CellBreakText(rec);
    // The "馬番" header of the run: the first horse-number cell itself or up
    // to three cells before it, the plain "馬番" looked for first.
    auto findHeader = [&](CellPos& head) {
        for (auto isHeader : {+[](const std::string& u, const std::string&) { return ContainsText(u, "馬番"); },
                              +[](const std::string& u, const std::string& b) { return ContainsHorseHeader(u, b); }}) {
            for (int back = 0; back <= 3; ++back) {
                long long row = down ? rec.m_nHorseRow - back : rec.m_nHorseRow;
                long long col = down ? rec.m_nHorseCol : rec.m_nHorseCol - back;
                if (row < 0 || col < 0) break;
                if (isHeader(Cell(ctx, row, col), breakText)) {
                    head = CellPos{static_cast<int>(row), static_cast<int>(col)};
                    return true;
                }
            }
        }
        return false;
    };
    CellPos head{rec.m_nHorseRow, rec.m_nHorseCol};
    bool headerFound = false;
    // A run designated by hand, or never designated (no label yet), takes the
    // label of what stands before it; an update keeps the designation's.
    if (Interactive(ctx) || rec.m_strHorseLabel.empty()) {
        headerFound = findHeader(head);
    } else if (rec.m_strHorseLabel == "馬番") {
        // The run is where its header is: where it was designated, moved as
        // the cells read before it moved; else the header nearest that place.
        // The run keeps its offset from the header.
        const CellPos stored{rec.m_nHorseHeadRow[0], rec.m_nHorseHeadCol};
        const CellPos shift = ShiftSoFar(rec);
        const CellPos expected{stored.row + shift.row, stored.col};
        // A header found elsewhere has a number where the run's first cell
        // stood from the designated header, as a designated run has ("馬番順"
        // in a menu has not).
        const int firstRow = rec.m_nHorseRow - stored.row, firstCol = rec.m_nHorseCol - stored.col;
        auto isHeaderAt = [&](CellPos p) {
            const std::string& first = Cell(ctx, static_cast<long long>(p.row) + firstRow,
                                            static_cast<long long>(p.col) + firstCol);
            return ContainsHorseHeader(Cell(ctx, p.row, p.col), breakText) && HasDigit(first);
        };
        head = expected;
        if (rec.m_nRaceMode != kMultiple && rec.m_nCourseMode != kMultiple && rec.m_bHorseMulti != 1) {
            // One race: between the tables under a horse header (a picks table,
            // an earlier copy of the table), the race's is the longest run.
            const Decision d = LongestHorseTable(ctx.grid, {expected.row, expected.col}, firstRow, firstCol, down,
                                                 breakText);
            if (d.kind == Decision::Kind::Ambiguous) return Fail(ctx, kMsgHorseNotFound);
            if (d.found()) head = CellPos{d.cell.row, d.cell.col};
        }
        if (head == expected && !ContainsHorseHeader(Cell(ctx, expected.row, expected.col), breakText) &&
            FindNearestCell(ctx.grid, expected, isHeaderAt, head) != CellSearchResult::Found) {
            return Fail(ctx, kMsgHorseNotFound);
        }
        if (!(head == stored)) {
            rec.m_nHorseRow += head.row - stored.row;
            rec.m_nHorseCol += head.col - stored.col;
            rec.m_followed.push_back({FollowRole::Horse, 0, stored.row, stored.col, head.row, head.col});
        }
        headerFound = true;
    } else if (RowsMoved(rec)) {
        // A run without a header cannot be found again once the page moved.
        return Fail(ctx, kMsgHorseNotFound);
    } else if (down && rec.m_nRaceMode != kMultiple && rec.m_nCourseMode != kMultiple && rec.m_bHorseMulti != 1 &&
               !FollowUnheadedRun(ctx, breakText)) {
        return Fail(ctx, kMsgHorseNotFound);
    }

    auto cellText = [&](long long k) -> const std::string& {
        return down ? Cell(ctx, rec.m_nHorseRow + k, rec.m_nHorseCol) : Cell(ctx, rec.m_nHorseRow, rec.m_nHorseCol + k);
    };
    if (Interactive(ctx)) {
        // In a single race, one copy of the header row between two runs of
        // numbers joins the two tables of one race's runners.
        // A header that is not 馬番 ("馬") joins them where the cell between
        // the runs repeats the cell above the first horse.
        const std::string& above = down ? Cell(ctx, rec.m_nHorseRow - 1LL, rec.m_nHorseCol) : std::string();
        int headerCopies = 0;
        for (long long k = 0; k < n; ++k) {
            const std::string& u = cellText(k);
            if (HasDigit(u)) continue;
            const bool copy = headerFound ? RepeatsRunHeader(u, above, breakText)
                                          : TrimCellSpaces(u) == TrimCellSpaces(above) && !TrimCellSpaces(u).empty();
            const bool joins =
                down && rec.m_nRaceMode != kMultiple && k > 0 && k + 1 < n && headerCopies == 0 && copy;
            if (!joins) return Fail(ctx, "指定されたセルに数値がありません");
            ++headerCopies;
        }
        if (n - headerCopies > kMaxHorseCells) return Fail(ctx, kMsgBadRange);
    } else {
        // Read up to 18 cells, the first one without a digit included.
        while (n < kMaxHorseCells) {
            bool digit = HasDigit(cellText(n));
            ++n;
            if (!digit) break;
        }
    }

    int smallest = kMaxHorseCells;
    int largest = 1;
    int value = 0;
    for (long long k = 0; k < n; ++k) {
        ScanInt(cellText(k), value);  // a text without a leading number repeats the value before it
        if (value < smallest) smallest = value;
        if (value > largest) largest = value;
    }
    ctx.m_strEditHorseFrom = Format("%d", smallest);
    ctx.m_strEditHorseTo = Format("%d", largest);

    if (Interactive(ctx) || rec.m_strHorseLabel.empty()) {
        if (Interactive(ctx)) ForgetFollowed(rec, FollowRole::Horse);
        rec.m_strHorseLabel = headerFound ? "馬番" : "無";
    }
    // Without a header the run's first cell stands for it.
    if (!headerFound) head = CellPos{rec.m_nHorseRow, rec.m_nHorseCol};
    rec.m_nHorseHeadCol = head.col;
    rec.m_nHorseHeadRow[0] = head.row;
    rec.m_nHorseHeadCount = 1;

    if (rec.m_nRaceMode != kMultiple && rec.m_nCourseMode != kMultiple) return true;
    return ScanFurtherRows(
        ctx, rec.m_nHorseHeadRow[0], rec.m_nHorseHeadRow, rec.m_nHorseHeadCount, "馬番検出エラーしました",
        [&](long long row) { return ContainsHorseHeader(Cell(ctx, row, rec.m_nHorseHeadCol), breakText); },
        rec.m_strHorseLabel == "馬番");
}

// ---- index cells ----------------------------------------------------------------

namespace {

// Whether a cell of the row holds the "馬番" header.
bool RowHoldsHorseHeader(const DesignationContext& ctx, long long row, const std::string& breakText) {
    if (row < 0 || row >= ctx.grid.GetRowCount()) return false;
    const int r = static_cast<int>(row);
    for (int col = ctx.grid.NextFilledColumn(r, 0); col < ctx.grid.GetColumnCount();
         col = ctx.grid.NextFilledColumn(r, col + 1))
        if (ContainsHorseHeader(ctx.grid.GetItemText(r, col), breakText)) return true;
    return false;
}

// Whether a single race's page dropped the second header row an index's
// header stood in (labelRow, where the header is expected): the index kept
// the header above it, the row above labelRow is the race's "馬番" row, and
// the first horse now stands right under it.
bool SecondHeaderRowDropped(const DesignationContext& ctx, int slot, int labelRow) {
    const ProjectRecord& rec = ctx.rec;
    if (rec.m_strIndexHeadAbove[slot].empty() || rec.m_nRaceMode == kMultiple || rec.m_nCourseMode == kMultiple)
        return false;
    if (rec.m_strHorseLabel != "馬番" || rec.m_nHorseDir != kDownColumn || rec.m_nIndexDir[slot] != kDownColumn)
        return false;
    const long long headRow = rec.m_nHorseHeadRow[0];
    return labelRow - 1LL == headRow && HorseNumberOf(Cell(ctx, headRow + 1, rec.m_nHorseHeadCol)) != 0;
}

}  // namespace

bool DesignateIndex(DesignationContext& ctx, int slot) {
    if (slot < 0 || slot >= kIndexCount) return false;
    if (!ViewIsCsvList(ctx)) return false;
    ProjectRecord& rec = ctx.rec;
    if (Interactive(ctx)) {
        PickedRun run;
        if (!PickRun(ctx, "指数のセルを選択して下さい", run)) return false;
        rec.m_nIndexDir[slot] = run.dir;
        rec.m_nIndexCol[slot] = run.col;
        rec.m_nIndexRow[slot] = run.row;
        DesignationContext::DesignatedRun& cells = ctx.m_indexRuns[slot];
        cells = {run.dir, run.row, run.col, {}};
        const bool down = run.dir == kDownColumn;
        for (long long k = 0; k < std::min(run.length, static_cast<long long>(kMaxRaces * 19)); ++k)
            cells.texts.push_back(Cell(ctx, run.row + (down ? k : 0), run.col + (down ? 0 : k)));
    }

    const bool down = rec.m_nIndexDir[slot] == kDownColumn;
    std::string& label = rec.m_strIndexLabel[slot];
    // The header of the run: the first cell holding text up to three cells
    // before the run's first cell.
    auto findHeader = [&](CellPos& head) {
        for (int back = 1; back <= 3; ++back) {
            long long row = down ? rec.m_nIndexRow[slot] - back : rec.m_nIndexRow[slot];
            long long col = down ? rec.m_nIndexCol[slot] : rec.m_nIndexCol[slot] - back;
            if (row < 0 || col < 0) break;
            if (!Cell(ctx, row, col).empty()) {
                head = CellPos{static_cast<int>(row), static_cast<int>(col)};
                return true;
            }
        }
        return false;
    };
    const std::string breakText = CellBreakText(rec);
    const std::string notFound = std::string(kIndexNames[slot]) + "のセルが見つかりません";
    CellPos head{rec.m_nIndexRow[slot], rec.m_nIndexCol[slot]};
    bool headerFound = false;
    // A run designated by hand, or never designated (no label yet), takes the
    // label of what stands before it; an update keeps the designation's.
    if (Interactive(ctx) || label.empty()) {
        if (Interactive(ctx)) ForgetFollowed(rec, FollowRole::Index, slot);
        headerFound = findHeader(head);
        label = headerFound ? Cell(ctx, head.row, head.col) : "無";
        // A header in a second header row (the row above it holds "馬番"):
        // the header above it is kept too.
        std::string& above = rec.m_strIndexHeadAbove[slot];
        above.clear();
        if (headerFound && down && head.row > 0 && !RowHoldsHorseHeader(ctx, head.row, breakText) &&
            RowHoldsHorseHeader(ctx, head.row - 1LL, breakText))
            above = Cell(ctx, head.row - 1LL, head.col);
    } else if (label != "無") {
        // The run is where its header is: where it was designated, moved as
        // the horse header moved; else the cell holding the label nearest
        // that place. The run keeps its offset from the header.
        const CellPos stored{rec.m_nIndexHeadRow[slot][0], rec.m_nIndexHeadCol[slot]};
        CellPos shift{0, 0};
        for (const FollowedCell& f : rec.m_followed)
            if (f.role == FollowRole::Horse) shift = CellPos{f.toRow - f.fromRow, f.toCol - f.fromCol};
        const CellPos expected{stored.row + shift.row, stored.col + shift.col};
        // Only in the row where the header is expected: a menu elsewhere may
        // carry the same word. A header that is the label beats one holding
        // it ("単勝" beside "前日単勝"); two alike: refused.
        head = expected;
        bool runRowStays = false;
        if (!IsHeaderInRow(ctx.grid, expected.row, expected.col, label, breakText)) {
            Decision found = FindHeaderInRow(ctx.grid, expected.row, expected.col, label, breakText);
            if (!found.found() && SecondHeaderRowDropped(ctx, slot, expected.row)) {
                // The page dropped the second header row the header stood
                // in: the header above it, in the "馬番" row, names the
                // column; the values moved up with the horses.
                found = FindHeaderInRow(ctx.grid, expected.row - 1, expected.col, rec.m_strIndexHeadAbove[slot],
                                        breakText);
                runRowStays = true;
            }
            if (!found.found()) return Fail(ctx, notFound);
            head = CellPos{found.cell.row, found.cell.col};
        }
        if (!(head == stored)) {
            if (!runRowStays) rec.m_nIndexRow[slot] += head.row - stored.row;
            rec.m_nIndexCol[slot] += head.col - stored.col;
            rec.m_followed.push_back(
                {FollowRole::Index, slot, stored.row, stored.col, head.row, head.col, runRowStays});
        }
        headerFound = true;
    } else if (RowsMoved(rec)) {
        // A run without a header cannot be found again once the page moved.
        return Fail(ctx, notFound);
    }
    if (!headerFound) head = CellPos{rec.m_nIndexRow[slot], rec.m_nIndexCol[slot]};
    rec.m_nIndexHeadCol[slot] = head.col;
    rec.m_nIndexHeadRow[slot][0] = head.row;
    rec.m_nIndexHeadCount[slot] = 1;

    if (rec.m_nRaceMode != kMultiple && rec.m_nCourseMode != kMultiple) return true;
    const long long headCol = rec.m_nIndexHeadCol[slot];
    return ScanFurtherRows(
        ctx, rec.m_nIndexHeadRow[slot][0], rec.m_nIndexHeadRow[slot], rec.m_nIndexHeadCount[slot], "指数検出エラーしました",
        [&](long long row) { return MatchHeader(Cell(ctx, row, headCol), label, breakText) == HeaderMatch::Equal; },
        label != "無");
}

// ---- the whole project ------------------------------------------------------------

void LoadControlsFromProject(DesignationContext& ctx) {
    const ProjectRecord& rec = ctx.rec;
    for (int i = 0; i < kIndexCount; ++i)
        if (rec.m_bIndexEnabled[i] == 1) ctx.m_bCheckIndex[i] = true;
    ctx.rec.m_nLastDesignatedIndex = 0;
    ctx.m_bUpdating = 0;
    ctx.m_bUpdateOk = 0;
    ctx.m_strComboCellBreak = rec.m_strCellBreakChar;
    if (rec.m_bHorseMulti == 1) ctx.m_bCheckHorseMulti = true;
    for (int i = 0; i < kIndexCount; ++i)
        if (rec.m_bIndexMulti[i] == 1) ctx.m_bCheckIndexMulti[i] = true;
    auto ordinalText = [](int v) { return v == 0 ? std::string() : Format("%d", v); };
    ctx.m_strComboHorseDelim = rec.m_strHorseDelim;
    ctx.m_strComboHorseOrdinal = ordinalText(rec.m_nHorseOrdinal);
    for (int i = 0; i < kIndexCount; ++i) {
        ctx.m_strComboIndexDelim[i] = rec.m_strIndexDelim[i];
        ctx.m_strComboIndexOrdinal[i] = ordinalText(rec.m_nIndexOrdinal[i]);
    }
    if (rec.m_bUseKaiNichi == 1) ctx.m_bCheckKaiNichi = true;
}

bool UpdateProject(DesignationContext& ctx, const std::function<void()>& showCsvList) {
    if (ctx.m_nViewMode != kModeCsvList && showCsvList) showCsvList();
    // Each page is followed from the positions the user designated.
    RestoreDesignatedCells(ctx.rec);
    ctx.m_strFollowNote.clear();
    ctx.m_settledCells.clear();
    LoadControlsFromProject(ctx);
    ctx.m_bUpdating = 1;
    ctx.m_bUpdateOk = 1;

    // Each step runs only while no earlier one has failed.
    auto running = [&ctx] { return ctx.m_bUpdating == 1; };
    if (running()) DesignateDate(ctx);
    if (running()) DesignateRacecourse(ctx);
    if (ctx.rec.m_bUseKaiNichi == 1) {
        if (running()) DesignateKai(ctx);
        if (running()) DesignateNichi(ctx);
    }
    if (running()) DesignateRaceNumber(ctx);
    if (running()) DesignateHorseNumbers(ctx);
    // Indexes designated on different columns never settle on one column.
    const ProjectRecord designated = ctx.rec;
    for (int i = 0; i < kIndexCount; ++i) {
        if (!running() || ctx.rec.m_bIndexEnabled[i] != 1) continue;
        if (!DesignateIndex(ctx, i)) continue;
        for (int j = 0; j < i; ++j) {
            const ProjectRecord& r = ctx.rec;
            if (r.m_bIndexEnabled[j] != 1 || designated.m_nIndexCol[j] == designated.m_nIndexCol[i]) continue;
            if (r.m_nIndexCol[j] == r.m_nIndexCol[i] && r.m_nIndexDir[j] == r.m_nIndexDir[i]) {
                Fail(ctx, std::string(kIndexNames[i]) + "のセルが見つかりません");
                break;
            }
        }
    }

    if (running()) AgreesWithTitle(ctx);

    if (ctx.m_bUpdating == 0) {
        ctx.m_bUpdateOk = 0;
        ctx.sink.Show(kMsgUpdateFailed);
    }
    ctx.m_bUpdating = 0;
    return ctx.m_bUpdateOk == 1;
}

bool UpdateProjectAndExecute(DesignationContext& ctx, const std::function<void()>& showCsvList,
                             const std::function<void()>& execute) {
    UpdateProject(ctx, showCsvList);
    bool ran = false;
    if (ctx.m_bUpdateOk == 1 && execute) {
        execute();
        ran = true;
    }
    ctx.m_bUpdateOk = 0;
    return ran;
}

void ClearProject(DesignationContext& ctx) {
    ClearProject(ctx.rec);
    ctx.m_indexRuns.fill({});
    ctx.m_bCheckKaiNichi = false;
    ctx.m_bCheckIndex.fill(false);
    ctx.m_bCheckHorseMulti = false;
    ctx.m_bCheckIndexMulti.fill(false);
    ctx.m_strComboCellBreak.clear();
    ctx.m_strComboHorseDelim.clear();
    ctx.m_strComboHorseOrdinal.clear();
    for (auto& s : ctx.m_strComboIndexDelim) s.clear();
    for (auto& s : ctx.m_strComboIndexOrdinal) s.clear();
}

void ShowStoredValues(DesignationContext& ctx) {
    const ProjectRecord& rec = ctx.rec;
    ctx.m_strEditYear = rec.m_strYear;
    ctx.m_strEditMonth = rec.m_strMonth;
    ctx.m_strEditDay = rec.m_strDay;
    ctx.m_strEditRaceNo = rec.m_strRaceNo;
    const char* course = rec.m_strCourseText.empty() ? nullptr : FindCourseName(rec.m_strCourseText);
    ctx.m_strEditCourse = course ? course : "";
    ctx.m_strEditKai = !rec.m_strKai.empty() || rec.m_strKaiText.empty() ? rec.m_strKai : KaiDigits(rec.m_strKaiText);
    ctx.m_strEditNichi =
        !rec.m_strNichi.empty() || rec.m_strNichiText.empty() ? rec.m_strNichi : NichiDigits(rec.m_strNichiText);
    ctx.m_strEditHorseFrom.clear();
    ctx.m_strEditHorseTo.clear();
}

namespace {

// The display values in one order, for the snapshot.
template <class Ctx>
auto EditValues(Ctx& ctx) {
    return std::array{&ctx.m_strEditYear,   &ctx.m_strEditMonth,     &ctx.m_strEditDay,
                      &ctx.m_strEditCourse, &ctx.m_strEditRaceNo,    &ctx.m_strEditHorseFrom,
                      &ctx.m_strEditHorseTo, &ctx.m_strEditKai,      &ctx.m_strEditNichi};
}

}  // namespace

DialogSnapshot TakeSnapshot(const DesignationContext& ctx) {
    DialogSnapshot s;
    s.rec = ctx.rec;
    const auto edits = EditValues(ctx);
    for (std::size_t i = 0; i < edits.size(); ++i) s.edits[i] = *edits[i];
    s.checkKaiNichi = ctx.m_bCheckKaiNichi;
    s.checkHorseMulti = ctx.m_bCheckHorseMulti;
    s.checkIndex = ctx.m_bCheckIndex;
    s.checkIndexMulti = ctx.m_bCheckIndexMulti;
    s.comboCellBreak = ctx.m_strComboCellBreak;
    s.comboHorseDelim = ctx.m_strComboHorseDelim;
    s.comboHorseOrdinal = ctx.m_strComboHorseOrdinal;
    s.comboIndexDelim = ctx.m_strComboIndexDelim;
    s.comboIndexOrdinal = ctx.m_strComboIndexOrdinal;
    s.indexRuns = ctx.m_indexRuns;
    return s;
}

void RestoreSnapshot(DesignationContext& ctx, const DialogSnapshot& s) {
    ctx.rec = s.rec;
    const auto edits = EditValues(ctx);
    for (std::size_t i = 0; i < edits.size(); ++i) *edits[i] = s.edits[i];
    ctx.m_bCheckKaiNichi = s.checkKaiNichi;
    ctx.m_bCheckHorseMulti = s.checkHorseMulti;
    ctx.m_bCheckIndex = s.checkIndex;
    ctx.m_bCheckIndexMulti = s.checkIndexMulti;
    ctx.m_strComboCellBreak = s.comboCellBreak;
    ctx.m_strComboHorseDelim = s.comboHorseDelim;
    ctx.m_strComboHorseOrdinal = s.comboHorseOrdinal;
    ctx.m_strComboIndexDelim = s.comboIndexDelim;
    ctx.m_strComboIndexOrdinal = s.comboIndexOrdinal;
    ctx.m_indexRuns = s.indexRuns;
    ctx.m_bUpdating = 0;
    ctx.m_bUpdateOk = 0;
}

// ---- what an update followed ------------------------------------------------------

namespace {

std::string FollowedLine(const FollowedCell& f, bool forWindow) {
    static const char* const kWindowNames[] = {"日付セル", "競馬場セル", "回次セル", "日次セル", "レース番号セル",
                                               "馬番見出し", "%s見出し"};
    static const char* const kBatchNames[] = {"date", "course", "kai", "nichi", "race", "horse header",
                                              "index %d header"};
    const int role = static_cast<int>(f.role);
    const int slot = std::clamp(f.slot, 0, kIndexCount - 1);
    const std::string name = !forWindow ? Format(kBatchNames[role], slot + 1)
                                        : Format(kWindowNames[role], kIndexNames[slot]);
    return name + Format(" %d,%d → %d,%d", f.fromRow, f.fromCol, f.toRow, f.toCol);
}

}  // namespace

std::vector<std::string> FollowedLines(const ProjectRecord& rec) {
    std::vector<std::string> lines;
    for (const FollowedCell& f : rec.m_followed) lines.push_back(FollowedLine(f, true));
    return lines;
}

std::vector<std::string> FollowedNotes(const ProjectRecord& rec) {
    std::vector<std::string> notes;
    for (const FollowedCell& f : rec.m_followed) notes.push_back(FollowedLine(f, false));
    return notes;
}

std::string FollowedSummary(const ProjectRecord& rec) {
    if (rec.m_followed.empty()) return std::string();
    std::string text = FollowedLine(rec.m_followed.front(), true);
    if (rec.m_followed.size() > 1) text += Format(" ほか%d件", static_cast<int>(rec.m_followed.size() - 1));
    return text + "を追従しました";
}

// ---- check boxes and buttons ------------------------------------------------------

void OnCheckIndex(DesignationContext& ctx, int slot, bool checked) {
    if (slot < 0 || slot >= kIndexCount) return;
    ctx.m_bCheckIndex[slot] = checked;
    ctx.rec.m_bIndexEnabled[slot] = checked ? 1 : 0;
    // Unticking also forgets the designation; ticking again does not restore it.
    if (!checked) ctx.rec.m_bIndexDesignated[slot] = 0;
}

void OnCheckKaiNichi(DesignationContext& ctx, bool checked) {
    ctx.m_bCheckKaiNichi = checked;
    ctx.rec.m_bUseKaiNichi = checked ? 1 : 0;
}

void OnCheckHorseMulti(DesignationContext& ctx, bool checked) {
    ctx.m_bCheckHorseMulti = checked;
    ctx.rec.m_bHorseMulti = checked ? 1 : 0;
}

void OnCheckIndexMulti(DesignationContext& ctx, int slot, bool checked) {
    if (slot < 0 || slot >= kIndexCount) return;
    ctx.m_bCheckIndexMulti[slot] = checked;
    ctx.rec.m_bIndexMulti[slot] = checked ? 1 : 0;
}

std::string CheckIndexMessage(int slot) {
    if (slot < 0 || slot >= kIndexCount) return "";
    return std::string(kIndexNames[slot]) + "のチェックボタンをチェックして下さい";
}

bool OnDesignateIndexButton(DesignationContext& ctx, int slot) {
    if (slot < 0 || slot >= kIndexCount) return false;
    if (!ctx.m_bCheckIndex[slot]) return Fail(ctx, CheckIndexMessage(slot));
    // The slot counts as designated even when the designation then fails.
    ctx.rec.m_nLastDesignatedIndex = slot;
    ctx.rec.m_bIndexDesignated[slot] = 1;
    return DesignateIndex(ctx, slot);
}

bool OnOutputFileButton(DesignationContext& ctx, int slot) {
    if (slot < 0 || slot >= kIndexCount) return false;
    if (!ctx.m_bCheckIndex[slot]) {
        ctx.sink.Show(CheckIndexMessage(slot));
        return false;
    }
    ctx.rec.m_nOutSetIndex = slot;
    return true;
}

int ComboNumber(std::string_view text) { return IntValue(text); }

namespace {
// An ordinal outside 0..9 would make the saved project unreadable (the project
// file refuses such values), so it is stored as 0, "none chosen".
int ComboOrdinal(std::string_view text) {
    int v = ComboNumber(text);
    return (v >= 0 && v <= 9) ? v : 0;
}
}  // namespace

namespace {

// The number of pieces most of the designated cells hold (the larger of two
// counts held equally often); 0 when they are not cut into pieces at all.
int DesignatedPieceCount(const std::vector<std::string>& texts, const std::string& delim) {
    std::vector<std::pair<int, int>> seen;  // pieces, cells holding them
    for (const std::string& t : texts) {
        if (t.empty()) continue;
        const int pieces = std::min(CountPieces(t, delim), kMaxPieceCount);
        auto at = std::find_if(seen.begin(), seen.end(), [&](const auto& p) { return p.first == pieces; });
        if (at == seen.end()) seen.push_back({pieces, 1});
        else ++at->second;
    }
    std::pair<int, int> best{0, 0};
    for (const auto& p : seen)
        if (p.second > best.second || (p.second == best.second && p.first > best.first)) best = p;
    return best.first > 1 ? best.first : 0;
}

}  // namespace

void StoreComboTexts(DesignationContext& ctx) {
    ProjectRecord& rec = ctx.rec;
    rec.m_strCellBreakChar = ctx.m_strComboCellBreak;
    rec.m_strHorseDelim = ctx.m_strComboHorseDelim;
    rec.m_nHorseOrdinal = ComboOrdinal(ctx.m_strComboHorseOrdinal);
    for (int i = 0; i < kIndexCount; ++i) {
        const bool sameDelim = rec.m_strIndexDelim[i] == ctx.m_strComboIndexDelim[i];
        rec.m_strIndexDelim[i] = ctx.m_strComboIndexDelim[i];
        rec.m_nIndexOrdinal[i] = ComboOrdinal(ctx.m_strComboIndexOrdinal[i]);
        int& pieces = rec.m_nIndexPieceCount[i];
        const DesignationContext::DesignatedRun& run = ctx.m_indexRuns[i];
        if (rec.m_bIndexMulti[i] != 1) pieces = 0;
        else if (run.dir == rec.m_nIndexDir[i] && run.row == rec.m_nIndexRow[i] && run.col == rec.m_nIndexCol[i] &&
                 !run.texts.empty())
            pieces = DesignatedPieceCount(run.texts, rec.m_strIndexDelim[i]);
        else if (!sameDelim) pieces = 0;
    }
}

}  // namespace tessellan
