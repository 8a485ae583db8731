/*
 * Runs a project update on throwaway state, a context over a copied record, a fresh grid and a
 * recording sink, then takes the race date from that copy.
 */
#include "designation/page_date.h"

#include "designation/designation.h"
#include "designation/selection.h"
#include "project/message_sink.h"
#include "table/csv_grid.h"

namespace tessellan {

bool ReadPageRaceDate(const ProjectRecord& rec, const std::string& csv, const std::string& title, RaceDate& date) {
    ProjectRecord copy = rec;
    Grid grid;
    FillGridFromCsv(grid, csv);
    FixedSelection noSelection;
    RecordingSink silent;
    DesignationContext ctx(copy, grid, noSelection, silent);
    ctx.m_nViewMode = kModeCsvList;
    ctx.m_strPageTitle = title;
    // A failed update returns before the assignment, so date keeps the caller's value.
    if (!UpdateProject(ctx, nullptr)) return false;
    date = RaceDateOf(copy);
    return true;
}

}  // namespace tessellan
