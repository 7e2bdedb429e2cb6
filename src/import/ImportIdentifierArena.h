// ImportIdentifierArena.h
//
// The memory of an import run's identifier tables (the identifiers the file
// used, moved identifiers with their origin, regenerated identifiers) and of
// their texts: hundreds of thousands of short texts are added one at a time
// and all forgotten together when the run ends, so they are cut from large
// blocks that are freed whole instead of one allocation each.
#pragma once

#include <memory_resource>
#include <string_view>

// The arena the tables are built on. Like the tables, it serves one import
// run at a time.
std::pmr::memory_resource* ImportIdentifierArena();
// A copy of the text in the arena, valid until the arena is released.
std::string_view KeepImportIdentifier(std::string_view text);
// Frees every block at once; the tables built on the arena must be empty and
// hold no memory of it (see InvoraApplication::ClearImportUniqueIdSets).
void ReleaseImportIdentifierArena();
