// ReferenceKeys.cpp
//
// The simplified text and the listed-chemical key used to look values up in
// the reference data.
#include "util/ReferenceKeys.h"

#include "util/TextHelpers.h"

#include <cctype>

namespace {

// Appends the text's ASCII letters and digits, lower-cased.
void AppendSimplified(const std::string& text, std::string& out)
{
    for (unsigned char c : text) {
        if (c >= 0x80 || !std::isalnum(c))
            continue;
        out += static_cast<char>(std::tolower(c));
    }
}

}  // namespace

std::string GetSimplifiedStringForImportAutoCorrect(const std::string& text)
{
    std::string simplified;
    simplified.reserve(text.size());
    AppendSimplified(text, simplified);
    return simplified;
}

// Built once per chemical validated: one string, no lower-cased copies.
std::string GetSimplifiedCasPlusChemicalName(const std::string& cas, const std::string& name)
{
    static const std::string organorhodium(kOrganorhodiumComplex);
    const std::string& effectiveName = StringContainsString(name, organorhodium, false) ? organorhodium : name;
    std::string key;
    key.reserve(cas.size() + 1 + effectiveName.size());
    AppendSimplified(cas, key);
    key += '+';
    AppendSimplified(effectiveName, key);
    return key;
}
