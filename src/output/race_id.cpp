// Race identifiers: the race date, racecourse code, meeting, day and race
// numbers read from the record and the grid, and the six identifier layouts.
#include "output/race_id.h"

#include "readings/cell_readings.h"
#include "readings/racecourse.h"
#include "text/cp932.h"

#include <ctime>
#include <vector>

namespace tessellan {

namespace {

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The last `n` bytes of s (all of it when shorter). Only ASCII digits and signs
// are ever taken this way.
std::string LastChars(const std::string& s, std::size_t n) {
    return s.size() <= n ? s : s.substr(s.size() - n);
}

}  // namespace

// Takes the record's texts as they are, only padded: a year text of "24" becomes "0024". The
// overload with the grid runs this first and then overwrites the three strings when it can work
// out a whole year.
void PrepareDateStrings(RunContext& doc, const ProjectRecord& rec) {
    doc.m_strIdYear = Format("%04d", IntValue(rec.m_strYear));
    doc.m_strIdMonth = Format("%02d", IntValue(rec.m_strMonth));
    doc.m_strIdDay = Format("%02d", IntValue(rec.m_strDay));
}

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
long long DaysFromCivil(int y, int m, int d) {
    // January and February count as months of the year before, so that a leap day falls at the
    // very end of the shifted year.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // Day of the shifted year, counted from 0 on 1 March; 1 January gives (153 * 10 + 2) / 5 =
    // 306.
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 Gregorian years have 146097 days, and 719468 moves the zero to 1970-01-01: that date has
    // era 4 and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

CalendarDay Today(const PageFacts& page) {
    // A year of 0 means the page carries no day of its own, and the local clock is used instead.
    if (page.today.year != 0) return page.today;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return CalendarDay{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// The year of a page whose date reads month/day without a year.
int YearOfPage(int month, int day, const GridReader& grid, const PageFacts& page) {
    // The title's dates go in ahead of the grid's, so they win both the month and day match and
    // the fallback to the first date below.
    std::vector<DateReading> dates = DatesWithYear(page.title);
    const int rows = grid.GetRowCount();
    const int cols = grid.GetColumnCount();
    for (int r = 1; r < rows; ++r)
        for (int c = grid.NextFilledColumn(r, 0); c < cols; c = grid.NextFilledColumn(r, c + 1)) {
            const std::string& text = grid.GetItemText(r, c);
            if (!HasDigit(text)) continue;
            std::vector<DateReading> more = DatesWithYear(text);
            dates.insert(dates.end(), more.begin(), more.end());
        }
    for (const DateReading& d : dates)
        if (d.month == month && d.day == day) return d.year;
    if (!dates.empty()) return dates.front().year;

    // Racing pages are about the coming days or the past: a day more than a
    // month ahead of today belongs to last year.
    const CalendarDay today = Today(page);
    int year = today.year;
    // With today 10 January 2025, a cell reading 12/28 would lie 352 days ahead, so it gets 2024;
    // a date up to 31 days ahead keeps this year.
    if (DaysFromCivil(year, month, day) > DaysFromCivil(today.year, today.month, today.day) + 31) --year;
    return year;
}

}  // namespace

void PrepareDateStrings(RunContext& doc, const ProjectRecord& rec, const GridReader& grid, const PageFacts& page) {
    PrepareDateStrings(doc, rec);
    DateReading cell;
    const bool found = FindDate(grid.GetItemText(rec.m_nDateRow, rec.m_nDateCol), cell);
    int year = 0, month = 0, day = 0;
    // A cell with a four-digit year falls through to the last branch, which keeps the strings made
    // from the record.
    if (found && cell.yearDigits != 4) {
        month = cell.month;
        day = cell.day;
        year = cell.yearDigits == 0 ? YearOfPage(month, day, grid, page) : GregorianYear(cell, Today(page).year);
    } else if (!found && rec.m_strYear.size() <= 2) {
        // A date the readings do not know: the record's texts, the year made whole.
        month = IntValue(rec.m_strMonth);
        day = IntValue(rec.m_strDay);
        // Returning here leaves the record's padded texts in place, since nothing has been
        // overwritten yet.
        if (month < 1 || month > 12 || day < 1 || day > 31) return;
        const int written = IntValue(rec.m_strYear);
        if (rec.m_strYear.empty()) year = YearOfPage(month, day, grid, page);
        else if (written >= 0) year = CompleteShortYear(written, Today(page).year);
        else return;
    } else {
        return;
    }
    doc.m_strIdYear = Format("%04d", year);
    doc.m_strIdMonth = Format("%02d", month);
    doc.m_strIdDay = Format("%02d", day);
}

// Reads m_strIdYear, so the date strings must be prepared first: 2024 gives "24", 1998 gives "98"
// and 2000 gives "00".
void PrepareYear2(RunContext& doc) {
    long long y = IntValue(doc.m_strIdYear);
    long long y2 = y - 2000 >= 0 ? y - 2000 : y - 1900;
    doc.m_strIdYear2 = Format("%02lld", y2);
}

// A lookup result of 0 becomes 10, so the course part of an identifier is never "00".
int CourseCodeOfCell(std::string_view text) {
    int code = FindRacecourseCode(text);
    return code == 0 ? 10 : code;
}

int KaiNumberOfCell(std::string_view text) { return IntValue(KaiDigits(text)); }

int NichiNumberOfCell(std::string_view text) { return IntValue(NichiDigits(text)); }

int RaceNumberOfCell(std::string_view text) { return IntValue(ReadRaceNumberText(text).digits); }

void ReadBlockValues(RunContext& doc, const ProjectRecord& rec, const GridReader& grid, int block) {
    block = Clamp(block, 0, kMaxBlocks - 1);
    const std::string& course = grid.GetItemText(rec.m_nCourseRow[block], rec.m_nCourseCol);
    doc.m_strIdCourse = Format("%02d", CourseCodeOfCell(course));
    // Without this option the meeting and day strings keep whatever they held before the call.
    if (rec.m_bUseKaiNichi == 1) {
        const std::string& kai = grid.GetItemText(rec.m_nKaiRow[block], rec.m_nKaiCol);
        doc.m_strIdKai = Format("%02d", KaiNumberOfCell(kai));
        const std::string& nichi = grid.GetItemText(rec.m_nNichiRow[block], rec.m_nNichiCol);
        doc.m_strIdNichi = Format("%02d", NichiNumberOfCell(nichi));
    }
}

void ReadRaceNumber(RunContext& doc, const ProjectRecord& rec, const GridReader& grid, int race) {
    race = Clamp(race, 0, kMaxRaces - 1);
    doc.m_strIdRace = Format("%02d", RaceNumberOfCell(grid.GetItemText(rec.m_nRaceRow[race], rec.m_nRaceCol)));
}

// Joins strings the other functions have filled, so the date, block and race number must be read
// first. A format outside 1 to 6 gives an empty identifier, which MergeRaces treats as lines
// without a race.
std::string BuildRaceId(const RunContext& doc, int format) {
    int kai = IntValue(doc.m_strIdKai);
    int nichi = IntValue(doc.m_strIdNichi);
    switch (format) {
        case 1:
        case 2:
            // Meeting and day are written in hexadecimal, so values up to 15 take one character:
            // course 05, year 2024, meeting 3, day 10, race 11 give "05243a11".
            return doc.m_strIdCourse + LastChars(doc.m_strIdYear, 2) + Format("%x", static_cast<unsigned>(kai)) +
                   Format("%x", static_cast<unsigned>(nichi)) + doc.m_strIdRace;
        case 3:
        case 4:
            return doc.m_strIdYear + doc.m_strIdMonth + doc.m_strIdDay + doc.m_strIdCourse + Format("%02d", kai) +
                   Format("%02d", nichi) + doc.m_strIdRace;
        case 5:
        case 6:
            return doc.m_strIdYear + doc.m_strIdMonth + doc.m_strIdDay + doc.m_strIdCourse + doc.m_strIdRace;
        default:
            return std::string();
    }
}

}  // namespace tessellan
