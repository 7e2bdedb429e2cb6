// ValidationCoreContactRulesTest.cpp
//
// The contact rules as one table: for each rule a contact that breaks it and
// one that passes, with the exact flags, special types and field names, the
// states of the contact's facilities given directly.
#include <gtest/gtest.h>

#include "support/RecordDatabaseFixture.h"
#include "database/Cache.h"
#include "records/EpcraContact.h"
#include "validation/ValidationProblemTypes.h"

namespace {

using Problem = DatabaseRecord::ValidationProblem;

// One expected finding, matched by position against what Validate returns; its flags, specialType
// and fieldName are compared.
struct Expected {
    uint32_t flags;
    uint32_t specialType;
    const char* fieldName;
    int submoduleItemIndex;
};

// Every test starts with one facility, F1 in TX, and a link L1 from contact id "linked" to it. A
// contact therefore keeps or loses its facility through its recordId alone.
class ContactRules : public RecordDatabaseFixture {
protected:
    void SetUp() override
    {
        RecordDatabaseFixture::SetUp();
        Exec("INSERT INTO facilities (recordId, streetAddressState) VALUES ('F1', 'TX')");
        // Contact id "linked" is the one Person gives. The unlinked case expects special type 399,
        // which the name table in the core test prints as VPST_ORPHAN_CONTACT.
        Exec("INSERT INTO contactLinks (linkId, contactRecordId, facilityRecordId) "
             "VALUES ('L1', 'linked', 'F1')");
        // The cache is cleared after seeding and again in TearDown. The second test also clears it
        // after changing a facility row, so each test reads the rows it wrote.
        Cache::ClearCachesRelatedToModule("");
    }
    void TearDown() override
    {
        Cache::ClearCachesRelatedToModule("");
        RecordDatabaseFixture::TearDown();
    }
};

// Builds a contact that passes the name, title and e-mail rules and carries id "linked". Only its
// types vary, so each row can break one rule with one change or one helper.
EpcraContact Person(std::vector<std::string> types)
{
    EpcraContact contact;
    contact.recordId = "linked";
    contact.contactTypes = std::move(types);
    contact.firstName = "Ann";
    contact.lastName = "Lee";
    contact.title = "Manager";
    contact.email = "ann@example.com";
    return contact;
}

// Appends one phone per listed type, in list order, all with the same number. The contact is taken
// and returned by value, so nesting helpers never alters a contact already built.
EpcraContact WithPhones(EpcraContact contact, std::vector<std::string> phoneTypes)
{
    for (size_t i = 0; i < phoneTypes.size(); ++i) {
        EpcraPhone phone;
        phone.phoneType = phoneTypes[i];
        phone.phoneNumber = "555-0100";
        contact.phones.push_back(phone);
    }
    return contact;
}

// Street and city are fixed; state, ZIP and country come from the caller. An empty state or
// country builds the abroad and missing-country rows.
EpcraContact WithAddress(EpcraContact contact, const char* state, const char* zip, const char* country)
{
    contact.mailingAddress.street = "1 Main Street";
    contact.mailingAddress.city = "Springfield";
    contact.mailingAddress.state = state;
    contact.mailingAddress.zipcode = zip;
    contact.mailingAddress.country = country;
    return contact;
}

TEST_F(ContactRules, EachRuleBreaksAndPasses)
{
    // The one contact whose recordId has no row in contactLinks; its row also passes no states.
    EpcraContact unlinked = Person({"Other"});
    unlinked.recordId = "unlinked";
    EpcraContact blankType = Person({"  "});
    EpcraContact parentWithName = Person({"Parent Company"});
    EpcraContact owner = WithPhones(WithAddress(Person({"Owner / Operator"}), "TX", "12345", "USA"), {"Business"});
    // These are copies, so owner and carrier stay unchanged for their own rows.
    EpcraContact ownerWithDb = owner;
    ownerWithDb.parentCompanyDunAndBradstreet = "123456789";
    EpcraContact carrier = WithAddress(Person({"Chemical Carrier"}), "TX", "12345", "USA");
    EpcraContact carrierNoName = carrier;
    carrierNoName.lastName = "";
    EpcraContact noEmail = WithPhones(Person({"Tier II Information Contact"}), {"Business"});
    // A lone space is expected to count as no e-mail. The row wants a missing-value finding on
    // email (flags 256), not the 512 a malformed address gets.
    noEmail.email = " ";
    EpcraContact badEmail = Person({"Other"});
    badEmail.email = "not an address";
    EpcraContact countryOnly = Person({"Other"});
    countryOnly.mailingAddress.country = "USA";
    EpcraContact phoneNoType = WithPhones(Person({"Other"}), {" "});
    // The type is a space and the number is empty, so both phone fields are flagged with special
    // type 0: flags 1 on phoneType, then 256 on phoneNumber.
    phoneNoType.phones[0].phoneNumber = "";

    // Each row gives the facility states directly instead of reading them from F1, and lists
    // findings in the order Validate must produce them. The two rows with information and owner
    // types swapped differ only in order, yet expect 303 versus 302.
    const struct {
        const char* name;
        EpcraContact contact;
        std::set<std::string> states;
        std::vector<Expected> expected;
    } cases[] = {
        {"emergency, one 24-hour phone in lower case",
         WithPhones(Person({"Emergency Contact"}), {"24-hour"}),
         {"TX"},
         {{256, 305, "", 0}}},
        {"emergency, two phones with a 24-hour one",
         WithPhones(Person({"Emergency Contact"}), {"24-Hour", "Business"}),
         {"TX"},
         {}},
        {"information then owner, no phones",
         WithAddress(Person({"Tier II Information Contact", "Owner / Operator"}), "TX", "12345", "USA"),
         {"TX"},
         {{256, 303, "", 0}}},
        {"owner then information, no phones",
         WithAddress(Person({"Owner / Operator", "Tier II Information Contact"}), "TX", "12345", "USA"),
         {"TX"},
         {{256, 302, "", 0}}},
        {"information, owner and emergency, no phones",
         WithAddress(Person({"Tier II Information Contact", "Owner / Operator", "Emergency Contact"}), "TX", "12345",
                     "USA"),
         {"TX"},
         {{256, 305, "", 0}, {256, 304, "", 0}}},
        {"carrier of a Maine facility, no phones", carrier, {"ME"}, {{256, 304, "", 0}}},
        {"carrier elsewhere, no phones", carrier, {"TX"}, {{256, 305, "", 0}, {256, 304, "", 0}}},
        {"carrier without last name",
         WithPhones(carrierNoName, {"24-Hour", "Business"}),
         {"TX"},
         {{256, 0, "lastName", 0}}},
        {"submitter outside Maine", Person({"Submitter"}), {"TX"}, {}},
        {"submitter in Maine", Person({"Submitter"}), {"ME"}, {{256, 310, "", 0}}},
        {"owner in Rhode Island without 24-hour phone", owner, {"RI"}, {{256, 304, "", 0}}},
        {"owner outside Rhode Island", owner, {"TX"}, {}},
        {"four-digit ZIP for Rhode Island",
         WithAddress(Person({"Other"}), "RI", "1234", "USA"),
         {"RI"},
         {{512, 168, "mailingAddressZipcode", 0}}},
        {"four-digit ZIP elsewhere",
         WithAddress(Person({"Other"}), "TX", "1234", "USA"),
         {"TX"},
         {{2, 120, "mailingAddressZipcode", 0}}},
        {"four-digit ZIP abroad", WithAddress(Person({"Other"}), "", "1234", "Canada"), {"TX"}, {}},
        {"USA with state XX",
         WithAddress(Person({"Other"}), "XX", "12345", "USA"),
         {"TX"},
         {{1024, 0, "mailingAddressState", 0}}},
        {"USA with state PR", WithAddress(Person({"Other"}), "PR", "12345", "USA"), {"TX"}, {}},
        {"state TX without country",
         WithAddress(Person({"Other"}), "TX", "12345", ""),
         {"TX"},
         {{1024, 312, "mailingAddressCountry", 0}}},
        {"state PR without country", WithAddress(Person({"Other"}), "PR", "12345", ""), {"TX"}, {}},
        {"only the country", countryOnly, {"TX"}, {{1, 311, "mailingAddressCountry", 0}}},
        {"empty type and Other", Person({"", "Other"}), {"TX"}, {}},
        {"one type of two spaces", blankType, {"TX"}, {{256, 0, "contactType", 0}}},
        {"Other twice", Person({"Other", "Other"}), {"TX"}, {{2, 309, "", 0}}},
        {"only Parent Company with a first name", parentWithName, {"TX"}, {{2, 314, "", 0}}},
        {"Parent Company and Other", Person({"Parent Company", "Other"}), {"TX"}, {}},
        {"D&B on an owner", ownerWithDb, {"TX"}, {{256, 308, "", 0}}},
        {"tier II contact without e-mail", noEmail, {"TX"}, {{256, 0, "email", 0}}},
        {"optional e-mail malformed", badEmail, {"TX"}, {{512, 0, "email", 0}}},
        {"phone without type and number", phoneNoType, {"TX"}, {{1, 0, "phoneType", 0}, {256, 0, "phoneNumber", 0}}},
        {"unlinked contact", unlinked, {}, {{1, 399, "", 0}}},
        {"nothing but a link", EpcraContact(), {}, {{1, 301, "", 0}}},
    };
    for (const auto& c : cases) {
        EpcraContact contact = c.contact;
        // Rows built from a bare EpcraContact get the linked id here. The last row thus has a link
        // and nothing else, and expects the single finding 301.
        if (contact.recordId.empty())
            contact.recordId = "linked";
        std::vector<Problem> problems;
        ChildRecordOrder order;
        // States come from the row, not from F1. That is why the Maine and Rhode Island rows can
        // differ while the database says TX.
        contact.Validate(db, problems, order, c.states, false, false);
        // An ASSERT here ends the whole test, so rows after the first count mismatch are not
        // reached. The row name in the message tells which one failed.
        ASSERT_EQ(problems.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < problems.size(); ++i) {
            // Every finding from a contact is expected under module contacts with no custom text.
            EXPECT_EQ(problems[i].module, "contacts") << c.name;
            EXPECT_EQ(problems[i].flags, c.expected[i].flags) << c.name << " #" << i;
            EXPECT_EQ(problems[i].specialType, c.expected[i].specialType) << c.name << " #" << i;
            EXPECT_EQ(problems[i].fieldName, c.expected[i].fieldName) << c.name << " #" << i;
            EXPECT_EQ(problems[i].customText, "") << c.name;
        }
    }
}

TEST_F(ContactRules, StatesComeFromTheLinkedFacilitiesAndFlagsAreStored)
{
    // F1's state is rewritten in lower case. Only TX is passed to Validate, yet the RI ZIP error
    // is expected; the test's name credits this rule to the linked facility.
    Exec("UPDATE facilities SET streetAddressState = 'ri' WHERE recordId = 'F1'");
    // Cleared again so the updated row is read.
    Cache::ClearCachesRelatedToModule("");
    EpcraContact contact = WithAddress(Person({"Other"}), "RI", "1234", "USA");
    std::vector<Problem> problems;
    ChildRecordOrder order;
    contact.Validate(db, problems, order, "TX", false, false);
    ASSERT_EQ(problems.size(), 1u);
    // This is the same finding the table's four-digit Rhode Island row gets when RI is passed
    // directly.
    EXPECT_EQ(problems[0].specialType, VPST_RI_ZIPCODE_MISFORMATTED_ERROR);

    // Stored alone, an unlinked contact's lone warning becomes flags 4.
    EpcraContact unlinked = Person({"Other"});
    unlinked.recordId = "unlinked";
    // Stored under id unlinked, which has no row in contactLinks.
    ASSERT_EQ(unlinked.AddToDatabase(db), "ok");
    EpcraContact read;
    read.keyField1 = "recordId";
    read.keyValue1 = "unlinked";
    // The record is read back by key before its flags are updated, so the flags are computed on
    // the stored copy.
    ASSERT_EQ(read.ReadFromDatabase(db, true), "ok");
    problems.clear();
    // Writes validationFlags for the record. The expected 4 matches the stored-flag table in the
    // core test, where a lone 1 becomes 4.
    ASSERT_EQ(read.UpdateValidationFlags(db, problems, order, "", false), "ok");
    EXPECT_EQ(Column("SELECT validationFlags FROM contacts WHERE recordId = 'unlinked'"),
              std::vector<std::string>{"4"});
}

}  // namespace
