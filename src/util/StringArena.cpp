// StringArena.cpp
//
// Copying texts into the arena's blocks; a text longer than a block gets an
// allocation of its own, and the current block stays in use.
#include "util/StringArena.h"

#include <cstring>

std::string_view StringArena::Hold(std::string_view text)
{
    if (text.empty())
        return std::string_view();
    if (text.size() > kBlockSize) {
        _large.push_back(std::make_unique<char[]>(text.size()));
        std::memcpy(_large.back().get(), text.data(), text.size());
        return std::string_view(_large.back().get(), text.size());
    }
    if (kBlockSize - _used < text.size()) {
        _blocks.push_back(std::make_unique<char[]>(kBlockSize));
        _used = 0;
    }
    char* start = _blocks.back().get() + _used;
    std::memcpy(start, text.data(), text.size());
    _used += text.size();
    return std::string_view(start, text.size());
}
