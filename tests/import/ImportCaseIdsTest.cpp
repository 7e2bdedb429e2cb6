// ImportCaseIdsTest.cpp
//
// An import file whose ids differ from stored ones only in ASCII letter
// case, staged through "ProcessImportFile" and integrated through
// "IntegrateImportRecords" on the built server: such an id is the stored
// record's, as the database compares ids, and the import treats it as it
// treats the same id. The facility comes back (listed, then replaced or
// given a new id), the contact that brings nothing new is merged, the
// chemical of another owner gets an id of its own, and the database never
// holds two records whose ids differ only in case.
#include <fstream>

#include <Poco/File.h>

#include "support/SeededServer.h"

namespace {

const char kStored[] = "FAVR2024ABCDEFGH0001";
const char kStoredChemical[] = "CVVR2024ABCDEFGH0005";

// The stored facility, contact and chemical in small letters (the contact
// named by its link in a third spelling); the chemical under the file's
// other facility.
const char kXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<epcraTier2Dataset xmlns="https://invora.example/epcra_tier2/data_standard/v1" version="1.0.0">
<dataset reportyear="2024">
<facilities>
<facility recordid="favr2024abcdefgh0001">
<facilityName>Plant A</facilityName>
<streetAddress><street>1 Main St</street><city>Austin</city><state>TX</state><zipcode>78701</zipcode></streetAddress>
<contactIds><contactId linkId="CKVR2024ABCDEFGH0003">CTVR2024abcdefgh0004</contactId></contactIds>
</facility>
<facility recordid="FAVR2024ABCDEFGH0101">
<facilityName>Plant B</facilityName>
<streetAddress><street>9 Side St</street><city>Austin</city><state>TX</state><zipcode>78701</zipcode></streetAddress>
<chemicals><chemical recordid="cvvr2024abcdefgh0005"><chemName>Ammonia</chemName><casNumber>7664-41-7</casNumber>
</chemical></chemicals>
</facility>
</facilities>
<contacts>
<contact recordid="ctvr2024abcdefgh0004"><firstName>Ann</firstName><lastName>Lee</lastName>
<mailingAddress><street>2 Elm</street><city>Austin</city><state>TX</state><zipcode>78702</zipcode><country>USA</country></mailingAddress>
<contactTypes><contactType>Emergency Contact</contactType></contactTypes>
</contact>
</contacts>
</dataset>
</epcraTier2Dataset>
)";

class ImportCaseIds : public SeededServer, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        PrepareDataFolder(true);
        SeedData([](sqlite3* db) {
            seed::Facility(db, kStored, "TX");
            seed::Chemical(db, kStored, kStoredChemical, false);
            EpcraContact contact;
            contact.recordId = "CTVR2024ABCDEFGH0004";
            contact.firstName = "Ann";
            contact.lastName = "Lee";
            contact.mailingAddress.street = "2 Elm";
            contact.mailingAddress.city = "Austin";
            contact.mailingAddress.state = "TX";
            contact.mailingAddress.zipcode = "78702";
            contact.mailingAddress.country = "USA";
            contact.contactTypes = {"Emergency Contact"};
            seed::Store(db, contact);
        });
        importFile = server.SharedRoot() + "/incoming/Epcra_Tier2_Data.xml";
        Poco::File(server.SharedRoot() + "/incoming").createDirectories();
        std::ofstream(importFile) << kXml;
        StartServer();
    }

    std::string importFile;
};

TEST_P(ImportCaseIds, AnIdInOtherCaseIsTheStoredRecordsId)
{
    const std::string choice = GetParam();
    GenericTreeElement reply = server.Ajax("ProcessImportFile", R"({"filePath":")" + importFile + "\"}");
    ASSERT_TRUE(HasAction(reply, "processed-import-file")) << reply.GetAsJson();
    const GenericTreeElement result = FindAction(reply, "processed-import-file").O("result");
    ASSERT_TRUE(result.O("valid").GetAsBoolean()) << result.GetAsJson();
    EXPECT_EQ(result.GetAsJson().find("there is no such contact in the file"), std::string::npos) << result.GetAsJson();
    // The facility comes back; the chemical is another facility's.
    EXPECT_NE(result.O("matchingRecordIds").GetAsJson().find("favr2024abcdefgh0001"), std::string::npos)
        << result.GetAsJson();
    EXPECT_NE(result.O("unrelatedChildRecordIdMatches").GetAsJson().find("cvvr2024abcdefgh0005"),
              std::string::npos)
        << result.GetAsJson();

    reply = server.Ajax("IntegrateImportRecords",
                        R"({"filePath":")" + importFile + R"(","choice":")" + choice +
                            R"(","importDateTimeStamp":")" + result.O("importDateTimeStamp").GetAsString(true) +
                            "\"}");
    ASSERT_EQ(ActionNames(reply), std::vector<std::string>{"integrated-import-records"}) << reply.GetAsJson();
    for (const char* table : {"Facilities", "Contacts", "Chemicals", "ContactLinks"}) {
        const std::string id = std::string(table) == "ContactLinks" ? "linkId" : "recordId";
        EXPECT_EQ(Query("SELECT count(*) - count(DISTINCT lower(" + id + ")) FROM " + table), "0") << table;
    }
    // Replaced, or the stored one kept beside the incoming one under a
    // new id; the contact that brings nothing new merged.
    EXPECT_EQ(Query("SELECT group_concat(facilityName, '|') FROM (SELECT facilityName FROM Facilities "
                    "ORDER BY facilityName)"),
              choice == "replace" ? "Plant A|Plant B" : "Facility FAVR2024ABCDEFGH0001|Plant A|Plant B");
    EXPECT_EQ(Query("SELECT count(*) FROM Contacts"), "1");
    EXPECT_EQ(Query("SELECT group_concat(f.facilityName, '|') FROM ContactLinks l JOIN Facilities f "
                    "ON f.recordId = l.facilityRecordId JOIN Contacts c ON c.recordId = l.contactRecordId"),
              "Plant A");
    EXPECT_EQ(Query("SELECT f.facilityName FROM Chemicals c JOIN Facilities f ON f.recordId = c.parentRecordId "
                    "WHERE c.chemName = 'Ammonia'"),
              "Plant B");
}

INSTANTIATE_TEST_SUITE_P(ReplaceOrGenerate, ImportCaseIds, ::testing::Values("replace", "generate"));

}  // namespace
