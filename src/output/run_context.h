// The working values of Execute: race identifier components, the current
// race's index values and the horse count of every race.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "output/race_files.h"
#include "project/project_record.h"

namespace tessellan {

constexpr int kHorseSlots = 18;

// What the last Execute did with one index, for the window to tell the user.
struct IndexRunResult {
    enum class State { NotRun, Written, Failed };
    State state = State::NotRun;
    int races = 0;                      // races whose lines were written
    int horses = 0;                     // horse values written, over every race
    int racesLeftOut = 0;               // races not written: above the first racecourse with files per
                                        // racecourse, or without a horse number
    std::vector<std::string> files;     // the files written to, in order (code page 932 paths)
    std::vector<std::string> messages;  // the messages the index showed, in order
};

// The working values of Execute. The document owns one; the values stay from one
// race and block to the next, and each Execute starts from a new document's.
struct RunContext {
    // 1 = "処理実行" is enabled (set when the project settings are confirmed or a
    // project file is opened).
    int m_bCanExecute = 0;

    // Race identifier components, code page 932 text.
    std::string m_strIdYear;    // "%04d"
    std::string m_strIdMonth;   // "%02d"
    std::string m_strIdDay;     // "%02d"
    std::string m_strIdYear2;   // two-digit year
    std::string m_strIdCourse;  // racecourse code of the current block, "%02d"
    std::string m_strIdKai;     // meeting number of the current block, "%02d"
    std::string m_strIdNichi;   // day number of the current block, "%02d"
    std::string m_strIdRace;    // race number of the current race, "%02d"

    // Index values of the current race: slot n-1 holds the value of horse n.
    std::array<std::string, kHorseSlots> m_strHorseValue;
    // Number of horses of each race row.
    std::array<int, kMaxRaces> m_nHorseCount{};

    // What the last Execute did with each index; every slot NotRun before it.
    std::array<IndexRunResult, kIndexCount> m_indexResult{};
    // The files the last Execute appended races to that already stood in them
    // (without "同じレースの行を置き換える"), for the notice after the run.
    std::vector<ExecuteFileReport::Repeat> m_repeatedRaces;
};

// The race values back to those of a new document (racecourse, meeting, day
// and race numbers empty, that is 0; no horse values), so that nothing of an
// earlier run, page or project is read again.
inline void ForgetRaceValues(RunContext& doc) {
    for (std::string* s : {&doc.m_strIdYear, &doc.m_strIdMonth, &doc.m_strIdDay, &doc.m_strIdYear2,
                           &doc.m_strIdCourse, &doc.m_strIdKai, &doc.m_strIdNichi, &doc.m_strIdRace})
        s->clear();
    for (std::string& v : doc.m_strHorseValue) v.clear();
    doc.m_nHorseCount.fill(0);
}

}  // namespace tessellan
