/*
 * Keeps the rules for switching between the browser, the CSV list and the index outputs, as plain
 * changes to one FrameState. Navigation raises m_bPageChanged, and BeginCsvList compares addresses
 * to decide whether the tables must be extracted again. The caller then extracts, calls
 * NoteExtracted and finishes with EndCsvList. The Begin routines for the other views look at the
 * mode being left to tell whether grid edits need saving.
 */
#include "project/frame_state.h"

namespace tessellan {

namespace {

// Lives as long as the program, so the reference CsvTextByNumber returns for an unknown number
// stays valid.
const std::string kNoText;

// Index outputs may be shown only when execute has produced them for the page
// as it stands.
void SetIndexEnables(FrameState& st, const ProjectRecord& rec) {
    const bool ready = st.m_bPageChanged == 0 && st.m_bIndexOutputReady != 0;
    for (int i = 0; i < kIndexCount; ++i)
        st.m_bEnableIndexView[i] = (rec.m_bIndexDesignated[i] != 0 && ready) ? 1 : 0;
}

}  // namespace

const std::string& CsvTextByNumber(const FrameState& st, int number) {
    if (number == 0) return st.m_strCsvText;
    if (number >= 1 && number <= kIndexCount) return st.m_strIndexCsv[number - 1];
    return kNoText;
}

void NoteNavigationRequested(FrameState& st, const std::string& address) {
    st.m_strCurrentUrl = address;
    st.m_bNavigatePending = 1;
}

void NoteNavigationStarted(FrameState& st) {
    st.m_bEnableHtmlView = 0;
    st.m_bEnableCsvView = 1;
    st.m_bEnableIndexView.fill(0);
    st.m_bPageChanged = 1;
    st.m_bIndexOutputReady = 0;
}

void NoteNavigateComplete(FrameState& st, const std::string& url) {
    st.m_strCurrentUrl = url;
    // An equal address leaves the flag as it stands; lowering it is left to routines such as
    // NoteExtracted.
    if (st.m_strCurrentUrl != st.m_strExtractedUrl) st.m_bPageChanged = 1;
}

void NoteRefresh(FrameState& st) {
    st.m_bPageChanged = 1;
    // With no extracted address, BeginCsvList finds a difference for a non-empty location.
    st.m_strExtractedUrl.clear();
}

bool BeginCsvList(FrameState& st, const ProjectRecord& rec, const std::string& location) {
    st.m_bEnableHtmlView = 1;
    st.m_bEnableCsvView = 0;
    // Runs before the extraction, so after a page change the index views are disabled here.
    SetIndexEnables(st, rec);
    if (st.m_bPageChanged != 1) return false;
    st.m_strCurrentUrl = location;
    return st.m_strCurrentUrl != st.m_strExtractedUrl;
}

void NoteExtracted(FrameState& st, const std::string& location) {
    st.m_bPageChanged = 0;
    st.m_strExtractedUrl = location;
}

void EndCsvList(FrameState& st) { st.m_nViewMode = kModeCsvList; }

bool BeginHtmlView(FrameState& st, const ProjectRecord& rec) {
    st.m_bEnableHtmlView = 0;
    st.m_bEnableCsvView = 1;
    SetIndexEnables(st, rec);
    // Must be read before the mode is overwritten in the next line, or the edits made in the CSV
    // list would not be reported for saving.
    const bool save = st.m_nViewMode == kModeCsvList;
    st.m_nViewMode = kModeBrowser;
    return save;
}

bool BeginIndexView(FrameState& st, const ProjectRecord& rec, int n) {
    st.m_bEnableHtmlView = 1;
    st.m_bEnableCsvView = 1;
    // For n = 2, slot 1 is disabled because it is the view being shown, and the other slots follow
    // their designation alone.
    for (int j = 0; j < kIndexCount; ++j)
        st.m_bEnableIndexView[j] = (j == n - 1) ? 0 : (rec.m_bIndexDesignated[j] != 0 ? 1 : 0);
    const bool save = st.m_nViewMode == kModeCsvList;
    st.m_nViewMode = kModeIndexOut;
    // With the flag lowered, a following BeginCsvList returns false and the stored CSV text is
    // shown without extraction.
    st.m_bPageChanged = 0;
    return save;
}

void NoteCsvFileTakenOver(FrameState& st) {
    // Keeps BeginCsvList from asking for an extraction that would replace the file's text with the
    // page's tables.
    st.m_bPageChanged = 0;
    st.m_bCsvFileLoaded = 0;
}

void StoreCsvText(FrameState& st, std::string text) { st.m_strCsvText = std::move(text); }

// After this the mode is no longer the CSV list, so BeginHtmlView has to come first if grid edits
// are to be saved.
void NoteBrowserShown(FrameState& st) { st.m_nViewMode = kModeBrowser; }

}  // namespace tessellan

namespace tessellan {

int StartShowState(int stored) {
    switch (stored) {
        case 2:   // shown minimised
        case 6:   // minimise
        case 7:   // shown minimised, not activated
        case 11:  // forced minimise
            return kShowMinimized;
        case 3:
            return kShowMaximized;
        default:
            return kShowNormal;
    }
}

}  // namespace tessellan
