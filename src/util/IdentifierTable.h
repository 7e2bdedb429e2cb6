// IdentifierTable.h
//
// Sets and maps of short texts (record identifiers) sized for the hundreds of
// thousands of rows of one import. The texts live in a few large blocks and
// the table holds only each entry's hash and place, so adding an entry makes
// no allocation of its own, a look-up reads one slot (and the text only when
// the hashes agree), and clearing frees a handful of blocks rather than one
// node and one string per entry. The member names are the standard
// containers', so either can stand in for the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

// The bytes of the texts: appended, never moved, freed all at once.
class IdentifierTextBlocks {
public:
    IdentifierTextBlocks() = default;
    IdentifierTextBlocks(const IdentifierTextBlocks&) = delete;
    IdentifierTextBlocks& operator=(const IdentifierTextBlocks&) = delete;

    // A stable copy of the text, valid until Clear().
    std::string_view Keep(std::string_view text);
    void Clear();

private:
    std::vector<std::unique_ptr<char[]>> _blocks;
    char* _free = nullptr;
    size_t _freeBytes = 0;
};

// Text to text; the value of an entry is fixed when the entry is added.
class IdentifierMap {
public:
    struct Entry {
        std::string_view first;   // the key
        std::string_view second;  // the value
    };

    IdentifierMap() = default;
    IdentifierMap(const IdentifierMap&) = delete;
    IdentifierMap& operator=(const IdentifierMap&) = delete;

    // The entry of key, added with value when missing; true when added. The
    // entry pointer is valid until the next addition, its texts until clear().
    std::pair<const Entry*, bool> try_emplace(std::string_view key, std::string_view value);
    // The entry of key, null when there is none.
    const Entry* find(std::string_view key) const;
    size_t count(std::string_view key) const { return find(key) != nullptr; }
    size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    void clear();

private:
    // A slot names its entry by place (0 for an empty slot, else the place
    // plus one) beside a part of the entry's hash, so the array probed at
    // random stays small and the entry is read only when that part agrees.
    struct Slot {
        uint32_t hashTag = 0;
        uint32_t entry = 0;
    };
    struct Stored {
        Entry entry;
        uint64_t hash = 0;
    };

    // The slot holding key, or the empty slot where it would go.
    size_t SlotOf(std::string_view key, uint64_t hash) const;
    void Grow();

    std::vector<Slot> _slots;
    std::vector<Stored> _entries;  // in the order they were added
    IdentifierTextBlocks _texts;
};

// A set of texts: a map whose values stay empty.
class IdentifierSet {
public:
    // The kept text, and true when it was added rather than found.
    std::pair<std::string_view, bool> insert(std::string_view text)
    {
        const auto [entry, added] = _map.try_emplace(text, {});
        return {entry->first, added};
    }
    size_t count(std::string_view text) const { return _map.count(text); }
    size_t size() const { return _map.size(); }
    bool empty() const { return _map.empty(); }
    void clear() { _map.clear(); }

private:
    IdentifierMap _map;
};
