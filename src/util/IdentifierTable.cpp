// IdentifierTable.cpp
//
// The text blocks and the open-addressing table behind IdentifierMap and
// IdentifierSet: linear probing over a power-of-two array of slots that is
// kept at most half full, so that a missing key ends its probe quickly.
#include "util/IdentifierTable.h"

#include <cstring>
#include <functional>

namespace {

// Large enough that an import of a few hundred thousand identifiers keeps
// them in a few dozen blocks, small enough not to matter for a small file.
constexpr size_t kTextBlockBytes = 256 * 1024;
constexpr size_t kFirstSlotCount = 64;

uint64_t HashOf(std::string_view text)
{
    return std::hash<std::string_view>()(text);
}

}  // namespace

std::string_view IdentifierTextBlocks::Keep(std::string_view text)
{
    // An empty text still needs a place of its own: a null one marks an
    // empty slot of the table.
    static const char kEmpty[] = "";
    if (text.empty())
        return std::string_view(kEmpty, 0);
    if (text.size() > _freeBytes) {
        const size_t bytes = text.size() > kTextBlockBytes ? text.size() : kTextBlockBytes;
        _blocks.push_back(std::make_unique<char[]>(bytes));
        _free = _blocks.back().get();
        _freeBytes = bytes;
    }
    std::memcpy(_free, text.data(), text.size());
    const std::string_view kept(_free, text.size());
    _free += text.size();
    _freeBytes -= text.size();
    return kept;
}

void IdentifierTextBlocks::Clear()
{
    _blocks.clear();
    _free = nullptr;
    _freeBytes = 0;
}

size_t IdentifierMap::SlotOf(std::string_view key, uint64_t hash) const
{
    const size_t mask = _slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = _slots[i];
        if (slot.entry.first.data() == nullptr || (slot.hash == hash && slot.entry.first == key))
            return i;
    }
}

void IdentifierMap::Grow()
{
    std::vector<Slot> previous(_slots.empty() ? kFirstSlotCount : _slots.size() * 2);
    previous.swap(_slots);  // _slots is now the larger array, still empty
    for (const Slot& slot : previous)
        if (slot.entry.first.data() != nullptr)
            _slots[SlotOf(slot.entry.first, slot.hash)] = slot;
}

std::pair<const IdentifierMap::Entry*, bool> IdentifierMap::try_emplace(std::string_view key, std::string_view value)
{
    if ((_size + 1) * 2 > _slots.size())
        Grow();
    const uint64_t hash = HashOf(key);
    Slot& slot = _slots[SlotOf(key, hash)];
    if (slot.entry.first.data() != nullptr)
        return {&slot.entry, false};
    slot.hash = hash;
    slot.entry.first = _texts.Keep(key);
    slot.entry.second = _texts.Keep(value);
    ++_size;
    return {&slot.entry, true};
}

const IdentifierMap::Entry* IdentifierMap::find(std::string_view key) const
{
    if (_size == 0)
        return nullptr;
    const Slot& slot = _slots[SlotOf(key, HashOf(key))];
    return slot.entry.first.data() == nullptr ? nullptr : &slot.entry;
}

void IdentifierMap::clear()
{
    std::vector<Slot>().swap(_slots);
    _size = 0;
    _texts.Clear();
}
