// Project file bytes to the record: loading is all or nothing; a record that
// loads saves back to the very same bytes when the file was written the way
// saving writes (every text narrow, with its shortest length prefix, after the
// last member nothing or an extension block holding every option once, in
// order, one of them off its default), and otherwise (texts stored as UTF-16
// or with longer prefixes, blocks in other forms, or bytes after the end,
// which loading accepts) to bytes that load to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "project/project_file.h"
#include "project/project_record.h"

namespace {

// Walks the file as loading does and tells whether every text is stored in
// the form saving uses.
struct CanonicalCheck {
    const std::string& b;
    std::size_t pos = 0;
    bool canonical = true;

    std::uint64_t Take(int n) {
        std::uint64_t v = 0;
        for (int i = 0; i < n && pos < b.size(); ++i, ++pos)
            v |= static_cast<std::uint64_t>(static_cast<unsigned char>(b[pos])) << (8 * i);
        return v;
    }
    void Int(const char*, int&) { Take(4); }
    void Ints(const char*, int*, int n) { pos += 4 * static_cast<std::size_t>(n); }
    void Str(const char*, std::string&) {
        std::uint64_t n = Take(1);
        if (n == 0xFF) {
            n = Take(2);
            if (n == 0xFFFE || n < 0xFF) canonical = false;
            if (n == 0xFFFF) {
                n = Take(4);
                if (n == 0xFFFFFFFFu || n < 0xFFFE) canonical = false;
            }
        }
        if (canonical) pos += static_cast<std::size_t>(n);
    }
    void Strs(const char*, std::string* p, int n) {
        for (int i = 0; i < n; ++i) Str(nullptr, p[i]);
    }

    // The extension block, visited with the default of each option.
    int options = 0;
    bool offDefault = false;
    void Int(const char* name, const int& defaultValue, int, int) {
        ++options;
        const std::string n(name);
        if (Take(1) != n.size() || pos > b.size() || b.compare(pos, n.size(), n) != 0) canonical = false;
        pos += n.size();
        if (Take(1) != 1 || Take(4) != 4) canonical = false;
        if (static_cast<int>(static_cast<std::uint32_t>(Take(4))) != defaultValue) offDefault = true;
    }
    void Block() {
        if (!canonical || pos >= b.size()) return;
        if (b.compare(pos, 4, "TSPX") != 0) return;  // trailing bytes: pos stays short of the end
        pos += 4;
        if (Take(2) != 1) canonical = false;
        const std::uint64_t count = Take(2);
        const tessellan::ProjectRecord defaults;
        tessellan::VisitExtensionMembers(defaults, *this);
        if (count != static_cast<std::uint64_t>(options) || !offDefault) canonical = false;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    tessellan::ProjectRecord rec;
    const std::string before = tessellan::SaveProjectBytes(rec);
    if (tessellan::LoadProjectBytes(bytes, rec) != tessellan::ProjectLoad::Loaded) {
        if (tessellan::SaveProjectBytes(rec) != before) std::abort();  // not all or nothing
        return 0;
    }
    const std::string saved = tessellan::SaveProjectBytes(rec);
    tessellan::ProjectRecord scratch;
    CanonicalCheck check{bytes};
    tessellan::VisitStoredMembers(scratch, check);
    check.Block();
    if (check.canonical && check.pos == bytes.size() && saved != bytes) std::abort();
    tessellan::ProjectRecord again;
    if (tessellan::LoadProjectBytes(saved, again) != tessellan::ProjectLoad::Loaded) std::abort();
    if (tessellan::SaveProjectBytes(again) != saved) std::abort();
    return 0;
}
