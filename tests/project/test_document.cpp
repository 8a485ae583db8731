/*
 * Opens and saves documents on real files in temporary directories and checks what the frame's
 * state holds afterwards. A Frame owns the values that a DocumentState is built from; OpenDocument
 * picks page, CSV text or project by the file's extension, changes those values and reports
 * refusals through the sink. Each scenario takes a fresh Frame, because type, text and flags carry
 * over from one open to the next. The save tests read the written bytes back to check line ends
 * and quoting.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "project/document.h"
#include "project/project_file.h"

using namespace tessellan;

namespace {

struct TempDir {
    std::string path;
    TempDir() {
        // mkdtemp writes the final name over the six X characters, so it needs a writable array
        // and not a string literal.
        char tmpl[] = "/tmp/tessellan-doc-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path + "/" + name, std::ios::binary) << bytes;
        return path + "/" + name;
    }
};

std::string Slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Frame {
    ProjectRecord project;
    std::string csv = "old";
    std::string url;
    // pending starts at 1 so that a test can see an open bring it to 0; the two flags start at 0
    // for the opposite reason.
    int pending = 1, csvLoaded = 0, canExecute = 0;
    RecordingSink sink;
    // The state refers to the frame's own members, so what OpenDocument changes is still there
    // after the local state in Open is gone.
    DocumentState State() { return DocumentState{project, csv, url, pending, csvLoaded, canExecute}; }
    OpenResult Open(const std::string& path) {
        DocumentState s = State();
        return OpenDocument(path, s, sink);
    }
};

}  // namespace

TEST(Document, OpenDecidesByExactExtension) {
    TempDir dir;
    struct Case { const char* name; bool ok; int view; const char* docType; };
    const Case cases[] = {
        {"race.htm", true, 1, "htm"},
        {"race.html", true, 1, "html"},
        {"Race.HTM", false, 0, "HTM"},
        {"race.old.htm", false, 0, "old.htm"},
        {"noext", false, 0, "noext"},
    };
    for (const Case& c : cases) {
        Frame f;
        std::string path = dir.Write(c.name, "<p>x</p>");
        OpenResult r = f.Open(path);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(r.switchToView, c.view) << c.name;
        EXPECT_EQ(f.project.m_strDocType, c.docType) << c.name;
        EXPECT_EQ(f.pending, 0);
        EXPECT_EQ(f.sink.messages.size(), c.ok ? 0u : 1u) << c.name;
        if (!c.ok) {
            EXPECT_EQ(f.sink.messages[0], kMsgNotForThisApp);
        }
        if (c.view == 1) {
            EXPECT_EQ(f.url, path);
        }
        // Opening a page leaves the CSV text alone, whether the open succeeds or is refused.
        EXPECT_EQ(f.csv, "old");
    }
}

TEST(Document, MissingFileKeepsTheDocumentType) {
    Frame f;
    f.project.m_strDocType = "csv";
    OpenResult r = f.Open("/nonexistent/dir/x.htm");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(f.project.m_strDocType, "csv");
    ASSERT_EQ(f.sink.messages.size(), 1u);
    EXPECT_EQ(f.sink.messages[0], kMsgNotForThisApp);
}

TEST(Document, CsvFileBytesUnchangedUpToZeroBytes) {
    TempDir dir;
    Frame f;
    std::string longLine(2500, 'x');
    std::string bytes = "a,b\r\n馬番,1\n" + longLine + "\nend";
    OpenResult r = f.Open(dir.Write("list.csv", bytes));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.switchToView, 2);
    EXPECT_EQ(f.csv, bytes);
    EXPECT_EQ(f.csvLoaded, 1);
    EXPECT_EQ(f.project.m_strDocType, "csv");

    // A zero byte cuts its piece; the next line is read again.
    Frame g;
    // The length 9 keeps the zero byte, at which a plain literal would end. After "ab" the rest
    // "cd" and its line end are dropped, so "ef" follows directly.
    g.Open(dir.Write("nul.csv", std::string("ab\0cd\nef\n", 9)));
    EXPECT_EQ(g.csv, "abef\n");
}

TEST(Document, ProjectOpenIsAllOrNothingAndEnablesExecute) {
    TempDir dir;
    ProjectRecord saved;
    saved.m_strDocType = "tsp";
    saved.m_strYear = "2024";
    std::string good = SaveProjectBytes(saved);

    Frame f;
    // 7 marks the old record: a full load replaces it with the saved 0, while a failed or skipped
    // load leaves the 7.
    f.project.m_nRaceCol = 7;
    OpenResult r = f.Open(dir.Write("site.tsp", good));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.switchToView, 0);
    EXPECT_EQ(f.canExecute, 1);
    EXPECT_EQ(f.project.m_strYear, "2024");
    EXPECT_EQ(f.project.m_nRaceCol, 0);

    Frame g;
    g.project.m_nRaceCol = 7;
    r = g.Open(dir.Write("short.tsp", good.substr(0, 100)));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(g.canExecute, 0);
    EXPECT_EQ(g.project.m_nRaceCol, 7);
    // The type is "tsp" even though the load failed: all or nothing holds for the file's contents,
    // not for the type.
    EXPECT_EQ(g.project.m_strDocType, "tsp");
    ASSERT_EQ(g.sink.messages.size(), 1u);
    EXPECT_EQ(g.sink.messages[0], kMsgNotForThisApp);

    // An empty project file is not read; the open succeeds.
    Frame h;
    h.project.m_nRaceCol = 7;
    EXPECT_TRUE(h.Open(dir.Write("empty.tsp", "")).ok);
    EXPECT_EQ(h.project.m_nRaceCol, 7);
}

TEST(Document, SaveProjectThenReopen) {
    TempDir dir;
    ProjectRecord rec;
    rec.m_strDocType = "htm";
    rec.m_strOutFolder[2] = "C:\\TARGET";
    RecordingSink sink;
    ASSERT_TRUE(SaveProjectDocument(dir.path + "/p.tsp", rec, sink));
    EXPECT_EQ(rec.m_strDocType, "tsp");
    ProjectRecord back;
    ASSERT_EQ(LoadProjectBytes(Slurp(dir.path + "/p.tsp"), back), ProjectLoad::Loaded);
    EXPECT_EQ(back.m_strOutFolder[2], "C:\\TARGET");
    EXPECT_FALSE(SaveProjectDocument(dir.path + "/missing/p.tsp", rec, sink));
    EXPECT_EQ(sink.messages.back(), "指定したファイルに誤りがあります");
}

TEST(Document, SaveAsOtherFromTheGrid) {
    Grid g;
    g.SetRowCount(4);
    g.SetColumnCount(3);
    g.SetItemText(0, 0, "列 0");
    g.SetItemText(1, 0, "a,b");
    g.SetItemText(1, 1, "say \"hi\"");
    g.SetItemText(1, 2, "plain");
    g.SetItemText(2, 0, "x");
    // Row 0, the heading row, is left out. A comma or a quote puts the cell in quotes, but inner
    // quotes are not doubled. Row 3 has no texts and still gives its two commas.
    EXPECT_EQ(GridToSaveAsOtherText(g), "\"a,b\",\"say \"hi\"\",plain\nx,,\n,,\n");

    TempDir dir;
    ProjectRecord rec;
    RecordingSink sink;
    ASSERT_TRUE(WriteSaveAsOther(dir.path + "/out.old.csv", "a\nb\r\n", rec, sink));
    // Each "\n" is written as "\r\n" whatever stands before it, so a text that already has "\r\n"
    // ends in "\r\r\n".
    EXPECT_EQ(Slurp(dir.path + "/out.old.csv"), "a\r\nb\r\r\n");
    // The type is "csv" and not "old.csv", which the first dot of the name would give.
    EXPECT_EQ(rec.m_strDocType, "csv");

    rec.m_strDocType = "tsp";
    EXPECT_FALSE(WriteSaveAsOther(dir.path + "/no/such/dir.csv", "a\n", rec, sink));
    // A failed write must not change the type, so "tsp" stays.
    EXPECT_EQ(rec.m_strDocType, "tsp");
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], "指定したファイルに誤りがあります");
}
