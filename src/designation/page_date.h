#pragma once
// The race date of a page as a project reads it, for the pages of a race day.

#include <string>

#include "project/project_record.h"
#include "readings/day_pages.h"

namespace tessellan {

// The project updated, silently, on a copy of rec over the page's CSV text
// and title; date receives the race date it read. False when the update fails
// (rec itself is never changed).
bool ReadPageRaceDate(const ProjectRecord& rec, const std::string& csv, const std::string& title, RaceDate& date);

}  // namespace tessellan
