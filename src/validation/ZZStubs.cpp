/*
 * Joins the simplified CAS number and simplified name with "+", after reducing any name containing
 * "Organorhodium Complex" to just that phrase; facility-state lookups return empty text.
 */
#include "app/InvoraApplication.h"
#include "database/Cache.h"
#include "util/TextHelpers.h"
std::string InvoraApplication::GetSimplifiedCasPlusChemicalName(std::string& cas, std::string& name)
{
    std::string n = name;
    if (StringContainsString(n, "Organorhodium Complex", false)) n = "Organorhodium Complex";
    return GetSimplifiedStringForImportAutoCorrect(cas) + "+" + GetSimplifiedStringForImportAutoCorrect(n);
}
std::string Cache::GetFacilityState(sqlite3*, const std::string&) { return ""; }
