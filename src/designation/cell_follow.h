// Finding a designated cell again on a page whose rows or columns moved: the
// cell that reads as the designation reads, whose text is most like the text
// the user designated, nearest to where the designation expects it. Used by
// the project update; a cell it finds still goes through the designation's
// own checks.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "designation/selection.h"
#include "readings/cell_evidence.h"
#include "table/grid.h"

namespace tessellan {

// Whether a cell text reads as a designation reads it (a date, a racecourse...).
using CellReads = std::function<bool(const std::string&)>;
// A further test of a cell by its place (null: every cell that reads).
using CellAccepts = std::function<bool(CellPos)>;

// Whether a row holds two or more cells that read: a row of the site's tabs or
// navigation (dates, racecourses, race numbers), not one race's own cell.
bool IsTabRow(const GridReader& grid, int row, const CellReads& reads);

// ---- the readings of single cells --------------------------------------------
// The designations check a cell with these, and the project update and the
// proposal of a designation find cells with the same readings.

// A cell holding one horse number (HorseNumberOf).
bool IsHorseNumber(const std::string& t);

// The readings a single cell must pass, as the designations check them.
bool ReadsAsDate(const std::string& t);
bool ReadsAsCourse(const std::string& t);
bool ReadsAsKai(const std::string& t);
bool ReadsAsNichi(const std::string& t);
bool ReadsAsRaceNumber(const std::string& t);
// What the cells mean beyond those checks: a calendar date, a meeting or day
// number, a race number with its marker.
bool HoldsDate(const std::string& t);
bool HoldsKai(const std::string& t);
bool HoldsNichi(const std::string& t);
bool HoldsRaceNumber(const std::string& t);

// What the page's title says of the race, as a test of a cell: the cell holds
// the title's date, its one racecourse, or its race number. Null when the
// title says nothing of it.
CellReads TitleDate(const std::string& title);
CellReads TitleCourse(const std::string& title);
CellReads TitleRaceNumber(const std::string& title);

// The messages of a single-cell designation that is not on the page.
extern const char kMsgDateNotFound[];
extern const char kMsgCourseNotFound[];
extern const char kMsgKaiNotFound[];
extern const char kMsgNichiNotFound[];
extern const char kMsgRaceNotFound[];
extern const char kMsgHorseNotFound[];

struct CellSearch {
    CellPos expected;        // where the designation expects the cell on this page
    std::string storedText;  // the designated text
    bool inTabs = false;     // the designated cell stood in a row of tabs
    CellReads reads;
    CellAccepts accepts;
};

enum class CellSearchResult { Found, None, Ambiguous };

// The cell that reads, in a row of tabs only when the designated cell stood in
// one, ranked by the distance of its text from the stored text, then by how far
// it lies from the expected cell (a column away counts as many rows). Two
// cells ranked alike: Ambiguous.
CellSearchResult FindCellLike(const GridReader& grid, const CellSearch& search, CellPos& found);

// The cell holding a header: the cell nearest the expected one (rows first,
// then columns) that isHeader accepts; a cell without text is no header and
// is not asked about. Two equally near: Ambiguous.
CellSearchResult FindNearestCell(const GridReader& grid, CellPos expected, const CellAccepts& isHeader,
                                 CellPos& found);

// In a row of tabs: the cell for which isTitleValue holds (the tab the page's
// title names). None when no cell or more than one does.
CellSearchResult FindTitleTab(const GridReader& grid, int row, const CellReads& isTitleValue, CellPos& found);

// Where the row of tabs a designated cell stands in lacks the tab the page's
// title names: that tab in another row of tabs (a row of cells tabReads
// accepts), the nearest to near. A row of other days' tabs added above the
// designated one moves the page's own row down. None when no other row holds
// it; two rows alike: Ambiguous.
CellSearchResult FindTitleTabElsewhere(const GridReader& grid, CellPos near, const CellReads& tabReads,
                                       const CellReads& isTitleValue, CellPos& found);

}  // namespace tessellan
