// run PROJECT PAGE... [--out-dir DIR] [--views]
//
// For each page in order, what the window does after "処理実行": extract the
// page with the project's settings, fill the grid, update the project on it and
// execute. The project file itself is never written.
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "output/execute.h"
#include "project/project_file.h"
#include "settings/designation.h"
#include "settings/selection.h"
#include "table/csv_grid.h"
#include "project/extract_options.h"
#include "text/cp932.h"

namespace tessellan::cli {

namespace {

int Usage() {
    std::fputs("usage: tessellan-cli run PROJECT PAGE... [--out-dir DIR] [--views]\n", stderr);
    return 2;
}

// Messages on standard error in UTF-8, each after the path it concerns as given.
class PrefixedSink : public MessageSink {
public:
    explicit PrefixedSink(std::string prefix) : prefix_(std::move(prefix)) {}
    void Show(const std::string& text) override {
        std::string line = prefix_ + ": " + Cp932ToUtf8(text) + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }

private:
    std::string prefix_;
};

// The frame members Execute writes, kept from one page to the next.
struct FrameOutputs {
    std::array<std::string, kIndexCount> indexCsv;
    std::array<int, kIndexCount> enableIndexView{};
    int indexOutputReady = 0;
};

void PrintViews(const ProjectRecord& rec, const FrameOutputs& outputs) {
    std::string out;
    for (int slot = 0; slot < kIndexCount; ++slot) {
        if (rec.m_bIndexDesignated[slot] != 1) continue;
        out += "[index " + std::to_string(slot + 1) + "]\n";
        std::string text = Cp932ToUtf8(outputs.indexCsv[slot]);
        if (!text.empty() && text.back() != '\n') text += '\n';
        out += text;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

int RunCommand(const Args& args) {
    std::string projectPath;
    std::vector<std::string> pages;
    bool haveOutDir = false;
    std::string outDir;
    bool views = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--out-dir") {
            if (i + 1 >= args.size()) return Usage();
            haveOutDir = true;
            outDir = args[++i];
        } else if (a == "--views") {
            views = true;
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            return Usage();
        } else if (projectPath.empty()) {
            projectPath = a;
        } else {
            pages.push_back(a);
        }
    }
    if (projectPath.empty() || pages.empty()) return Usage();

    ProjectRecord rec;
    std::string bytes;
    if (!ReadFileBytes(projectPath, bytes) || LoadProjectBytes(bytes, rec) != ProjectLoad::Loaded) {
        PrefixedSink(projectPath).Show(kMsgNotForThisApp);
        return 1;
    }
    // The folder given replaces every index's folder for this run only.
    if (haveOutDir)
        for (std::string& folder : rec.m_strOutFolder) folder = Utf8ToCp932(outDir);

    // What the window keeps from one page to the next: the record, Execute's
    // working values and the index outputs.
    RunContext doc;
    doc.m_bCanExecute = 1;
    FrameOutputs outputs;
    bool allOk = true;

    for (const std::string& page : pages) {
        PrefixedSink sink(page);
        std::string pageBytes;
        if (!ReadFileBytes(page, pageBytes)) {
            sink.Show("指定したファイルに誤りがあります");
            allOk = false;
            continue;
        }
        Grid grid;
        std::string title;
        FillGridFromCsv(grid, ExtractCsvFromPageBytes(pageBytes, ExtractOptionsOf(rec), &title));

        FixedSelection noSelection;
        DesignationContext ctx(rec, grid, noSelection, sink);
        ctx.m_nViewMode = 2;
        if (!UpdateProject(ctx, nullptr)) {
            allOk = false;
            continue;
        }
        ExecuteEnv env{rec, grid, 2, 0, outputs.indexCsv, outputs.enableIndexView, outputs.indexOutputReady, sink};
        env.page.title = title;
        if (!RunExecute(doc, env)) allOk = false;
        if (views) PrintViews(rec, outputs);
    }
    return allOk ? 0 : 1;
}

}  // namespace tessellan::cli
