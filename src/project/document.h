// Opening and saving documents: the file kinds, the open decision, the CSV file
// read and the save-as-other text. The window calls these and applies the view
// changes they ask for.
#pragma once

#include <string>
#include <string_view>

#include "project/message_sink.h"
#include "project/project_record.h"
#include "table/grid.h"

namespace tessellan {

enum class DocKind { Html, Csv, Project, Other };

// Exact, case-sensitive: "htm" and "html", "csv", "tsp"; anything else is Other.
DocKind KindOfExtension(const std::string& ext);

// The frame state an open reads and writes.
struct DocumentState {
    ProjectRecord& project;       // m_strDocType lives here
    std::string& csvText;         // m_strCsvText
    std::string& currentUrl;      // m_strCurrentUrl
    int& navigatePending;         // m_bNavigatePending
    int& csvFileLoaded;           // m_bCsvFileLoaded
    int& canExecute;              // the document's m_bCanExecute
};

struct OpenResult {
    bool ok = false;
    int switchToView = 0;  // 0 no change, 1 the browser view, 2 the CSV list
};

// Opens path (a native path; its name decides the kind): an HTML file becomes
// the current address, a CSV file the main CSV text, a project file the record
// (all or nothing). Failures show their message on sink.
OpenResult OpenDocument(const std::string& path, DocumentState& doc, MessageSink& sink);

// A CSV file's bytes as the main CSV text: read in pieces of at most 999 bytes,
// each ending after a line feed or at the limit, each kept up to its first zero
// byte. False when the file cannot be opened.
bool ReadCsvFileText(const std::string& nativePath, std::string& text);

// Saves the project record to path (the document type becomes "tsp"). The old
// file is replaced only when the new one is completely written.
bool SaveProjectDocument(const std::string& nativePath, ProjectRecord& project, MessageSink& sink);

// The grid's rows 1..last as written by "名前を付けて保存（その他）": a cell holding a
// comma or a double quote is put in double quotes (inner quotes not doubled).
std::string GridToSaveAsOtherText(const GridReader& grid);

// Writes text to a new or truncated file with every LF written as CR LF (a CR
// already before an LF stays). On failure shows "指定したファイルに誤りがあります"
// and returns false; on success sets the document type to the name's extension
// after its last dot.
bool WriteSaveAsOther(const std::string& nativePath, std::string_view text, ProjectRecord& project,
                      MessageSink& sink);

}  // namespace tessellan
