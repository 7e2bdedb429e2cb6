// IdentifierTable.h
//
// Indexes, sets and maps of short texts (record identifiers) sized for the
// hundreds of thousands of rows of one import or export. The texts live in a
// StringArena and the table holds only a part of each entry's hash and
// its place, so adding an entry makes no allocation of its own, a look-up
// reads one small slot (and the text only when the hashes agree), and
// clearing frees a handful of blocks rather than one node and one string per
// entry. Where a standard container has the same operation, the member has
// its name, so that one can stand in for the other. Each table compares its
// texts one way, given by its type: byte for byte (IdentifierIndex,
// IdentifierSet, IdentifierMap), or as record ids compare, without regard to
// ASCII case (RecordIdIndex, RecordIdTableSet, RecordIdTableMap).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "util/StringArena.h"
#include "util/TextCompare.h"

// Texts equal byte for byte.
struct ExactTextComparison {
    static uint64_t Hash(std::string_view text) { return std::hash<std::string_view>()(text); }
    static bool Equal(std::string_view a, std::string_view b) { return a == b; }
};
// Record ids, equal without regard to ASCII case as RecordIdLookup finds them.
struct RecordIdComparison {
    static uint64_t Hash(std::string_view text) { return AsciiCaseInsensitiveHash()(text); }
    static bool Equal(std::string_view a, std::string_view b) { return RecordIdsAreEqual(a, b); }
};

// Text to a number: 0, 1, 2 ... in the order the texts were first added, so
// that what belongs to each text can sit in a plain vector beside the index.
// Of texts that compare equal, the first added is kept.
template <class Comparison>
class BasicIdentifierIndex {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    BasicIdentifierIndex() = default;
    BasicIdentifierIndex(const BasicIdentifierIndex&) = delete;
    BasicIdentifierIndex& operator=(const BasicIdentifierIndex&) = delete;

    // The text's number, and true when the text was added rather than found.
    std::pair<size_t, bool> insert(std::string_view text);
    // The text's number, npos when it was never added.
    size_t find(std::string_view text) const;
    // The kept text of a number below size(), valid until clear().
    std::string_view TextOf(size_t number) const { return _entries[number].text; }
    size_t count(std::string_view text) const { return find(text) != npos; }
    size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    void clear();

private:
    // A slot names its entry by number plus one (0 for an empty slot) beside
    // a part of the entry's hash, so the array probed at random stays small
    // and the entry is read only when that part agrees.
    struct Slot {
        uint32_t hashTag = 0;
        uint32_t entry = 0;
    };
    struct Stored {
        std::string_view text;
        uint64_t hash = 0;
    };

    // The slot holding text, or the empty slot where it would go.
    size_t SlotOf(std::string_view text, uint64_t hash) const;
    void Grow();

    std::vector<Slot> _slots;
    std::vector<Stored> _entries;  // by number
    StringArena _texts;
};

// A set of texts.
template <class Comparison>
class BasicIdentifierSet {
public:
    // The kept text, and true when it was added rather than found.
    std::pair<std::string_view, bool> insert(std::string_view text)
    {
        const auto [number, added] = _index.insert(text);
        return {_index.TextOf(number), added};
    }
    size_t count(std::string_view text) const { return _index.count(text); }
    size_t size() const { return _index.size(); }
    bool empty() const { return _index.empty(); }
    void clear() { _index.clear(); }

private:
    BasicIdentifierIndex<Comparison> _index;
};

// Text to text; the value of an entry is fixed when the entry is added.
template <class Comparison>
class BasicIdentifierMap {
public:
    struct Entry {
        std::string_view first;   // the key
        std::string_view second;  // the value
    };

    BasicIdentifierMap() = default;
    BasicIdentifierMap(const BasicIdentifierMap&) = delete;
    BasicIdentifierMap& operator=(const BasicIdentifierMap&) = delete;

    // The entry of key, added with value when missing; true when added. The
    // entry pointer is valid until the next addition, its texts until clear().
    std::pair<const Entry*, bool> try_emplace(std::string_view key, std::string_view value);
    // The entry of key, null when there is none.
    const Entry* find(std::string_view key) const;
    size_t count(std::string_view key) const { return _index.count(key); }
    size_t size() const { return _index.size(); }
    bool empty() const { return _index.empty(); }
    void clear();

private:
    BasicIdentifierIndex<Comparison> _index;
    std::vector<Entry> _entries;  // by the key's number
    StringArena _values;
};

using IdentifierIndex = BasicIdentifierIndex<ExactTextComparison>;
using IdentifierSet = BasicIdentifierSet<ExactTextComparison>;
using IdentifierMap = BasicIdentifierMap<ExactTextComparison>;

// Keyed by record ids as the id columns compare them (TextCompare.h): two
// spellings of an id are one entry, kept as first added.
using RecordIdIndex = BasicIdentifierIndex<RecordIdComparison>;
using RecordIdTableSet = BasicIdentifierSet<RecordIdComparison>;
using RecordIdTableMap = BasicIdentifierMap<RecordIdComparison>;
