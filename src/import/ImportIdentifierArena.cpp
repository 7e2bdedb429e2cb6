// ImportIdentifierArena.cpp
//
// The one arena of the import run's identifier tables and texts.
#include "import/ImportIdentifierArena.h"

#include <cstring>

namespace {

// Built on first use and kept for the program's life; it only grows, so memory comes back only
// through release.
std::pmr::monotonic_buffer_resource& Arena()
{
    static std::pmr::monotonic_buffer_resource arena;
    return arena;
}

}  // namespace

std::pmr::memory_resource* ImportIdentifierArena()
{
    return &Arena();
}

std::string_view KeepImportIdentifier(std::string_view text)
{
    // Empty text gets a default view and takes nothing from the arena.
    if (text.empty())
        return std::string_view();
    // Chars need no alignment, and no terminating null is added, so the view is not a C string.
    char* copy = static_cast<char*>(Arena().allocate(text.size(), 1));
    std::memcpy(copy, text.data(), text.size());
    return std::string_view(copy, text.size());
}

void ReleaseImportIdentifierArena()
{
    // Every view KeepImportIdentifier returned dangles after this.
    Arena().release();
}
