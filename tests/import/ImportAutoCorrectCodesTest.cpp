// ImportAutoCorrectCodesTest.cpp
//
// The code-table correctors of the import readers: each code, alias and menu
// variant gives its pick-list item; anything else stays as a custom value.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "app/InvoraApplication.h"
#include "records/EpcraContact.h"

// Leading blanks are trimmed, a single digit is padded to two ("1" and " 7" give "01" and "07"),
// and digits leading a text are taken ("5 pounds" gives "05"). "0", "-3" and "abc" come back
// unchanged, and blanks alone give an empty string.
TEST(ImportAutoCorrectCodes, AmountCodes)
{
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        {"1", "01"}, {"01", "01"}, {" 7", "07"},   {"13", "13"}, {"5 pounds", "05"}, {"14", "14"},
        {"0", "0"},  {"-3", "-3"}, {"abc", "abc"}, {" \t", ""},  {"", ""},
    };
    // The input is printed in quotes on failure so leading blanks or a tab stay visible.
    for (const auto& c : cases)
        EXPECT_EQ(InvoraApplication::ImportAutoCorrectAmountCode(c.code), c.expected) << '"' << c.code << '"';
}

TEST(ImportAutoCorrectCodes, AliasesCodesAndMenuItems)
{
    using Corrector = std::function<std::string(const std::string&)>;
    // Each corrector is a static member taking and returning a string. Wrapping them in
    // std::function lets one table hold all eight.
    const Corrector phone = InvoraApplication::ImportAutoCorrectPhoneType;
    const Corrector units = InvoraApplication::ImportAutoCorrectAmountUnits;
    const Corrector storage = InvoraApplication::ImportAutoCorrectStorageType;
    const Corrector pressure = InvoraApplication::ImportAutoCorrectPressure;
    const Corrector temperature = InvoraApplication::ImportAutoCorrectTemperature;
    const Corrector weight = InvoraApplication::ImportAutoCorrectWeightOrVolume;
    const Corrector idType = InvoraApplication::ImportAutoCorrectFacilityIdType;
    const Corrector contactType = InvoraApplication::ImportAutoCorrectContactType;
    // Matching ignores case, spaces, hyphens and trailing periods ("cell-phone", "LBS.", "gals.")
    // and maps aliases to one item ("Cell Number" and "Mobile" to "Mobile - Cell"). A value with
    // no match comes back as given: "cellular", "gallon", "tonne", "mass". Singular and plural may
    // differ: "gallon" stays while "gal" gives "gallons".
    const struct {
        const char* corrector;
        // A reference to one of the locals above, which outlive the table.
        const Corrector& correct;
        const char* value;
        // Storage letters a to r, with or without a period and in either case, give container
        // names, and "s" stays. The letter "D" gives "Steel Drum", while the typed name "STEEL
        // DRUM" gives "Steel drum". So a letter code and a name match can yield different
        // spellings of what looks like the same item.
        const char* expected;
    } cases[] = {
        {"phone", phone, "Cell phone", "Mobile - Cell"},
        {"phone", phone, "cell-phone", "Mobile - Cell"},
        {"phone", phone, "Home Number", "Home"},
        {"phone", phone, "home", "Home"},
        {"phone", phone, "Work Phone", "Work"},
        {"phone", phone, "fax", "FAX"},
        {"phone", phone, "Pager", "Pager"},
        {"phone", phone, "cell", "Mobile - Cell"},
        {"phone", phone, "Mobile", "Mobile - Cell"},
        {"phone", phone, "Cell Number", "Mobile - Cell"},
        {"phone", phone, "home phone", "Home"},
        {"phone", phone, "Work Number", "Work"},
        {"phone", phone, "work", "Work"},
        {"phone", phone, "cellular", "cellular"},
        {"units", units, "LBS.", "pounds"},
        {"units", units, "kg", "kilograms"},
        {"units", units, "Metric Ton", "metric tons"},
        {"units", units, "Metric Tons", "metric tons"},
        {"units", units, "L", "liters"},
        {"units", units, "gallon", "gallon"},
        {"units", units, "lb", "pounds"},
        {"units", units, "Pound", "pounds"},
        {"units", units, "KGS", "kilograms"},
        {"units", units, "Kilogram", "kilograms"},
        {"units", units, "gal", "gallons"},
        {"units", units, "gals.", "gallons"},
        {"units", units, "Liter", "liters"},
        {"units", units, "Barrel", "barrels"},
        {"units", units, "ton", "tons"},
        {"units", units, "metric-ton", "metric tons"},
        {"units", units, "tonne", "tonne"},
        {"storage", storage, "D", "Steel Drum"},
        {"storage", storage, "d.", "Steel Drum"},
        {"storage", storage, "i", "Fiber Drum"},
        {"storage", storage, "a", "Above ground tank"},
        {"storage", storage, "b", "Below ground tank"},
        {"storage", storage, "c", "Tank inside building"},
        {"storage", storage, "e", "Plastic or non-metallic drum"},
        {"storage", storage, "f", "Can"},
        {"storage", storage, "g", "Carboy"},
        {"storage", storage, "h", "Silo"},
        {"storage", storage, "j", "Bag"},
        {"storage", storage, "k", "Box"},
        {"storage", storage, "l", "Cylinder"},
        {"storage", storage, "m", "Glass bottles or jugs"},
        {"storage", storage, "n", "Plastic bottles or jugs"},
        {"storage", storage, "o", "Tote bin"},
        {"storage", storage, "p", "Tank wagon"},
        {"storage", storage, "Q", "Rail car"},
        {"storage", storage, "r", "Other"},
        {"storage", storage, "STEEL DRUM", "Steel drum"},
        {"storage", storage, "Steel drum", "Steel drum"},
        {"storage", storage, "s", "s"},
        {"storage", storage, "battery", "Battery"},
        {"pressure", pressure, "2", "Greater than ambient pressure"},
        {"pressure", pressure, "2 - Greater than ambient pressure", "Greater than ambient pressure"},
        {"pressure", pressure, "ambient PRESSURE", "Ambient pressure"},
        {"pressure", pressure, "02", "02"},
        {"pressure", pressure, "4", "4"},
        {"pressure", pressure, "1", "Ambient pressure"},
        {"pressure", pressure, "1 - Ambient pressure", "Ambient pressure"},
        {"pressure", pressure, "3", "Less than ambient pressure"},
        {"pressure", pressure, "3. Less than ambient pressure", "Less than ambient pressure"},
        {"pressure", pressure, "greater than ambient pressure", "Greater than ambient pressure"},
        {"temperature", temperature, "6", "Less than ambient temp. / not cryog"},
        {"temperature", temperature, "7 cryogenic conditions", "Cryogenic conditions"},
        {"temperature", temperature, "cryogenic conditions", "Cryogenic conditions"},
        {"temperature", temperature, "2", "2"},
        {"temperature", temperature, "4", "Ambient temperature"},
        {"temperature", temperature, "4 ambient temperature", "Ambient temperature"},
        {"temperature", temperature, "5", "Greater than ambient temperature"},
        {"temperature", temperature, "5 - greater than ambient temperature", "Greater than ambient temperature"},
        {"temperature", temperature, "6 Less than ambient temp. / not cryog", "Less than ambient temp. / not cryog"},
        {"temperature", temperature, "7", "Cryogenic conditions"},
        {"temperature", temperature, "8", "8"},
        {"weight", weight, "WT", "weight"},
        {"weight", weight, "Vol.", "volume"},
        {"weight", weight, "Weight %", "weight"},
        {"weight", weight, "mass", "mass"},
        {"facility id type", idType, "D&B", "Dun & Bradstreet"},
        {"facility id type", idType, "D-U-N-S", "Dun & Bradstreet"},
        {"facility id type", idType, "Dun and Bradstreet Number", "Dun & Bradstreet"},
        {"facility id type", idType, "SIC Code", "SIC"},
        {"facility id type", idType, "DB", "Dun & Bradstreet"},
        {"facility id type", idType, "D and B", "Dun & Bradstreet"},
        {"facility id type", idType, "DUNS", "Dun & Bradstreet"},
        {"facility id type", idType, "Dun and Bradstreet", "Dun & Bradstreet"},
        {"facility id type", idType, "Dun & Bradstreet", "Dun & Bradstreet"},
        {"facility id type", idType, "sic", "sic"},
        {"facility id type", idType, "naics", "NAICS"},
        {"facility id type", idType, "state id", "State ID"},
        {"contact type", contactType, "Tier 2 Contact", "Tier II Information Contact"},
        {"contact type", contactType, "Facility Emergency Coordinator", "Fac. Emergency Coordinator"},
        {"contact type", contactType, "owner/operator", "Owner / Operator"},
        {"contact type", contactType, "Tier II Contact", "Tier II Information Contact"},
        {"contact type", contactType, "tier 2 information contact", "Tier II Information Contact"},
        {"contact type", contactType, "emergency coordinator", "emergency coordinator"},
        {"contact type", contactType, "fac. emergency coordinator", "Fac. Emergency Coordinator"},
        {"contact type", contactType, "Neighbour", "Neighbour"},
    };
    // Pressure codes 1 to 3 and temperature codes 4 to 7 may be followed by their text. "02",
    // pressure "4", temperature "2" and "8" stay unchanged. Facility ID types gather many Dun &
    // Bradstreet spellings, and "SIC Code" gives "SIC" while bare "sic" stays. Contact types unify
    // the "Tier 2" and "Tier II" forms, while "emergency coordinator" without "fac." stays.
    for (const auto& c : cases)
        EXPECT_EQ(c.correct(c.value), c.expected) << c.corrector << " \"" << c.value << '"';
}

TEST(ImportAutoCorrectCodes, ContactTypesLoseRepeats)
{
    EpcraContact contact;
    contact.contactTypes = {"Billing", "billing", "Owner / Operator", "BILLING"};
    // Repeats are dropped ignoring case, keeping the first spelling and the order of first
    // appearance: "billing" and "BILLING" go, and "Billing" stays ahead of "Owner / Operator".
    InvoraApplication::ImportAutoCorrectContact(contact);
    EXPECT_EQ(contact.contactTypes, (std::vector<std::string>{"Billing", "Owner / Operator"}));
}
