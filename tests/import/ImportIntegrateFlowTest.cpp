// ImportIntegrateFlowTest.cpp
//
// A real XML data-standard file with an attachment folder beside it, staged
// through "ProcessImportFile" and integrated through "IntegrateImportRecords"
// on the built server: "generate" against "Generate", the contact that the
// file brings unchanged, attachment files in attachments/<id>/, the history
// record in "settings", the revalidation after import, and a pass that is
// integrated only once.
#include <fstream>

#include <sqlite3.h>

#include <Poco/File.h>

#include "support/SeededServer.h"
#include "support/SharedLockHolder.h"

namespace importintegrate {
namespace {

// The seeded stored facility and the file's first facility share this identifier, so the staging
// pass reports it among the matching records and the chosen path decides what happens to it.
const char kStored[] = "FAVR2024ABCDEFGH0001";
// The identifier of the file's second facility, which the user's database does not hold.
const char kIncomingOnly[] = "FAVR2024ABCDEFGH0101";
const char kContact[] = "CTVR2024ABCDEFGH0004";

// Two facilities in the file both name kContact under different link identifiers. Only the first
// carries a chemical with a storage location and an attachment named site.pdf. The contact repeats
// the stored contact's names and address but lists one of its two contact types, and the flow test
// expects it to merge into the stored one.
const char kXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<epcraTier2Dataset xmlns="https://invora.example/epcra_tier2/data_standard/v1" version="1.0.0">
<dataset reportyear="2024">
<facilities>
<facility recordid="FAVR2024ABCDEFGH0001">
<facilityName>Plant A</facilityName>
<streetAddress><street>1 Main St</street><city>Austin</city><state>TX</state><zipcode>78701</zipcode></streetAddress>
<county>Travis</county>
<contactIds><contactId linkId="CKVR2024ABCDEFGH0003">CTVR2024ABCDEFGH0004</contactId></contactIds>
<chemicals><chemical recordid="CVVR2024ABCDEFGH0005"><chemName>Ammonia</chemName><casNumber>7664-41-7</casNumber>
<storageLocations><storageLocation recordid="CLVR2024ABCDEFGH0006"><locationDescription>Tank</locationDescription></storageLocation></storageLocations>
</chemical></chemicals>
<attachments><attachment recordid="SKVR2024ABCDEFGH0009"><fileName>site.pdf</fileName></attachment></attachments>
</facility>
<facility recordid="FAVR2024ABCDEFGH0101">
<facilityName>Plant B</facilityName>
<streetAddress><street>9 Side St</street><city>Austin</city><state>TX</state><zipcode>78701</zipcode></streetAddress>
<contactIds><contactId linkId="CKVR2024ABCDEFGH0103">CTVR2024ABCDEFGH0004</contactId></contactIds>
</facility>
</facilities>
<contacts>
<contact recordid="CTVR2024ABCDEFGH0004"><firstName>Ann</firstName><lastName>Lee</lastName>
<mailingAddress><street>2 Elm</street><city>Austin</city><state>TX</state><zipcode>78702</zipcode><country>USA</country></mailingAddress>
<contactTypes><contactType>Emergency Contact</contactType></contactTypes>
</contact>
</contacts>
</dataset>
</epcraTier2Dataset>
)";

class IntegrateFlowTest : public SeededServer {
protected:
    void SetUp() override
    {
        // Seeding and all file writes happen before StartServer, so the server's first view of the
        // data folder already holds them.
        PrepareDataFolder(true);
        // The user's database gets the facility kStored and a contact with the same identifier and
        // address as the file's contact, but with one more contact type.
        SeedData([](sqlite3* db) {
            seed::Facility(db, kStored, "TX");
            EpcraContact contact;
            contact.recordId = kContact;
            contact.firstName = "Ann";
            contact.lastName = "Lee";
            contact.mailingAddress.street = "2 Elm";
            contact.mailingAddress.city = "Austin";
            contact.mailingAddress.state = "TX";
            contact.mailingAddress.zipcode = "78702";
            contact.mailingAddress.country = "USA";
            contact.contactTypes = {"Emergency Contact", "Owner/Operator"};
            seed::Store(db, contact);
        });
        // The stored facility gets an attachment, old.pdf. It stays put under generate and moves
        // to attachments_deleted/<id> when the facility is replaced.
        Poco::File(dataFolder + "/attachments/" + kStored).createDirectories();
        std::ofstream(dataFolder + "/attachments/" + kStored + "/old.pdf") << "old";

        // Beside the XML sits SitePlansTemp/<facility id>/site.pdf, which the flow expects to end
        // up as the incoming facility's attachment.
        importFolder = server.SharedRoot() + "/incoming";
        Poco::File(importFolder + "/SitePlansTemp/" + kStored).createDirectories();
        std::ofstream(importFolder + "/Epcra_Tier2_Data.xml") << kXml;
        std::ofstream(importFolder + "/SitePlansTemp/" + kStored + "/site.pdf") << "site plan";
        StartServer();
    }

    // Reads the whole file as text. A path that cannot be opened yields an empty string, so a
    // missing attachment fails the comparison instead of throwing.
    std::string FileText(const std::string& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Stages the file; the stamp of the pass.
    std::string Process()
    {
        // If the reply lacks the processed action, this returns an empty stamp so that each
        // caller's ASSERT_FALSE(stamp.empty()) stops the test before integrating.
        GenericTreeElement reply =
            server.Ajax("ProcessImportFile", R"({"filePath":")" + importFolder + R"(/Epcra_Tier2_Data.xml"})");
        EXPECT_TRUE(HasAction(reply, "processed-import-file")) << reply.GetAsJson();
        if (!HasAction(reply, "processed-import-file"))
            return "";
        const GenericTreeElement result = FindAction(reply, "processed-import-file").O("result");
        EXPECT_TRUE(result.O("valid").GetAsBoolean()) << result.GetAsJson();
        // The stored facility must be reported as matching, otherwise the choice between generate
        // and replace would have nothing to act on.
        EXPECT_NE(result.O("matchingRecordIds").GetAsJson().find(kStored), std::string::npos) << result.GetAsJson();
        // The stamp names this staging pass and must be handed back unchanged to
        // IntegrateImportRecords, which refuses any other.
        return result.O("importDateTimeStamp").GetAsString(true);
    }

    GenericTreeElement Integrate(const std::string& choice, const std::string& stamp)
    {
        // The file path, choice and stamp are spliced into the JSON text as they are.
        return server.Ajax("IntegrateImportRecords",
                           R"({"filePath":")" + importFolder + R"(/Epcra_Tier2_Data.xml","choice":")" + choice +
                               R"(","importDateTimeStamp":")" + stamp + R"("})");
    }

    std::string importFolder;
};

// Runs the whole flow once for each choice string given by INSTANTIATE_TEST_SUITE_P.
class ChoiceTest : public IntegrateFlowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ChoiceTest, StagedFileIsIntegratedWithItsAttachmentsAndEnteredInTheHistory)
{
    const std::string choice = GetParam();
    // Only the exact lowercase "generate" keeps both facilities. "Generate" takes the replace
    // path, as the in-process choice test also shows.
    const bool generates = choice == "generate";
    const std::string stamp = Process();
    ASSERT_FALSE(stamp.empty());

    GenericTreeElement reply = Integrate(choice, stamp);
    ASSERT_EQ(ActionNames(reply), std::vector<std::string>{"integrated-import-records"}) << reply.GetAsJson();
    const GenericTreeElement action = FindAction(reply, "integrated-import-records");
    EXPECT_EQ(action.O("result").O("choice").GetAsString(true), choice);
    EXPECT_EQ(action.O("result").O("fileName").GetAsString(true), "Epcra_Tier2_Data.xml");
    const GenericTreeElement& history = action.O("result").O("importHistoryRecord");
    EXPECT_EQ(history.O("importDateTime").GetAsString(true), stamp);
    EXPECT_EQ(history.O("fileName").GetAsString(true), "Epcra_Tier2_Data.xml");
    // Both facilities of the file are counted, including the one that matched a stored facility.
    EXPECT_EQ(history.O("numFacilities").GetAsInteger(), 2);
    EXPECT_TRUE(action.HasObjectProperty("totalRecords"));
    EXPECT_TRUE(action.HasObjectProperty("customFields"));

    // Under generate the stored facility stays and both incoming facilities are added, giving 1 +
    // 2 = 3. Under replace the incoming Plant A takes kStored's place beside Plant B, giving 2.
    EXPECT_EQ(Query("SELECT count(*) FROM Facilities"), generates ? "3" : "2");
    // Under generate the stored facility keeps the name the seed gave it. Under replace it holds
    // the file's "Plant A".
    EXPECT_EQ(Query(std::string("SELECT facilityName FROM Facilities WHERE recordId = '") + kStored + "'"),
              generates ? "Facility " + std::string(kStored) : "Plant A");
    // Under generate the incoming Plant A is found by name, since it no longer carries kStored.
    // Its new identifier must share its first eight characters with the file's identifiers.
    const std::string incoming =
        generates ? Query("SELECT recordId FROM Facilities WHERE facilityName = 'Plant A'") : std::string(kStored);
    if (generates) {
        EXPECT_EQ(incoming.substr(0, 8), "FAVR2024");
    }
    // site.pdf follows the incoming facility into the folder of whatever identifier it ends up
    // with.
    EXPECT_EQ(FileText(dataFolder + "/attachments/" + incoming + "/site.pdf"), "site plan");
    // The stored old.pdf stays under attachments/ when generating and is moved under
    // attachments_deleted/ when its facility is replaced.
    EXPECT_EQ(FileText(dataFolder + "/" + (generates ? "attachments/" : "attachments_deleted/") + kStored + "/old.pdf"),
              "old");
    // The file's contact brings nothing new: both incoming facilities are
    // linked to the stored one.
    EXPECT_EQ(Query("SELECT count(*) FROM Contacts"), "1");
    // One link per incoming facility, both pointing at the stored contact. The seed gave the
    // stored facility no link, so the count is 2 on either path.
    EXPECT_EQ(Query(std::string("SELECT count(*) FROM ContactLinks WHERE contactRecordId = '") + kContact + "'"), "2");
    // One history row per successful integration.
    EXPECT_EQ(Query("SELECT count(*) FROM ImportHistory"), "1");

    GenericTreeElement settings = server.Ajax("GetSettings", "{}");
    ASSERT_TRUE(HasAction(settings, "settings")) << settings.GetAsJson();
    // The history record is found through GetSettings by searching its JSON for the stamp.
    EXPECT_NE(FindAction(settings, "settings").O("importHistoryRecords").GetAsJson().find(stamp), std::string::npos)
        << FindAction(settings, "settings").O("importHistoryRecords").GetAsJson() << " " << stamp;

    GenericTreeElement revalidated = server.Ajax("RevalidateDatabaseAfterImport", "{}");
    EXPECT_EQ(ActionNames(revalidated), std::vector<std::string>{"revalidated-database-after-import"});
    // The stored settings JSON is searched for the exact text written after a successful
    // revalidation, including its spacing.
    EXPECT_NE(Query("SELECT json FROM Settings WHERE type = 'settings'").find("\"databaseNeedsRevalidation\": false"),
              std::string::npos);

    // The same pass once more would add its records twice.
    GenericTreeElement again = Integrate(choice, stamp);
    // The second call is refused and adds nothing. The facility count and the single history row
    // show that the records did not arrive twice.
    EXPECT_EQ(ActionNames(again), std::vector<std::string>{"show-error"}) << again.GetAsJson();
    EXPECT_EQ(Query("SELECT count(*) FROM Facilities"), generates ? "3" : "2");
    EXPECT_EQ(Query("SELECT count(*) FROM ImportHistory"), "1");
}

// The two spellings exercise the generate path and the replace path with the same file.
INSTANTIATE_TEST_SUITE_P(GenerateOrReplace, ChoiceTest, ::testing::Values("generate", "Generate"));

TEST_F(IntegrateFlowTest, AnIntegrationThatFailsLeavesTheDatabaseFileAsItWas)
{
    const std::string stamp = Process();
    ASSERT_FALSE(stamp.empty());
    // The user's database refuses the file's chemical, late in the merge.
    sqlite3* db = nullptr;
    // A separate connection adds the trigger while the server runs. It is closed before the byte
    // snapshot, so the snapshot already includes the trigger.
    ASSERT_EQ(sqlite3_open(dataFile.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE INSERT ON Chemicals BEGIN SELECT RAISE(ABORT, "
                           "'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // A byte-for-byte snapshot: a rolled-back integration must leave the database file identical,
    // not merely equal in content.
    const std::string before = readback::FileBytes(dataFile);

    GenericTreeElement reply = Integrate("Generate", stamp);
    ASSERT_EQ(ActionNames(reply), std::vector<std::string>{"show-error"}) << reply.GetAsJson();
    // rfind with position 0 returns 0 only when the message begins with this prefix, so the text
    // that follows it is free.
    EXPECT_EQ(FindAction(reply, "show-error")
                  .O("message")
                  .GetAsString(true)
                  .rfind("An error was encountered while integrating the imported records into the database: ", 0),
              0u);
    EXPECT_EQ(readback::FileBytes(dataFile), before);
    EXPECT_EQ(FileText(dataFolder + "/attachments/" + kStored + "/old.pdf"), "old");
    // The chemical refusal must also keep site.pdf out of the store, and old.pdf must not be moved
    // aside even though "Generate" replaces.
    EXPECT_FALSE(Poco::File(dataFolder + "/attachments/" + kStored + "/site.pdf").exists());
    EXPECT_FALSE(Poco::File(dataFolder + "/attachments_deleted").exists());
}

// An integration whose COMMIT fails, because another program holds a shared
// lock on data.db3, answers an error and leaves the file, the attachments
// and the import history as they were; once the lock is gone the same pass
// integrates on the same server.
TEST_F(IntegrateFlowTest, AnIntegrationWhoseCommitFailsCanBeIntegratedOnceTheLockIsGone)
{
    const std::string stamp = Process();
    ASSERT_FALSE(stamp.empty());
    const std::string before = readback::FileBytes(dataFile);
    {
        // While reader lives, the integration's commit cannot go through. The braces end its
        // lifetime before the checks below, so the retry runs without the lock.
        SharedLockHolder reader(dataFile);
        GenericTreeElement reply = Integrate("Generate", stamp);
        ASSERT_EQ(ActionNames(reply), std::vector<std::string>{"show-error"}) << reply.GetAsJson();
    }
    // The failed commit must leave the same bytes, the same attachments and no attachments_deleted
    // folder as the chemical refusal above.
    EXPECT_EQ(readback::FileBytes(dataFile), before);
    EXPECT_EQ(FileText(dataFolder + "/attachments/" + kStored + "/old.pdf"), "old");
    EXPECT_FALSE(Poco::File(dataFolder + "/attachments/" + kStored + "/site.pdf").exists());
    EXPECT_FALSE(Poco::File(dataFolder + "/attachments_deleted").exists());

    // The same stamp is accepted again because the refused attempt did not use up the staging
    // pass.
    GenericTreeElement reply = Integrate("Generate", stamp);
    ASSERT_EQ(ActionNames(reply), std::vector<std::string>{"integrated-import-records"}) << reply.GetAsJson();
    // "Generate" replaces, so the stored identifier now carries the file's name.
    EXPECT_EQ(Query(std::string("SELECT facilityName FROM Facilities WHERE recordId = '") + kStored + "'"), "Plant A");
    EXPECT_EQ(FileText(dataFolder + "/attachments/" + kStored + "/site.pdf"), "site plan");
    // A single history row: the refused attempt wrote none.
    EXPECT_EQ(Query("SELECT count(*) FROM ImportHistory"), "1");
}

}  // namespace
}  // namespace importintegrate
