// Race identifiers: the race date, racecourse code, meeting, day and race
// numbers read from the record and the grid, and the six identifier layouts.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "output/run_context.h"
#include "project/project_record.h"
#include "table/grid.h"

namespace tessellan {

// A calendar day.
struct CalendarDay {
    int year = 0;
    int month = 0;
    int day = 0;
};

// What a page tells beyond its grid, for dating a page whose date is written
// without a year.
struct PageFacts {
    std::string title;  // the page's title, code page 932
    CalendarDay today;          // today; year 0: the system clock's
};

// m_strIdYear, m_strIdMonth and m_strIdDay from the record's date texts.
void PrepareDateStrings(RunContext& doc, const ProjectRecord& rec);

// The same, made whole from the date cell (m_nDateRow, m_nDateCol) when the
// record alone does not date the race: a date written without a year takes
// the year of a date on the page (the title first, then the grid; one with
// the same month and day where there is one), else today's year, less one
// when the day would lie more than a month ahead; a one- or two-digit year is
// 2000 + the number, or 1900 + the number when 2000 + it lies more than a year
// after today's; 昭和, 平成 and 令和 years are converted. A cell dated with a
// four-digit year reads exactly as the record says.
void PrepareDateStrings(RunContext& doc, const ProjectRecord& rec, const GridReader& grid, const PageFacts& page);
// m_strIdYear2: the year minus 2000, or minus 1900 when that would be negative.
void PrepareYear2(RunContext& doc);

// Readings of single cells, as Execute applies them.
// Racecourse code: the first racecourse of the table named in the text; 10 when none.
int CourseCodeOfCell(std::string_view text);
// Meeting, day and race numbers as the designations read them (KaiDigits,
// NichiDigits, ReadRaceNumberText); 0 when the text holds none.
int KaiNumberOfCell(std::string_view text);
int NichiNumberOfCell(std::string_view text);
int RaceNumberOfCell(std::string_view text);

// Block 0..2: m_strIdCourse, and m_strIdKai and m_strIdNichi when the record uses
// meeting and day numbers.
void ReadBlockValues(RunContext& doc, const ProjectRecord& rec, const GridReader& grid, int block);
// Race 0..35 (its position in m_nRaceRow): m_strIdRace.
void ReadRaceNumber(RunContext& doc, const ProjectRecord& rec, const GridReader& grid, int race);
// One step of Execute's walk over the race rows: the race (its position in
// m_nRaceRow) and the racecourse block whose values are read before it, -1
// when the race stays in the block of the race before.
struct RaceStep {
    int race;
    int enteredBlock;
};
// Every race of the record in order, with the blocks entered: a block is entered
// at the first race whose row lies at or below the block's racecourse row, the
// racecourse row lying at or below the row of the race before. The one block of
// a single racecourse is entered at the first race, whatever row it stands in.
std::vector<RaceStep> RaceWalk(const ProjectRecord& rec);

// The race identifier of the current race in save format 1..6 (without the horse
// number of formats 2, 4 and 6); "" for any other format.
std::string BuildRaceId(const RunContext& doc, int format);

// Formats 1, 3 and 5 write a race on one line (its identifier, then every
// horse's value); formats 2, 4 and 6 write one line per horse.
inline bool OneLinePerRace(int format) { return format % 2 == 1; }

}  // namespace tessellan
