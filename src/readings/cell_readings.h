// Readings of cell texts that the designations and Execute share, so that the
// number a designation shows is the number Execute writes: race numbers,
// meeting and day numbers, the horse-number header, and dates.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "project/project_record.h"

namespace tessellan {

// ---- race numbers --------------------------------------------------------------

// The run of digits standing immediately before the last "R" or "Ｒ" that
// follows a digit; "" when no such letter follows a digit. "11R" and "第11Ｒ"
// give 11, "R11" and "11 R" give "".
std::string RaceNumberDigits(std::string_view text);

// A race number as the designation shows it and Execute writes it.
struct RaceNumberReading {
    std::string digits;  // "" when the text holds no race number
    std::string marker;  // "R", "Ｒ", "レース" or "競走" after the digits; "" with no digits
};

// The digits right before an "R" or "Ｒ" (RaceNumberDigits). Where no such letter
// follows a digit, "レース" and "競走" mark a race number too, and spaces (ASCII or
// ideographic) may stand between the digits and the marker ("11レース",
// "11 R", "第11競走"); the last marked number counts.
RaceNumberReading ReadRaceNumberText(std::string_view text);

// Whether a stored race label is a marker the readings know ("R", "Ｒ",
// "レース", "競走").
bool IsRaceMarker(std::string_view label);

// Whether a text holds "R" or "Ｒ" anywhere.
bool ContainsRaceLetter(std::string_view text);

// Whether a cell may start a race for the further-race scan: it holds "R" or
// "Ｒ", or the marker the designation found (label).
bool ContainsRaceMarker(std::string_view text, std::string_view label);

// ---- meeting and day numbers ------------------------------------------------------

// The meeting number of a cell text: the last run of digits before the first
// "回" that stands at or after the first digit; "" when there is none.
std::string KaiDigits(std::string_view text);

// The day number of a cell text: the last run of digits between the first
// "回" and the first "日" after it. A text without "回", or without "日" after
// its "回", gives "".
std::string NichiDigits(std::string_view text);

// A meeting or day cell text reduced to its shape, for finding the cells of the
// other racecourse blocks: digits, racecourse names and the weekday kanji
// "日月火水木金土" removed.
std::string NormaliseKaiNichiText(std::string_view text);

// ---- the horse-number header ------------------------------------------------------

// Whether a cell is a horse-number header: it contains "馬番", or "馬" and "番"
// separated only by spaces (ASCII or ideographic) or by the in-cell break
// character the extraction put between them (breakChar; "" when breaks are
// left alone). A header written 馬<br>番 reads 馬/番 with the break character "/".
bool ContainsHorseHeader(std::string_view text, std::string_view breakChar);

// The in-cell break character of a project as the extraction writes it: the
// record's character when breaks are replaced, otherwise "".
std::string CellBreakText(const ProjectRecord& rec);

// ---- dates -----------------------------------------------------------------------

// The fields of a designated date cell as the date designation stores them:
// the digit runs before "/", "年", "月", "日" (or before another character
// after the first field), a date of two fields being month and day.
struct DateFields {
    std::string year, month, day;  // a field the text does not give keeps its value
    std::string sep;               // "/" or "年" as the fields were separated, "" otherwise
    int count = 0;                 // the fields read, 0..3
};
void ReadDateFields(std::string_view t, DateFields& f);

// A calendar date found in a text. year is 0 when the text gives none.
struct DateReading {
    int year = 0;
    int month = 0;
    int day = 0;
    int yearDigits = 0;  // how many digits the year was written with (0: no year)
    int eraBase = 0;     // for a year after 昭和, 平成 or 令和: the year before the era's first
};

// The first date of a text, in one of the forms y年m月d日 (with 昭和/平成/令和 and
// 元年 too), yyyy/m/d, yyyy-m-d, yyyy.m.d, m月d日 and m/d; false when none.
// Month and day must be in range (1..12, 1..31).
bool FindDate(std::string_view text, DateReading& date);

// Every date with a four-digit year in a text, in order.
std::vector<DateReading> DatesWithYear(std::string_view text);

// The year a one- or two-digit year n stands for: 2000 + n, unless that lies
// more than one year after thisYear, then 1900 + n. Pages of past seasons are
// common, pages more than a year ahead are not: in 2026, 98 is 1998, 25 is
// 2025 and 27 is 2027.
int CompleteShortYear(int n, int thisYear);

// The Gregorian year of a reading that has a year: era years converted, a
// one- or two-digit year completed against thisYear (CompleteShortYear); 0
// without a year.
int GregorianYear(const DateReading& date, int thisYear);

}  // namespace tessellan
