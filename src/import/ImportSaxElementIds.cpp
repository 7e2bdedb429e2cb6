// ImportSaxElementIds.cpp
//
// The one table from local name to element number and back, built on first
// use from the element list.
#include "import/ImportSaxElementIds.h"

#include <array>
#include <utility>
#include <vector>

namespace {

const std::array<const char*, kSaxElementCount>& ElementNames()
{
    static const std::array<const char*, kSaxElementCount> names = {"",
#define INVORA_SAX_ELEMENT_NAME(name) #name,
                                                                    INVORA_SAX_ELEMENTS(INVORA_SAX_ELEMENT_NAME)
#undef INVORA_SAX_ELEMENT_NAME
    };
    return names;
}

// The known names spread over a small table by their length and three of
// their letters, each slot listing the elements that land there: a look-up
// reads one slot and compares the few names in it, with no hashing of the
// whole name. The parse thread looks up every element start of a file.
constexpr size_t kNameSlotCount = 512;

size_t NameSlot(std::string_view name)
{
    if (name.empty())
        return 0;
    const auto letter = [&](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(name[i])); };
    return (name.size() * 131 + letter(0) * 31 + letter(name.size() / 2) * 7 + letter(name.size() - 1)) &
        (kNameSlotCount - 1);
}

}  // namespace

SaxElement SaxElementOf(std::string_view localName)
{
    using Slot = std::vector<std::pair<std::string_view, SaxElement>>;
    static const std::array<Slot, kNameSlotCount> slots = [] {
        std::array<Slot, kNameSlotCount> bySlot;
        const auto& names = ElementNames();
        for (size_t i = 1; i < names.size(); ++i)
            bySlot[NameSlot(names[i])].emplace_back(names[i], static_cast<SaxElement>(i));
        return bySlot;
    }();
    // The first letters differ for most names that share a slot.
    for (const auto& [name, element] : slots[NameSlot(localName)])
        if (name.size() == localName.size() && name.front() == localName.front() && name == localName)
            return element;
    return SaxElement::other;
}

const char* SaxElementName(SaxElement element)
{
    const size_t index = SaxElementIndex(element);
    return index < kSaxElementCount ? ElementNames()[index] : "";
}
