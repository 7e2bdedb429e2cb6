// ChildRecordOrderTest.cpp
//
// Display order of child records (identifiers with Dun & Bradstreet and
// NAICS first, attachments, chemicals, phones, contacts for the report) and
// a facility read with all its children and sent as JSON in that order.
#include "support/RecordDatabaseFixture.h"
#include "records/ChildRecordOrder.h"
#include "records/DatabaseRecordHolder.h"
#include "records/EpcraContact.h"
#include "records/EpcraFacility.h"
#include "util/GenericTreeElement.h"

namespace {

// Builds an identifier under facility FA1, so the same helper serves the in-memory sort and the
// database test below, where records added with it are read back as children of FA1.
EpcraFacilityId Id(const char* recordId, const char* type, const char* id)
{
    EpcraFacilityId record;
    record.parentRecordId = "FA1";
    record.recordId = recordId;
    record.type = type;
    record.id = id;
    return record;
}

// Builds a chemical under FA1 with only the fields the chemical order looks at: name and max
// amount code.
EpcraChemical Chemical(const char* recordId, const char* name, const char* code)
{
    EpcraChemical chemical;
    chemical.parentRecordId = "FA1";
    chemical.recordId = recordId;
    chemical.chemName = name;
    chemical.maxAmountCode = code;
    return chemical;
}

}  // namespace

TEST(ChildRecordOrder, FacilityIdentifiersAttachmentsAndChemicals)
{
    EpcraFacility facility;
    facility.facilityIds = {Id("I1", "TRI", "1"), Id("I2", "NAICS", "9"), Id("I3", "Dun & Bradstreet", "5"),
                            Id("I4", "RMP", "1"), Id("I5", "NAICS", "1")};
    facility.attachments.resize(3);
    // The empty file name is expected last (AT1), which agrees with CompareText placing empty text
    // after any non-empty text.
    const char* files[] = {"b.pdf", "", "A.pdf"};
    for (int i = 0; i < 3; ++i) {
        facility.attachments[i].recordId = "AT" + std::to_string(i);
        facility.attachments[i].fileName = files[i];
    }
    // Expected C3, C2, C1, C0: names compare ignoring case, so the three acids tie and come before
    // Base, and the ties break on amount code as a number with empty first, "" < "9" < "10".
    facility.chemicals = {Chemical("C1", "acid", "10"), Chemical("C2", "Acid", "9"), Chemical("C3", "acid", ""),
                          Chemical("C0", "Base", "1")};
    ChildRecordOrder order;
    // An entry under a key that a facility does not sort must survive SortChildRecords untouched.
    order["other"] = {"kept"};
    facility.SortChildRecords(order);
    // Sorted by type then id, the first NAICS and the first Dun & Bradstreet
    // moved to the front; the second NAICS keeps its sorted place before RMP.
    EXPECT_EQ(order["facilityIds"], (std::vector<std::string>{"I3", "I5", "I2", "I4", "I1"}));
    EXPECT_EQ(order["attachments"], (std::vector<std::string>{"AT2", "AT0", "AT1"}));
    EXPECT_EQ(order["chemicals"], (std::vector<std::string>{"C3", "C2", "C1", "C0"}));
    EXPECT_EQ(order["other"], std::vector<std::string>{"kept"});

    EpcraFacility lowerCase;
    // "naics" sorting before "TRI" shows that the type comparison ignores case, while the move to
    // the front needs exactly "NAICS".
    lowerCase.facilityIds = {Id("I1", "TRI", "1"), Id("I2", "naics", "1")};
    lowerCase.SortChildRecords(order);
    EXPECT_EQ(order["facilityIds"], (std::vector<std::string>{"I2", "I1"}));  // sorted, not moved
    // The same order object is reused, so lists from the first facility are overwritten; this
    // facility has no chemicals, and its list comes back empty.
    EXPECT_TRUE(order["chemicals"].empty());
}

TEST(ChildRecordOrder, PhonesAndContacts)
{
    EpcraContact contact;
    // Expected P3, P1, P2: Business sorts before Cell, and the two Cell phones with the same
    // number break their tie on record id.
    const char* phones[][3] = {{"P2", "Cell", "555"}, {"P1", "Cell", "555"}, {"P3", "Business", ""}};
    for (const auto& p : phones) {
        EpcraPhone phone;
        phone.recordId = p[0];
        phone.phoneType = p[1];
        phone.phoneNumber = p[2];
        contact.phones.push_back(phone);
    }
    ChildRecordOrder order;
    contact.SortChildRecords(order);
    EXPECT_EQ(order["phones"], (std::vector<std::string>{"P3", "P1", "P2"}));

    std::vector<EpcraContact> contacts(3);
    // Expected C3, C2, C1: the empty last name goes last, C2 and C3 tie on last and first name
    // ignoring case, and title "A" before "Z" decides between them.
    const char* people[][4] = {{"C1", "", "Ann", ""}, {"C2", "Lee", "Ann", "Z"}, {"C3", "lee", "ann", "A"}};
    for (int i = 0; i < 3; ++i) {
        contacts[i].recordId = people[i][0];
        contacts[i].lastName = people[i][1];
        contacts[i].firstName = people[i][2];
        contacts[i].title = people[i][3];
    }
    // SortContactRecords is static and reorders the vector in place, unlike SortChildRecords,
    // which fills a ChildRecordOrder.
    EpcraFacility::SortContactRecords(contacts);
    EXPECT_EQ(contacts[0].recordId, "C3");
    EXPECT_EQ(contacts[1].recordId, "C2");
    EXPECT_EQ(contacts[2].recordId, "C1");
}

TEST(ChildRecordOrder, CompareKeys)
{
    // 10.2 and 10.7 differ by less than 1 and tie, while 10.2 and 11.3 differ by 1.1 and do not.
    EXPECT_EQ(ChildOrder::CompareAmount(10.2, 10.7), 0);
    EXPECT_EQ(ChildOrder::CompareAmount(10.2, 11.3), -1);
    // Amounts that differ by exactly 1 no longer tie, in either order.
    EXPECT_EQ(ChildOrder::CompareAmount(11, 10), 1);
    EXPECT_EQ(ChildOrder::CompareAmount(10, 11), -1);
    // An empty amount sorts before zero.
    EXPECT_EQ(ChildOrder::CompareAmount(EMPTY_NUMERIC_VALUE, 0), -1);
    // Codes compare as numbers, "9" before "10", and empty before any code.
    EXPECT_EQ(ChildOrder::CompareCode("9", "10"), -1);
    EXPECT_EQ(ChildOrder::CompareCode("", "1"), -1);
    EXPECT_EQ(ChildOrder::CompareText("", "a"), 1);
    // Text ignores case here, so only the digits decide, 1 before 2.
    EXPECT_EQ(ChildOrder::CompareText("tank 1", "Tank 2"), -1);
    // A record id that is a prefix of another sorts first.
    EXPECT_EQ(ChildOrder::CompareRecordId("AB", "ABC"), -1);
}

class FacilityChildrenTest : public RecordDatabaseFixture {};

TEST_F(FacilityChildrenTest, FacilityReadsAllChildrenAndSendsThemInDisplayOrder)
{
    EpcraFacility facility;
    facility.recordId = "FA1";
    facility.facilityName = "Plant";
    // The adds pass a null connection, and the holder's read below, also with a null connection,
    // finds these rows, so both go to the same database.
    ASSERT_EQ(facility.AddToDatabase(nullptr), "ok");
    for (const char* id : {"PH1", "PH2"}) {
        EpcraPhone phone;
        phone.parentRecordId = "FA1";
        phone.recordId = id;
        phone.phoneNumber = id;
        ASSERT_EQ(phone.AddToDatabase(nullptr), "ok");
    }
    // Stored out of display order. Sorting by type gives Dun & Bradstreet, EIN, NAICS; the first
    // Dun & Bradstreet and the first NAICS then move to the front, so the JSON expects I2, I1, I3.
    for (const auto& id : {Id("I1", "NAICS", "325"), Id("I2", "Dun & Bradstreet", "1"), Id("I3", "EIN", "0")})
        ASSERT_EQ(EpcraFacilityId(id).AddToDatabase(nullptr), "ok");
    // Each chemical gets one storage location keyed to its own record id, so the read must nest
    // the location under the right chemical; Argon (C2) is then expected first by name.
    for (auto chemical : {Chemical("C1", "Zinc", "1"), Chemical("C2", "Argon", "2")}) {
        EpcraStorageLocation location;
        location.parentRecordId = chemical.recordId;
        location.recordId = std::string("SL-") + chemical.recordId;
        ASSERT_EQ(chemical.AddToDatabase(nullptr), "ok");
        ASSERT_EQ(location.AddToDatabase(nullptr), "ok");
    }
    EpcraStateFieldsFacilities stateFields;
    stateFields.parentRecordId = "FA1";
    stateFields.state = "IN";
    ASSERT_EQ(stateFields.AddToDatabase(nullptr), "ok");

    DatabaseRecordHolder holder("facilities", ListedRecord("FA1"));
    ASSERT_EQ(holder.Read(nullptr, true), "ok");  // two phones: the first is used, and logged
    auto& read = static_cast<EpcraFacility&>(*holder.GetRecord());
    EXPECT_EQ(read.phone.recordId, "PH1");
    EXPECT_EQ(read.stateFieldsFacilities.state, "IN");
    ChildRecordOrder order;
    // The JSON checked below is expected in the display order after this call.
    read.SortChildRecords(order);

    GenericTreeElement node;
    read.GetAsJson(node);
    std::vector<std::string> ids;
    for (int i = 0; i < node.O("facilityIds").GetArraySize(); ++i)
        ids.push_back(node.O("facilityIds").GetArrayElement(i).O("recordId").GetAsString(true));
    EXPECT_EQ(ids, (std::vector<std::string>{"I2", "I1", "I3"}));
    const GenericTreeElement& chemicals = node.O("chemicals");
    ASSERT_EQ(chemicals.GetArraySize(), 2);
    EXPECT_EQ(chemicals.GetArrayElement(0).O("chemName").GetAsString(true), "Argon");
    EXPECT_EQ(chemicals.GetArrayElement(0).O("storageLocations").GetArraySize(), 1);
    EXPECT_EQ(node.O("stateFieldsFacilities").O("state").GetAsString(true), "IN");
    EXPECT_EQ(node.O("phone").O("recordId").GetAsString(true), "PH1");
}
