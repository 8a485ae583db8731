// tessellan-cli: the batch front end over the same core calls as the window.
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "cli/pages.h"
#include "text/cp932.h"

namespace tessellan::cli {

void PrintError(const std::string& cp932) {
    // A message may quote a page's texts: only its line breaks reach the terminal.
    std::string utf8 = EscapedControls(Cp932ToUtf8(cp932), "\n");
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    std::fputc('\n', stderr);
}

void PrintPageError(const std::string& page, const std::string& cp932) {
    // Every line of the message carries the page.
    const std::string prefix = ShownPage(page) + ": ";
    const std::string utf8 = Cp932ToUtf8(cp932);
    std::string out;
    std::size_t start = 0;
    do {
        const std::size_t end = std::min(utf8.find('\n', start), utf8.size());
        out += prefix + EscapedControls(utf8.substr(start, end - start)) + "\n";
        start = end + 1;
    } while (start < utf8.size());
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fflush(stderr);
}

void PrintReadFailure(const std::string& page, const std::string& cp932) {
    if (IsAddress(page) || cp932 == kMsgCannotParse) PrintPageError(page, cp932);
    else std::fprintf(stderr, "tessellan-cli: cannot read '%s'\n", ShownPage(page).c_str());
}

// A code page 932 text as a JSON string literal in UTF-8.
std::string JsonString(const std::string& cp932) {
    std::string utf8 = Cp932ToUtf8(cp932);
    std::string out = "\"";
    for (unsigned char c : utf8) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20) out += Format("\\u%04x", c);
                else out.push_back(static_cast<char>(c));
        }
    }
    return out + "\"";
}

// The block that keeps the run's allocations above the heap's first huge page
// boundary (PrepareHeap); kept to the end. Not static: the compiler would drop
// an allocation whose pointer nobody could read.
void* gHeapBelowHugePages = nullptr;

}  // namespace tessellan::cli

namespace {

const char kUsage[] =
    "usage: tessellan-cli COMMAND ...\n"
    "  project new FILE        write a project holding every default\n"
    "  project show FILE       print every stored member of a project\n"
    "  extract PAGE [--cell-break CHAR] [--json]\n"
    "                          print the CSV text (or the grid as JSON) of a page\n"
    "  designate PROJECT PAGE [options]\n"
    "                          designate cells of PAGE and store them in PROJECT\n"
    "  inspect PAGE [--reading classic|extended] [--cell-break CHAR]\n"
    "                          print the designation proposed for PAGE and its index candidates\n"
    "  run PROJECT PAGE... [--out-dir DIR] [--views]\n"
    "                          update the project on each page and write the index files\n";

// A run of this command is short and its time goes mostly to first touches of
// memory pages, each a page fault. So the heap is set up once for the whole
// run: buffers of any size a page needs come from it and are reused rather
// than mapped and unmapped one by one, and its growth lies on transparent huge
// pages where the system gives them on request (one fault for 2 MB instead of
// one per 4 KB). Where the allocator does not behave as expected this only
// leaves the heap as it was.
void PrepareHeap() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    constexpr std::size_t kMB = 1024 * 1024;
    constexpr std::uintptr_t kHugePage = 2 * kMB;
    constexpr std::size_t kReserve = 24 * kMB;
    // Buffers up to 32 MB (the most the allocator allows here) come from the
    // heap, and what is freed stays there for the next buffer.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(32 * kMB));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(512 * kMB));
    mallopt(M_TOP_PAD, static_cast<int>(4 * kMB));
    // Grow the heap by the reserve in one step: the block is carved from the
    // top of the heap, and freeing it leaves that much free at the top.
    void* block = std::malloc(kReserve);
    if (!block) return;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    std::free(block);
    if (start >= end || end - start < kReserve || end - start > kReserve + 8 * kMB) return;
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = end & ~(kHugePage - 1);
    if (last <= first || ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE) != 0) return;
    // Only whole aligned 2 MB can be huge pages: what lies below the first
    // boundary is taken by a block that stays allocated and untouched (it
    // costs no memory), so that the allocations of the run start there.
    if (first - start > 2 * sizeof(std::size_t))
        tessellan::cli::gHeapBelowHugePages = std::malloc(first - start - 2 * sizeof(std::size_t));
#endif
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tessellan::cli;
    // A write past the file size limit (ulimit -f) fails instead of ending the
    // program mid-line: the race is cut back and reported as for a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    PrepareHeap();
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string command = argv[1];
    Args args(argv + 2, argv + argc);
    if (command == "project") return ProjectCommand(args);
    if (command == "extract") return ExtractCommand(args);
    if (command == "designate") return DesignateCommand(args);
    if (command == "run") return RunCommand(args);
    if (command == "inspect") return InspectCommand(args);
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::fprintf(stderr, "tessellan-cli: unknown command '%s'\n", command.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}
