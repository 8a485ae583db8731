// A proposal of a page's whole designation, made from the grid by the same
// readings the designations check cells with: the date, racecourse, meeting
// and day cells, the race cell and horse run of the (first) race, whether the
// page holds several races, and the columns of the horse table that may be
// designated as indexes. The proposal is applied by pressing the designation
// buttons with the proposed cells selected (PressDesignations), so a proposed
// project is the project the user would make by clicking those cells.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/project_record.h"
#include "designation/designation.h"
#include "designation/selection.h"
#include "table/extract.h"
#include "table/grid.h"

namespace tessellan {

// A column of a horse table other than the horse numbers.
struct IndexCandidate {
    CellRange run;                    // its cells on the horse rows
    std::string header;               // the header rows above the run, joined by a space
    std::vector<std::string> values;  // the first few values
    bool severalLines = false;        // a value holds the in-cell break: its lines can be split
};

// What a horse table offers: its 馬番 header cell and its run of horse numbers.
struct HorseTable {
    CellPos header;
    CellRange run;
};

// A cell the proposal found and did not take, and what it could stand for.
struct ProposalAlternative {
    std::string part;  // "date", "course", "race", "horse"
    CellRange cells;
};

struct Proposal {
    std::optional<CellPos> date, course, kai, nichi, race;
    std::optional<HorseTable> horse;
    int raceMode = kSingle;
    int courseMode = kSingle;
    bool kaiNichi = false;  // the meeting and day cells were found
    // "N回 … M日" shown only in a row of tabs (the tab the title names, or the
    // racecourse's own): taken for a layout holding meeting and day
    // (WithKaiNichiFromTabs), so a project of another layout need not find it.
    std::optional<CellPos> kaiNichiTab;
    std::vector<IndexCandidate> candidates;
    std::vector<ProposalAlternative> alternatives;
    // The message of the first part not found, in the words of that
    // designation's own message; "" when every part was found.
    std::string missing;
    bool Complete() const { return missing.empty(); }
};

// The proposal for a grid extracted with the in-cell break breakText ("" when
// breaks are left alone). title is the page's title (code page 932): where a
// part shows only in a row of tabs, the tab the title names is taken.
Proposal ProposeDesignation(const GridReader& grid, std::string_view breakText, const std::string& title);

// The index candidates of a horse table: every other column with a value on
// the horse rows, with its header (the rows from the 馬番 row down to the
// first horse) and its first values.
std::vector<IndexCandidate> IndexCandidatesOf(const GridReader& grid, const HorseTable& table,
                                              std::string_view breakText);

// The horse table of a horse run as the user selected it: the 馬番 header found
// as the horse designation finds it (the run's first cell or up to three cells
// above it); the cell above the run stands for it when there is none.
HorseTable HorseTableOf(const GridReader& grid, const CellRange& run, std::string_view breakText);

// The candidate whose header is text: compared with spaces and in-cell breaks
// ignored, and digits only where they are a date or a time ("単勝(15:40現在)");
// else the one candidate whose header contains text as a whole name ("指数1"
// is not in "指数12"). Returns the candidates that match (one: found; none or
// several: not).
std::vector<int> CandidatesWithHeader(const std::vector<IndexCandidate>& candidates, std::string_view text,
                                      std::string_view breakText);

// How a page is extracted: the reading and the in-cell break (nullopt: breaks
// left alone; a text, possibly empty: each break replaced by it).
struct PageReading {
    bool extended = false;
    std::optional<std::string> cellBreak;
    bool operator==(const PageReading& o) const { return extended == o.extended && cellBreak == o.cellBreak; }
    bool operator!=(const PageReading& o) const { return !(*this == o); }
};

// The in-cell break the proposal offers where a header or a value is broken
// over lines.
inline const char kProposedCellBreak[] = "/";

ExtractOptions ExtractOptionsOfReading(const PageReading& reading);
// The reading a project sets.
PageReading ReadingOf(const ProjectRecord& rec);

// A proposal with the reading it was made with, and the grid and page title it
// was made from.
struct ReadProposal {
    PageReading reading;
    Grid grid;
    std::string title;
    Proposal proposal;
};

// The page's CSV text (code page 932) extracted with a reading, and its title;
// false when the page cannot be had that way.
using PageExtractor = std::function<bool(const PageReading&, std::string& csv, std::string& title)>;

// The proposal with the reading given; where the race cell or the whole horse
// run is only found with the extended reading or the in-cell break "/", the
// proposal with that setting, unless the user fixed it (readingFixed,
// breakFixed). Of the proposals tried, the complete one with the longest horse
// run wins, the first of equals (it changes fewest settings). False when the
// page could not be extracted.
bool ProposeOverReadings(const PageReading& given, bool readingFixed, bool breakFixed, const PageExtractor& extract,
                         ReadProposal& out);

// Whether proposal a is better than b: complete before incomplete, then the
// longer horse run.
bool BetterProposal(const Proposal& a, const Proposal& b);

// The proposal for the dialog's "自動検出": made on the grid the CSV list
// shows (ctx.grid, with the project's reading and the page title in
// ctx.m_strPageTitle); where extract (may be null) gives the page with
// another reading or in-cell break that finds more, that one, whose reading
// the dialog offers before applying. False, with the designations' message,
// when the CSV list is not shown.
bool ProposeInDialog(DesignationContext& ctx, const PageExtractor& extract, ReadProposal& out);

// The cells to press each designation button with; a part left empty is not pressed.
struct DesignationPresses {
    std::optional<CellPos> date, course, kai, nichi, race;
    std::optional<CellRange> horse;
    std::array<std::optional<CellRange>, kIndexCount> index;
};

// Presses the designation buttons in the dialog's order, each with its cells
// selected in selection (the selection ctx reads); an index box is ticked
// before its button. Every press runs whatever the ones before did. Returns
// whether all succeeded.
bool PressDesignations(DesignationContext& ctx, FixedSelection& selection, const DesignationPresses& presses);

// Sets the project's reading and in-cell break as the dialog's radio buttons
// and combo box set them (the CSV list must then be extracted again).
void SetReading(DesignationContext& ctx, const PageReading& reading);

// The proposal for a project whose identifier layout holds meeting and day:
// where they were found only in a row of tabs, that tab is the meeting and
// day cell and 回次日次 is on.
Proposal WithKaiNichiFromTabs(Proposal p);

// Applies a proposal as the user would in the dialog: the race and racecourse
// modes and the meeting-and-day box set, each designation button pressed with
// its proposed cells selected, then for each chosen candidate (indexes into
// p.candidates, in the order chosen; at most five) the next index box ticked
// and its button pressed; where the layout of one of those indexes holds
// meeting and day, the proposal is taken WithKaiNichiFromTabs. The reading is
// not changed: the proposal must have
// been made on ctx's grid. selection must be the selection ctx reads. Returns
// whether every designation succeeded.
bool ApplyProposal(DesignationContext& ctx, FixedSelection& selection, const Proposal& p,
                   const std::vector<int>& chosen);

// The grid selection a click on one cell, or a drag over a run, leaves.
FixedSelection SelectionOf(const CellRange& range);

}  // namespace tessellan
