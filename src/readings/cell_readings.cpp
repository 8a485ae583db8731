/*
 * Reads race numbers, meeting and day numbers, the horse-number header and dates out of cell texts
 * in code page 932. A race number is sought first as digits directly before the letter R, then in
 * a looser form with spaces or a marker word. Dates have two separate readers: ReadDateFields
 * sorts digit runs into text fields as separators turn up, while FindDate and DatesWithYear try
 * DateAt at each possible start and take only complete patterns. GregorianYear then turns the year
 * of such a DateReading into a full year. The functions keep no state between calls.
 */
#include "readings/cell_readings.h"

#include "readings/racecourse.h"
#include "text/cp932.h"

namespace tessellan {

namespace {

// Only these two count as spaces here; a tab or line end between a number and its marker breaks
// the link.
bool IsSpaceChar(std::string_view c) { return c == " " || c == "　"; }

// The letters that mark a race number by the classic rule, and the other markers.
bool IsRaceLetter(std::string_view c) { return c == "R" || c == "Ｒ"; }
const char* const kRaceMarkers[] = {"R", "Ｒ", "レース", "競走"};

// The race marker that starts at pos; "" when none does.
std::string_view RaceMarkerAt(std::string_view s, std::size_t pos) {
    for (const char* m : kRaceMarkers) {
        std::string_view marker(m);
        if (s.substr(pos, marker.size()) == marker) return marker;
    }
    return {};
}

// The digit run that ends at end (exclusive) and the position it starts at.
std::size_t RunStart(std::string_view s, std::size_t end) {
    // Stepping back by single bytes works because an ASCII digit is never the second byte of a
    // code page 932 character.
    std::size_t start = end;
    while (start > 0 && IsDigit(s[start - 1])) --start;
    return start;
}

}  // namespace

// ---- race numbers --------------------------------------------------------------

std::string RaceNumberDigits(std::string_view text) {
    // A later digit-and-letter pair overwrites an earlier one: "10R 11R" gives "11". The letter
    // must follow the digits directly, so "11 R" gives "" here and is left to the looser pass of
    // ReadRaceNumberText.
    std::string run;
    std::string result;
    bool prevDigit = false;
    for (std::size_t pos = 0; pos < text.size();) {
        std::string_view c = CharAt(text, pos);
        bool digit = IsDigitChar(c);
        if (digit) {
            if (prevDigit) run.append(c.data(), c.size());
            else run.assign(c.data(), c.size());
        } else if (prevDigit && IsRaceLetter(c)) {
            result = run;
        }
        prevDigit = digit;
        pos += c.size();
    }
    return result;
}

RaceNumberReading ReadRaceNumberText(std::string_view text) {
    RaceNumberReading r;
    r.digits = RaceNumberDigits(text);
    if (!r.digits.empty()) {
        // The letter of the last digit-and-letter pair.
        for (std::size_t pos = 0; pos < text.size(); pos += CharLen(text, pos)) {
            std::string_view c = CharAt(text, pos);
            // Overwriting on each match keeps the marker from the same, last pair that
            // RaceNumberDigits took its digits from.
            if (IsRaceLetter(c) && pos > 0 && IsDigit(text[pos - 1])) r.marker = std::string(c);
        }
        return r;
    }
    // Digits, then spaces, then a marker. runEnd is where the last digit run
    // ended while only spaces have followed it; npos otherwise.
    std::size_t runEnd = std::string_view::npos;
    for (std::size_t pos = 0; pos < text.size();) {
        std::string_view c = CharAt(text, pos);
        if (IsDigitChar(c)) {
            runEnd = pos + 1;
            pos += 1;
            continue;
        }
        if (runEnd != std::string_view::npos) {
            std::string_view marker = RaceMarkerAt(text, pos);
            if (!marker.empty()) {
                // With "11 レース", runEnd stays behind the second 1 while the space is passed, so
                // the run is recovered as "11" although pos is already at the marker. A later
                // match replaces this one.
                std::size_t start = RunStart(text, runEnd);
                r.digits = std::string(text.substr(start, runEnd - start));
                r.marker = std::string(marker);
                runEnd = std::string_view::npos;
                pos += marker.size();
                continue;
            }
            // Any other character cuts the number off from a marker further on: in "11日 レース" the
            // 11 is not a race number.
            if (!IsSpaceChar(c)) runEnd = std::string_view::npos;
        }
        pos += c.size();
    }
    return r;
}

bool IsRaceMarker(std::string_view label) {
    for (const char* m : kRaceMarkers)
        if (label == m) return true;
    return false;
}

bool ContainsRaceLetter(std::string_view text) { return ContainsText(text, "R") || ContainsText(text, "Ｒ"); }

bool ContainsRaceMarker(std::string_view text, std::string_view label) {
    // The letter R counts whatever the label is; a word such as レース counts only when it is the
    // label itself. No digit is required.
    if (ContainsRaceLetter(text)) return true;
    return IsRaceMarker(label) && ContainsText(text, label);
}

// ---- meeting and day numbers ------------------------------------------------------

std::string KaiDigits(std::string_view text) {
    std::size_t digit = FirstDigit(text);
    if (digit == std::string_view::npos) return "";
    // The search begins at the first digit, so a 回 with no digit anywhere before it yields "".
    std::size_t kai = FindText(text, "回", digit);
    if (kai == std::string_view::npos) return "";
    return ReversedDigitRun(ReverseText(text.substr(0, kai)));
}

std::string NichiDigits(std::string_view text) {
    std::size_t kai = FindText(text, "回");
    if (kai == std::string_view::npos) return "";
    // Searching from 回 onward skips the 日 of a date written earlier: in "8月24日 2回新潟10日" the piece
    // examined is "回新潟10".
    std::size_t nichi = FindText(text, "日", kai);
    if (nichi == std::string_view::npos) return "";
    return ReversedDigitRun(ReverseText(text.substr(kai, nichi - kai)));
}

std::string NormaliseKaiNichiText(std::string_view text) {
    // The weekday kanji go wherever they stand, including the 日 of a day count: "2回中京8日" becomes
    // "回中京日", then "回".
    std::string s = RemoveDigits(text);
    const Racecourse* table = Racecourses();
    for (int i = 0; i < kRacecourseCount; ++i) s = RemoveAll(s, table[i].name);
    for (const char* day : {"日", "月", "火", "水", "木", "金", "土"}) s = RemoveAll(s, day);
    return s;
}

// ---- the horse-number header ------------------------------------------------------

bool ContainsHorseHeader(std::string_view text, std::string_view breakChar) {
    if (ContainsText(text, "馬番")) return true;
    // Each 馬 is tried in turn, since an earlier one may belong to another word, as in "馬名 馬 番".
    // The step of 2 is the byte length of 馬 in code page 932.
    for (std::size_t at = FindText(text, "馬"); at != std::string_view::npos; at = FindText(text, "馬", at + 2)) {
        std::size_t pos = at + 2;
        bool separated = false;
        for (;;) {
            // The test for an empty breakChar is essential: an empty string would match at every
            // position without moving pos, and the loop would not end.
            if (!breakChar.empty() && text.substr(pos, breakChar.size()) == breakChar) {
                pos += breakChar.size();
            } else if (pos < text.size() && IsSpaceChar(CharAt(text, pos))) {
                pos += CharLen(text, pos);
            } else {
                break;
            }
            separated = true;
        }
        if (separated && text.substr(pos, 2) == "番") return true;
    }
    return false;
}

std::string CellBreakText(const ProjectRecord& rec) {
    // In any other break mode the result is empty, which makes ContainsHorseHeader look for spaces
    // only.
    return rec.m_nCellBreakMode == kCellBreakReplace ? rec.m_strCellBreakChar : std::string();
}

// ---- dates -----------------------------------------------------------------------

void ReadDateFields(std::string_view t, DateFields& f) {
    // One pass over the text: a run of digits waits (pending) until a separator
    // or another character decides which field it is.
    std::string run;
    // The fields and count in f are not cleared first, so whatever the caller passes in carries
    // over. A run met before any field is filled stays pending past other characters until the
    // next run replaces it: in "3回8/24" the 8 takes the place of the 3.
    bool pending = false;
    bool prevDigit = false;
    for (std::size_t pos = 0; pos < t.size() && f.count < 3;) {
        std::string_view c = CharAt(t, pos);
        bool digit = IsDigitChar(c);
        if (digit) {
            if (prevDigit) run.append(c.data(), c.size());
            else run.assign(c.data(), c.size());
            pending = true;
        } else if (c == "/") {
            if (pending) {
                if (f.count == 0) {
                    // The first number before a slash is provisionally the year; shiftMonthDay
                    // corrects this at the end if no third number comes.
                    f.year = run;
                    f.sep = "/";
                } else if (f.count == 1) {
                    f.month = run;
                } else {
                    f.day = run;
                }
                ++f.count;
                pending = false;
            }
        } else if (c == "年") {
            if (pending) {
                f.year = run;
                ++f.count;
                pending = false;
            }
        } else if (c == "月") {
            if (pending) {
                f.month = run;
                f.sep = "年";
                ++f.count;
                pending = false;
            }
        } else if (c == "日") {
            if (pending) {
                f.day = run;
                ++f.count;
                pending = false;
            }
        } else if (pending && f.count == 1) {
            // Once one field is known, any other character also closes a number: in "2025/8-24"
            // the "-" makes 8 the month, and 24 becomes the day after the loop.
            f.month = run;
            f.count = 2;
            pending = false;
        } else if (pending && f.count == 2) {
            f.day = run;
            f.count = 3;
            pending = false;
        }
        prevDigit = digit;
        pos += c.size();
    }

    // A date with one separator is month and day: move the values one place.
    auto shiftMonthDay = [&f] {
        f.day = f.month;
        f.month = f.year;
        f.year.clear();
    };
    if (pending && f.count == 1) {
        // For "8/24" the year holds 8 and the month now gets 24; the shift then makes it month 8,
        // day 24, with an empty year.
        f.month = run;
        shiftMonthDay();
    } else if (pending && f.count == 2) {
        f.day = run;
    } else if (f.count == 1) {
        shiftMonthDay();
    }
}

namespace {

// Reads a run of 1..maxDigits ASCII digits at pos; false when there is none or
// the run is longer.
bool ReadNumber(std::string_view s, std::size_t& pos, int maxDigits, int& value, int& digits) {
    std::size_t start = pos;
    std::size_t end = pos;
    while (end < s.size() && IsDigit(s[end])) ++end;
    digits = static_cast<int>(end - start);
    // A run that is too long is refused whole, not cut, and pos stays put. The limit also keeps
    // the value small enough for an int.
    if (digits == 0 || digits > maxDigits) return false;
    value = IntValue(s.substr(start, end - start));
    pos = end;
    return true;
}

bool Accept(std::string_view s, std::size_t& pos, std::string_view what) {
    // pos moves only on a match, so a caller can test one alternative after another from the same
    // place.
    if (s.substr(pos, what.size()) != what) return false;
    pos += what.size();
    return true;
}

// The day limit is 31 for every month; the length of the particular month is not considered.
bool InRange(const DateReading& d) { return d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31; }

struct Era {
    const char* name;
    // Adding the era's year gives the calendar year: 令和7年 is 2018 + 7 = 2025.
    int base;  // the year before the era's first year
};
const Era kEras[] = {{"令和", 2018}, {"平成", 1988}, {"昭和", 1925}};

// A date that starts at pos (at a digit, or at an era name).
bool DateAt(std::string_view s, std::size_t pos, DateReading& d) {
    d = DateReading{};
    std::size_t p = pos;
    for (const Era& era : kEras) {
        if (Accept(s, p, era.name)) {
            d.eraBase = era.base;
            break;
        }
    }
    if (d.eraBase != 0) {
        // y年m月d日 after an era name; 元年 is the first year.
        if (Accept(s, p, "元")) {
            d.year = 1;
            d.yearDigits = 1;
        } else if (!ReadNumber(s, p, 2, d.year, d.yearDigits)) {
            return false;
        }
        int digits = 0;
        return Accept(s, p, "年") && ReadNumber(s, p, 2, d.month, digits) && Accept(s, p, "月") &&
               ReadNumber(s, p, 2, d.day, digits) && Accept(s, p, "日") && InRange(d);
    }
    int first = 0, firstDigits = 0, digits = 0;
    if (!ReadNumber(s, p, 4, first, firstDigits)) return false;
    const std::size_t afterFirst = p;
    // y年m月d日
    if (Accept(s, p, "年")) {
        d.year = first;
        d.yearDigits = firstDigits;
        return ReadNumber(s, p, 2, d.month, digits) && Accept(s, p, "月") && ReadNumber(s, p, 2, d.day, digits) &&
               Accept(s, p, "日") && InRange(d);
    }
    // yyyy/m/d and its kin, yy/m/d
    if (firstDigits == 4 || firstDigits == 2) {
        for (const char* sep : {"/", "-", "."}) {
            // Two leading digits are read as a year only with slashes; "-" and "." need a
            // four-digit year.
            if (firstDigits == 2 && std::string_view(sep) != "/") continue;
            p = afterFirst;
            if (Accept(s, p, sep) && ReadNumber(s, p, 2, d.month, digits) && Accept(s, p, sep) &&
                ReadNumber(s, p, 2, d.day, digits)) {
                d.year = first;
                d.yearDigits = firstDigits;
                return InRange(d);
            }
        }
        if (firstDigits == 4) return false;
        // The failed attempt may have left values behind: "12/21" was tried as yy/m/d and put 21
        // in the month. Clearing them lets it be read afresh as month 12, day 21.
        d = DateReading{};
    }
    if (firstDigits > 2) return false;
    // Not the end of a longer date such as 1/2/3.
    if (pos > 0 && s[pos - 1] == '/') return false;
    // m月d日 and m/d
    d.month = first;
    p = afterFirst;
    if (Accept(s, p, "月")) return ReadNumber(s, p, 2, d.day, digits) && Accept(s, p, "日") && InRange(d);
    p = afterFirst;
    if (Accept(s, p, "/") && ReadNumber(s, p, 2, d.day, digits)) {
        // Not the middle of a longer date such as 1/2/3.
        if (p < s.size() && (s[p] == '/' || IsDigit(s[p]))) return false;
        return InRange(d);
    }
    return false;
}

// Calls f(pos) for every place a date may start: the first digit of a run, and
// every era name.
template <class F>
void ForEachDateStart(std::string_view s, F f) {
    for (std::size_t pos = 0; pos < s.size(); pos += CharLen(s, pos)) {
        bool digitStart = IsDigit(s[pos]) && (pos == 0 || !IsDigit(s[pos - 1]));
        bool eraStart = false;
        // The era names are two double-byte characters each, hence 4 bytes.
        for (const Era& era : kEras) eraStart = eraStart || s.substr(pos, 4) == era.name;
        if ((digitStart || eraStart) && f(pos)) return;
    }
}

}  // namespace

bool FindDate(std::string_view text, DateReading& date) {
    bool found = false;
    ForEachDateStart(text, [&](std::size_t pos) {
        DateReading d;
        if (!DateAt(text, pos, d)) return false;
        // DateAt writes into d even when it fails, so date is assigned only on success and
        // otherwise keeps the caller's value.
        date = d;
        found = true;
        return true;
    });
    return found;
}

std::vector<DateReading> DatesWithYear(std::string_view text) {
    std::vector<DateReading> dates;
    ForEachDateStart(text, [&](std::size_t pos) {
        DateReading d;
        // The scan goes on inside a date already found, so "2025年8月24日" is also tried from the 8;
        // that yearless reading is dropped here.
        if (DateAt(text, pos, d) && d.yearDigits == 4 && d.eraBase == 0) dates.push_back(d);
        return false;
    });
    return dates;
}

// One year ahead still counts as this century: with thisYear 2025, 26 gives 2026 but 27 gives
// 1927.
int CompleteShortYear(int n, int thisYear) { return 2000 + n > thisYear + 1 ? 1900 + n : 2000 + n; }

int GregorianYear(const DateReading& date, int thisYear) {
    if (date.yearDigits == 0) return 0;
    // Era years also have one or two digits, so this must come before the short-year rule, which
    // would turn 令和7年 into 2007.
    if (date.eraBase != 0) return date.eraBase + date.year;
    if (date.yearDigits <= 2) return CompleteShortYear(date.year, thisYear);
    return date.year;
}

}  // namespace tessellan
