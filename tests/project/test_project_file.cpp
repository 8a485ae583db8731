/*
 * Pins down the byte layout of project files and which of them load. A record is turned into bytes
 * by SaveProjectBytes, the bytes are cut, patched or extended by hand, and LoadProjectBytes must
 * then either fill a record or leave it exactly as it was. The fixed items come first and take
 * 1595 bytes for a default record; options off their default follow in a tagged block. Many
 * patches rely on offset 72, where the year string starts, which holds only while the document
 * type has three letters. The last tests cover file extensions, clearing a record and reading
 * whole files.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "project/project_file.h"

using namespace tessellan;

namespace {

// The type is part of the bytes, so it is set here to what a saved project carries; a type of
// another length would move the offsets used below.
ProjectRecord SavedDefaults() {
    ProjectRecord r;
    r.m_strDocType = "tsp";
    return r;
}

// Byte offset of the first int after the document type in a default file:
// items 1..5 (17 ints), "tsp" with its prefix, then item 7 onward.
std::string DefaultBytes() { return SaveProjectBytes(SavedDefaults()); }

// A record with every stored member changed from its default.
ProjectRecord EveryMemberChanged() {
    ProjectRecord r;
    // VisitStoredMembers calls one of these four methods for each stored member. The counter gives
    // each value its own number, 100, 101 and so on, with strings such as "値117", so two members
    // swapped between saving and loading would show up.
    struct Changer {
        int n = 100;
        void Int(const char*, int& v) { v = n++; }
        void Ints(const char*, int* p, int k) { for (int i = 0; i < k; ++i) p[i] = n++; }
        void Str(const char*, std::string& s) { s = "値" + std::to_string(n++); }
        void Strs(const char*, std::string* p, int k) { for (int i = 0; i < k; ++i) Str(nullptr, p[i]); }
    } c;
    VisitStoredMembers(r, c);
    // The visitor has overwritten the type as well, so it is put back.
    r.m_strDocType = "tsp";
    // Keep the members later code indexes arrays with inside their ranges.
    r.m_nCourseCount = 3; r.m_nKaiCount = 2; r.m_nNichiCount = 1;
    r.m_nRaceCount = 36; r.m_nHorseHeadCount = 12;
    r.m_nIndexHeadCount = {1, 2, 3, 4, 5};
    // These are indexes counted from 0: 4 is the last of the five index slots, and the ordinals
    // below run from 0 to 9.
    r.m_nOutSetIndex = 4; r.m_nLastDesignatedIndex = 3;
    r.m_nHorseOrdinal = 9; r.m_nIndexOrdinal = {0, 1, 2, 8, 9};
    return r;
}

// Numbers are stored low byte first: 300 is 0x012C and becomes 2C 01.
std::string U16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string U32(unsigned v) { return U16(v & 0xFFFF) + U16(v >> 16); }

// Extension block pieces, written out by hand.
std::string Entry(const std::string& name, int type, const std::string& value) {
    // An entry is a length byte, the name, a type byte, a four-byte value length and the value.
    // The length before the value is what lets a reader step over a name it doesn't know.
    return std::string(1, static_cast<char>(name.size())) + name + std::string(1, static_cast<char>(type)) +
           U32(static_cast<unsigned>(value.size())) + value;
}
// Type 1 marks integers. A mode of -1 goes through unsigned and is written as FF FF FF FF.
std::string ReadingEntry(int mode) { return Entry("m_nReadingMode", 1, U32(static_cast<unsigned>(mode))); }
std::string Block(unsigned version, unsigned count, const std::string& entries) {
    // The count is written as given and not taken from the entries, so a test can make the two
    // disagree.
    return "TSPX" + U16(version) + U16(count) + entries;
}

}  // namespace

TEST(ProjectFile, DefaultFileIs1595Bytes) {
    std::string b = DefaultBytes();
    // The size is fixed first, since the checks below cut pieces at fixed offsets.
    ASSERT_EQ(b.size(), 1595u);
    // Items 1..5: 17 ints, value mode 1 etc.
    EXPECT_EQ(b.substr(0, 4), std::string("\x01\0\0\0", 4));
    // 17 ints of 4 bytes end at 68. There the type's length byte 3 and its letters take 68 to 71,
    // which puts the next string, the year, at 72.
    EXPECT_EQ(b.substr(68, 4), std::string("\x03tsp"));
    // "-" and the five templates are where the strings of their items stand.
    EXPECT_NE(b.find(std::string("\x01-")), std::string::npos);
    // 0x15 is 21, the length of the template text. With its length byte each template takes 22
    // bytes, hence the step of 22 below.
    std::string tmpl = std::string(1, '\x15') + "FileName%Y1%M1%D1.csv";
    std::size_t first = b.find(tmpl);
    ASSERT_NE(first, std::string::npos);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(b.substr(first + 22 * i, 22), tmpl);
    // The last item is m_nIndexValueType, five ints of 1.
    EXPECT_EQ(b.substr(b.size() - 20), std::string("\x01\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\0\0", 20));
}

TEST(ProjectFile, RoundTripOfEveryMember) {
    ProjectRecord changed = EveryMemberChanged();
    changed.m_strKai = "3";  // not stored: the loading record keeps its own
    std::string bytes = SaveProjectBytes(changed);
    ProjectRecord loaded;
    loaded.m_strKai = "own";
    ASSERT_EQ(LoadProjectBytes(bytes, loaded), ProjectLoad::Loaded);
    // Saving the loaded record again compares the stored members in one go; the checks after it
    // name the last element of a two-dimensional array and one string on their own.
    EXPECT_EQ(SaveProjectBytes(loaded), bytes);
    EXPECT_EQ(loaded.m_strKai, "own");
    EXPECT_EQ(loaded.m_nIndexHeadRow[4][35], changed.m_nIndexHeadRow[4][35]);
    EXPECT_EQ(loaded.m_strOutSingleName[2], changed.m_strOutSingleName[2]);
}

TEST(ProjectFile, OptionsOffTheirDefaultFollowTheLastItemInABlock) {
    // The block's bytes, in full.
    ProjectRecord extended = SavedDefaults();
    extended.m_nReadingMode = kReadingExtended;
    // The explicit lengths 8 and 9 keep the zero bytes in the literals. 0x0E is 14, the length of
    // the name; then come type 1, value length 4 and value 2.
    const std::string block = std::string("TSPX\x01\x00\x01\x00", 8) + "\x0Em_nReadingMode" +
                              std::string("\x01\x04\x00\x00\x00\x02\x00\x00\x00", 9);
    EXPECT_EQ(SaveProjectBytes(extended), DefaultBytes() + block);
    // Ties the helpers to the bytes spelled out above, so the later tests can build their blocks
    // with them.
    EXPECT_EQ(Block(1, 1, ReadingEntry(2)), block);

    // Both forms load back to the same bytes, whatever the loading record held:
    // a file without the block means every option at its default.
    for (ProjectRecord saved : {SavedDefaults(), EveryMemberChanged()}) {
        for (int mode : {kReadingClassic, kReadingExtended}) {
            saved.m_nReadingMode = mode;
            const std::string bytes = SaveProjectBytes(saved);
            // The tag appears just when the mode is off its default, so a project in classic mode
            // has no block at all.
            EXPECT_EQ(bytes.find("TSPX") != std::string::npos, mode == kReadingExtended);
            ProjectRecord loaded = EveryMemberChanged();
            // The loading record starts in the other mode; otherwise a load that never touched the
            // mode would pass unnoticed.
            loaded.m_nReadingMode = mode == kReadingClassic ? kReadingExtended : kReadingClassic;
            ASSERT_EQ(LoadProjectBytes(bytes, loaded), ProjectLoad::Loaded) << mode;
            EXPECT_EQ(loaded.m_nReadingMode, mode);
            EXPECT_EQ(SaveProjectBytes(loaded), bytes) << mode;
            EXPECT_TRUE(loaded == saved) << mode;
        }
    }
    ProjectRecord classic = SavedDefaults();
    // Shows that comparing records takes the mode into account, without which the equality checks
    // in the loop would say nothing about it.
    EXPECT_FALSE(classic == extended);
}

// "同じレースの行を置き換える" is written only when on, after the reading mode;
// a file without it, or with it off, keeps the bytes it had before the option.
TEST(ProjectFile, ReplaceRacesIsWrittenWhenOn) {
    ProjectRecord on = SavedDefaults();
    on.m_nReplaceRaces = 1;
    const std::string replaceEntry = Entry("m_nReplaceRaces", 1, U32(1));
    // Once a block is written for another option, the reading mode goes in too, even at its
    // default 1, so the count is 2.
    EXPECT_EQ(SaveProjectBytes(on), DefaultBytes() + Block(1, 2, ReadingEntry(1) + replaceEntry));
    on.m_nReadingMode = kReadingExtended;
    EXPECT_EQ(SaveProjectBytes(on), DefaultBytes() + Block(1, 2, ReadingEntry(2) + replaceEntry));
    ProjectRecord loaded = SavedDefaults();
    ASSERT_EQ(LoadProjectBytes(SaveProjectBytes(on), loaded), ProjectLoad::Loaded);
    EXPECT_EQ(loaded.m_nReplaceRaces, 1);
    EXPECT_TRUE(loaded == on);
    // Without the entry the option is off, whatever the loading record held.
    ASSERT_EQ(LoadProjectBytes(DefaultBytes() + Block(1, 1, ReadingEntry(2)), loaded), ProjectLoad::Loaded);
    EXPECT_EQ(loaded.m_nReplaceRaces, 0);
    // Written off by hand it loads too; any other value makes the file invalid.
    ASSERT_EQ(LoadProjectBytes(DefaultBytes() + Block(1, 1, Entry("m_nReplaceRaces", 1, U32(0))), loaded),
              ProjectLoad::Loaded);
    EXPECT_EQ(LoadProjectBytes(DefaultBytes() + Block(1, 1, Entry("m_nReplaceRaces", 1, U32(2))), loaded),
              ProjectLoad::Invalid);
}

TEST(ProjectFile, BlocksThatLoad) {
    struct Case { const char* what; std::string tail; int mode; };
    // Bytes after the last item are read as a block only when they start with the exact tag
    // "TSPX"; otherwise they are ignored and the options take their defaults. The unknown entries
    // stand on both sides of the reading mode, so the reader has to skip one to reach it and
    // another to finish.
    const Case cases[] = {
        {"nothing after the last item", "", kReadingClassic},
        {"other trailing bytes", "tail", kReadingClassic},
        {"a tag in other letters", "tspx" + U16(1) + U16(1) + ReadingEntry(2), kReadingClassic},
        {"a piece of the tag only", "TSP", kReadingClassic},
        {"an empty block", Block(1, 0, ""), kReadingClassic},
        {"an unknown name of any type is skipped",
         Block(1, 3, Entry("m_nLaterOption", 7, "xyz") + ReadingEntry(2) + Entry("m_strLater", 2, "")),
         kReadingExtended},
        {"bytes after the block", Block(1, 1, ReadingEntry(2)) + "more", kReadingExtended},
        {"the default value written out", Block(1, 1, ReadingEntry(1)), kReadingClassic},
    };
    for (const Case& c : cases) {
        ProjectRecord r;
        // Starts from the opposite of the expected mode, so a load that leaves the mode alone
        // fails here.
        r.m_nReadingMode = c.mode == kReadingClassic ? kReadingExtended : kReadingClassic;
        EXPECT_EQ(LoadProjectBytes(DefaultBytes() + c.tail, r), ProjectLoad::Loaded) << c.what;
        EXPECT_EQ(r.m_nReadingMode, c.mode) << c.what;
    }
}

TEST(ProjectFile, DamagedBlocksMakeTheFileInvalid) {
    const std::string good = Block(1, 1, ReadingEntry(2));
    // Once the tag is there, the block must be right as a whole: version, count, names, types and
    // lengths. The length 2^32 - 1 is the case where adding it to a 32-bit position would wrap
    // around and seem to fit.
    std::vector<std::pair<std::string, std::string>> bad = {
        {"version 0", Block(0, 1, ReadingEntry(2))},
        {"version 2", Block(2, 1, ReadingEntry(2))},
        {"reading mode 0", Block(1, 1, ReadingEntry(0))},
        {"reading mode 3", Block(1, 1, ReadingEntry(3))},
        {"reading mode -1", Block(1, 1, ReadingEntry(-1))},
        {"reading mode as text", Block(1, 1, Entry("m_nReadingMode", 2, U32(2)))},
        {"reading mode of 2 bytes", Block(1, 1, Entry("m_nReadingMode", 1, U16(2)))},
        {"reading mode twice", Block(1, 2, ReadingEntry(2) + ReadingEntry(2))},
        {"an empty name", Block(1, 1, Entry("", 1, U32(2)))},
        {"more entries counted than written", Block(1, 2, ReadingEntry(2))},
        {"value length beyond the end", Block(1, 1, std::string("\x08m_nLater\x01") + U32(100) + "abc")},
        {"value length of 2^32 - 1", Block(1, 1, std::string("\x01x\x01") + U32(0xFFFFFFFFu))},
    };
    // A block cut anywhere.
    for (std::size_t n = 4; n < good.size(); ++n) bad.emplace_back("cut at " + std::to_string(n), good.substr(0, n));

    ProjectRecord before = EveryMemberChanged();
    before.m_nReadingMode = kReadingExtended;  // a failed load does not reset it either
    for (const auto& [what, tail] : bad) {
        ProjectRecord r = before;
        EXPECT_EQ(LoadProjectBytes(DefaultBytes() + tail, r), ProjectLoad::Invalid) << what;
        // Compares the whole record: the fixed items in front of the damaged block are good, and
        // their values must still not reach the record.
        EXPECT_TRUE(r == before) << what;
    }
}

// The pieces of each index's designated cells: one entry of five ints, written
// only when one is counted, so a project without them keeps its bytes.
TEST(ProjectFile, PieceCountsOnlyWhereCounted) {
    // Five ints in index order make a value of 20 bytes, which the reader requires exactly.
    const std::string five = U32(0) + U32(3) + U32(0) + U32(0) + U32(7);
    const std::string entry = Entry("m_nIndexPieceCount", 1, five);
    ProjectRecord counted = SavedDefaults();
    counted.m_nIndexPieceCount = {0, 3, 0, 0, 7};
    // The reading mode is written here at its default too, ahead of the counts.
    EXPECT_EQ(SaveProjectBytes(counted), DefaultBytes() + Block(1, 2, ReadingEntry(1) + entry));
    EXPECT_EQ(SaveProjectBytes(SavedDefaults()), DefaultBytes());

    ProjectRecord loaded = EveryMemberChanged();
    ASSERT_EQ(LoadProjectBytes(SaveProjectBytes(counted), loaded), ProjectLoad::Loaded);
    EXPECT_EQ(loaded.m_nIndexPieceCount, counted.m_nIndexPieceCount);
    // A file without the entry counts nothing, whatever the record held.
    ASSERT_EQ(LoadProjectBytes(DefaultBytes(), loaded), ProjectLoad::Loaded);
    EXPECT_EQ(loaded.m_nIndexPieceCount, (IntArray<kIndexCount>{}));

    // Dropping the first four bytes leaves 16, which is too short. The negative case puts -1 in
    // front of those 16, so the length is right again and just the value is wrong.
    const std::pair<const char*, std::string> bad[] = {
        {"four ints", Block(1, 1, Entry("m_nIndexPieceCount", 1, five.substr(4)))},
        {"as text", Block(1, 1, Entry("m_nIndexPieceCount", 2, five))},
        {"negative", Block(1, 1, Entry("m_nIndexPieceCount", 1, U32(0xFFFFFFFFu) + five.substr(4)))},
        {"twice", Block(1, 2, entry + entry)},
    };
    for (const auto& [what, tail] : bad) {
        ProjectRecord r = counted;
        EXPECT_EQ(LoadProjectBytes(DefaultBytes() + tail, r), ProjectLoad::Invalid) << what;
        EXPECT_TRUE(r == counted) << what;
    }
}

// A project opened after another was run on a page that had moved keeps
// none of what that update followed: its next update starts from its own
// designated cells.
TEST(ProjectFile, ALoadedProjectHasFollowedNothing) {
    ProjectRecord earlier = EveryMemberChanged();
    // The entry's numbers differ from the cells 2 and 1 set below, so a leftover entry put back by
    // RestoreDesignatedCells would show in the result.
    earlier.m_followed.push_back({FollowRole::Date, 0, 6, 3, 7, 3});
    ProjectRecord other = SavedDefaults();
    other.m_nDateRow = 2;
    other.m_nDateCol = 1;
    ASSERT_EQ(LoadProjectBytes(SaveProjectBytes(other), earlier), ProjectLoad::Loaded);
    EXPECT_TRUE(earlier.m_followed.empty());
    // With nothing followed there is nothing to put back, and the loaded cells stay.
    RestoreDesignatedCells(earlier);
    EXPECT_EQ(earlier.m_nDateRow, 2);
    EXPECT_EQ(earlier.m_nDateCol, 1);
}

TEST(ProjectFile, StringPrefixesByLength) {
    struct Case { std::size_t len; std::string prefix; };
    // Up to 254 the length is one byte. From 255 on, FF is followed by two bytes: 300 gives FF 2C
    // 01. 65534 would give FF FE FF, which is how a UTF-16 string starts, so that length already
    // moves to FF FF FF and four bytes.
    const Case cases[] = {
        {0, std::string("\x00", 1)},
        {254, "\xFE"},
        {255, std::string("\xFF\xFF\x00", 3)},
        {300, std::string("\xFF\x2C\x01", 3)},
        {65533, std::string("\xFF\xFD\xFF", 3)},
        {65534, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
    };
    for (const Case& c : cases) {
        ProjectRecord r = SavedDefaults();
        r.m_strYear.assign(c.len, 'y');
        std::string b = SaveProjectBytes(r);
        // The year is the first string after the type, so its prefix stands at 72 whatever its
        // length.
        EXPECT_EQ(b.substr(72, c.prefix.size()), c.prefix) << c.len;
        ProjectRecord back;
        ASSERT_EQ(LoadProjectBytes(b, back), ProjectLoad::Loaded) << c.len;
        EXPECT_EQ(back.m_strYear, r.m_strYear);
    }
}

TEST(ProjectFile, ReadsUtf16AndEightByteLengthForms) {
    std::string b = DefaultBytes();
    // Replace the empty m_strYear (one byte 0x00 at offset 72) by other forms.
    std::string utf16 = std::string("\xFF\xFE\xFF\x02", 4) + std::string("\x71\x67\xAC\x4E", 4);  // 東京
    // The length 2 counts 16-bit units and not bytes, so four bytes follow: 71 67 is U+6771 and AC
    // 4E is U+4EAC.
    ProjectRecord r;
    // Going on at 73 drops the single zero byte of the empty year, and the rest of the file
    // follows unchanged.
    ASSERT_EQ(LoadProjectBytes(b.substr(0, 72) + utf16 + b.substr(73), r), ProjectLoad::Loaded);
    EXPECT_EQ(r.m_strYear, "東京");

    // One, two and four bytes of FF say that each shorter length form is passed over; the eight
    // bytes after them hold the length 2.
    std::string eight = std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 7) + std::string("\x02\0\0\0\0\0\0\0", 8) + "24";
    ProjectRecord r2;
    ASSERT_EQ(LoadProjectBytes(b.substr(0, 72) + eight + b.substr(73), r2), ProjectLoad::Loaded);
    EXPECT_EQ(r2.m_strYear, "24");
}

TEST(ProjectFile, BadFilesLeaveALoadedRecordUnchanged) {
    ProjectRecord before = EveryMemberChanged();
    std::string good = DefaultBytes();

    // Saves a default record with one member set to the given value, for an array its first
    // element. A name that matches no member would leave the file good, and the test would then
    // fail because it loads.
    auto withInt = [&](const char* member, int value) {
        ProjectRecord r = SavedDefaults();
        struct Setter {
            const char* name; int value;
            void Int(const char* n, int& v) { if (std::string(n) == name) v = value; }
            void Ints(const char* n, int* p, int) { if (std::string(n) == name) p[0] = value; }
            void Str(const char*, std::string&) {}
            void Strs(const char*, std::string*, int) {}
        } s{member, value};
        VisitStoredMembers(r, s);
        return SaveProjectBytes(r);
    };

    // A NUL in a name of the output files.
    auto withName = [](auto member) {
        // The length 8 keeps the zero byte and the ".csv" after it. The second element is used, so
        // a check of the first one alone would not be enough.
        ProjectRecord r = SavedDefaults();
        (r.*member)[1] = std::string("all\0.csv", 8);
        return SaveProjectBytes(r);
    };

    // The counts are tried just outside their ranges, 1 to 3 for racecourses and 1 to 36 for
    // races, and the indexes outside 0 to 4 and 0 to 9. The eight-byte length is 2^32, whose low
    // 32 bits are zero: a reader that kept just those would take it for an empty string and load
    // the file.
    std::vector<std::pair<std::string, std::string>> bad = {
        {"short", good.substr(0, good.size() - 1)},
        {"cut in a string", good.substr(0, 70)},
        {"string longer than the file", good.substr(0, 72) + "\xF0" + good.substr(73)},
        {"length of 2^31", good.substr(0, 72) + std::string("\xFF\xFF\xFF\x00\x00\x00\x80", 7) + good.substr(73)},
        {"8-byte length beyond 2^31",
         good.substr(0, 72) + std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\0\0\0\0\x01\0\0\0", 15) + good.substr(73)},
        {"UTF-16 length beyond the file", good.substr(0, 72) + std::string("\xFF\xFE\xFF\xFE", 4) + good.substr(73)},
        {"course count 0", withInt("m_nCourseCount", 0)},
        {"course count 4", withInt("m_nCourseCount", 4)},
        {"kai count 4", withInt("m_nKaiCount", 4)},
        {"nichi count 0", withInt("m_nNichiCount", 0)},
        {"race count 37", withInt("m_nRaceCount", 37)},
        {"horse head count 0", withInt("m_nHorseHeadCount", 0)},
        {"index head count 37", withInt("m_nIndexHeadCount", 37)},
        {"out-set index 5", withInt("m_nOutSetIndex", 5)},
        {"last designated -1", withInt("m_nLastDesignatedIndex", -1)},
        {"horse ordinal 10", withInt("m_nHorseOrdinal", 10)},
        {"index ordinal -1", withInt("m_nIndexOrdinal", -1)},
        {"NUL in a folder", withName(&ProjectRecord::m_strOutFolder)},
        {"NUL in a template", withName(&ProjectRecord::m_strOutDayTemplate)},
        {"NUL in a single file's name", withName(&ProjectRecord::m_strOutSingleName)},
    };
    for (const auto& [what, bytes] : bad) {
        ProjectRecord r = before;
        EXPECT_EQ(LoadProjectBytes(bytes, r), ProjectLoad::Invalid) << what;
        EXPECT_EQ(SaveProjectBytes(r), SaveProjectBytes(before)) << what;
    }

    // Unusual modes and formats are kept; trailing bytes are ignored.
    ProjectRecord r;
    EXPECT_EQ(LoadProjectBytes(withInt("m_nIdFormat", 9) + "tail", r), ProjectLoad::Loaded);
    // The value 9 comes back as stored; a format is not held to a range the way the counts and
    // indexes above are.
    EXPECT_EQ(r.m_nIdFormat[0], 9);
    ProjectRecord unchanged = before;
    // No bytes at all is a result of its own, apart from Invalid, and it leaves the record alone
    // as well.
    EXPECT_EQ(LoadProjectBytes("", unchanged), ProjectLoad::Empty);
    EXPECT_EQ(SaveProjectBytes(unchanged), SaveProjectBytes(before));
}

// A position farther from row or column 0 than any grid reaches makes the
// file invalid, whichever member holds it; at the bound it loads.
TEST(ProjectFile, PositionsBeyondAnyGridMakeTheFileInvalid) {
    const ProjectRecord before = SavedDefaults();
    int members = 0;
    ForEachStoredPosition(before, [&members](int) { ++members; });
    // Fixes how many positions are visited, so one that drops out of ForEachStoredPosition is
    // noticed. The number has to change along with the stored positions.
    EXPECT_EQ(members, 287);
    for (int member = 0; member < members; ++member) {
        // One step past the bound on each side, and both ends of int. INT_MIN has no positive
        // counterpart in int, so a check through the absolute value would overflow there.
        for (int value : {INT_MIN, -kMaxStoredPosition - 1, kMaxStoredPosition + 1, INT_MAX}) {
            ProjectRecord far = SavedDefaults();
            int k = 0;
            ForEachStoredPosition(far, [&](int& v) {
                // k goes up on each visit, so exactly one position per file is out of range and no
                // other can cause the refusal.
                if (k++ == member) v = value;
            });
            ProjectRecord r = before;
            EXPECT_EQ(LoadProjectBytes(SaveProjectBytes(far), r), ProjectLoad::Invalid) << member << " " << value;
            EXPECT_EQ(SaveProjectBytes(r), SaveProjectBytes(before)) << member;
        }
    }
    for (int value : {-kMaxStoredPosition, kMaxStoredPosition}) {
        ProjectRecord edge = SavedDefaults();
        // All positions sit on the bound at once, so a single check that is too strict makes the
        // load fail.
        ForEachStoredPosition(edge, [value](int& v) { v = value; });
        ProjectRecord r;
        ASSERT_EQ(LoadProjectBytes(SaveProjectBytes(edge), r), ProjectLoad::Loaded) << value;
        EXPECT_EQ(r.m_nIndexHeadRow[4][35], value);
        EXPECT_EQ(r.m_nHorseHeadRowOffset, value);
    }
}

TEST(ProjectFile, ExtensionRules) {
    struct Case { const char* path; const char* first; const char* last; };
    // Both functions look at the name after the last slash, so the dots in "dir.d" and "a.b" don't
    // count. Without a dot the first gives the whole name and the second nothing. The first is
    // case-sensitive text as it stands, which is why "old.htm" is not taken for a page.
    const Case cases[] = {
        {"race.htm", "htm", "htm"},
        {"Race.HTM", "HTM", "HTM"},
        {"race.old.htm", "old.htm", "htm"},
        {"/tmp/dir.d/x.tsp", "tsp", "tsp"},
        {"noext", "noext", ""},
        {"/a.b/noext", "noext", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtensionAfterFirstDot(c.path), c.first) << c.path;
        EXPECT_EQ(ExtensionAfterLastDot(c.path), c.last) << c.path;
    }
}

TEST(ProjectRecord, ClearKeepsWhatItMustAndEmptiesTemplates) {
    ProjectRecord r = EveryMemberChanged();
    r.m_strDocType = "html";
    r.m_strKai = "3";
    r.m_nReadingMode = kReadingExtended;
    // Copied before clearing, since the values that must survive are compared with it afterwards.
    ProjectRecord kept = r;
    ClearProject(r);
    EXPECT_EQ(r.m_strDocType, "html");
    EXPECT_EQ(r.m_nIdFormat, kept.m_nIdFormat);
    EXPECT_EQ(r.m_strKaiSep, kept.m_strKaiSep);
    EXPECT_EQ(r.m_strNichiSep, kept.m_strNichiSep);
    EXPECT_EQ(r.m_nKaiCount, kept.m_nKaiCount);
    EXPECT_EQ(r.m_nNichiCount, kept.m_nNichiCount);
    EXPECT_EQ(r.m_strKai, "");
    EXPECT_EQ(r.m_nReadingMode, kReadingClassic);
    // A cleared record has empty templates, while a new one starts with the "FileName" text
    // checked at the end of this test.
    for (const auto& t : r.m_strOutDayTemplate) EXPECT_EQ(t, "");
    // Everything else is back at its default.
    ProjectRecord expect;
    // The expected record is a new one plus the exceptions, so a member that ClearProject fails to
    // reset shows up in the comparison without being listed here.
    expect.m_strDocType = kept.m_strDocType;
    expect.m_nIdFormat = kept.m_nIdFormat;
    expect.m_strKaiSep = kept.m_strKaiSep;
    expect.m_strNichiSep = kept.m_strNichiSep;
    expect.m_nKaiCount = kept.m_nKaiCount;
    expect.m_nNichiCount = kept.m_nNichiCount;
    expect.m_strOutDayTemplate = {};
    EXPECT_TRUE(r == expect);
    EXPECT_EQ(ProjectRecord().m_strOutDayTemplate[4], "FileName%Y1%M1%D1.csv");
    EXPECT_EQ(ProjectRecord().m_nIdFormat[0], 5);
}

// Whole files come back byte for byte, whatever their size, also where the size
// is not known beforehand (a pipe); what is not a readable file is refused.
TEST(ReadFileBytes, WholeFilesAndRefusals) {
    char tmpl[] = "/tmp/tessellan-read-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    std::string big;
    // 7 has no common factor with 256, so the bytes run through all 256 values before they repeat,
    // zero, CR and LF among them.
    for (int i = 0; i < 300000; ++i) big.push_back(static_cast<char>(i * 7 % 256));
    for (const std::string& content : {std::string(), std::string("a\0\r\n\x82\xA0", 6), big}) {
        const std::string path = dir + "/page.html";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
        // Text already in the string must be replaced and not added to, also when the file is
        // empty.
        std::string read = "left over";
        EXPECT_TRUE(ReadFileBytes(path, read)) << content.size();
        EXPECT_EQ(read, content) << content.size();
    }

    const std::string fifo = dir + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe for writing waits until someone opens it for reading, and 300000 bytes are
    // more than a pipe usually holds, so writing and reading need separate threads.
    std::thread writer([&] {
        std::FILE* f = std::fopen(fifo.c_str(), "wb");
        if (!f) return;
        std::fwrite(big.data(), 1, big.size(), f);
        std::fclose(f);
    });
    std::string piped;
    // The limit equals the number of bytes sent, so reading exactly up to the limit still
    // succeeds.
    EXPECT_TRUE(ReadFileBytes(fifo, piped, big.size()));
    // The thread has to be joined before its object goes away, or the program is terminated.
    writer.join();
    EXPECT_EQ(piped, big);

    // What is not a regular file is read up to the limit given; a regular file whole.
    bool tooLarge = false;
    std::string endless;
    // /dev/zero never ends, so the limit of 1048576 bytes is what stops the reading, and the flag
    // tells this from other failures.
    EXPECT_FALSE(ReadFileBytes("/dev/zero", endless, 1 << 20, &tooLarge));
    EXPECT_TRUE(tooLarge);
    std::string whole;
    // The loop above left the 300000 bytes in this file. The limit of 1000 does not apply to it,
    // and the call sets the flag from the previous read back to false.
    EXPECT_TRUE(ReadFileBytes(dir + "/page.html", whole, 1000, &tooLarge));
    EXPECT_FALSE(tooLarge);
    EXPECT_EQ(whole, big);

    std::string kept = "kept";
    EXPECT_FALSE(ReadFileBytes(dir + "/missing.html", kept));
    // A directory can be opened on Linux but not read, so a successful open alone is not enough to
    // accept a path.
    EXPECT_FALSE(ReadFileBytes(dir, kept));
    EXPECT_EQ(kept, "kept");
    std::system(("rm -rf '" + dir + "'").c_str());
}
