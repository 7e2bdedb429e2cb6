// AmountCodes.h
//
// The two-digit amount-range codes of the Tier II form (eleven ranges up to
// reporting year 2012, thirteen from 2013) and the units of chemical amounts:
// which units can be compared and the factors that convert between them.
#pragma once

#include <string>

// A code 1 to 13 written with two digits, or one digit when allowOneDigit.
bool IsValidAmountCodeString(std::string code, bool allowOneDigit);

// The code's text in the table of the reporting year ("(0-99 pounds)"), or empty.
std::string GetAmountCodeString(std::string code, int reportingYear);

// The code's bounds in pounds for the reporting year, or 0 and 0.
void GetAmountCodeRange(std::string code, int reportingYear, int* lower, int* upper);

// Both units are mass units, or both volume units, or the texts are identical.
bool ChemicalUnitsAreCompatible(const std::string& unitA, const std::string& unitB);

// The amount converted between two mass or two volume units; any other pair
// returns the amount unchanged.
double ConvertChemicalUnits(double amount, const std::string& fromUnit, const std::string& toUnit);
