// A block allocator for gumbo's parse tree: memory is handed out in order from
// large blocks and released all together when the arena goes. Parsing is
// quicker, and the tree lies in memory in document order for the walks over it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include <gumbo.h>

namespace tessellan {

class ParseArena {
public:
    // Makes gumbo allocate from this arena; nothing is freed one by one.
    void Install(GumboOptions& options) {
        options.allocator = &ParseArena::Allocate;
        options.deallocator = &ParseArena::Release;
        options.userdata = this;
    }

private:
    static void* Allocate(void* arena, std::size_t size) {
        auto* a = static_cast<ParseArena*>(arena);
        size = (size + 15) & ~static_cast<std::size_t>(15);
        if (size > a->left_) {
            std::size_t block = std::max<std::size_t>(size, 1u << 20);
            a->blocks_.emplace_back(new char[block]);
            a->next_ = a->blocks_.back().get();
            a->left_ = block;
        }
        void* p = a->next_;
        a->next_ += size;
        a->left_ -= size;
        return p;
    }
    static void Release(void*, void*) {}

    std::vector<std::unique_ptr<char[]>> blocks_;
    char* next_ = nullptr;
    std::size_t left_ = 0;
};

}  // namespace tessellan
