#include <gtest/gtest.h>

#include "output/execute.h"

using namespace tessellan;

namespace {

RunContext Day(const char* course, const char* kai, const char* nichi) {
    RunContext doc;
    doc.m_strIdYear = "2024";
    doc.m_strIdYear2 = "24";
    doc.m_strIdMonth = "05";
    doc.m_strIdDay = "26";
    doc.m_strIdCourse = course;
    doc.m_strIdKai = kai;
    doc.m_strIdNichi = nichi;
    return doc;
}

}  // namespace

TEST(FileNameTemplate, Validation) {
    struct Case { const char* tmpl; const char* message; };  // "" = valid
    const Case cases[] = {
        {"FileName%Y1%M1%D1.csv", ""},
        {"%Y3%M1%D1_%P2.csv", ""},
        {"%Y4%M2%D2%P1%P3%P4%PN%K1%K2%K3%K4%N1%N2%N3%N4", ""},
        {"%Y5.csv", "%Yの指定は%Y1、%Y2、%Y3、%Y4の中から選択して下さい"},
        {"%M4.csv", "%Mの指定は%M1、%M2、%M3の中から選択して下さい"},
        {"%D0.csv", "%Dの指定は%D1、%D2、%D3の中から選択して下さい"},
        {"%Pn.csv", "%Pの指定は%P1、%P2、%P3、%P4、%PNの中から選択して下さい"},
        {"%K5.csv", "%Kの指定は%K1、%K2、%K3、%K4の中から選択して下さい"},
        {"%N東.csv", "%Nの指定は%N1、%N2、%N3、%N4の中から選択して下さい"},
        // Only the first bad sequence is reported.
        {"%M9%Y9", "%Mの指定は%M1、%M2、%M3の中から選択して下さい"},
        {"%y1.csv", ""},
        {"%X1.csv", ""},
        {"", ""},
        // The scan resumes three characters after each "%".
        {"%%Y1", ""},
        {"%%Y9", ""},
        // A double-byte letter is one character: "Y" is its selector here.
        {"%東Y9", ""},
        // A "%" in the last or next-to-last place is ignored.
        {"name%", ""},
        {"name%Y", ""},
    };
    for (const Case& c : cases) {
        RecordingSink sink;
        bool ok = ValidateFileNameTemplate(c.tmpl, sink);
        if (*c.message) {
            EXPECT_FALSE(ok) << c.tmpl;
            ASSERT_EQ(sink.messages.size(), 1u) << c.tmpl;
            EXPECT_EQ(sink.messages[0], c.message) << c.tmpl;
        } else {
            EXPECT_TRUE(ok) << c.tmpl;
            EXPECT_TRUE(sink.messages.empty()) << c.tmpl;
        }
    }
}

TEST(FileNameTemplate, EveryVariable) {
    const RunContext doc = Day("05", "02", "11");
    struct Case { const char* var; const char* value; };
    const Case cases[] = {
        {"%Y1", "24"}, {"%Y2", "２４"}, {"%Y3", "2024"}, {"%Y4", "２０２４"},
        {"%M1", "05"}, {"%M2", "０５"}, {"%M3", "5"},
        {"%D1", "26"}, {"%D2", "２６"}, {"%D3", "26"},
        {"%P1", "東"}, {"%P2", "東京"}, {"%P3", "5"}, {"%P4", "05"}, {"%PN", "tokyo"},
        {"%K1", "2"}, {"%K2", "２"}, {"%K3", "02"}, {"%K4", "2"},
        {"%N1", "B"}, {"%N2", "Ｂ"}, {"%N3", "11"}, {"%N4", "11"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpandFileName(doc, c.var, ExpandPass::Block), c.value) << c.var;
}

TEST(FileNameTemplate, DateAndBlockPasses) {
    RunContext doc = Day("05", "02", "11");
    EXPECT_EQ(ExpandFileName(doc, "FileName%Y1%M1%D1.csv", ExpandPass::Date), "FileName240526.csv");
    std::string dated = ExpandFileName(doc, "%Y3%M1%D1_%P2.csv", ExpandPass::Date);
    EXPECT_EQ(dated, "20240526_%P2.csv");
    EXPECT_EQ(ExpandFileName(doc, dated, ExpandPass::Block), "20240526_東京.csv");
    doc.m_strIdCourse = "07";
    EXPECT_EQ(ExpandFileName(doc, dated, ExpandPass::Block), "20240526_中京.csv");
    EXPECT_EQ(ExpandFileName(doc, "%P1%K3%N3.csv", ExpandPass::Date), "%P1%K3%N3.csv");

    struct Case { const char* text; const char* result; };
    const Case kept[] = {
        {"%y1.csv", "%y1.csv"}, {"%X1.csv", "%X1.csv"}, {"%%Y1", "%%Y1"}, {"a%", "a%"}, {"a%Y", "a%Y"},
        // Every occurrence of a variable found is replaced, also one the scan
        // itself stepped over.
        {"%%Y1%Y1", "%2424"},
        {"%M1-%M1", "05-05"},
    };
    for (const Case& c : kept) EXPECT_EQ(ExpandFileName(doc, c.text, ExpandPass::Block), c.result) << c.text;
}

// A value that holds its own variable is put in once per variable, not once
// per occurrence of it: repeated, the name doubled with every occurrence and a
// template of forty variables never finished.
TEST(FileNameTemplate, ValueHoldingItsOwnVariableIsNotExpandedAgain) {
    RunContext doc = Day("05", "02", "11");
    doc.m_strIdYear2 = "%Y1%Y1";
    std::string tmpl;
    for (int i = 0; i < 40; ++i) tmpl += "%Y1";
    std::string expected;
    for (int i = 0; i < 40; ++i) expected += "%Y1%Y1";
    EXPECT_EQ(ExpandFileName(doc, tmpl, ExpandPass::Block), expected);
    EXPECT_EQ(ExpandFileName(doc, "a%Y1b%M1c%Y1", ExpandPass::Date), "a%Y1%Y1b05c%Y1%Y1");

    // Values holding each other's variables grow the name with every variable
    // replaced; the expansion stops once the name is longer than any path.
    doc.m_strIdYear2 = std::string(40, 'y') + "%M1%M1%M1%M1%M1%M1%M1%M1%M1%M1";
    doc.m_strIdMonth = std::string(40, 'm') + "%D1%D1%D1%D1%D1%D1%D1%D1%D1%D1";
    doc.m_strIdDay = std::string(40, 'd') + "%P4%P4%P4%P4%P4%P4%P4%P4%P4%P4";
    doc.m_strIdCourse = std::string(40, 'c') + "%K3%K3%K3%K3%K3%K3%K3%K3%K3%K3";
    doc.m_strIdKai = std::string(40, 'k') + "%N3%N3%N3%N3%N3%N3%N3%N3%N3%N3";
    doc.m_strIdNichi = std::string(40, 'n') + "%Y3%Y3%Y3%Y3%Y3%Y3%Y3%Y3%Y3%Y3";
    std::string grown = tmpl + "%M1%D1%P4%K3%N3%Y3";
    for (int i = 0; i < 3; ++i) grown = ExpandFileName(doc, grown, ExpandPass::Block);
    EXPECT_LT(grown.size(), 140000u);
}

TEST(FileNameTemplate, RacecourseMeetingAndDayForms) {
    struct Case { const char* course; const char* kai; const char* nichi; const char* tmpl; const char* result; };
    const Case cases[] = {
        {"10", "", "", "%P3", "0"},
        {"01", "", "", "%P3", "1"},
        {"01", "", "", "%P1", "札"},
        {"02", "", "", "%P1", "函"},
        {"07", "", "", "%P1%PN", "名chukyo"},
        {"05", "10", "01", "%K1 %K4", "A 10"},
        {"05", "10", "01", "%N4 %N3", "1 01"},
        {"05", "10", "16", "%N1%N2", "10１０"},
        // Meeting and day never read: empty texts.
        {"05", "", "", "[%K1][%K3][%N4]", "[0][][]"},
    };
    for (const Case& c : cases) {
        RunContext doc = Day(c.course, c.kai, c.nichi);
        EXPECT_EQ(ExpandFileName(doc, c.tmpl, ExpandPass::Block), c.result) << c.course << " " << c.tmpl;
    }
}
