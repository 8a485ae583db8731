// What the main frame shows and which of its view commands are enabled: the
// display mode, the main CSV text and the five index-output texts, the enable
// bytes of the view commands, the page addresses and the page-change flags.
// The window asks these routines what to do and does it; the rules live here.
#pragma once

#include <array>
#include <string>

#include "project/project_record.h"

namespace tessellan {

// Display modes.
constexpr int kModeBrowser = 1;   // the browser view is shown
constexpr int kModeCsvList = 2;   // the grid shows the main CSV text
constexpr int kModeIndexOut = 3;  // the grid shows one index output

// View kinds, as SwitchView takes them.
constexpr int kViewBrowser = 1;
constexpr int kViewGrid = 2;

struct FrameState {
    int m_nViewMode = kModeBrowser;
    std::string m_strCsvText;
    std::array<std::string, kIndexCount> m_strIndexCsv;
    int m_bEnableHtmlView = 1;
    int m_bEnableCsvView = 0;
    std::array<int, kIndexCount> m_bEnableIndexView{};
    std::string m_strCurrentUrl;
    std::string m_strExtractedUrl;
    int m_bNavigatePending = 0;
    int m_bPageChanged = 0;
    int m_bIndexOutputReady = 0;
    int m_bCsvFileLoaded = 0;
};

// CSV text by number: 0 the main CSV text, 1..5 the index outputs; any other
// number reads as the empty text.
const std::string& CsvTextByNumber(const FrameState& st, int number);

// An address to show (typed, picked, opened): it becomes the current address
// and a navigation is pending.
void NoteNavigationRequested(FrameState& st, const std::string& address);

// The browser starts a navigation (initial update that navigates, or an update
// with a navigation pending): the grid may be asked for, nothing else.
void NoteNavigationStarted(FrameState& st);

// A navigation completed at url (a frame's or the top level's).
void NoteNavigateComplete(FrameState& st, const std::string& url);

// Refresh: the next CSV list extracts again even at the same address.
void NoteRefresh(FrameState& st);

// "CSVリストビュー", first half: sets the enable bytes and, when the page changed,
// takes the browser's top-level location as the current address. Returns true
// when the page's tables must be extracted now; the caller extracts and then
// calls NoteExtracted with the same location.
bool BeginCsvList(FrameState& st, const ProjectRecord& rec, const std::string& location);
void NoteExtracted(FrameState& st, const std::string& location);
// Second half: the grid shows text 0 from now on.
void EndCsvList(FrameState& st);

// "HTMLビュー". Returns true when the grid's edits must first be saved into the
// main CSV text (the grid showed the CSV list). Sets the mode to the browser.
bool BeginHtmlView(FrameState& st, const ProjectRecord& rec);

// "指数ｎ出力", n = 1..5. Returns true when the grid's edits must first be saved
// into the main CSV text. Sets the mode to the index output; the caller then
// shows text n.
bool BeginIndexView(FrameState& st, const ProjectRecord& rec, int n);

// The grid view took over a freshly opened CSV file: no extraction for it,
// and the file counts as taken over.
void NoteCsvFileTakenOver(FrameState& st);

// The main CSV text from now on: the page's extraction, or the grid's cells
// saved when the user leaves the CSV list.
void StoreCsvText(FrameState& st, std::string text);

// The browser view is shown (SwitchView to it): the display mode follows.
void NoteBrowserShown(FrameState& st);

}  // namespace tessellan

namespace tessellan {

// Window placement as stored: the corners of the normal (restored) rectangle
// and the show command (1 normal, 2 minimised, 3 maximised).
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;

struct WindowPlacement {
    int left = 40;
    int top = 40;
    int right = 1000;
    int bottom = 680;
    int show = kShowNormal;
};

// How the window starts for a stored show command: the minimising commands
// start minimised, 3 maximised, anything else (a hidden window included, which
// would leave the program running out of sight) normal.
int StartShowState(int stored);

}  // namespace tessellan
