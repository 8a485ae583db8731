/*
 * Keeps one fixed table of racecourses and finds rows in it by code or by name; both lookups rely
 * on the rows standing in code order.
 */
#include "readings/racecourse.h"

namespace tessellan {

namespace {
const Racecourse kTable[kRacecourseCount] = {
    {1, "札幌", "札", "sapporo"}, {2, "函館", "函", "hakodate"}, {3, "福島", "福", "fukushima"},
    {4, "新潟", "新", "niigata"}, {5, "東京", "東", "tokyo"},    {6, "中山", "中", "nakayama"},
    {7, "中京", "名", "chukyo"},  {8, "京都", "京", "kyoto"},    {9, "阪神", "阪", "hanshin"},
    {10, "小倉", "小", "kokura"},
};
}  // namespace

const Racecourse* Racecourses() { return kTable; }

const Racecourse* RacecourseByCode(int code) {
    // Code 1 is row 0 and code 10 is row 9, so a row out of place would answer for the wrong code.
    return (code >= 1 && code <= kRacecourseCount) ? &kTable[code - 1] : nullptr;
}

int FindRacecourseCode(std::string_view text) {
    for (const Racecourse& r : kTable)
        if (text.find(r.name) != std::string_view::npos) return r.code;
    return 0;
}

}  // namespace tessellan
