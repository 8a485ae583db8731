/*
 * Locates the date, racecourse, meeting, day, race, horse and index cells in the CSV grid and
 * stores their positions, texts and recognition labels in ctx.rec. A designation starts from the
 * selected cell when ctx.m_bUpdating is 0 and from the stored position otherwise, so the same code
 * serves a button press and UpdateProject. In the multiple modes, every designation but the date
 * then scans the rows below for further blocks. Fail shows the error and sets m_bUpdating to 0,
 * which UpdateProject takes as the signal to stop. StoreComboTexts and LoadControlsFromProject
 * carry combo values between controls and record.
 */
#include "settings/designation.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "project/cell_readings.h"
#include "project/racecourse.h"
#include "text/cp932.h"

namespace tessellan {

namespace {

const char kMsgSwitchView[] = "CSVビューに切り替えてください";
const char kMsgNotProcessable[] = "本ソフトウェアで処理できるフォーマットではありません";
const char kMsgBadRange[] = "選択領域が不正です";
const char kMsgUpdateFailed[] =
    "指数情報サイトの構成が変わった可能性があります\nサイトを確認しプロジェクトの再設定と保存をお願い致します";

// Most cells a horse-number designation reads.
constexpr int kMaxHorseCells = 18;

// The character of s that starts at pos.
std::string_view CharAt(std::string_view s, std::size_t pos) { return s.substr(pos, CharLen(s, pos)); }

// The size test keeps double-byte characters out, so a full-width digit, two bytes in CP932, never
// joins a date field.
bool IsDigitChar(std::string_view c) { return c.size() == 1 && IsDigit(c[0]); }

// The first racecourse name of the table that text contains; nullptr when none.
const char* FindCourseName(std::string_view text) {
    // Table order decides, not the place in the text: of two names in one text, the one listed
    // earlier is returned.
    const Racecourse* table = Racecourses();
    for (int i = 0; i < kRacecourseCount; ++i)
        if (ContainsText(text, table[i].name)) return table[i].name;
    return nullptr;
}

// The racecourse pattern of a cell text: the name found and every digit removed.
std::string CoursePattern(std::string_view text, const char* name) { return RemoveDigits(RemoveAll(text, name)); }


bool Fail(DesignationContext& ctx, const std::string& message) {
    // Clearing m_bUpdating tells UpdateProject that a step has failed, and puts later designations
    // back in interactive mode. An error path that returned false without it would let an update
    // run on to its next step. Values written to the record before the failure stay there.
    ctx.sink.Show(message);
    ctx.m_bUpdating = 0;
    return false;
}

bool ViewIsCsvList(DesignationContext& ctx) {
    if (ctx.m_nViewMode == 2) return true;
    return Fail(ctx, kMsgSwitchView);
}

// 0 means a button press, 1 an update from the stored project. Fail changes this value, so a
// function has to return right after failing and must not ask for the mode again.
bool Interactive(const DesignationContext& ctx) { return ctx.m_bUpdating == 0; }

bool HasSelection(const DesignationContext& ctx) { return ctx.selection.GetSelectedCount() > 0; }

// The text of a cell; "" outside the grid. Positions come from project files
// too, so they are added to in 64 bits and may lie anywhere.
const std::string& Cell(const DesignationContext& ctx, long long row, long long col) {
    // The result is a reference, so the empty answer needs a string that outlives the call. The
    // INT_MAX test must come before the casts, because a larger value would change when narrowed
    // to int.
    static const std::string kEmpty;
    if (row < 0 || col < 0 || row > INT_MAX || col > INT_MAX) return kEmpty;
    return ctx.grid.GetItemText(static_cast<int>(row), static_cast<int>(col));
}

// Gives -1 for a grid without rows, so the scan loop does not run at all.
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
    // Callers first put the start row in entry 0 and set count to 1. With three entries, two
    // further blocks fit and a third qualifying row below fails.
    for (long long row = ScanStart(startRow); row <= LastRow(ctx); ++row) {
        // Because this test sits inside the loop, an unusable label does no harm when the start
        // row is the last row of the grid.
        if (!labelOk) return Fail(ctx, kMsgNotProcessable);
        if (!qualifies(row)) continue;
        if (count >= static_cast<int>(N)) return Fail(ctx, overflowMessage);
        rows[static_cast<std::size_t>(count++)] = static_cast<int>(row);
    }
    return true;
}

}  // namespace

// ---- date -----------------------------------------------------------------------

bool DesignateDate(DesignationContext& ctx) {
    if (!ViewIsCsvList(ctx)) return false;
    ProjectRecord& rec = ctx.rec;
    const bool interactive = Interactive(ctx);
    // The stored position serves an update; in interactive mode the pressed cell replaces it. That
    // cell reaches the record only after its text has been accepted, so a refused selection leaves
    // the stored position as it was.
    CellPos cell{rec.m_nDateRow, rec.m_nDateCol};
    if (interactive) {
        if (!HasSelection(ctx)) return Fail(ctx, "年月日のセルを選択して下さい");
        cell = ctx.selection.GetPressCell();
    }
    const std::string& t = Cell(ctx, cell.row, cell.col);

    if (!HasDigit(t)) return Fail(ctx, "年月日のセルの選択が不正です");
    std::size_t sepPos = std::string::npos;
    // Stepping by CharLen compares whole characters, so 年 or 月 cannot match across the border
    // between two double-byte characters. 日 is not looked for: "6日" alone is refused.
    for (std::size_t pos = 0; pos < t.size(); pos += CharLen(t, pos)) {
        std::string_view c = CharAt(t, pos);
        if (c == "/" || c == "年" || c == "月") {
            sepPos = pos;
            break;
        }
    }
    if (sepPos == std::string::npos) return Fail(ctx, "年月日の区切り文字（/、年、月）がありません");
    // Digits are needed behind the separator too: "2024/" passes the two tests above and is
    // refused here.
    if (!HasDigit(std::string_view(t).substr(sepPos)))
        return Fail(ctx, "年月日が正しいフォーマット(yyyy/mm/dd,mm/dd,yyyy年mm月dd日,mm月dd日）になっていません");

    // One pass over the text: a run of digits waits (pending) until a separator
    // or another character decides which field it is.
    std::string run;
    // "2024年5月6日" closes a field at each of its three marks and ends with count 3. "2024/5/6"
    // closes 2024 and 5 at the slashes, while 6 is still pending when the text ends, so the loop
    // leaves count at 2.
    bool pending = false;
    bool prevDigit = false;
    int count = 0;
    std::string sep;
    for (std::size_t pos = 0; pos < t.size() && count < 3;) {
        std::string_view c = CharAt(t, pos);
        bool digit = IsDigitChar(c);
        if (digit) {
            // A digit after any other character starts a new run. In "第3 2024/5/6" the 3 is
            // pending, the space closes nothing while count is 0, and the following 2 replaces it,
            // so the year becomes 2024.
            if (prevDigit) run.append(c.data(), c.size());
            else run.assign(c.data(), c.size());
            pending = true;
        } else if (c == "/") {
            if (pending) {
                // With slashes, the order alone picks the field. The first number goes to the year
                // even in "5/6", since the number of slashes to come is not known yet;
                // shiftMonthDay moves it later.
                if (count == 0) {
                    rec.m_strYear = run;
                    sep = "/";
                } else if (count == 1) {
                    rec.m_strMonth = run;
                } else {
                    rec.m_strDay = run;
                }
                ++count;
                pending = false;
            }
        } else if (c == "年") {
            if (pending) {
                rec.m_strYear = run;
                ++count;
                pending = false;
            }
        } else if (c == "月") {
            if (pending) {
                rec.m_strMonth = run;
                sep = "年";
                ++count;
                pending = false;
            }
        } else if (c == "日") {
            if (pending) {
                rec.m_strDay = run;
                ++count;
                pending = false;
            }
        } else if (pending && count == 1) {
            rec.m_strMonth = run;
            count = 2;
            pending = false;
        } else if (pending && count == 2) {
            // Other characters close a field only after an earlier one is closed: in "2024/5/6
            // (土)" the space after 6 stores the day, and count 3 ends the loop.
            rec.m_strDay = run;
            count = 3;
            pending = false;
        }
        prevDigit = digit;
        pos += c.size();
    }

    // A date with one separator is month and day: move the values one place.
    auto shiftMonthDay = [&rec] {
        // The order of the moves matters: each value has to be passed on before its own place is
        // overwritten.
        rec.m_strDay = rec.m_strMonth;
        rec.m_strMonth = rec.m_strYear;
        rec.m_strYear.clear();
    };
    // "5/6" arrives here with 5 in the year and 6 pending. The 6 goes to the month, then the shift
    // gives month 5, day 6 and an empty year.
    if (pending && count == 1) {
        rec.m_strMonth = run;
        shiftMonthDay();
    } else if (pending && count == 2) {
        rec.m_strDay = run;
    } else if (count == 1) {
        shiftMonthDay();
    }

    ctx.m_strEditYear = rec.m_strYear;
    ctx.m_strEditMonth = rec.m_strMonth;
    ctx.m_strEditDay = rec.m_strDay;
    if (interactive) {
        rec.m_nDateCol = cell.col;
        rec.m_nDateRow = cell.row;
    }
    rec.m_strDateSep = sep;
    // A field taken after the loop does not raise count, so the stored number is 1 for "5/6", 2
    // for "2024/5/6" and 3 for "2024年5月6日".
    rec.m_nDateFieldCount = count;
    return true;
}

// ---- racecourse -----------------------------------------------------------------

bool DesignateRacecourse(DesignationContext& ctx) {
    if (!ViewIsCsvList(ctx)) return false;
    ProjectRecord& rec = ctx.rec;
    const bool interactive = Interactive(ctx);
    CellPos cell{rec.m_nCourseRow[0], rec.m_nCourseCol};
    if (interactive) {
        if (!HasSelection(ctx)) return Fail(ctx, "競馬場のセルを選択して下さい");
        cell = ctx.selection.GetPressCell();
    }
    const std::string& t = Cell(ctx, cell.row, cell.col);
    const char* name = FindCourseName(t);
    if (!name) return Fail(ctx, "有効な競馬場名がありません");

    ctx.m_strEditCourse = name;
    // The pattern is what stays the same from block to block. If 東京 and 中山 are the names found,
    // "1回東京2日" and "3回中山4日" both reduce to "回日" and so match each other.
    ctx.m_strCoursePattern = CoursePattern(t, name);
    if (interactive) {
        rec.m_nCourseCol = cell.col;
        rec.m_nCourseRow[0] = cell.row;
        // "無" records that the cell lacks the word 競馬場; the scan below then does not ask for it in
        // further rows. An update keeps the label chosen at the button press.
        rec.m_strCourseLabel = ContainsText(t, "競馬場") ? "競馬場" : "無";
    }
    // Starting again at 1 drops the further rows of an earlier designation; the scan refills the
    // entries from index 1.
    rec.m_nCourseCount = 1;

    if (rec.m_nCourseMode != kMultiple) return true;
    const bool needLabel = rec.m_strCourseLabel == "競馬場";
    return ScanFurtherRows(ctx, rec.m_nCourseRow[0], rec.m_nCourseRow, rec.m_nCourseCount, "競馬場検出エラーしました",
                           [&](long long row) {
                               const std::string& u = Cell(ctx, row, rec.m_nCourseCol);
                               const char* other = FindCourseName(u);
                               // A further row needs a course name of its own, which may differ
                               // from the first, and the same remaining text around it.
                               return other && CoursePattern(u, other) == ctx.m_strCoursePattern &&
                                      (!needLabel || ContainsText(u, "競馬場"));
                           });
}

// ---- meeting and day numbers ----------------------------------------------------

bool DesignateKai(DesignationContext& ctx) {
    if (!ViewIsCsvList(ctx)) return false;
    // During an update this test passes because LoadControlsFromProject has already ticked the box
    // from the record.
    if (!ctx.m_bCheckKaiNichi) return Fail(ctx, "回次日次使用のチェックボタンをチェックして下さい");
    ProjectRecord& rec = ctx.rec;
    const bool interactive = Interactive(ctx);
    CellPos cell{rec.m_nKaiRow[0], rec.m_nKaiCol};
    if (interactive) {
        if (!HasSelection(ctx)) return Fail(ctx, "回次のセルを選択して下さい");
        cell = ctx.selection.GetPressCell();
    }
    const std::string& t = Cell(ctx, cell.row, cell.col);
    std::size_t digit = FirstDigit(t);
    if (digit == std::string::npos) return Fail(ctx, "回次のセルの選択が不正です");
    rec.m_strKaiSep = "回";
    // The search starts at the first digit, so 回 has to follow a number: "第3回" is accepted, "回3"
    // is refused.
    if (FindText(t, "回", digit) == std::string::npos) return Fail(ctx, "回次の区切り文字（回）がありません");

    rec.m_strKai = KaiDigits(t);
    ctx.m_strEditKai = rec.m_strKai;
    if (interactive) {
        rec.m_nKaiCol = cell.col;
        rec.m_nKaiRow[0] = cell.row;
    }
    rec.m_nKaiCount = 1;

    if (rec.m_nCourseMode != kMultiple) return true;
    // The pattern is built from the start cell's current text on every run and is not read back
    // from the record, so an update compares rows with the grid as it is now.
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
    if (!ctx.m_bCheckKaiNichi) return Fail(ctx, "回次日次使用のチェックボタンをチェックして下さい");
    ProjectRecord& rec = ctx.rec;
    const bool interactive = Interactive(ctx);
    CellPos cell{rec.m_nNichiRow[0], rec.m_nNichiCol};
    if (interactive) {
        if (!HasSelection(ctx)) return Fail(ctx, "日次のセルを選択して下さい");
        cell = ctx.selection.GetPressCell();
    }
    const std::string& t = Cell(ctx, cell.row, cell.col);
    if (!HasDigit(t)) return Fail(ctx, "日次のセルの選択が不正です");
    rec.m_strNichiSep = "日";
    // Unlike 回 in DesignateKai, 日 may stand anywhere in the text, before the digits as well.
    if (!ContainsText(t, "日")) return Fail(ctx, "日次の区切り文字（日）がありません");

    rec.m_strNichi = NichiDigits(t);
    ctx.m_strEditNichi = rec.m_strNichi;
    if (interactive) {
        rec.m_nNichiCol = cell.col;
        rec.m_nNichiRow[0] = cell.row;
    }
    rec.m_nNichiCount = 1;

    if (rec.m_nCourseMode != kMultiple) return true;
    ctx.m_strNichiPattern = NormaliseKaiNichiText(t);
    // A fourth block is reported as a racecourse detection error.
    return ScanFurtherRows(ctx, rec.m_nNichiRow[0], rec.m_nNichiRow, rec.m_nNichiCount, "競馬場検出エラーしました",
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
    if (interactive) {
        if (!HasSelection(ctx)) return Fail(ctx, "レース番号のセルを選択して下さい");
        cell = ctx.selection.GetPressCell();
    }
    const std::string& t = Cell(ctx, cell.row, cell.col);
    if (!HasDigit(t)) return Fail(ctx, "レース番号のセルの選択が不正です");
    // "11R" as the rules read it; where no R follows a digit, "11レース",
    // "11 R" and "第11競走" are read too.
    const RaceNumberReading reading = ReadRaceNumberText(t);
    // Decides which kind of label is stored. It is also true when no number could be read, and the
    // next test then lets the text through only if it holds a race letter.
    const bool byLetter = !RaceNumberDigits(t).empty() || reading.digits.empty();
    if (!ContainsRaceLetter(t) && reading.digits.empty())
        return Fail(ctx, "レース番号の区切り文字（R、Ｒ）がありません");

    rec.m_strRaceNo = reading.digits;
    ctx.m_strEditRaceNo = rec.m_strRaceNo;
    if (interactive) {
        rec.m_nRaceCol = cell.col;
        rec.m_nRaceRow[0] = cell.row;
        // The label must be text that stands in this cell, since the scan recognises further races
        // by it. A half-width R wins where both widths occur.
        if (byLetter) rec.m_strRaceLabel = ContainsText(t, "R") ? "R" : "Ｒ";
        else rec.m_strRaceLabel = reading.marker;
    }

    // Where the "馬番" header stands next to the race cell.
    const long long r = rec.m_nRaceRow[0];
    const long long c = rec.m_nRaceCol;
    // Places are tried in this order and the first match wins: above, above right, right, below
    // right, below. Each pair is column offset, then row offset.
    static const struct {
        int colOffset, rowOffset;
    } kPlaces[] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}};
    const std::string breakText = CellBreakText(rec);
    auto findHeader = [&](auto isHeader) {
        for (const auto& p : kPlaces) {
            if (isHeader(Cell(ctx, r + p.rowOffset, c + p.colOffset))) {
                rec.m_nHorseHeadColOffset = p.colOffset;
                rec.m_nHorseHeadRowOffset = p.rowOffset;
                return true;
            }
        }
        return false;
    };
    // Two full passes: a plain 馬番 in any of the five places beats a header that only
    // ContainsHorseHeader accepts, even if the latter stands in an earlier place.
    bool found = findHeader([](const std::string& u) { return ContainsText(u, "馬番"); }) ||
                 findHeader([&](const std::string& u) { return ContainsHorseHeader(u, breakText); });
    // A single race needs no offset: no further race rows are looked for.
    if (!found && rec.m_nRaceMode == kMultiple) return Fail(ctx, "レース番号を処理できるフォーマットではありません");
    rec.m_nRaceCount = 1;

    if (rec.m_nRaceMode != kMultiple) return true;
    return ScanFurtherRows(
        ctx, r, rec.m_nRaceRow, rec.m_nRaceCount, "レース番号検出エラーしました",
        [&](long long row) {
            // Both the marker and the header must fit, so a stray R in the column is not taken for
            // a race. With the first race in row 5 and its header in row 6, the offset is 1, and
            // row 25 qualifies only if row 26 holds a header in the same column as before.
            return ContainsRaceMarker(Cell(ctx, row, c), rec.m_strRaceLabel) &&
                   ContainsHorseHeader(Cell(ctx, row + rec.m_nHorseHeadRowOffset, c + rec.m_nHorseHeadColOffset),
                                       breakText);
        },
        IsRaceMarker(rec.m_strRaceLabel));
}

// ---- horse numbers --------------------------------------------------------------

bool DesignateHorseNumbers(DesignationContext& ctx) {
    if (!ViewIsCsvList(ctx)) return false;
    ProjectRecord& rec = ctx.rec;
    long long n = 0;
    if (Interactive(ctx)) {
        if (!HasSelection(ctx)) return Fail(ctx, "馬番のセルを選択して下さい");
        CellPos press = ctx.selection.GetPressCell();
        CellPos release = ctx.selection.GetReleaseCell();
        int dir, row, col;
        // A single selected cell has equal columns and equal rows; this test comes first, so it
        // counts as a downward run of one.
        if (press.col == release.col) {
            dir = kDownColumn;
            // Taking the distance and the smaller end makes the drag direction irrelevant:
            // pressing in row 22 and releasing in row 5 gives 18 cells from row 5. The subtraction
            // is done in 64 bits so that it cannot overflow.
            n = std::llabs(static_cast<long long>(release.row) - press.row) + 1;
            row = std::min(press.row, release.row);
            col = press.col;
        } else if (press.row == release.row) {
            dir = kAlongRow;
            n = std::llabs(static_cast<long long>(release.col) - press.col) + 1;
            row = press.row;
            col = std::min(press.col, release.col);
        } else {
            return Fail(ctx, kMsgBadRange);
        }
        // No race has more than 18 horses: a longer run is refused, not cut.
        if (n > kMaxHorseCells) return Fail(ctx, kMsgBadRange);
        // Has to happen before the digit check, because cellText reads direction and position from
        // the record in both modes.
        rec.m_nHorseDir = dir;
        rec.m_nHorseCol = col;
        rec.m_nHorseRow = row;
    }

    const bool down = rec.m_nHorseDir == kDownColumn;
    auto cellText = [&](long long k) -> const std::string& {
        return down ? Cell(ctx, rec.m_nHorseRow + k, rec.m_nHorseCol) : Cell(ctx, rec.m_nHorseRow, rec.m_nHorseCol + k);
    };
    if (Interactive(ctx)) {
        for (long long k = 0; k < n; ++k)
            if (!HasDigit(cellText(k))) return Fail(ctx, "指定されたセルに数値がありません");
    } else {
        // Read up to 18 cells, the first one without a digit included.
        while (n < kMaxHorseCells) {
            bool digit = HasDigit(cellText(n));
            ++n;
            if (!digit) break;
        }
    }

    // The seeds lie at opposite ends so that real values replace them. In an update, cells "3",
    // "4", "5" and "" give n = 4; the empty one repeats 5, and the range is 3 to 5.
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

    // The "馬番" header: the first horse-number cell itself or up to three
    // cells before it.
    rec.m_nHorseHeadCol = rec.m_nHorseCol;
    rec.m_nHorseHeadRow[0] = rec.m_nHorseRow;
    rec.m_strHorseLabel = "無";
    const std::string breakText = CellBreakText(rec);
    auto findHeader = [&](auto isHeader) {
        for (int back = 0; back <= 3; ++back) {
            // Before means above for a downward run and to the left for a run along a row. With
            // horses from row 10 down and the header in row 9, back is 1 and the header row
            // becomes 9.
            long long row = down ? rec.m_nHorseRow - back : rec.m_nHorseRow;
            long long col = down ? rec.m_nHorseCol : rec.m_nHorseCol - back;
            if (row < 0 || col < 0) break;
            if (isHeader(Cell(ctx, row, col))) {
                rec.m_strHorseLabel = "馬番";
                if (down) rec.m_nHorseHeadRow[0] = static_cast<int>(row);
                else rec.m_nHorseHeadCol = static_cast<int>(col);
                return true;
            }
        }
        return false;
    };
    // The plain 馬番 is sought in all four cells before the looser test gets its turn, so a nearer
    // loose match cannot hide it.
    if (!findHeader([](const std::string& u) { return ContainsText(u, "馬番"); }))
        findHeader([&](const std::string& u) { return ContainsHorseHeader(u, breakText); });
    rec.m_nHorseHeadCount = 1;

    // Either multiple mode repeats the horse block down the sheet, so one of them is enough to
    // start the scan.
    if (rec.m_nRaceMode != kMultiple && rec.m_nCourseMode != kMultiple) return true;
    return ScanFurtherRows(
        ctx, rec.m_nHorseHeadRow[0], rec.m_nHorseHeadRow, rec.m_nHorseHeadCount, "馬番検出エラーしました",
        [&](long long row) { return ContainsHorseHeader(Cell(ctx, row, rec.m_nHorseHeadCol), breakText); },
        rec.m_strHorseLabel == "馬番");
}

// ---- index cells ----------------------------------------------------------------

bool DesignateIndex(DesignationContext& ctx, int slot) {
    // A bad slot returns without Fail: no message is shown and an update in progress is not
    // stopped.
    if (slot < 0 || slot >= kIndexCount) return false;
    if (!ViewIsCsvList(ctx)) return false;
    ProjectRecord& rec = ctx.rec;
    if (Interactive(ctx)) {
        if (!HasSelection(ctx)) return Fail(ctx, "指数のセルを選択して下さい");
        CellPos press = ctx.selection.GetPressCell();
        CellPos release = ctx.selection.GetReleaseCell();
        // The content of the index cells themselves is not checked here; only the position is
        // taken, and the header search below reads the cells before it.
        if (press.col == release.col) {
            rec.m_nIndexDir[slot] = kDownColumn;
            rec.m_nIndexCol[slot] = press.col;
            rec.m_nIndexRow[slot] = std::min(press.row, release.row);
        } else if (press.row == release.row) {
            rec.m_nIndexDir[slot] = kAlongRow;
            rec.m_nIndexCol[slot] = std::min(press.col, release.col);
            rec.m_nIndexRow[slot] = press.row;
        } else {
            return Fail(ctx, kMsgBadRange);
        }
    }

    const bool down = rec.m_nIndexDir[slot] == kDownColumn;
    const long long firstRow = rec.m_nIndexRow[slot];
    const long long firstCol = rec.m_nIndexCol[slot];
    rec.m_strIndexLabel[slot] = "無";
    rec.m_nIndexHeadCol[slot] = rec.m_nIndexCol[slot];
    rec.m_nIndexHeadRow[slot][0] = rec.m_nIndexRow[slot];
    // Starts at 1, not 0 as for horse numbers: an index header has no fixed word, so the first
    // index cell would itself pass for one. The nearest non-empty cell within three wins, whatever
    // it says.
    for (int back = 1; back <= 3; ++back) {
        long long row = down ? firstRow - back : firstRow;
        long long col = down ? firstCol : firstCol - back;
        if (row < 0 || col < 0) break;
        const std::string& text = Cell(ctx, row, col);
        if (!text.empty()) {
            rec.m_strIndexLabel[slot] = text;
            rec.m_nIndexHeadCol[slot] = static_cast<int>(col);
            rec.m_nIndexHeadRow[slot][0] = static_cast<int>(row);
            break;
        }
    }
    rec.m_nIndexHeadCount[slot] = 1;

    if (rec.m_nRaceMode != kMultiple && rec.m_nCourseMode != kMultiple) return true;
    const long long headCol = rec.m_nIndexHeadCol[slot];
    return ScanFurtherRows(
        ctx, rec.m_nIndexHeadRow[slot][0], rec.m_nIndexHeadRow[slot], rec.m_nIndexHeadCount[slot], "指数検出エラーしました",
        [&](long long row) { return Cell(ctx, row, headCol) == rec.m_strIndexLabel[slot]; },
        rec.m_strIndexLabel[slot] != "無");
}

// ---- the whole project ------------------------------------------------------------

void LoadControlsFromProject(DesignationContext& ctx) {
    const ProjectRecord& rec = ctx.rec;
    // Boxes are only ticked here, not unticked: a box that is already on stays on when its flag in
    // the record is 0. ClearProject is what switches them off.
    for (int i = 0; i < kIndexCount; ++i)
        if (rec.m_bIndexEnabled[i] == 1) ctx.m_bCheckIndex[i] = true;
    ctx.rec.m_nLastDesignatedIndex = 0;
    ctx.m_bUpdating = 0;
    ctx.m_bUpdateOk = 0;
    ctx.m_strComboCellBreak = rec.m_strCellBreakChar;
    if (rec.m_bHorseMulti == 1) ctx.m_bCheckHorseMulti = true;
    for (int i = 0; i < kIndexCount; ++i)
        if (rec.m_bIndexMulti[i] == 1) ctx.m_bCheckIndexMulti[i] = true;
    // 0 means no choice and shows as an empty combo, while 7 shows as "7".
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
    // Each designation tests m_nViewMode again, so the callback has to bring it to 2; otherwise
    // the date step fails at once.
    if (ctx.m_nViewMode != 2 && showCsvList) showCsvList();
    LoadControlsFromProject(ctx);
    // Must come after LoadControlsFromProject, which sets both flags to 0. Left at 0, the steps
    // would read the user's selection instead of the stored positions.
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
    for (int i = 0; i < kIndexCount; ++i)
        if (running() && ctx.rec.m_bIndexEnabled[i] == 1) DesignateIndex(ctx, i);

    // The failing step has already shown its own message, so the user sees two: the exact cause,
    // then the general advice.
    if (ctx.m_bUpdating == 0) {
        ctx.m_bUpdateOk = 0;
        ctx.sink.Show(kMsgUpdateFailed);
    }
    // Back to interactive mode, so that the next button press uses the selection. m_bUpdateOk is
    // left as the result for the caller.
    ctx.m_bUpdating = 0;
    return ctx.m_bUpdateOk == 1;
}

bool UpdateProjectAndExecute(DesignationContext& ctx, const std::function<void()>& showCsvList,
                             const std::function<void()>& execute) {
    UpdateProject(ctx, showCsvList);
    bool ran = false;
    // An empty execute gives false even after a successful update. The success flag is still 1
    // while execute runs and is cleared afterwards, so one update allows one run.
    if (ctx.m_bUpdateOk == 1 && execute) {
        execute();
        ran = true;
    }
    ctx.m_bUpdateOk = 0;
    return ran;
}

void ClearProject(DesignationContext& ctx) {
    // Calls the overload for the record; the rest resets the controls to match.
    ClearProject(ctx.rec);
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

// ---- check boxes and buttons ------------------------------------------------------

void OnCheckIndex(DesignationContext& ctx, int slot, bool checked) {
    if (slot < 0 || slot >= kIndexCount) return;
    // Control and record change together, because the buttons test the control while UpdateProject
    // goes by the record.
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
    static const char* const kMessages[kIndexCount] = {
        "指数１のチェックボタンをチェックして下さい", "指数２のチェックボタンをチェックして下さい",
        "指数３のチェックボタンをチェックして下さい", "指数４のチェックボタンをチェックして下さい",
        "指数５のチェックボタンをチェックして下さい"};
    return (slot >= 0 && slot < kIndexCount) ? kMessages[slot] : "";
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
        // Shown directly and not through Fail, so m_bUpdating is left alone.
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

void StoreComboTexts(DesignationContext& ctx) {
    ProjectRecord& rec = ctx.rec;
    // Combo choices reach the record only here, unlike the check boxes, which write at once. The
    // header searches take their break text from the record, so a new choice has no effect on them
    // until this has run.
    rec.m_strCellBreakChar = ctx.m_strComboCellBreak;
    rec.m_strHorseDelim = ctx.m_strComboHorseDelim;
    rec.m_nHorseOrdinal = ComboOrdinal(ctx.m_strComboHorseOrdinal);
    for (int i = 0; i < kIndexCount; ++i) {
        rec.m_strIndexDelim[i] = ctx.m_strComboIndexDelim[i];
        rec.m_nIndexOrdinal[i] = ComboOrdinal(ctx.m_strComboIndexOrdinal[i]);
    }
}

}  // namespace tessellan
