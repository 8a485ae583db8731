#include <gtest/gtest.h>

#include "project/frame_state.h"

using namespace tessellan;

namespace {

struct Enables {
    int html, csv;
    std::array<int, kIndexCount> index;
};

void ExpectEnables(const FrameState& st, Enables want, int mode) {
    EXPECT_EQ(st.m_bEnableHtmlView, want.html);
    EXPECT_EQ(st.m_bEnableCsvView, want.csv);
    EXPECT_EQ(st.m_bEnableIndexView, want.index);
    EXPECT_EQ(st.m_nViewMode, mode);
}

// Indexes 1, 3 and 5 designated.
ProjectRecord Designated135() {
    ProjectRecord rec;
    rec.m_bIndexDesignated = {1, 0, 1, 0, 1};
    return rec;
}

}  // namespace

TEST(FrameState, EnableTableRowByRow) {
    const ProjectRecord rec = Designated135();
    FrameState st;
    // Frame construction.
    ExpectEnables(st, {1, 0, {0, 0, 0, 0, 0}}, kModeBrowser);

    // A navigating update.
    st.m_bIndexOutputReady = 1;
    NoteNavigationStarted(st);
    ExpectEnables(st, {0, 1, {0, 0, 0, 0, 0}}, kModeBrowser);
    EXPECT_EQ(st.m_bPageChanged, 1);
    EXPECT_EQ(st.m_bIndexOutputReady, 0);

    // 32772 after a page change: extraction, index outputs not ready.
    EXPECT_TRUE(BeginCsvList(st, rec, "http://a/"));
    NoteExtracted(st, "http://a/");
    EndCsvList(st);
    ExpectEnables(st, {1, 0, {0, 0, 0, 0, 0}}, kModeCsvList);

    // Execute has run for this page: 32773 and 32772 offer the designated outputs.
    st.m_bIndexOutputReady = 1;
    EXPECT_TRUE(BeginHtmlView(st, rec));
    ExpectEnables(st, {0, 1, {1, 0, 1, 0, 1}}, kModeBrowser);
    EXPECT_FALSE(BeginHtmlView(st, rec)) << "mode 1 to mode 1 saves nothing";
    EXPECT_FALSE(BeginCsvList(st, rec, "http://a/"));
    EndCsvList(st);
    ExpectEnables(st, {1, 0, {1, 0, 1, 0, 1}}, kModeCsvList);

    // 指数３出力 from the CSV list saves the grid; its own command is disabled,
    // the other designated ones enabled without the ready condition.
    st.m_bIndexOutputReady = 0;
    EXPECT_TRUE(BeginIndexView(st, rec, 3));
    ExpectEnables(st, {1, 1, {1, 0, 0, 0, 1}}, kModeIndexOut);
    // Mode 3 to mode 3 does not save.
    EXPECT_FALSE(BeginIndexView(st, rec, 1));
    ExpectEnables(st, {1, 1, {0, 0, 1, 0, 1}}, kModeIndexOut);
    EXPECT_EQ(st.m_bPageChanged, 0);
    // Mode 3 to the browser does not save either.
    EXPECT_FALSE(BeginHtmlView(st, rec));
}

TEST(FrameState, ExtractsOnlyWhenThePageChanged) {
    const ProjectRecord rec;
    FrameState st;
    NoteNavigationStarted(st);
    NoteNavigateComplete(st, "http://a/");
    ASSERT_TRUE(BeginCsvList(st, rec, "http://a/"));
    NoteExtracted(st, "http://a/");
    EndCsvList(st);
    BeginHtmlView(st, rec);
    EXPECT_FALSE(BeginCsvList(st, rec, "http://a/")) << "no page change";

    // A link click to another page, then back to the extracted one: the flag is
    // set by the first, and the address compare stops a second extraction.
    NoteNavigateComplete(st, "http://a/b");
    EXPECT_EQ(st.m_bPageChanged, 1);
    NoteNavigateComplete(st, "http://a/");
    EXPECT_FALSE(BeginCsvList(st, rec, "http://a/"));
    EXPECT_EQ(st.m_bPageChanged, 1) << "stays set when the address equals the extracted one";

    // A frame's completion holds the current address only until 32772 takes
    // the top-level location.
    NoteNavigateComplete(st, "http://a/frame.html");
    EXPECT_FALSE(BeginCsvList(st, rec, "http://a/"));
    EXPECT_EQ(st.m_strCurrentUrl, "http://a/");

    // Refresh forces a new extraction at the same address.
    NoteRefresh(st);
    EXPECT_TRUE(BeginCsvList(st, rec, "http://a/"));
}

TEST(FrameState, CsvTextsByNumber) {
    FrameState st;
    st.m_strCsvText = "main";
    for (int i = 0; i < kIndexCount; ++i) st.m_strIndexCsv[i] = "idx" + std::to_string(i + 1);
    EXPECT_EQ(CsvTextByNumber(st, 0), "main");
    EXPECT_EQ(CsvTextByNumber(st, 3), "idx3");
    EXPECT_EQ(CsvTextByNumber(st, 5), "idx5");
    EXPECT_EQ(CsvTextByNumber(st, 6), "");
    EXPECT_EQ(CsvTextByNumber(st, -1), "");
}

TEST(FrameState, StartShowStates) {
    const struct {
        int stored, want;
    } cases[] = {{1, kShowNormal}, {2, kShowMinimized}, {3, kShowMaximized}, {0, kShowNormal},
                 {5, kShowNormal}, {6, kShowMinimized}, {7, kShowMinimized}, {9, kShowNormal},
                 {-4, kShowNormal}, {1000, kShowNormal}};
    for (const auto& c : cases) EXPECT_EQ(StartShowState(c.stored), c.want) << c.stored;
}
