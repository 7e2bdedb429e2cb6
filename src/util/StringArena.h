// StringArena.h
//
// Holds many short texts for as long as it lives, copied end to end into
// large blocks, so that each costs its own bytes rather than an allocation
// of its own. The views it hands out stay valid until it is gone.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

class StringArena {
public:
    StringArena() = default;
    StringArena(const StringArena&) = delete;
    StringArena& operator=(const StringArena&) = delete;
    StringArena(StringArena&&) = default;
    StringArena& operator=(StringArena&&) = default;

    // A view of a copy of the text, held by the arena.
    std::string_view Hold(std::string_view text);

private:
    static constexpr size_t kBlockSize = 64 * 1024;

    std::vector<std::unique_ptr<char[]>> _blocks;
    // Texts longer than a block, each on its own.
    std::vector<std::unique_ptr<char[]>> _large;
    // Bytes used of the last block of kBlockSize (full when there is none).
    size_t _used = kBlockSize;
};
