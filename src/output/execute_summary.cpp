// The status-bar text that tells, after Execute, what each index wrote where.
#include "output/execute.h"
#include "project/messages.h"
#include "text/cp932.h"

namespace tessellan {

namespace {

// The file name of a path: what follows its last path separator. Stepping by
// characters, so that the second byte of a double-byte character never counts
// as a backslash.
std::string FileNameOf(std::string_view path) {
    std::size_t start = 0;
    for (std::size_t pos = 0; pos < path.size(); pos += CharLen(path, pos)) {
        if (CharLen(path, pos) != 1) continue;
        if (path[pos] == '/' || path[pos] == '\\') start = pos + 1;
    }
    return std::string(path.substr(start));
}

// Messages on one line: line breaks become blanks.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

std::string ExecuteSummary(const RunContext& doc) {
    std::string out;
    for (int slot = 0; slot < kIndexCount; ++slot) {
        const IndexRunResult& r = doc.m_indexResult[slot];
        if (r.state == IndexRunResult::State::NotRun) continue;
        std::string part = std::string(kIndexNames[slot]) + ": ";
        const std::string written = Format("%dレース %d頭", r.races, r.horses);
        // The first file by name; with files per racecourse, how many more.
        std::string files = r.files.empty() ? std::string() : FileNameOf(r.files.front());
        if (r.files.size() > 1) files += Format(" ほか%dファイル", static_cast<int>(r.files.size() - 1));
        std::string messages;
        for (const std::string& m : r.messages) messages += (messages.empty() ? "" : " ") + OneLine(m);
        if (r.state == IndexRunResult::State::Written) {
            part += written + " → " + (files.empty() ? std::string("（出力ファイルなし）") : files);
            // An index written to the end may still have left races out.
            if (!messages.empty()) part += " " + messages;
        } else {
            part += "失敗 ";
            part += messages.empty() ? std::string(kMsgIndexFailed) : messages;
            if (r.races > 0) part += "（それまでに " + written + " → " + files + "）";
        }
        out += (out.empty() ? "" : " ／ ") + part;
    }
    // Races appended again, over every file.
    int repeated = 0;
    for (const ExecuteFileReport::Repeat& r : doc.m_repeatedRaces) repeated += r.races;
    if (repeated > 0) out += (out.empty() ? "" : " ／ ") + Format(kMsgRepeatedRacesFmt, repeated);
    return out;
}

}  // namespace tessellan
