// ImportAutoCorrectCodes.cpp
//
// Correctors of the coded and menu fields that import files fill with letter
// or number codes or with free variants of the menu items ("lbs", "D&B",
// storage type "d", temperature "6"). Each looks the simplified value up in
// its own alias table, then hands it to tolerant matching against its list.
#include "app/InvoraApplication.h"

#include "import/ImportAutoCorrectMatching.h"
#include "records/EpcraContact.h"
#include "util/NumberText.h"
#include "util/PickLists.h"
#include "util/TextHelpers.h"

namespace {

using Alias = ImportAutoCorrectAlias;

// Storage-location codes of the data-standard file: a value is a code, or a
// code followed by its item ("2 - Greater than ambient pressure").
template <size_t N>
const char* FindCodedItem(const Alias (&codes)[N], std::vector<std::string>& combinedKeys,
                          const std::string& simplified)
{
    // Built on the first call and then kept, since each caller passes a static vector. Entry i is
    // the simplified code of codes[i] followed by the simplified text of its result, so a value
    // that gives code and item together matches as one key.
    if (combinedKeys.empty())
        for (const Alias& code : codes)
            combinedKeys.push_back(code.simplified +
                                   InvoraApplication::GetSimplifiedStringForImportAutoCorrect(code.result));
    // The first code whose bare key or combined key equals the simplified value wins. For
    // pressure, a simplified "2" gives "Greater than ambient pressure".
    for (size_t i = 0; i < N; ++i)
        if (simplified == codes[i].simplified || simplified == combinedKeys[i])
            return codes[i].result;
    return nullptr;
}

// The code lookup comes before menu matching, so a bare code such as "6" never reaches the
// tolerant list search. A value that neither step finds is kept as given, because clear is passed
// as false.
template <size_t N>
std::string CorrectByCodes(const char* fieldName, const std::string& value, const Alias (&codes)[N],
                           std::vector<std::string>& combinedKeys, const std::vector<std::string>& menuItems,
                           std::vector<std::string>& simplifiedMenuItems)
{
    // The code lookup uses only the simplified form. The menu matching gets the raw value, because
    // it first checks that value exactly against the list.
    const std::string simplified = InvoraApplication::GetSimplifiedStringForImportAutoCorrect(value);
    const char* item = FindCodedItem(codes, combinedKeys, simplified);
    if (item)
        return item;
    return InvoraApplication::ImportAutoCorrectStringFromStandardMenuItems(fieldName, value, menuItems,
                                                                           simplifiedMenuItems, false);
}

}  // namespace

// Blank input becomes empty. Otherwise my_atoi reads the number, and only a number from 1 to 13 is
// rewritten as two digits: "7" gives "07" and "13" stays "13". A value whose number is outside
// that range, such as "0" or "14", is returned unchanged.
std::string InvoraApplication::ImportAutoCorrectAmountCode(const std::string& code)
{
    if (StringIsEmptyOrWhitespace(code))
        return "";
    const int number = my_atoi(code.c_str());
    if (number < 1 || number > 13)
        return code;
    return GetPaddedIntString(number, 2, '0');
}

std::string InvoraApplication::ImportAutoCorrectPhoneType(const std::string& type)
{
    // The keys are compared with the simplified value, so each is written in that form. A value
    // that matches no key goes on to matching against the phone-type menu.
    static const Alias kAliases[] = {
        {"cell", "Mobile - Cell"},       {"mobile", "Mobile - Cell"}, {"cellphone", "Mobile - Cell"},
        {"cellnumber", "Mobile - Cell"}, {"homephone", "Home"},       {"homenumber", "Home"},
        {"workphone", "Work"},           {"worknumber", "Work"},
    };
    // Filled with the simplified menu items on the first menu match, then reused by every later
    // call of this corrector.
    static std::vector<std::string> simplifiedMenuItems;
    return CorrectByAliasesThenMenuItems("phoneType", type, kAliases, StandardMenuItems::PhoneType,
                                         simplifiedMenuItems);
}

std::string InvoraApplication::ImportAutoCorrectAmountUnits(const std::string& units)
{
    // The keys are already in simplified form. A key may equal its own result, as "gallons" does,
    // which returns that spelling directly without the menu search.
    static const Alias kAliases[] = {
        {"lb", "pounds"},       {"lbs", "pounds"},
        {"pound", "pounds"},    {"kg", "kilograms"},
        {"kgs", "kilograms"},   {"kilogram", "kilograms"},
        {"gal", "gallons"},     {"gals", "gallons"},
        {"gallons", "gallons"}, {"l", "liters"},
        {"liter", "liters"},    {"barrel", "barrels"},
        {"ton", "tons"},        {"metricton", "metric tons"},
    };
    // Shared by every call of this corrector and filled only once, so it must always be used with
    // the AmountUnits list.
    static std::vector<std::string> simplifiedMenuItems;
    return CorrectByAliasesThenMenuItems("amountUnits", units, kAliases, StandardMenuItems::AmountUnits,
                                         simplifiedMenuItems);
}

std::string InvoraApplication::ImportAutoCorrectStorageType(const std::string& type)
{
    // The data-standard file's letter codes. "d" and "i" give the file's own
    // capitalised "Steel Drum" and "Fiber Drum"; "r" gives "Other", which the
    // menu does not offer.
    static const Alias kCodes[] = {
        {"a", "Above ground tank"},
        {"b", "Below ground tank"},
        {"c", "Tank inside building"},
        {"d", "Steel Drum"},
        {"e", "Plastic or non-metallic drum"},
        {"f", "Can"},
        {"g", "Carboy"},
        {"h", "Silo"},
        {"i", "Fiber Drum"},
        {"j", "Bag"},
        {"k", "Box"},
        {"l", "Cylinder"},
        {"m", "Glass bottles or jugs"},
        {"n", "Plastic bottles or jugs"},
        {"o", "Tote bin"},
        {"p", "Tank wagon"},
        {"q", "Rail car"},
        {"r", "Other"},
    };
    static std::vector<std::string> simplifiedMenuItems;
    const std::string simplified = GetSimplifiedStringForImportAutoCorrect(type);
    // Codes are tried only on single-character values, so "d" gives "Steel Drum". A letter outside
    // a to r, or any longer value, goes to the menu matching.
    if (simplified.size() == 1) {
        // This is a plain alias lookup, not FindCodedItem: storage codes are not combined with
        // their items, so a value like "d steel drum" is left to the menu matching.
        const char* item = FindImportAutoCorrectAlias(kCodes, std::size(kCodes), simplified);
        if (item)
            return item;
    }
    return ImportAutoCorrectStringFromStandardMenuItems("storageType", type, StandardMenuItems::StorageType,
                                                        simplifiedMenuItems, false);
}

std::string InvoraApplication::ImportAutoCorrectPressure(const std::string& pressure)
{
    // Codes 1 to 3 are pressures, and the temperature codes go on from 4, so the two tables share
    // no code.
    static const Alias kCodes[] = {
        {"1", "Ambient pressure"},
        {"2", "Greater than ambient pressure"},
        {"3", "Less than ambient pressure"},
    };
    // Filled from kCodes on the first call, so its order must stay in step with kCodes.
    static std::vector<std::string> combinedKeys;
    static std::vector<std::string> simplifiedMenuItems;
    return CorrectByCodes("pressure", pressure, kCodes, combinedKeys, StandardMenuItems::Pressure, simplifiedMenuItems);
}

std::string InvoraApplication::ImportAutoCorrectTemperature(const std::string& temperature)
{
    // A code returns the table's text exactly as written here, not a menu item. For example, "6"
    // gives "Less than ambient temp. / not cryog".
    static const Alias kCodes[] = {
        {"4", "Ambient temperature"},
        {"5", "Greater than ambient temperature"},
        {"6", "Less than ambient temp. / not cryog"},
        {"7", "Cryogenic conditions"},
    };
    static std::vector<std::string> combinedKeys;
    static std::vector<std::string> simplifiedMenuItems;
    return CorrectByCodes("temperature", temperature, kCodes, combinedKeys, StandardMenuItems::Temperature,
                          simplifiedMenuItems);
}

std::string InvoraApplication::ImportAutoCorrectWeightOrVolume(const std::string& text)
{
    // Only the abbreviations "wt" and "vol" are aliases; any other spelling goes on to the menu
    // matching.
    static const Alias kAliases[] = {{"wt", "weight"}, {"vol", "volume"}};
    static std::vector<std::string> simplifiedMenuItems;
    return CorrectByAliasesThenMenuItems("weightOrVolume", text, kAliases, StandardMenuItems::WeightOrVolume,
                                         simplifiedMenuItems);
}

// Alias results skip the menu search entirely, so "siccode" returns "SIC" directly and is never
// logged as a custom value.
std::string InvoraApplication::ImportAutoCorrectFacilityIdType(const std::string& type)
{
    // "SIC" is no menu item: it is kept as a custom value.
    static const Alias kAliases[] = {
        {"db", "Dun & Bradstreet"},
        {"dandb", "Dun & Bradstreet"},
        {"duns", "Dun & Bradstreet"},
        {"dunandbradstreet", "Dun & Bradstreet"},
        {"dunandbradstreetnumber", "Dun & Bradstreet"},
        {"siccode", "SIC"},
    };
    static std::vector<std::string> simplifiedMenuItems;
    return CorrectByAliasesThenMenuItems("facilityIdType", type, kAliases, StandardMenuItems::FacilityIdType,
                                         simplifiedMenuItems);
}

std::string InvoraApplication::ImportAutoCorrectContactType(const std::string& type)
{
    // Both the "tierii" and "tier2" spellings lead to the same item. A full title not listed here
    // is matched against the contact-type menu.
    static const Alias kAliases[] = {
        {"facilityemergencycoordinator", "Fac. Emergency Coordinator"},
        {"tieriicontact", "Tier II Information Contact"},
        {"tier2contact", "Tier II Information Contact"},
        {"tier2informationcontact", "Tier II Information Contact"},
    };
    static std::vector<std::string> simplifiedMenuItems;
    return CorrectByAliasesThenMenuItems("contactType", type, kAliases, StandardMenuItems::ContactType,
                                         simplifiedMenuItems);
}

// Only duplicate contact types are removed here; the types themselves are not passed through
// ImportAutoCorrectContactType.
void InvoraApplication::ImportAutoCorrectContact(EpcraContact& contact)
{
    contact.RemoveDuplicateContactTypes();
}
