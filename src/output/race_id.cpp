// Race identifiers: the race date, racecourse code, meeting, day and race
// numbers read from the record and the grid, and the six identifier layouts.
#include "output/execute.h"
#include "output/racecourse.h"
#include "settings/designation.h"
#include "text/cp932.h"

namespace tessellan {

namespace {

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The last run of digits of text, as an integer (0 when it has none).
int LastDigitRunValue(std::string_view text) {
    return IntValue(ReversedDigitRun(ReverseText(text)));
}

// The last `n` bytes of s (all of it when shorter). Only ASCII digits and signs
// are ever taken this way.
std::string LastChars(const std::string& s, std::size_t n) {
    return s.size() <= n ? s : s.substr(s.size() - n);
}

}  // namespace

void PrepareDateStrings(RunContext& doc, const ProjectRecord& rec) {
    doc.m_strIdYear = Format("%04d", IntValue(rec.m_strYear));
    doc.m_strIdMonth = Format("%02d", IntValue(rec.m_strMonth));
    doc.m_strIdDay = Format("%02d", IntValue(rec.m_strDay));
}

void PrepareYear2(RunContext& doc) {
    long long y = IntValue(doc.m_strIdYear);
    long long y2 = y - 2000 >= 0 ? y - 2000 : y - 1900;
    doc.m_strIdYear2 = Format("%02lld", y2);
}

int CourseCodeOfCell(std::string_view text) {
    int code = FindRacecourseCode(text);
    return code == 0 ? 10 : code;
}

int KaiNumberOfCell(std::string_view text, std::string_view sep) {
    std::size_t at = FindText(text, sep);
    if (at == std::string_view::npos) return 0;
    return LastDigitRunValue(text.substr(0, at));
}

int NichiNumberOfCell(std::string_view text, std::string_view daySep) {
    if (!ContainsText(text, daySep)) return 0;
    // The day designation's own reading, so that both read a cell alike (a cell
    // without "回" reads no day number in either).
    return IntValue(NichiDigits(text));
}

int RaceNumberOfCell(std::string_view text) {
    std::size_t end = std::string_view::npos;
    for (std::size_t pos = 0; pos < text.size(); pos += CharLen(text, pos)) {
        std::string_view ch = text.substr(pos, CharLen(text, pos));
        if (ch == "R" || ch == "Ｒ") {
            end = pos;
            break;
        }
    }
    if (end == std::string_view::npos) return 0;
    std::string_view part = text.substr(0, end);
    for (std::size_t pos = 0; pos < part.size(); pos += CharLen(part, pos)) {
        if (CharLen(part, pos) == 1 && IsDigit(part[pos])) return IntValue(part.substr(pos));
    }
    return 0;
}

void ReadBlockValues(RunContext& doc, const ProjectRecord& rec, const GridReader& grid, int block) {
    block = Clamp(block, 0, kMaxBlocks - 1);
    const std::string& course = grid.GetItemText(rec.m_nCourseRow[block], rec.m_nCourseCol);
    doc.m_strIdCourse = Format("%02d", CourseCodeOfCell(course));
    if (rec.m_bUseKaiNichi == 1) {
        const std::string& kai = grid.GetItemText(rec.m_nKaiRow[block], rec.m_nKaiCol);
        doc.m_strIdKai = Format("%02d", KaiNumberOfCell(kai, rec.m_strKaiSep));
        const std::string& nichi = grid.GetItemText(rec.m_nNichiRow[block], rec.m_nNichiCol);
        doc.m_strIdNichi = Format("%02d", NichiNumberOfCell(nichi, rec.m_strNichiSep));
    }
}

void ReadRaceNumber(RunContext& doc, const ProjectRecord& rec, const GridReader& grid, int race) {
    race = Clamp(race, 0, kMaxRaces - 1);
    doc.m_strIdRace = Format("%02d", RaceNumberOfCell(grid.GetItemText(rec.m_nRaceRow[race], rec.m_nRaceCol)));
}

std::string BuildRaceId(const RunContext& doc, int format) {
    int kai = IntValue(doc.m_strIdKai);
    int nichi = IntValue(doc.m_strIdNichi);
    switch (format) {
        case 1:
        case 2:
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
