// ReferenceKeys.cpp
//
// The simplified text and the listed-chemical key used to look values up in
// the reference data.
#include "util/ReferenceKeys.h"

#include "util/TextHelpers.h"

#include <cctype>

namespace {

// Appends the text's ASCII letters and digits, lower-cased.
void AppendSimplified(std::string& simplified, const std::string& text)
{
    for (unsigned char c : text) {
        if (c >= 0x80 || !std::isalnum(c))
            continue;
        simplified += static_cast<char>(std::tolower(c));
    }
}

}  // namespace

std::string GetSimplifiedStringForImportAutoCorrect(const std::string& text)
{
    std::string simplified;
    simplified.reserve(text.size());
    AppendSimplified(simplified, text);
    return simplified;
}

// Built in one string: the rules ask for this key of every chemical and
// mixture component.
std::string GetSimplifiedCasPlusChemicalName(const std::string& cas, const std::string& name)
{
    static const std::string organorhodium(kOrganorhodiumComplex);
    const std::string& effectiveName = StringContainsString(name, organorhodium, false) ? organorhodium : name;
    std::string key;
    key.reserve(cas.size() + 1 + effectiveName.size());
    AppendSimplified(key, cas);
    key += '+';
    AppendSimplified(key, effectiveName);
    return key;
}
