// RecordFieldsTest.cpp
//
// Rules of the record classes that need no database: field types by module,
// whole-number fields, contact types and their bits, contact comparison,
// display names and the emptiness and range tests of the parts.
#include <gtest/gtest.h>

#include <cmath>

#include "records/DatabaseRecord.h"
#include "records/EpcraContact.h"
#include "records/EpcraFacility.h"
#include "records/EpcraFacilityId.h"
#include "records/EpcraLatLong.h"
#include "records/EpcraPhone.h"
#include "util/GenericTreeElement.h"

TEST(RecordFields, GetFieldType)
{
    // GetFieldType returns -1 for an unknown module ("nothing") and for a field spelled with the
    // wrong case ("PhoneType"). The module name's case does not matter ("FACILITIES"). The same
    // field can get a different code in another module: lastModified gives 3 in contacts but 0 in
    // facilityIds.
    const struct {
        const char* module;
        const char* field;
        int expected;
    } cases[] = {
        {"FACILITIES", "latitude", 1},       {"phones", "phoneType", 0},         {"phones", "PhoneType", -1},
        {"nothing", "recordId", -1},         {"facilities", "manned", 2},        {"facilities", "dateSigned", 3},
        {"facilities", "importDateTime", 3}, {"contacts", "validationFlags", 1}, {"contacts", "lastModified", 3},
        {"facilityIds", "lastModified", 0},  {"chemicals", "daysOnSite", 1},     {"stateFieldsFacilities", "bool03", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DatabaseRecord::GetFieldType(c.module, c.field), c.expected) << c.module << "." << c.field;
    // Of the three named kinds, only kFieldNumeric counts as numeric, so IsNumericType cannot be
    // used to catch booleans or dates.
    EXPECT_TRUE(DatabaseRecord::IsNumericType(DatabaseRecord::kFieldNumeric));
    EXPECT_FALSE(DatabaseRecord::IsNumericType(DatabaseRecord::kFieldBoolean));
    EXPECT_FALSE(DatabaseRecord::IsNumericType(DatabaseRecord::kFieldDate));
}

TEST(RecordFields, IsIntegerField)
{
    // Unlike GetFieldType, this lookup matches the module name with case, so "Facilities" fails.
    // For the state-field modules the answer depends on the state. number04 of
    // stateFieldsFacilities is a whole number in NC but not in IN. number02 of
    // stateFieldsChemicals is whole in VT but not in TX.
    const struct {
        const char* module;
        const char* field;
        const char* state;
        bool expected;
    } cases[] = {
        {"facilities", "maxNumOccupants", "", true},
        {"Facilities", "maxNumOccupants", "", false},
        {"chemicals", "daysOnSite", "TX", true},
        {"chemicals", "maxAmount", "TX", false},
        {"stateFieldsFacilities", "number03", "IN", true},
        {"stateFieldsFacilities", "number04", "IN", false},
        {"stateFieldsFacilities", "number04", "NC", true},
        {"stateFieldsFacilities", "number02", "NM", true},
        {"stateFieldsFacilities", "number01", "NM", false},
        {"stateFieldsChemicals", "number04", "GA", true},
        {"stateFieldsChemicals", "number01", "GA", false},
        {"stateFieldsChemicals", "number02", "VT", true},
        {"stateFieldsChemicals", "number04", "VT", false},
        {"stateFieldsChemicals", "number02", "TX", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DatabaseRecord::IsIntegerField(c.module, c.field, c.state), c.expected)
            << c.module << "." << c.field << " " << c.state;
}

TEST(RecordFields, ContactTypesStoredFormAndBits)
{
    // In the stored form each type sits between pipes, so neighbouring types meet as "||". Blank
    // entries such as "| |" are dropped, a string with no pipes is taken as one type, and "^" also
    // separates types.
    const struct {
        const char* stored;
        std::vector<std::string> types;
    } parses[] = {
        {"|Owner / Operator||Billing|", {"Owner / Operator", "Billing"}},
        {"||", {}},
        {"", {}},
        {"| |", {}},
        {"Billing", {"Billing"}},
        {"|A^B|", {"A", "B"}},
    };
    for (const auto& c : parses) {
        // The vector starts with a stray entry so each case shows that GetContactTypes replaces
        // the output rather than appending to it.
        std::vector<std::string> types = {"left over"};
        EpcraContact::GetContactTypes(c.stored, types);
        EXPECT_EQ(types, c.types) << '"' << c.stored << '"';
    }
    // Writing reverses the parse: each type is wrapped in pipes and the pieces are joined with
    // nothing between. No types gives the empty string, not "||".
    EXPECT_EQ(EpcraContact::GetContactTypesString({"Owner / Operator", "Billing"}), "|Owner / Operator||Billing|");
    EXPECT_EQ(EpcraContact::GetContactTypesString({}), "");

    // Lookup ignores case but not spacing. Dropping the spaces around the slash, or adding a
    // leading space, both give 0.
    EXPECT_EQ(EpcraContact::GetContactTypeForString("owner / operator"), 16);
    EXPECT_EQ(EpcraContact::GetContactTypeForString("Owner/Operator"), 0);
    EXPECT_EQ(EpcraContact::GetContactTypeForString(" Billing"), 0);
    EpcraContact contact;
    contact.contactTypes = {"Submitter", "Tier II Information Contact", "Owner / Operator"};
    // With the 16 of Owner / Operator found above, the other two types supply the remaining 768 of
    // the 784.
    EXPECT_EQ(contact.GetCombinedContactTypes(), 784);
    contact.contactTypes = {"Other", "other", "Billing", "OTHER"};
    // Duplicates are found ignoring case. The first spelling and the order of first appearance
    // survive, so "other" and "OTHER" go and "Other" stays ahead of "Billing".
    contact.RemoveDuplicateContactTypes();
    EXPECT_EQ(contact.contactTypes, (std::vector<std::string>{"Other", "Billing"}));
}

TEST(RecordFields, ContactEqualsLooksOneWay)
{
    // Equals is one-way. It asks whether this contact's types and phones are found in the other
    // contact. So a contact with fewer types or phones equals one with more, but not the reverse.
    // Names are compared with case, so "LEE" differs from "Lee".
    EpcraContact billing;
    billing.lastName = "Lee";
    billing.contactTypes = {"Billing"};
    EpcraContact both = billing;
    both.contactTypes = {"Billing", "Other"};
    EXPECT_TRUE(billing.Equals(both));
    EXPECT_FALSE(both.Equals(billing));
    EpcraContact upper = billing;
    upper.lastName = "LEE";
    EXPECT_FALSE(billing.Equals(upper));
    EpcraContact withPhone = billing;
    EpcraPhone phone;
    phone.phoneType = "Cell";
    phone.phoneNumber = "555";
    withPhone.phones.push_back(phone);
    EXPECT_FALSE(withPhone.Equals(billing));
    EXPECT_TRUE(billing.Equals(withPhone));
    withPhone.mailingAddress.city = "Springfield ";
    EXPECT_FALSE(withPhone.Equals(billing));
}

TEST(RecordFields, DisplayNamesAndEmptiness)
{
    // A name joins the two parts with one space and leaves out an empty part. Whitespace-only
    // parts are not trimmed, so " " and "\t" give " \t". Phones follow the same rule, using type
    // and number.
    const struct {
        const char* first;
        const char* second;
        const char* contactName;
        const char* phoneName;
    } names[] = {
        {"Ann", "Lee", "Ann Lee", "Ann Lee"},
        {"", "Lee", "Lee", "Lee"},
        {"Ann", "", "Ann", "Ann"},
        {" ", "\t", " \t", " \t"},
    };
    for (const auto& c : names) {
        EpcraContact contact;
        contact.firstName = c.first;
        contact.lastName = c.second;
        EXPECT_EQ(contact.GetName(), c.contactName) << c.first << "|" << c.second;
        EpcraPhone phone;
        phone.phoneType = c.first;
        phone.phoneNumber = c.second;
        EXPECT_EQ(phone.GetName(), c.phoneName) << c.first << "|" << c.second;
    }

    // A facility id's name is "type id". With a blank type and an empty id it falls back to the
    // description.
    EpcraFacilityId id;
    id.SetType("NAICS");
    id.id = "325188";
    EXPECT_EQ(id.GetName(), "NAICS 325188");
    id.type = " ";
    id.id = "";
    id.description = "described";
    EXPECT_EQ(id.GetName(), "described");
    id.description = " ";
    // IsEmpty ignores recordId and counts whitespace as empty, so an id whose only content is its
    // record identifier is empty.
    id.recordId = "FI1";
    EXPECT_TRUE(id.IsEmpty());
    // SetType keeps "DUNS" and " D-U-N-S" exactly as given and maps only "d-u-n-s" to "Dun &
    // Bradstreet".
    for (const char* kind : {"DUNS", " D-U-N-S", "d-u-n-s"}) {
        id.SetType(kind);
        EXPECT_EQ(id.type, std::string(kind) == "d-u-n-s" ? "Dun & Bradstreet" : kind) << kind;
    }

    // Whitespace-only types and phone numbers leave a contact empty, but one real character in the
    // zipcode does not.
    EpcraContact blank;
    blank.contactTypes = {" "};
    blank.phones.resize(1);
    blank.phones[0].phoneNumber = "\t";
    EXPECT_TRUE(blank.IsEmpty());
    blank.mailingAddress.zipcode = "x";
    EXPECT_FALSE(blank.IsEmpty());
    // A freshly built facility is already not empty, unlike a fresh contact.
    EXPECT_FALSE(EpcraFacility().IsEmpty());
}

TEST(RecordFields, CoordinatesEmptyCompleteValid)
{
    // A point is empty only when both coordinates hold the empty marker. One set coordinate makes
    // it neither empty nor complete. The range ends are inclusive: 90, -180 is valid but 90.0001
    // is not. NAN counts as present, so that point is complete but invalid.
    const struct {
        double latitude;
        double longitude;
        bool empty, complete, valid;
    } cases[] = {
        {EMPTY_NUMERIC_VALUE, EMPTY_NUMERIC_VALUE, true, false, false},
        {90, -180, false, true, true},
        {90.0001, 0, false, true, false},
        {10, EMPTY_NUMERIC_VALUE, false, false, false},
        {NAN, 0, false, true, false},
    };
    for (const auto& c : cases) {
        EpcraLatLong point;
        point.latitude = c.latitude;
        point.longitude = c.longitude;
        EXPECT_EQ(point.IsEmpty(), c.empty) << c.latitude << "," << c.longitude;
        EXPECT_EQ(point.IsComplete(), c.complete) << c.latitude << "," << c.longitude;
        EXPECT_EQ(point.IsValid(), c.valid) << c.latitude << "," << c.longitude;
    }
    // A coordinate pair has no table or columns of its own; its values are stored as columns of
    // its owner's row, such as the facility's latitude and longitude.
    EXPECT_EQ(EpcraLatLong().GetTableName(), "");
    EXPECT_TRUE(EpcraLatLong().GetFieldNames().empty());

    // The node lacks the country key that the mailing address carries in facility JSON.
    // SetFromJson throws on it, yet fields read before it, such as zipcode, are already set.
    EpcraMailingAddress address;
    GenericTreeElement node(GENERIC_TREE_OBJECT);
    for (const char* key : {"street", "city", "state", "zipcode"})
        node.SetObjectPropertyS(key, key);
    EXPECT_THROW(address.SetFromJson(node), std::runtime_error);
    EXPECT_EQ(address.zipcode, "zipcode");
}
