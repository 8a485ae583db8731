/*
 * Decides what opening a path means from its extension, and writes projects and grid text back to
 * disk. OpenDocument first proves the file can be read, loading a project into the record on the
 * way, and then acts on the kind: it hands over an address, fills the CSV text or enables
 * execution. The result tells the caller which view to show. For saving, GridToSaveAsOtherText
 * ends its rows with a bare LF and WriteSaveAsOther adds the CR.
 */
#include "project/document.h"

#include <cstdio>
#include <sys/stat.h>

#include "project/messages.h"
#include "project/project_file.h"
#include "text/cp932.h"

namespace tessellan {

namespace {
const char kMsgCsvCannotOpen[] = "CSVファイルをオープンできません!";

// A native path's extension as a document type, in code page 932.
std::string DocTypeOf(const std::string& nativePath, bool afterLastDot = false) {
    // The two rules differ on names with several dots: "a.b.csv" gives "b.csv" after the first dot
    // and "csv" after the last. Without a dot, the first rule gives the whole name and the second
    // gives "".
    return Utf8ToCp932(afterLastDot ? ExtensionAfterLastDot(nativePath) : ExtensionAfterFirstDot(nativePath));
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

DocKind KindOfExtension(const std::string& ext) {
    if (ext == "htm" || ext == "html") return DocKind::Html;
    if (ext == "csv") return DocKind::Csv;
    if (ext == "tsp") return DocKind::Project;
    return DocKind::Other;
}

OpenResult OpenDocument(const std::string& path, DocumentState& doc, MessageSink& sink) {
    OpenResult result;
    bool found = IsRegularFile(path);
    if (found) doc.project.m_strDocType = DocTypeOf(path);

    // The document open proper: the file must be readable; a project file is
    // read into the record, all or nothing (an empty file is not read).
    bool opened = false;
    if (found && doc.project.m_strDocType == "tsp") {
        std::string bytes;
        // An empty file yields ProjectLoad::Empty, which counts as opened and leaves the record as
        // it was.
        opened = ReadFileBytes(path, bytes, kMaxProjectFileBytes) &&
                 LoadProjectBytes(bytes, doc.project) != ProjectLoad::Invalid;
    } else if (found) {
        // Opened just to learn whether it is readable; a CSV file is read later by
        // ReadCsvFileText.
        std::FILE* f = std::fopen(path.c_str(), "rb");
        opened = f != nullptr;
        if (f) std::fclose(f);
    }

    DocKind kind = KindOfExtension(doc.project.m_strDocType);
    if (kind == DocKind::Html) doc.currentUrl = Utf8ToCp932(path);
    doc.navigatePending = 0;
    if (!opened) {
        sink.Show(kMsgNotForThisApp);
        return result;
    }
    switch (kind) {
        case DocKind::Html:
            result.ok = true;
            result.switchToView = 1;
            return result;
        case DocKind::Project:
            doc.canExecute = 1;
            result.ok = true;
            return result;
        case DocKind::Csv: {
            // Set before the read, so the caller is asked for the CSV list even when the read
            // fails and ok stays false.
            result.switchToView = 2;
            std::string text;
            if (!ReadCsvFileText(path, text)) {
                sink.Show(kMsgCsvCannotOpen);
                return result;
            }
            doc.csvText = std::move(text);
            // Marks the text as coming from a file until NoteCsvFileTakenOver lowers the flag.
            doc.csvFileLoaded = 1;
            result.ok = true;
            return result;
        }
        case DocKind::Other:
            break;
    }
    sink.Show(kMsgNotForThisApp);
    return result;
}

bool ReadCsvFileText(const std::string& nativePath, std::string& text) {
    std::FILE* f = std::fopen(nativePath.c_str(), "rb");
    if (!f) return false;
    std::string out;
    // fgets keeps one byte for the terminator, hence 999: a line of 2500 bytes arrives as pieces
    // of 999, 999 and 502 and is joined again by append.
    char piece[1000];
    // Each piece ends after a line feed or at 999 bytes, and counts up to its
    // first zero byte.
    while (std::fgets(piece, sizeof piece, f)) out.append(piece);
    std::fclose(f);
    // Assigned after the reading is done, so a failed open leaves the caller's text untouched.
    text = std::move(out);
    return true;
}

bool SaveProjectDocument(const std::string& nativePath, ProjectRecord& project, MessageSink& sink) {
    project.m_strDocType = "tsp";
    if (!WriteFileReplacing(nativePath, SaveProjectBytes(project))) {
        sink.Show(kMsgBadFile);
        return false;
    }
    return true;
}

std::string GridToSaveAsOtherText(const GridReader& grid) {
    std::string out;
    int rows = grid.GetRowCount();
    int cols = grid.GetColumnCount();
    // Row 0 is left out, so a grid of one row or none gives an empty text.
    for (int r = 1; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const std::string& t = grid.GetItemText(r, c);
            if (t.find(',') != std::string::npos || t.find('"') != std::string::npos) {
                out += '"';
                out += t;
                out += '"';
            } else {
                out += t;
            }
            // With three columns, cells 0 and 1 are followed by a comma and cell 2 by the line
            // end.
            out += (c + 1 < cols) ? "," : "\n";
        }
    }
    return out;
}

bool WriteSaveAsOther(const std::string& nativePath, std::string_view text, ProjectRecord& project,
                      MessageSink& sink) {
    std::FILE* f = std::fopen(nativePath.c_str(), "wb");
    if (!f) {
        sink.Show(kMsgBadFile);
        return false;
    }
    project.m_strDocType = DocTypeOf(nativePath, /*afterLastDot=*/true);
    std::string crlf;
    // Room for one line feed per 16 bytes; a text with more of them just makes the string grow.
    crlf.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        // "a\nb\n" grows from 4 bytes to 6, one CR for each LF.
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    bool ok = std::fwrite(crlf.data(), 1, crlf.size(), f) == crlf.size();
    // fclose stands first in the condition so that the file is closed even after a short write; it
    // can also report an error in flushing buffered bytes.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) sink.Show(kMsgBadFile);
    return ok;
}

}  // namespace tessellan
