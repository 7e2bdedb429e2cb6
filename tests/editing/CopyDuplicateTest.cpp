// CopyDuplicateTest.cpp
//
// "CopyChemical" and the "duplicate-facility" mode of "AddRecord" through
// the running server: the copy flags matched exactly, a refused destination,
// numbered copies with their child rows and the Utah State ID left behind.
#include "RecordChangesFixture.h"

namespace {

using recordchanges::RecordChangesServer;

std::string CopyBody(const std::string& source, const std::string& destination, const std::string& flags)
{
    return R"({"sourceChemicalId":")" + source + R"(","destinationFacilityId":")" + destination + R"(","copyFlags":")" +
        flags + "\"}";
}

TEST_F(RecordChangesServer, CopyChemicalTakesOnlyExactFlags)
{
    const struct {
        const char* flags;
        const char* name;
        const char* locations;
        const char* components;
        const char* liquid;
    } cases[] = {
        {"", "", "0", "0", "0"},
        {"CHEMICAL_INFORMATION", "Water", "0", "0", "0"},
        {"chemical_information, STORAGE_LOCATIONS", "", "0", "0", "0"},
        {"STORAGE_LOCATIONS,MIXTURE_COMPONENTS", "", "1", "1", "0"},
        {"PHYSICAL_STATE_AND_AMOUNTS,CHEMICAL_INFORMATION", "Water", "0", "0", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        GenericTreeElement action = Only(Ajax("CopyChemical", CopyBody("F-A-c1", "F-B", c.flags)), "copied-chemical");
        ASSERT_FALSE(action.IsNull());
        EXPECT_EQ(action.O("result").O("result").GetAsString(false), "SUCCESS");
        const std::string id = action.O("result").O("newChemicalId").GetAsString(false);
        EXPECT_EQ(Query("SELECT parentRecordId || '|' || IFNULL(chemName, '') || '|' || liquid FROM Chemicals "
                        "WHERE recordId = '" +
                        id + "'"),
                  std::string("F-B|") + c.name + "|" + c.liquid);
        EXPECT_EQ(Query("SELECT count(*) FROM StorageLocations WHERE parentRecordId = '" + id + "'"), c.locations);
        EXPECT_EQ(Query("SELECT count(*) FROM MixtureComponents WHERE parentRecordId = '" + id + "'"), c.components);
    }
    EXPECT_EQ(Query("SELECT count(*) FROM StorageLocations WHERE parentRecordId = 'F-A-c1'"), "1");

    const std::string before = Bytes();
    GenericTreeElement refused =
        Only(Ajax("CopyChemical", CopyBody("F-A-c1", "F-MISSING", "CHEMICAL_INFORMATION")), "copied-chemical");
    EXPECT_EQ(refused.O("result").O("result").GetAsString(false),
              "CopyChemical() could not read facility F-MISSING: no facility has this recordId");
    EXPECT_EQ(refused.O("result").O("newChemicalId").GetAsString(false), "");
    EXPECT_EQ(Bytes(), before);
}

TEST_F(RecordChangesServer, TwelveCopiesAreNumberedAndAUtahCopyLosesItsStateId)
{
    GenericTreeElement single = Only(Add("duplicate-facility", "F-A", "", 1), "record-added");
    const std::string singleId = single.O("record").O("recordId").GetAsString(false);
    EXPECT_EQ(Query("SELECT facilityName FROM Facilities WHERE recordId = '" + singleId + "'"),
              "Facility F-A (Duplicate)");
    // Its chemical with the storage location and mixture component, and its links.
    EXPECT_EQ(Query("SELECT count(*) FROM StorageLocations s JOIN Chemicals c ON s.parentRecordId = c.recordId "
                    "WHERE c.parentRecordId = '" +
                    singleId + "'"),
              "1");
    EXPECT_EQ(Query("SELECT count(*) FROM MixtureComponents m JOIN Chemicals c ON m.parentRecordId = c.recordId "
                    "WHERE c.parentRecordId = '" +
                    singleId + "'"),
              "1");
    EXPECT_EQ(Query("SELECT count(*) FROM ContactLinks WHERE facilityRecordId = '" + singleId + "'"), "2");
    // F-A lacked its NAICS row: the source gets its required identifier rows
    // first, so the copy has them too.
    const auto idTypes = [this](const std::string& id) {
        return Query("SELECT group_concat(type, '|') FROM (SELECT type FROM FacilityIds WHERE parentRecordId = '" + id +
                     "' ORDER BY type)");
    };
    for (const std::string& id : {std::string("F-A"), singleId})
        EXPECT_EQ(idTypes(id), "Dun & Bradstreet|NAICS") << id;

    GenericTreeElement many = Only(Add("duplicate-facility", "F-UT", "", 12), "duplicate-records-added");
    EXPECT_EQ(many.O("totalRecords").O("facilities").GetAsInteger(), 5 + 12);
    EXPECT_EQ(Query("SELECT group_concat(n, '|') FROM (SELECT substr(facilityName, 15) AS n FROM Facilities "
                    "WHERE facilityName LIKE 'Facility F-UT (Duplicate%' ORDER BY facilityName)"),
              "(Duplicate #01)|(Duplicate #02)|(Duplicate #03)|(Duplicate #04)|(Duplicate #05)|(Duplicate #06)|"
              "(Duplicate #07)|(Duplicate #08)|(Duplicate #09)|(Duplicate #10)|(Duplicate #11)|(Duplicate #12)");
    EXPECT_EQ(Query("SELECT count(*) FROM FacilityIds f JOIN Facilities p ON f.parentRecordId = p.recordId "
                    "WHERE p.facilityName LIKE '%(Duplicate #%' AND f.type = 'State ID'"),
              "0");
    EXPECT_EQ(Query("SELECT count(*) FROM FacilityIds f JOIN Facilities p ON f.parentRecordId = p.recordId "
                    "WHERE p.facilityName LIKE '%(Duplicate #%' AND f.type = 'NAICS'"),
              "12");

    GenericTreeElement none = Only(Add("duplicate-facility", "F-B", "", 0), "duplicate-records-added");
    EXPECT_EQ(none.O("totalRecords").O("facilities").GetAsInteger(), 5 + 12);
    EXPECT_EQ(idTypes("F-B"), "Dun & Bradstreet|NAICS");

    // The width comes from the count's own digits: 100 copies are 001 to 100.
    Only(Add("duplicate-facility", "F-B", "", 100), "duplicate-records-added");
    EXPECT_EQ(Query("SELECT count(*) || ' ' || min(facilityName) || ' ' || max(facilityName) FROM Facilities "
                    "WHERE facilityName LIKE 'Facility F-B (Duplicate #%'"),
              "100 Facility F-B (Duplicate #001) Facility F-B (Duplicate #100)");
}

}  // namespace
