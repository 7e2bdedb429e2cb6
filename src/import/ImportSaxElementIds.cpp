// ImportSaxElementIds.cpp
//
// The one table from local name to element number and back, built on first
// use from the element list.
#include "import/ImportSaxElementIds.h"

#include <array>
#include <unordered_map>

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

}  // namespace

SaxElement SaxElementOf(std::string_view localName)
{
    // Keyed by views of the static names: a look-up copies nothing.
    static const std::unordered_map<std::string_view, SaxElement> elements = [] {
        std::unordered_map<std::string_view, SaxElement> byName;
        const auto& names = ElementNames();
        for (size_t i = 1; i < names.size(); ++i)
            byName.emplace(names[i], static_cast<SaxElement>(i));
        return byName;
    }();
    const auto found = elements.find(localName);
    return found == elements.end() ? SaxElement::other : found->second;
}

const char* SaxElementName(SaxElement element)
{
    const size_t index = SaxElementIndex(element);
    return index < kSaxElementCount ? ElementNames()[index] : "";
}
