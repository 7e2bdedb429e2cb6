// ChemicalRules.h
//
// What the chemical, mixture-component and chemical state-field rules share:
// lookups in the list of listed chemicals, the "(Total Mixture)" wording of
// amount messages and the exact state-list tests.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

// The CAS number, reduced to its lower-cased ASCII letters and digits, is one
// that the list of listed chemicals marks as an extremely hazardous substance.
// An empty reduction is never listed.
bool IsListedEhsCasNumber(const std::string& casNumber);

// True when the chemical (CAS number and name) is in the list of listed
// chemicals; *markedEhs then tells whether the list marks it EHS.
bool FindListedChemical(const std::string& casNumber, const std::string& name, bool* markedEhs);

// The name contains "Organorhodium Complex", ASCII letter case ignored: the
// list gives such chemicals no CAS number, so the CAS rules pass over them.
bool IsOrganorhodiumName(const std::string& name);

// Every "Amount" becomes "Amount (Total Mixture)": the wording of amount
// messages for a chemical reported as a mixture.
void ApplyMixtureWording(std::string& text);

// Whether a facility's notes say anything, which an unclassified hazard of
// its chemicals asks for: notes of only spaces say nothing.
bool FacilityNotesAreGiven(const std::string& notes);

// Exact (case-sensitive) membership of a two-letter code in a state list.
bool StateIsOneOf(const std::string& state, std::initializer_list<const char*> states);

// The codes of the states whose chemicals have state-field rules: the NEC
// states, then those with rules of their own, each once.
std::vector<std::string> StatesWithChemicalStateFieldRules();
