#include "project/project_record.h"

#include "project/project_file.h"

namespace tessellan {

bool ProjectRecord::operator==(const ProjectRecord& o) const {
    return SaveProjectBytes(*this) == SaveProjectBytes(o) && m_strKai == o.m_strKai &&
           m_strNichi == o.m_strNichi && m_strDocType == o.m_strDocType;
}

void ClearProject(ProjectRecord& rec) {
    ProjectRecord fresh;
    // Members Clear leaves alone.
    fresh.m_strDocType = rec.m_strDocType;
    fresh.m_nIdFormat = rec.m_nIdFormat;
    fresh.m_strKaiSep = rec.m_strKaiSep;
    fresh.m_strNichiSep = rec.m_strNichiSep;
    fresh.m_nKaiCount = rec.m_nKaiCount;
    fresh.m_nNichiCount = rec.m_nNichiCount;
    // Cleared templates are empty, not the start-up default.
    for (auto& t : fresh.m_strOutDayTemplate) t.clear();
    rec = std::move(fresh);
}

bool HasDesignatedIndex(const ProjectRecord& rec) {
    for (int i = 0; i < kIndexCount; ++i)
        if (rec.m_bIndexEnabled[i] != 0 && rec.m_bIndexDesignated[i] != 0) return true;
    return false;
}

const char kMsgNothingDesignated[] =
    "まだ指数のセルが指定されていません\n"
    "プロジェクト設定で日付・競馬場・レース番号・馬番と指数のセルを指定してから処理実行して下さい";

}  // namespace tessellan
