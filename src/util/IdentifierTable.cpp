// IdentifierTable.cpp
//
// The open-addressing table of BasicIdentifierIndex, which the sets and maps
// are built on: linear probing over a power-of-two array of slots kept at
// most half full, so that a missing text ends its probe quickly. Growing
// rebuilds only the small slots, from the stored hashes; the texts never
// move. Built here for the two comparisons the header names.
#include "util/IdentifierTable.h"

namespace {

constexpr size_t kFirstIdentifierSlotCount = 64;

// The part of the hash a slot keeps: the bits that do not choose the slot.
uint32_t IdentifierHashTag(uint64_t hash)
{
    return static_cast<uint32_t>(hash >> 32);
}

}  // namespace

template <class Comparison>
size_t BasicIdentifierIndex<Comparison>::SlotOf(std::string_view text, uint64_t hash) const
{
    const size_t mask = _slots.size() - 1;
    const uint32_t tag = IdentifierHashTag(hash);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = _slots[i];
        if (slot.entry == 0 || (slot.hashTag == tag && Comparison::Equal(_entries[slot.entry - 1].text, text)))
            return i;
    }
}

template <class Comparison>
void BasicIdentifierIndex<Comparison>::Grow()
{
    _slots.assign(_slots.empty() ? kFirstIdentifierSlotCount : _slots.size() * 2, Slot());
    const size_t mask = _slots.size() - 1;
    for (size_t n = 0; n < _entries.size(); ++n) {
        const uint64_t hash = _entries[n].hash;
        size_t i = hash & mask;
        while (_slots[i].entry != 0)
            i = (i + 1) & mask;
        _slots[i] = {IdentifierHashTag(hash), static_cast<uint32_t>(n + 1)};
    }
}

template <class Comparison>
std::pair<size_t, bool> BasicIdentifierIndex<Comparison>::insert(std::string_view text)
{
    if ((_entries.size() + 1) * 2 > _slots.size())
        Grow();
    const uint64_t hash = Comparison::Hash(text);
    Slot& slot = _slots[SlotOf(text, hash)];
    if (slot.entry != 0)
        return {slot.entry - 1, false};
    _entries.push_back({_texts.Hold(text), hash});
    slot = {IdentifierHashTag(hash), static_cast<uint32_t>(_entries.size())};
    return {_entries.size() - 1, true};
}

template <class Comparison>
size_t BasicIdentifierIndex<Comparison>::find(std::string_view text) const
{
    if (_entries.empty())
        return npos;
    const Slot& slot = _slots[SlotOf(text, Comparison::Hash(text))];
    return slot.entry == 0 ? npos : slot.entry - 1;
}

template <class Comparison>
void BasicIdentifierIndex<Comparison>::clear()
{
    std::vector<Slot>().swap(_slots);
    std::vector<Stored>().swap(_entries);
    _texts = StringArena();
}

template <class Comparison>
std::pair<const typename BasicIdentifierMap<Comparison>::Entry*, bool>
BasicIdentifierMap<Comparison>::try_emplace(std::string_view key, std::string_view value)
{
    const auto [number, added] = _index.insert(key);
    if (added)
        _entries.push_back({_index.TextOf(number), _values.Hold(value)});
    return {&_entries[number], added};
}

template <class Comparison>
const typename BasicIdentifierMap<Comparison>::Entry* BasicIdentifierMap<Comparison>::find(std::string_view key) const
{
    const size_t number = _index.find(key);
    return number == BasicIdentifierIndex<Comparison>::npos ? nullptr : &_entries[number];
}

template <class Comparison>
void BasicIdentifierMap<Comparison>::clear()
{
    _index.clear();
    std::vector<Entry>().swap(_entries);
    _values = StringArena();
}

template class BasicIdentifierIndex<ExactTextComparison>;
template class BasicIdentifierMap<ExactTextComparison>;
template class BasicIdentifierIndex<RecordIdComparison>;
template class BasicIdentifierMap<RecordIdComparison>;
