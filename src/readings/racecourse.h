// The ten racecourses, in code order. The code is the position counted from 1.
#pragma once

#include <string_view>

namespace tessellan {

struct Racecourse {
    int code;             // 1..10, written "%02d"
    const char* name;     // e.g. "東京"
    const char* kanji;    // one-kanji form, e.g. "東" (中京 is "名")
    const char* romaji;   // e.g. "tokyo"
};

constexpr int kRacecourseCount = 10;

// The table in code order.
const Racecourse* Racecourses();

// The row for code 1..10, or nullptr for any other code.
const Racecourse* RacecourseByCode(int code);

// The first row, in code order, whose name occurs anywhere in text (a plain byte
// substring test); 0 when no name occurs. The table order decides: a text with
// 中山 and 東京 yields 東京, and 東京都 yields 東京.
int FindRacecourseCode(std::string_view text);

}  // namespace tessellan
