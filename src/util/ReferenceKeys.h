// ReferenceKeys.h
//
// The keys under which typed and imported values are matched against the
// reference data: the simplified form of a text and the key of a listed
// chemical. Pure functions of their arguments.
#pragma once

#include <string>

// The one listed chemical name that stands for every name containing it.
inline constexpr char kOrganorhodiumComplex[] = "Organorhodium Complex";

// The ASCII letters and digits of the text, lower-cased, in order.
std::string GetSimplifiedStringForImportAutoCorrect(const std::string& text);

// The chemical key: the lower-cased ASCII letters and digits of the CAS
// number, "+", then those of the name, where any name containing
// "Organorhodium Complex" (in any case) counts as exactly that.
std::string GetSimplifiedCasPlusChemicalName(const std::string& cas, const std::string& name);
