// The extraction options a project sets.
#pragma once

#include "project/project_record.h"
#include "table/extract.h"

namespace tessellan {

inline ExtractOptions ExtractOptionsOf(const ProjectRecord& rec) {
    ExtractOptions o;
    o.cellBreakMode = rec.m_nCellBreakMode;
    o.cellBreakChar = rec.m_strCellBreakChar;
    o.extended = rec.m_nReadingMode == kReadingExtended;
    return o;
}

}  // namespace tessellan
