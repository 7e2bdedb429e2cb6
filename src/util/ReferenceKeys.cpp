// ReferenceKeys.cpp
//
// The simplified text and the listed-chemical key used to look values up in
// the reference data.
#include "util/ReferenceKeys.h"

#include "util/TextHelpers.h"

#include <cctype>

std::string GetSimplifiedStringForImportAutoCorrect(const std::string& text)
{
    std::string simplified;
    simplified.reserve(text.size());
    for (unsigned char c : text) {
        if (c >= 0x80 || !std::isalnum(c))
            continue;
        simplified += static_cast<char>(std::tolower(c));
    }
    return simplified;
}

std::string GetSimplifiedCasPlusChemicalName(const std::string& cas, const std::string& name)
{
    const std::string effectiveName =
        CopyStringToLower(name).find(CopyStringToLower(kOrganorhodiumComplex)) != std::string::npos
        ? std::string(kOrganorhodiumComplex)
        : name;
    return GetSimplifiedStringForImportAutoCorrect(cas) + "+" + GetSimplifiedStringForImportAutoCorrect(effectiveName);
}
