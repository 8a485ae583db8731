#include <gtest/gtest.h>

#include "output/execute.h"
#include "output_fixture.h"
#include "text/cp932.h"

using namespace tessellan;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A race table down a column: the header row "馬番,馬名,指数" at row headRow,
// one row per horse below it.
void AddRace(Rows& rows, const std::vector<std::pair<std::string, std::string>>& horses) {
    rows.push_back({"馬番", "馬名", "指数"});
    for (const auto& h : horses) rows.push_back({h.first, "馬", h.second});
}

// A record for tables made by AddRace: race 0's header at row 1.
ProjectRecord ColumnRecord() {
    ProjectRecord rec;
    rec.m_nHorseCol = 0;
    rec.m_nHorseRow = 2;
    rec.m_nHorseDir = kDownColumn;
    rec.m_strHorseLabel = "馬番";
    rec.m_nHorseHeadCol = 0;
    rec.m_nHorseHeadRow[0] = 1;
    rec.m_nIndexCol[0] = 2;
    rec.m_nIndexRow[0] = 2;
    rec.m_strIndexLabel[0] = "指数";
    rec.m_nIndexHeadCol[0] = 2;
    rec.m_nIndexHeadRow[0][0] = 1;
    return rec;
}

std::vector<std::string> Values(const RunContext& doc, int count) {
    return std::vector<std::string>(doc.m_strHorseValue.begin(), doc.m_strHorseValue.begin() + count);
}

}  // namespace

TEST(IndexValues, CleaningNumericAndSymbolValues) {
    struct Case { const char* value; const char* numeric; const char* symbol; };
    const Case cases[] = {
        {"52", "52", "52"},
        {"48.5", "48.5", "48.5"},
        {"-3", "-3", "-3"},
        {" 7", " 7", " 7"},
        {"52(3)", "52", "52(3)"},
        {"ＡＢ", "0", "ＡＢ"},
        {"◎", "0", "◎"},
        {"", "0", ""},
        {"-A", "0", "-A"},
        {"-", "-", "-"},
        {".", ".", "."},
        {".x", "0", ".x"},
        {"12 3x", "12 3", "12 3x"},
        // A full-width digit is read as its ASCII digit.
        {"1２", "12", "1２"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CleanValue(c.value, 1), c.numeric) << c.value;
        EXPECT_EQ(CleanValue(c.value, 2), c.symbol) << c.value;
    }
}

// Numbers as pages write them: full-width forms and thousands separators are
// read as the ASCII number they mean; ASCII values keep their bytes.
TEST(IndexValues, NumericValuesAsThePageMeansThem) {
    struct Case { const char* value; const char* numeric; };
    const Case cases[] = {
        // full-width
        {"３．１", "3.1"},
        {"４８２", "482"},
        {"４８２（＋４）", "482"},
        {"－３．５", "-3.5"},
        {"１２，３４５", "12345"},
        {"－．５", "-.5"},
        {"１８．３－２８．２", "18.3-28.2"},
        // a dash or point standing alone is no number: as today
        {"－", "0"},
        {"．", "0"},
        {"－Ａ", "0"},
        {"，１", "0"},
        // thousands separators
        {"1,068.3", "1068.3"},
        {"12,345", "12345"},
        {"1,234,567", "1234567"},
        {"-1,234", "-1234"},
        {"8,793.5万円", "8793.5"},
        // mixed
        {"１,０６８.３", "1068.3"},
        {"1，068", "1068"},
        {"3.8(1,234)", "3.8"},
        // commas that are no thousands separators stay, and end the number
        {"1,2", "1"},
        {"1234,567", "1234"},
        {"12,34", "12"},
        {"1,234,56", "1"},
        {"0.123,456", "0.123"},
        {"1,", "1"},
        {",123", "0"},
        // already ASCII: the bytes of today
        {"52", "52"},
        {" 7", " 7"},
        {"-", "-"},
        {"18.3-28.2", "18.3-28.2"},
        {"470(+4)", "470"},
        {"ＡＢ", "0"},
        {"◎", "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CleanValue(c.value, kValueNumber), c.numeric) << c.value;
        // A symbol index writes the text as it stands.
        EXPECT_EQ(CleanValue(c.value, kValueSymbol), c.value) << c.value;
    }
    // The minus sign of the page's Unicode text reads as "-" too.
    EXPECT_EQ(CleanValue(Utf8ToCp932("\xE2\x88\x92") + "2", kValueNumber), "-2");
}

TEST(IndexValues, ChoosingAPiece) {
    struct Case { const char* text; const char* delim; int ordinal; const char* piece; };
    const Case cases[] = {
        {"12-34-56", "-", 1, "12"}, {"12-34-56", "-", 2, "34"}, {"12-34-56", "-", 3, "56"},
        {"12-34-56", "-", 4, "56"}, {"12-34-56", "-", 9, "56"}, {"7-3", "-", 2, "3"},
        {"7-3", "-", 5, "3"},        {"7-3", "-", 0, ""},         {"7-3", "", 1, ""},
        {"7-3", "", 2, ""},          {"3/12", "/", 2, "12"},      {"-5", "-", 1, ""},
        {"５～６", "～", 2, "６"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChoosePiece(c.text, c.delim, c.ordinal), c.piece) << c.text << " " << c.delim << " " << c.ordinal;
}

TEST(IndexValues, WalkDownAColumn) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> horses;
        int count;
        std::vector<std::string> values;
    };
    std::vector<std::pair<std::string, std::string>> eighteen;
    std::vector<std::string> eighteenValues;
    for (int n = 1; n <= 18; ++n) {
        eighteen.push_back({std::to_string(n), std::to_string(n * 10)});
        eighteenValues.push_back(std::to_string(n * 10));
    }
    auto withStop = eighteen;
    withStop.push_back({"着順", "x"});

    const Case cases[] = {
        {"eighteen then a label", withStop, 18, eighteenValues},
        {"eighteen then the table ends", eighteen, 18, eighteenValues},
        {"finishing order", {{"3", "30"}, {"1", "10"}, {"2", "20"}}, 3, {"10", "20", "30"}},
        // A scratched horse left out of the table: horse 3 is empty, horse 4 kept.
        {"missing horse", {{"1", "52"}, {"2", "48.5"}, {"4", "61"}}, 4, {"52", "48.5", "", "61"}},
        // Numbers without a slot are no horses.
        {"horse 0 ends the walk", {{"1", "52"}, {"0", "1"}, {"2", "48"}}, 1, {"52", ""}},
        {"horse 19 ends the walk", {{"1", "52"}, {"19", "1"}, {"2", "48"}}, 1, {"52", ""}},
        // A horse number is read with the spaces around it aside ("2&nbsp;").
        {"spaces around a number", {{"1", "52"}, {" 2", "48"}, {"3 ", "61"}}, 3, {"52", "48", "61"}},
        {"full-width digit", {{"１", "52"}}, 0, {""}},
        {"no horse", {{"", "52"}}, 0, {""}},
        {"values cleaned", {{"1", "52(3)"}, {"2", "◎"}, {"3", ""}}, 3, {"52", "0", "0"}},
    };
    for (const Case& c : cases) {
        Rows rows;
        AddRace(rows, c.horses);
        Grid g = outtest::MakeGrid(rows);
        ProjectRecord rec = ColumnRecord();
        RunContext doc;
        for (auto& v : doc.m_strHorseValue) v = "old";
        RecordingSink sink;
        ASSERT_TRUE(ExtractIndexValues(doc, rec, g, 0, 0, sink)) << c.name;
        EXPECT_TRUE(sink.messages.empty()) << c.name;
        EXPECT_EQ(doc.m_nHorseCount[0], c.count) << c.name;
        EXPECT_EQ(Values(doc, static_cast<int>(c.values.size())), c.values) << c.name;
        EXPECT_EQ(rec.m_bIndexExtracted[0], 1) << c.name;
    }
}

TEST(IndexValues, LaterRacesShiftByTheirHeaderRows) {
    Rows rows;
    AddRace(rows, {{"1", "52"}, {"2", "48"}, {"3", "47"}});  // header row 1
    rows.push_back({"2R"});
    AddRace(rows, {{"1", "70"}, {"2", "71"}});  // header row 6
    Grid g = outtest::MakeGrid(rows);
    ProjectRecord rec = ColumnRecord();
    rec.m_nHorseHeadRow[1] = 6;
    rec.m_nIndexHeadRow[0][1] = 6;
    RunContext doc;
    RecordingSink sink;
    ASSERT_TRUE(ExtractIndexValues(doc, rec, g, 0, 0, sink));
    ASSERT_TRUE(ExtractIndexValues(doc, rec, g, 0, 1, sink));
    EXPECT_EQ(doc.m_nHorseCount[0], 3);
    EXPECT_EQ(doc.m_nHorseCount[1], 2);
    // Horse 3 of the first race does not carry over into the second.
    EXPECT_EQ(Values(doc, 3), (std::vector<std::string>{"70", "71", ""}));
}

// On a page of several races a row that is no horse inside a race's run (an
// advertisement) is passed over, but a race's run never reads into the next
// race's rows, even where that race's numbers would follow on.
TEST(IndexValues, SeveralRacesPassOverOnlyWithinTheirOwnRows) {
    Grid g = outtest::MakeGrid({{"1R", "馬番", "指数"},
                                {"", "1", "50"},
                                {"PR 注目馬"},
                                {"", "2", "51"},
                                {"2R", "馬番", "指数"},
                                {"", "3", "60"},
                                {"", "4", "61"}});
    ProjectRecord rec;
    rec.m_nRaceMode = kMultiple;
    rec.m_nRaceCol = 0;
    rec.m_strRaceLabel = "R";
    rec.m_nHorseHeadRowOffset = 0;
    rec.m_nRaceCount = 2;
    rec.m_nRaceRow[0] = 1, rec.m_nRaceRow[1] = 5;
    rec.m_nHorseCol = 1;
    rec.m_nHorseRow = 2;
    rec.m_nHorseDir = kDownColumn;
    rec.m_strHorseLabel = "馬番";
    rec.m_nHorseHeadCol = 1;
    rec.m_nHorseHeadCount = 2;
    rec.m_nHorseHeadRow[0] = 1, rec.m_nHorseHeadRow[1] = 5;
    rec.m_nIndexCol[0] = 2;
    rec.m_nIndexRow[0] = 2;
    rec.m_strIndexLabel[0] = "指数";
    rec.m_nIndexHeadCol[0] = 2;
    rec.m_nIndexHeadCount[0] = 2;
    rec.m_nIndexHeadRow[0][0] = 1, rec.m_nIndexHeadRow[0][1] = 5;
    RunContext doc;
    RecordingSink sink;
    ASSERT_TRUE(ExtractIndexValues(doc, rec, g, 0, 0, sink));
    EXPECT_EQ(doc.m_nHorseCount[0], 2);
    EXPECT_EQ(Values(doc, 3), (std::vector<std::string>{"50", "51", ""}));
    ASSERT_TRUE(ExtractIndexValues(doc, rec, g, 0, 1, sink));
    EXPECT_EQ(doc.m_nHorseCount[1], 4);
    EXPECT_EQ(Values(doc, 4), (std::vector<std::string>{"", "", "60", "61"}));
    EXPECT_TRUE(sink.messages.empty());
}

TEST(IndexValues, HeaderLabelsMustMatch) {
    Rows rows;
    AddRace(rows, {{"1", "52"}});
    Grid g = outtest::MakeGrid(rows);
    for (int which = 0; which < 2; ++which) {
        ProjectRecord rec = ColumnRecord();
        if (which == 0) rec.m_strHorseLabel = "馬番号";
        else rec.m_strIndexLabel[0] = "タイム";
        RunContext doc;
        RecordingSink sink;
        EXPECT_FALSE(ExtractIndexValues(doc, rec, g, 0, 0, sink));
        EXPECT_EQ(sink.messages, std::vector<std::string>{"指数処理に失敗しました"});
        EXPECT_EQ(rec.m_bIndexExtracted[0], 0);
    }
}

TEST(IndexValues, SeveralNumbersInACell) {
    struct Case { const char* horse; const char* delim; int ordinal; bool ok; int count; };
    const Case cases[] = {
        {"3-12", "-", 2, true, 12},
        {"3-12", "-", 1, true, 3},
        {"12", "-", 2, true, 12},  // two bytes or less: taken whole
        {"3/12", "-", 2, false, 0},
    };
    for (const Case& c : cases) {
        Rows rows;
        AddRace(rows, {{c.horse, "5-7"}});
        Grid g = outtest::MakeGrid(rows);
        ProjectRecord rec = ColumnRecord();
        rec.m_bHorseMulti = 1;
        rec.m_strHorseDelim = c.delim;
        rec.m_nHorseOrdinal = c.ordinal;
        rec.m_bIndexMulti[0] = 1;
        rec.m_strIndexDelim[0] = "-";
        rec.m_nIndexOrdinal[0] = 2;
        RunContext doc;
        RecordingSink sink;
        EXPECT_EQ(ExtractIndexValues(doc, rec, g, 0, 0, sink), c.ok) << c.horse;
        if (c.ok) {
            EXPECT_EQ(doc.m_nHorseCount[0], c.count) << c.horse;
            EXPECT_EQ(doc.m_strHorseValue[c.count - 1], "7") << c.horse;
        } else {
            EXPECT_EQ(sink.messages, std::vector<std::string>{"馬番セル中の指定位置に区切り文字がありません！"});
        }
    }

    // A value cell without the delimiter is taken whole, without a message.
    Rows rows;
    AddRace(rows, {{"1", "52"}});
    Grid g = outtest::MakeGrid(rows);
    ProjectRecord rec = ColumnRecord();
    rec.m_bIndexMulti[0] = 1;
    rec.m_strIndexDelim[0] = "/";
    rec.m_nIndexOrdinal[0] = 2;
    RunContext doc;
    RecordingSink sink;
    ASSERT_TRUE(ExtractIndexValues(doc, rec, g, 0, 0, sink));
    EXPECT_EQ(doc.m_strHorseValue[0], "52");
    EXPECT_TRUE(sink.messages.empty());
}

// A cell with fewer pieces than the designated cells has lost a line: its
// horse's value is missing (empty, as a horse left out of the table), never
// another line's number. Without a count (older projects) nothing changes.
TEST(IndexValues, ACellMissingALineHasNoValue) {
    const std::vector<std::pair<std::string, std::string>> horses = {
        {"1", "436(+20)/18.3/5人気"}, {"2", "188.3/15人気"}, {"3", "7.2"}, {"4", ""}, {"5", "470(0)/1,068.3/16人気/取消"}};
    const struct {
        int designated;
        std::vector<std::string> values;
    } cases[] = {
        {3, {"18.3", "", "", "0", "1068.3"}},
        {0, {"18.3", "15", "7.2", "0", "1068.3"}},
        {2, {"18.3", "15", "", "0", "1068.3"}},
    };
    for (const auto& c : cases) {
        Rows rows;
        AddRace(rows, horses);
        Grid g = outtest::MakeGrid(rows);
        ProjectRecord rec = ColumnRecord();
        rec.m_bIndexMulti[0] = 1;
        rec.m_strIndexDelim[0] = "/";
        rec.m_nIndexOrdinal[0] = 2;
        rec.m_nIndexPieceCount[0] = c.designated;
        RunContext doc;
        RecordingSink sink;
        ASSERT_TRUE(ExtractIndexValues(doc, rec, g, 0, 0, sink)) << c.designated;
        EXPECT_TRUE(sink.messages.empty());
        EXPECT_EQ(doc.m_nHorseCount[0], 5) << c.designated;
        EXPECT_EQ(Values(doc, 5), c.values) << c.designated;
    }
}

TEST(IndexValues, WalkAlongARow) {
    Grid g = outtest::MakeGrid({
        {"馬番", " 5", "2", "1", "計"},
        {"指数", "50", "20", "10", "x"},
    });
    ProjectRecord rec;
    rec.m_nHorseDir = kAlongRow;
    rec.m_strHorseLabel = "馬番";
    rec.m_nHorseHeadCol = 0;
    rec.m_nHorseHeadRow[0] = 1;
    rec.m_nHorseRow = 1;
    rec.m_nHorseCol = 1;
    rec.m_strIndexLabel[0] = "指数";
    rec.m_nIndexHeadCol[0] = 0;
    rec.m_nIndexHeadRow[0][0] = 2;
    rec.m_nIndexRow[0] = 2;
    rec.m_nIndexCol[0] = 1;
    RunContext doc;
    RecordingSink sink;
    ASSERT_TRUE(ExtractIndexValues(doc, rec, g, 0, 0, sink));
    EXPECT_EQ(doc.m_nHorseCount[0], 5);
    EXPECT_EQ(Values(doc, 5), (std::vector<std::string>{"10", "20", "", "", "50"}));
}

TEST(IndexValues, StoredPositionsFarOutsideTheGrid) {
    Rows rows;
    AddRace(rows, {{"1", "52"}});
    Grid g = outtest::MakeGrid(rows);
    ProjectRecord rec = ColumnRecord();
    rec.m_nHorseRow = 2147483000;
    rec.m_nHorseHeadRow[1] = 2147483647;
    rec.m_nHorseHeadRow[0] = -2147483647;
    rec.m_strHorseLabel = "";
    RunContext doc;
    RecordingSink sink;
    EXPECT_TRUE(ExtractIndexValues(doc, rec, g, 0, 1, sink));
    EXPECT_EQ(doc.m_nHorseCount[1], 0);
}
