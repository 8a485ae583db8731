#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/csv_grid.h"

using namespace tessellan;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Data rows 1..last of the grid, every column.
Rows DataRows(const Grid& g) {
    Rows rows;
    for (int r = 1; r < g.GetRowCount(); ++r) {
        rows.emplace_back();
        for (int c = 0; c < g.GetColumnCount(); ++c) rows.back().push_back(g.GetItemText(r, c));
    }
    return rows;
}

Rows Fill(const std::string& csv) {
    Grid g;
    FillGridFromCsv(g, csv);
    return DataRows(g);
}

}  // namespace

TEST(FillGridFromCsv, WorkedExampleLayout) {
    Grid g;
    FillGridFromCsv(g, "A,B,\nEnd\n");
    EXPECT_EQ(g.GetRowCount(), 4);
    EXPECT_EQ(g.GetColumnCount(), 3);
    EXPECT_EQ(g.GetFixedRowCount(), 1);
    EXPECT_EQ(g.GetFixedColumnCount(), 0);
    EXPECT_EQ(DataRows(g), (Rows{{"A", "B", ""}, {"End", "", ""}, {"", "", ""}}));
    EXPECT_EQ(g.GetItemText(0, 0), "列 0");
    EXPECT_EQ(g.GetItemText(0, 1), "列 1");
    EXPECT_EQ(g.GetItemText(0, 2), "列 2");
    EXPECT_EQ(g.GetColumnWidth(0), 100);
    EXPECT_EQ(g.GetColumnWidth(1), 70);
    EXPECT_EQ(g.GetColumnWidth(2), 70);
    for (auto [r, c] : {std::pair{0, 0}, {0, 2}, {1, 0}, {1, 1}, {2, 0}})
        EXPECT_EQ(g.GetItemFormat(r, c), kDrawWordBreak) << r << "," << c;
    // Cells no field reached are not set.
    EXPECT_EQ(g.GetItemFormat(2, 1), 0u);
}

TEST(FillGridFromCsv, RecordsAndFields) {
    struct Case {
        std::string csv;
        Rows rows;
    } cases[] = {
        {"a,b", {{"a", "b"}}},
        {"a,b\n", {{"a", "b"}, {"", ""}}},
        {"a,\n", {{"a", ""}, {"", ""}}},
        {"\n\nx", {{""}, {""}, {"x"}}},
        {"a\nb,c,d\ne,f\n", {{"a", "", ""}, {"b", "c", "d"}, {"e", "f", ""}, {"", "", ""}}},
        {"x,\"y,z\",\n", {{"x", "y,z", ""}, {"", "", ""}}},
        {"\"x\"\ny", {{"x"}, {"y"}}},
        // Doubled quotes stay doubled; a quote + comma inside ends the field early.
        {"\"a\"\"b\",", {{"a\"\"b"}}},
        {"\"a\",b\",c", {{"a", "b\"", "c"}}},
        // An unclosed quoted field runs to the end, less the last byte.
        {"\"abc", {{"ab"}}},
        {"\"abc\"", {{"abc"}}},
        {"\"", {{""}}},
        // CR is an ordinary byte.
        {"a,b\r\nc\r\n", {{"a", "b\r"}, {"c\r", ""}, {"", ""}}},
        {"\"q\"\r\n\"r\",s\n", {{"q\"\r\n\"r", "s"}, {"", ""}}},
        // A lead byte takes the next byte as its trail byte, whatever it is, so a
        // stray lead byte before a comma or LF hides that separator.
        {"\x81\x5C,\x93\x2C\x0A", {{"\x81\x5C", "\x93\x2C"}, {"", ""}}},
    };
    for (const auto& c : cases) EXPECT_EQ(Fill(c.csv), c.rows) << c.csv;
}

TEST(FillGridFromCsv, ARefillDropsTheOldGridButKeepsCellOneZeroOnEmptyText) {
    Grid g;
    FillGridFromCsv(g, "a,b,c\nd\ne\n");
    FillGridFromCsv(g, "");
    EXPECT_EQ(g.GetRowCount(), 2);
    EXPECT_EQ(g.GetColumnCount(), 1);
    EXPECT_EQ(g.GetItemText(0, 0), "列 0");
    EXPECT_EQ(g.GetItemText(1, 0), "a");
    FillGridFromCsv(g, "x,y");
    EXPECT_EQ(DataRows(g), (Rows{{"x", "y"}}));
}

TEST(FillGridFromCsv, WideAndLongTextsStayLinear) {
    // One record of 200,000 fields and 200,000 one-field records.
    std::string wide;
    for (int i = 0; i < 200000; ++i) wide += "v,";
    Grid g;
    FillGridFromCsv(g, wide);
    EXPECT_EQ(g.GetColumnCount(), 200000);
    EXPECT_EQ(g.GetItemText(0, 199999), "列 199999");
    std::string tall;
    for (int i = 0; i < 200000; ++i) tall += "\"q\"\n";
    FillGridFromCsv(g, tall);
    EXPECT_EQ(g.GetRowCount(), 200002);
    EXPECT_EQ(g.GetItemText(200000, 0), "q");
}

TEST(SaveGridToCsvText, WritesDataRowsQuotingOnlyCommas) {
    Grid g;
    FillGridFromCsv(g, "A,B,\n\"y,z\",\"q\"\"x\",\nEnd\n");
    EXPECT_EQ(SaveGridToCsvText(g), "A,B,\n\"y,z\",q\"\"x,\nEnd,,\n,,\n");
    // Row 0 is not written, even when it is the only row.
    Grid header;
    header.SetRowCount(1);
    header.SetColumnCount(2);
    EXPECT_EQ(SaveGridToCsvText(header), "");
    // A comma byte inside a double-byte character asks for no quotes.
    Grid mb;
    mb.SetRowCount(2);
    mb.SetColumnCount(1);
    mb.SetItemText(1, 0, "\x93\x2C");
    EXPECT_EQ(SaveGridToCsvText(mb), "\x93\x2C\n");
}

TEST(SaveGridToCsvText, ATableRecordSurvivesTheRoundTrip) {
    const std::string csv = "A,B,\n,E,\n,F,\nx,\"y,z\",\n";
    Grid g;
    FillGridFromCsv(g, csv);
    // The fill adds one trailing empty row; the save writes it as one more record.
    EXPECT_EQ(SaveGridToCsvText(g), csv + ",,\n");
}

// Rows padded to the widest row keep only the cells that hold text, and read
// as before: texts, formats, the columns holding text; edits in a gap, a
// cleared cell and a narrowed grid too.
TEST(Grid, PaddedRowsReadAsEveryCellWasKept) {
    std::string csv = std::string(5, ',') + "a," + std::string(3000, ',') + "b,\n";
    for (int i = 0; i < 50; ++i) csv += "1," + std::string(3005, ',') + "\n";
    Grid g;
    FillGridFromCsv(g, csv);
    ASSERT_EQ(g.GetColumnCount(), 3008);
    EXPECT_EQ(g.GetItemText(1, 5), "a");
    EXPECT_EQ(g.GetItemText(1, 3006), "b");
    EXPECT_EQ(g.GetItemText(1, 3007), "");
    EXPECT_EQ(g.GetItemText(0, 3007), "列 3007");
    // Every field the fill read has its format, the cells no field reached none.
    EXPECT_EQ(g.GetItemFormat(1, 3007), kDrawWordBreak);
    EXPECT_EQ(g.GetItemFormat(2, 3006), kDrawWordBreak);
    EXPECT_EQ(g.GetItemFormat(2, 3007), 0u);
    EXPECT_EQ(g.GetItemFormat(52, 0), 0u);  // the row after the last LF: no field reached it
    auto filled = [&](int row) {
        std::vector<int> cols;
        for (int c = g.NextFilledColumn(row, 0); c < g.GetColumnCount(); c = g.NextFilledColumn(row, c + 1))
            cols.push_back(c);
        return cols;
    };
    EXPECT_EQ(filled(0).size(), 3008u);
    EXPECT_EQ(filled(1), (std::vector<int>{5, 3006}));
    EXPECT_EQ(filled(2), (std::vector<int>{0}));
    EXPECT_EQ(filled(52), (std::vector<int>{}));

    EXPECT_TRUE(g.SetItemText(1, 100, "x"));
    EXPECT_TRUE(g.SetItemText(1, 5, ""));
    EXPECT_EQ(filled(1), (std::vector<int>{100, 3006}));
    EXPECT_EQ(g.GetItemFormat(1, 100), kDrawWordBreak);
    EXPECT_TRUE(g.SetItemFormat(1, 200, 0));
    EXPECT_EQ(g.GetItemFormat(1, 200), 0u);
    EXPECT_EQ(g.GetItemFormat(1, 201), kDrawWordBreak);
    EXPECT_FALSE(g.SetItemText(1, 3008, "outside"));
    g.SetColumnCount(101);
    EXPECT_EQ(filled(1), (std::vector<int>{100}));
    g.SetColumnCount(4000);
    EXPECT_EQ(g.GetItemText(1, 3006), "");
    EXPECT_EQ(g.GetItemFormat(1, 3006), 0u);
    EXPECT_EQ(filled(1), (std::vector<int>{100}));
}

// Undo and redo in the window put cells back with their edited marks: a cut
// cell given back is the page's again, an empty cell typed into and undone
// reads as untouched, a cell outside the grid is refused.
TEST(Grid, RestoreItemPutsBackTextAndEditedMark) {
    Grid g;
    FillGridFromCsv(g, "a,b\n,c\n");
    ASSERT_TRUE(g.SetItemText(1, 0, ""));  // cut
    EXPECT_TRUE(g.IsItemEdited(1, 0));
    EXPECT_TRUE(g.RestoreItem(1, 0, "a", false));
    EXPECT_EQ(g.GetItemText(1, 0), "a");
    EXPECT_FALSE(g.IsItemEdited(1, 0));
    EXPECT_TRUE(g.RestoreItem(1, 0, "", true));  // redone
    EXPECT_EQ(g.GetItemText(1, 0), "");
    EXPECT_TRUE(g.IsItemEdited(1, 0));

    ASSERT_TRUE(g.SetItemText(2, 0, "x"));
    EXPECT_TRUE(g.RestoreItem(2, 0, "", false));
    EXPECT_EQ(g.GetItemText(2, 0), "");
    EXPECT_FALSE(g.IsItemEdited(2, 0));
    EXPECT_EQ(g.NextFilledColumn(2, 0), 1);
    EXPECT_FALSE(g.RestoreItem(2, 5, "y", true));
    EXPECT_FALSE(g.RestoreItem(-1, 0, "", false));
}
