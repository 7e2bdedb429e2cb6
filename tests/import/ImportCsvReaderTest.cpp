// ImportCsvReaderTest.cpp
//
// The CSV and MER file-set reader driven on real file sets in a temporary
// folder: header problems, row problems with their line numbers, identifiers,
// encodings, the differences between the two forms, and what is staged.
#include "ImportCsvFixture.h"
#include "support/TempFolder.h"
#include "util/TextCompare.h"

#include <algorithm>

#include <Poco/File.h>

namespace importcsv {

namespace {

const char* const kFacility1 = "FAVR2024AAAAAAAAAAA1";
const char* const kFacility2 = "FAVR2024AAAAAAAAAAA2";

}  // namespace

// The export's own headers are the columns the import must accept: a set of
// headers only reads without a single problem.
TEST_F(ImportCsvReaderTest, ExportedHeadersReadWithoutProblems)
{
    WriteExportedHeaders();
    EXPECT_EQ(Read("csv"), "ok");
    EXPECT_TRUE(AllProblems().empty()) << ::testing::PrintToString(AllProblems());
}

TEST_F(ImportCsvReaderTest, HeaderProblems)
{
    const struct {
        const char* fileType;
        const char* header;
        ImportProblemType category;
        const char* problem;  // "line: text"
        bool stops;
    } cases[] = {
        {"csv", "Name,ReportYear\n", kImportProblemFileNotFound,
         "0: Facilities: the file Tier2Facilities.csv does not contain the required field \"RecordId\"", true},
        {"csv", "RecordId,Color\n", kImportProblemUnrecognizedField,
         "1: Facilities: in file Tier2Facilities.csv <b>the column header Color is not recognized and will be "
         "ignored</b>",
         false},
        {"mer", "FacilityRecordID,Color\n", kImportProblemInvalidHeader,
         "0: Facilities: in file Tier2Facilities.mer <b>the column header Color is not recognized</b>", true},
        {"csv", "RecordId,Name,recordid\n", kImportProblemInvalidHeader,
         "0: Facilities: in file Tier2Facilities.csv <b>the column header recordid appears more than once</b>", true},
        {"csv", "", kImportProblemInvalidHeader,
         "0: Facilities: in file Tier2Facilities.csv the <b>column headers could not be read</b>", true},
        {"csv", "Color,Shade\n", kImportProblemInvalidHeader,
         "1: Facilities: the file Tier2Facilities.csv has <b>no recognized column headers</b>", true},
        {"mer", "RecordId\n", kImportProblemFileNotFound,
         "0: Facilities: the file Tier2Facilities.mer does not contain the required field \"FacilityRecordID\"", true},
        // A header ending with a comma has an empty last column, ignored in CSV.
        {"csv", "RecordId,Name,\n", kImportProblemUnrecognizedField,
         "1: Facilities: in file Tier2Facilities.csv <b>the column header  is not recognized and will be ignored</b>",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        TearDown();
        SetUp();
        const std::string type = c.fileType;
        if (type == "csv")
            WriteExportedHeaders();
        Write("Tier2Facilities." + type, c.header);
        const std::string status = Read(type);
        EXPECT_EQ(Problems(c.category), std::vector<std::string>{c.problem});
        EXPECT_EQ(status != "ok", c.stops) << status;
    }
}

// Line numbers count every physical line: blank lines and the lines of a
// quoted value that spans two. A bad row is reported and passed over, and a
// short row does not swallow the row after it.
TEST_F(ImportCsvReaderTest, RowProblemsCarryTheirLineNumbers)
{
    WriteExportedHeaders();
    Write("Tier2Facilities.csv",
          "RecordId,Name,MaxNumOccupants,Notes\n"            // 1
          "FAVR2024AAAAAAAAAAA1,One,5,\n"                    // 2
          "   \n"                                            // 3
          "FAVR2024AAAAAAAAAAA2,Two,abc,\"first line\n"      // 4
          "second line\"\n"                                  // 5
          "FAVR2024AAAAAAAAAAA3,Three,1,x,extra\n"           // 6
          "FAVR2024AAAAAAAAAAA4,Four\n"                      // 7
          "FAVR2024AAAAAAAAAAA5,Five,2147483648,\n"          // 8
          "FAVR2024AAAAAAAAAAA6,Six,\"2,147,483,647\",\n");  // 9
    EXPECT_EQ(Read("csv"), "ok");
    EXPECT_EQ(Problems(kImportProblemFieldCount),
              (std::vector<std::string>{
                  "6: Facilities: a row of Tier2Facilities.csv had the <b>wrong number of data values</b>",
                  "7: Facilities: a row of Tier2Facilities.csv had the <b>wrong number of data values</b>"}));
    // A number past the largest int is reported and left unset, never wrapped.
    EXPECT_EQ(Problems(kImportProblemNumberFormat),
              (std::vector<std::string>{"4: Facilities: <b>MaxNumOccupants not a valid number: abc</b>",
                                        "8: Facilities: <b>MaxNumOccupants not a valid number: 2147483648</b>"}));
    EXPECT_EQ(Column("SELECT recordId || ':' || ifnull(maxNumOccupants, 'NULL') FROM Facilities ORDER BY recordId"),
              (std::vector<std::string>{"FAVR2024AAAAAAAAAAA1:5", "FAVR2024AAAAAAAAAAA2:NULL",
                                        "FAVR2024AAAAAAAAAAA5:NULL", "FAVR2024AAAAAAAAAAA6:2147483647"}));
    // Notes keep their line break; every other column is one tidy line.
    EXPECT_EQ(Column("SELECT notes FROM Facilities WHERE recordId = 'FAVR2024AAAAAAAAAAA2'"),
              std::vector<std::string>{"first line\nsecond line"});
    EXPECT_EQ(gQVF._importRecordCounts.facilities, 4);
    // The import log holds the same problems without their bold tags.
    EXPECT_NE(LogText().find("MaxNumOccupants not a valid number: abc, Facilities, line 4\n\n"), std::string::npos)
        << LogText();
}

TEST_F(ImportCsvReaderTest, DuplicateIdentifierIsAnError)
{
    WriteExportedHeaders();
    Write("Tier2Facilities.csv", std::string("RecordId,Name\n") + kFacility1 + ",One\n" + kFacility1 + ",Again\n");
    Read("csv");
    EXPECT_EQ(Problems(kImportProblemDuplicateRecordId),
              std::vector<std::string>{"3: Facilities: record ID <b>" + std::string(kFacility1) +
                                       "</b> was already used earlier in the file"});
    EXPECT_TRUE(gQVF._importProblemCategories.at(kImportProblemDuplicateRecordId).isError);
}

// Identifiers of an earlier reporting year move to the data reporting year,
// and so do the references to them, so that the children still find their
// facility.
TEST_F(ImportCsvReaderTest, ForeignYearIdentifiersAreRestamped)
{
    ASSERT_EQ(gQVF.GetDataReportingYear(), 2024);
    WriteExportedHeaders();
    Write("Tier2Facilities.csv", "RecordId,Name\nFAVR2022BBBBBBBBBBB1,Old\n");
    Write("Tier2ChemicalInventory.csv",
          "RecordId,FacilityRecordId,ChemicalName\nCVVR2022BBBBBBBBBBB2,FAVR2022BBBBBBBBBBB1,Acetone\n");
    EXPECT_EQ(Read("csv"), "ok");
    EXPECT_EQ(Column("SELECT recordId FROM Facilities"), std::vector<std::string>{"FAVR2024BBBBBBBBBBB1"});
    EXPECT_EQ(Column("SELECT recordId || ' ' || parentRecordId FROM Chemicals"),
              std::vector<std::string>{"CVVR2024BBBBBBBBBBB2 FAVR2024BBBBBBBBBBB1"});
    EXPECT_TRUE(Problems(kImportProblemMissingReferencedRecord).empty());
}

// 8-bit text that is not UTF-8 is converted before it is stored; UTF-8 stays.
TEST_F(ImportCsvReaderTest, NonUtf8BytesAreConverted)
{
    WriteExportedHeaders();
    Write("Tier2Facilities.csv", std::string("RecordId,Name,AddressCity\n") + kFacility1 + ",Caf\x8E,Z\xC3\xBCrich\n");
    EXPECT_EQ(Read("csv"), "ok");
    EXPECT_EQ(Column("SELECT facilityName || '|' || streetAddressCity FROM Facilities"),
              std::vector<std::string>{"Caf\xC3\xA9|Z\xC3\xBCrich"});
}

// A file saved as UTF-16 with its byte-order mark reads as the same text:
// the mark does not spoil the first column name.
TEST_F(ImportCsvReaderTest, Utf16FileWithByteOrderMark)
{
    WriteExportedHeaders();
    const std::string text = std::string("RecordId,Name\n") + kFacility1 + ",Plant\n";
    std::string utf16 = "\xFF\xFE";
    for (char c : text) {
        utf16 += c;
        utf16 += '\0';
    }
    Write("Tier2Facilities.csv", utf16);
    EXPECT_EQ(Read("csv"), "ok");
    EXPECT_EQ(Column("SELECT recordId || ' ' || facilityName FROM Facilities"),
              std::vector<std::string>{std::string(kFacility1) + " Plant"});
}

// A MER set may leave out kinds and names its columns differently; a CSV set
// must hold every kind.
TEST_F(ImportCsvReaderTest, MerSetSkipsMissingKindsCsvSetStops)
{
    Write("Tier2Facilities.mer", std::string("FacilityRecordID,FacilityName,FState\n") + kFacility1 + ",Plant,TX\n");
    Write("Tier2ChemicalsInInventory.mer",
          std::string("ChemInvRecordID,CFacilityRouteRecordID,EnteredChemName,Hazard_EXPLOSIVE\n") +
              "CVVR2024AAAAAAAAAAA3," + kFacility1 + ",Acetone,Y\n");
    Write("Tier2Contacts.mer", "ContactRecordID,FirstName\nCTVR2024AAAAAAAAAAA1,Ann\n");
    Write("Tier2ContactsLink.mer",
          std::string("ContactRecordID,OtherRecordId,RecordKey\n") + "CTVR2024AAAAAAAAAAA1," + kFacility1 +
              ",CKVR2024AAAAAAAAAAA1\n");
    EXPECT_EQ(Read("mer"), "ok");
    EXPECT_TRUE(AllProblems().empty()) << ::testing::PrintToString(AllProblems());
    EXPECT_EQ(Column("SELECT chemName || ' ' || hazardExplosive FROM Chemicals"),
              std::vector<std::string>{"Acetone 1"});
    EXPECT_EQ(Column("SELECT linkId || ' ' || contactRecordId || ' ' || facilityRecordId FROM ContactLinks"),
              std::vector<std::string>{"CKVR2024AAAAAAAAAAA1 CTVR2024AAAAAAAAAAA1 " + std::string(kFacility1)});

    TearDown();
    SetUp();
    WriteExportedHeaders();
    Write("Tier2Facilities.csv", std::string("RecordId,Name\n") + kFacility1 + ",Plant\n");
    Remove("Tier2Attachments.csv");
    const std::string status = Read("csv");
    EXPECT_EQ(status, "unable to open the file <b>Tier2SitePlanLink.csv / Tier2Attachments.csv</b>");
    EXPECT_EQ(Problems(kImportProblemFileNotFound),
              std::vector<std::string>{
                  "0: Attachments: unable to open the file <b>Tier2SitePlanLink.csv / Tier2Attachments.csv</b>"});
    EXPECT_EQ(Column("SELECT count(*) FROM Facilities"), std::vector<std::string>{"1"});
}

// Sets copied from other systems come with names in capitals.
TEST_F(ImportCsvReaderTest, FileNamesMatchWithoutRegardToCase)
{
    WriteExportedHeaders();
    Remove("Tier2Facilities.csv");
    Write("TIER2FACILITIES.CSV", std::string("RECORDID,name\n") + kFacility1 + ",Upper\n");
    EXPECT_EQ(Read("csv"), "ok");
    EXPECT_EQ(Column("SELECT facilityName FROM Facilities"), std::vector<std::string>{"Upper"});
}

// A kind read from either of two names takes the first that is a file: a
// folder of the older name is passed over for the file of the newer one.
TEST_F(ImportCsvReaderTest, NameThatIsNoFileIsPassedOver)
{
    WriteExportedHeaders();
    Write("Tier2Facilities.csv", std::string("RecordId,Name\n") + kFacility1 + ",Plant\n");
    Poco::File(importFolder + "Tier2ChemicalsInInventory.csv").createDirectories();
    Write("Tier2ChemicalInventory.csv",
          std::string("RecordId,FacilityRecordId,ChemicalName\n") + "CVVR2024AAAAAAAAAAA1," + kFacility1 +
              ",Acetone\n");
    EXPECT_EQ(Read("csv"), "ok");
    EXPECT_TRUE(AllProblems().empty()) << ::testing::PrintToString(AllProblems());
    EXPECT_EQ(Column("SELECT chemName FROM Chemicals"), std::vector<std::string>{"Acetone"});
}

// A contact's type columns give each type once, however often and in
// whatever case the columns repeat it.
TEST_F(ImportCsvReaderTest, ContactTypeRepeatedInItsColumnsIsKeptOnce)
{
    WriteExportedHeaders();
    Write("Tier2Contacts.csv",
          "RecordId,FirstName,ContactType1,ContactType2,ContactType3\n"
          "CTVR2024AAAAAAAAAAA1,Ann,Owner/Operator,Emergency Contact,owner/operator\n"
          "CTVR2024AAAAAAAAAAA2,Bo,Emergency Contact,EMERGENCY CONTACT,Emergency Contact\n");
    EXPECT_EQ(Read("csv"), "ok");
    EXPECT_EQ(Column("SELECT firstName || ' ' || contactTypes FROM Contacts ORDER BY recordId"),
              (std::vector<std::string>{"Ann |Owner / Operator||Emergency Contact|", "Bo |Emergency Contact|"}));
}

// Each child kind checks its parent among the records read before it.
TEST_F(ImportCsvReaderTest, ChildrenOfRecordsNotReadAreReportedAndNotStaged)
{
    WriteExportedHeaders();
    Write("Tier2Facilities.csv", std::string("RecordId,Name\n") + kFacility1 + ",Plant\n");
    Write("Tier2FacilityIDs.csv",
          std::string("RecordId,FacilityRecordId,Id,Type\n") + "FDVR2024AAAAAAAAAAA1," + kFacility1 + ",123,NAICS\n" +
              "FDVR2024AAAAAAAAAAA2," + kFacility2 + ",456,NAICS\n");
    Write("Tier2ChemicalInventory.csv",
          std::string("RecordId,FacilityRecordId,ChemicalName\n") + "CVVR2024AAAAAAAAAAA1," + kFacility1 +
              ",Acetone\n" + "CVVR2024AAAAAAAAAAA2," + kFacility2 + ",Orphan\n");
    Write("Tier2StorageLocations.csv",
          "RecordId,ChemicalRecordId,Description\n"
          "CLVR2024AAAAAAAAAAA1,CVVR2024AAAAAAAAAAA1,Shed\n"
          "CLVR2024AAAAAAAAAAA2,CVVR2024AAAAAAAAAAA9,Nowhere\n");
    Write("Tier2Contacts.csv",
          "RecordId,FirstName,ContactType1\n"
          "CTVR2024AAAAAAAAAAA1,Ann,Owner/Operator\n"
          "CTVR2024AAAAAAAAAAA2,,\n");
    Write("Tier2ContactsLink.csv",
          std::string("ContactRecordId,FacilityRecordId,LinkID\n") + "CTVR2024AAAAAAAAAAA1," + kFacility1 +
              ",CKVR2024AAAAAAAAAAA1\n" + "CTVR2024AAAAAAAAAAA1," + kFacility1 + ",CKVR2024AAAAAAAAAAA2\n" +
              "CTVR2024AAAAAAAAAAA2," + kFacility1 + ",CKVR2024AAAAAAAAAAA3\n");
    Write("Tier2Phones.csv",
          "RecordId,ParentRecordId,PhoneNumber,PhoneType\n"
          "PHVR2024AAAAAAAAAAA1,CTVR2024AAAAAAAAAAA1,555-0100,24 hour\n"
          "PHVR2024AAAAAAAAAAA2,CVVR2024AAAAAAAAAAA1,555-0101,Work\n");
    EXPECT_EQ(Read("csv"), "ok");
    EXPECT_EQ(Problems(kImportProblemMissingReferencedRecord),
              (std::vector<std::string>{
                  "3: FacilityIDs: facility ID FDVR2024AAAAAAAAAAA2 references a <b>facility that is not present: " +
                      std::string(kFacility2) + "</b>",
                  "3: Chemicals: chemical CVVR2024AAAAAAAAAAA2 references a <b>facility that is not present: " +
                      std::string(kFacility2) + "</b>",
                  "3: StorageLocations: storage location CLVR2024AAAAAAAAAAA2 references a <b>chemical that is not "
                  "present: CVVR2024AAAAAAAAAAA9</b>",
                  "3: Phones: phone PHVR2024AAAAAAAAAAA2 references a <b>facility or contact that is not present: "
                  "CVVR2024AAAAAAAAAAA1</b>"}));
    EXPECT_EQ(Column("SELECT count(*) FROM FacilityIds"), std::vector<std::string>{"1"});
    EXPECT_EQ(Column("SELECT recordId FROM Chemicals"), std::vector<std::string>{"CVVR2024AAAAAAAAAAA1"});
    EXPECT_EQ(gQVF._importRecordCounts.chemicals, 1);
    EXPECT_EQ(Column("SELECT count(*) FROM StorageLocations"), std::vector<std::string>{"1"});
    // The empty contact is dropped, its link with it; the second link of one
    // pair is dropped silently.
    EXPECT_EQ(Column("SELECT recordId || ' ' || contactTypes FROM Contacts"),
              std::vector<std::string>{"CTVR2024AAAAAAAAAAA1 |Owner / Operator|"});
    EXPECT_EQ(Column("SELECT linkId FROM ContactLinks"), std::vector<std::string>{"CKVR2024AAAAAAAAAAA1"});
    EXPECT_EQ(Column("SELECT phoneType FROM Phones"), std::vector<std::string>{"24-hour"});
    EXPECT_EQ(gQVF._importRecordCounts.contacts, 2);
}

// A reference names its record without regard to ASCII case, as the
// database compares ids: children that name their facility or chemical in
// small letters are staged with it and follow its state, a link that repeats
// a pair in other case is the same pair, a link to an empty contact goes
// with it also when it names it in small letters, and a facility whose id
// differs from an earlier one only in case repeats that id.
TEST_F(ImportCsvReaderTest, ReferencesInOtherCaseNameTheirRecord)
{
    const std::string lower = CopyStringToLower(kFacility1);
    // The repeat spells the id in a third way, so that the references in
    // small letters find the facility by an id read in other case.
    const std::string repeat = "F" + lower.substr(1);
    WriteExportedHeaders();
    Write("Tier2Facilities.csv",
          std::string("RecordId,Name,AddressState\n") + kFacility1 + ",Plant,TX\n" + repeat + ",Twin,TX\n");
    Write("Tier2FacilityIDs.csv", "RecordId,FacilityRecordId,Id,Type\nFDVR2024AAAAAAAAAAA1," + lower + ",123,NAICS\n");
    Write("Tier2ChemicalInventory.csv",
          "RecordId,FacilityRecordId,ChemicalName,StateText01\nCVVR2024AAAAAAAAAAA1," + lower + ",Acetone,x\n");
    Write("Tier2StorageLocations.csv",
          "RecordId,ChemicalRecordId,Description\nCLVR2024AAAAAAAAAAA1,cvvr2024aaaaaaaaaaa1,Shed\n");
    Write("Tier2Contacts.csv",
          "RecordId,FirstName,ContactType1\nCTVR2024AAAAAAAAAAA1,Ann,Owner/Operator\n"
          "CTVR2024AAAAAAAAAAA2,,\n");
    Write("Tier2ContactsLink.csv",
          std::string("ContactRecordId,FacilityRecordId,LinkID\n") + "CTVR2024AAAAAAAAAAA1," + kFacility1 +
              ",CKVR2024AAAAAAAAAAA1\n" + "ctvr2024aaaaaaaaaaa1," + lower + ",CKVR2024AAAAAAAAAAA2\n" +
              "ctvr2024aaaaaaaaaaa2," + kFacility1 + ",CKVR2024AAAAAAAAAAA3\n");
    Write("Tier2Phones.csv",
          "RecordId,ParentRecordId,PhoneNumber,PhoneType\nPHVR2024AAAAAAAAAAA1," + lower + ",555-0100,24 hour\n");
    Read("csv");
    EXPECT_EQ(Problems(kImportProblemMissingReferencedRecord), std::vector<std::string>{});
    EXPECT_EQ(Problems(kImportProblemDuplicateRecordId),
              std::vector<std::string>{"3: Facilities: record ID <b>" + repeat +
                                       "</b> was already used earlier in the file"});
    EXPECT_EQ(Column("SELECT (SELECT count(*) FROM FacilityIds) || (SELECT count(*) FROM Chemicals) || "
                     "(SELECT count(*) FROM StorageLocations) || (SELECT count(*) FROM Phones) || "
                     "(SELECT group_concat(linkId) FROM ContactLinks)"),
              std::vector<std::string>{"1111CKVR2024AAAAAAAAAAA1"});
    EXPECT_EQ(Column("SELECT parentRecordId || ' ' || state FROM StateFieldsChemicals"),
              std::vector<std::string>{"CVVR2024AAAAAAAAAAA1 TX"});
}

// A link is a pair of ids, however their texts would run together: contact
// "A|B" with facility "C" and contact "A" with facility "B|C" are two pairs,
// each staged.
TEST_F(ImportCsvReaderTest, LinksOfTwoPairsAreBothStagedWhateverTheirIdsHold)
{
    WriteExportedHeaders();
    Write("Tier2Facilities.csv", "RecordId,Name\nC,Plant\nB|C,Depot\n");
    Write("Tier2Contacts.csv", "RecordId,FirstName,ContactType1\nA|B,Ann,Owner/Operator\nA,Bob,Owner/Operator\n");
    Write("Tier2ContactsLink.csv", "ContactRecordId,FacilityRecordId,LinkID\n"
                                   "A|B,C,CKVR2024AAAAAAAAAAA1\n"
                                   "A,B|C,CKVR2024AAAAAAAAAAA2\n");
    Read("csv");
    EXPECT_EQ(Column("SELECT contactRecordId || ' ' || facilityRecordId FROM ContactLinks ORDER BY linkId"),
              (std::vector<std::string>{"A|B C", "A B|C"}));
}

// State fields are written for a state that asks for them, reported as
// ignored for one that does not, and follow their facility's state for
// chemicals.
TEST_F(ImportCsvReaderTest, StateFieldsFollowTheFacilityState)
{
    WriteExportedHeaders();
    Write("Tier2Facilities.csv",
          std::string("RecordId,Name,AddressState,StateText01,State02Checkbox\n") + kFacility1 +
              ",Texan,Texas,note,maybe\n" + kFacility2 + ",Kansan,KS,note,\n");
    Write("Tier2ChemicalInventory.csv",
          std::string("RecordId,FacilityRecordId,StateText01\n") + "CVVR2024AAAAAAAAAAA1," + kFacility1 + ",x\n" +
              "CVVR2024AAAAAAAAAAA2," + kFacility2 + ",y\n");
    EXPECT_EQ(Read("csv"), "ok");
    EXPECT_EQ(Column("SELECT streetAddressState FROM Facilities ORDER BY recordId"),
              (std::vector<std::string>{"TX", "KS"}));
    EXPECT_EQ(Column("SELECT parentRecordId || ' ' || state FROM StateFieldsFacilities"),
              std::vector<std::string>{std::string(kFacility1) + " TX"});
    EXPECT_EQ(Column("SELECT parentRecordId || ' ' || state FROM StateFieldsChemicals"),
              std::vector<std::string>{"CVVR2024AAAAAAAAAAA1 TX"});
    EXPECT_EQ(Problems(kImportProblemUnsupportedStateFields),
              (std::vector<std::string>{"3: Facilities: <b>Ignoring facility state fields for KS.</b>",
                                        "3: Chemicals: <b>Ignoring chemical state fields for KS.</b>"}));
    EXPECT_EQ(Problems(kImportProblemBooleanForm),
              std::vector<std::string>{"2: Facilities: <b>StateBool1 is not a valid true/false value: maybe</b>"});
}

// The split yes/no columns answer only with a yes; a coordinate out of range
// is kept and reported.
TEST_F(ImportCsvReaderTest, FacilityAnswersAndCoordinates)
{
    WriteExportedHeaders();
    Write("Tier2Facilities.csv",
          std::string("RecordId,Manned,Manned_N,SubjectToEmergencyPlanning_Y,Latitude,Longitude\n") + kFacility1 +
              ",Y,yes,n,95.5,-1000\n" + kFacility2 + ",,no,Y,38.5N,77.1W\n");
    EXPECT_EQ(Read("csv"), "ok");
    EXPECT_EQ(Column("SELECT ifnull(manned, 'NULL') || ' ' || ifnull(subjectToEmergencyPlanning302, 'NULL') || ' ' "
                     "|| latitude || ' ' || longitude FROM Facilities ORDER BY recordId"),
              (std::vector<std::string>{"0 NULL 95.5 -1000", "NULL 1 38.5 -77.1"}));
    EXPECT_EQ(Problems(kImportProblemNumberRange),
              std::vector<std::string>{
                  "2: Facilities: <b>number is not a valid latitude (must be between -90 and 90): 95.5</b>"});
}

// A latitude from -90 to 90 and a longitude from -180 to 180, bounds
// included, pass; one beyond is kept and reported, and -1000 stands for no
// coordinate. One row a case, each row reported at its own line.
TEST_F(ImportCsvReaderTest, CoordinatesOutsideTheirRangeAreKeptAndReported)
{
    const struct {
        const char* latitude;
        const char* longitude;
        const char* problem;  // without the bold tags; nullptr: none
    } cases[] = {
        {"90", "180", nullptr},
        {"-90", "-180", nullptr},
        {"-1000", "-1000", nullptr},
        {"90.5", "", "number is not a valid latitude (must be between -90 and 90): 90.5"},
        {"-90.5", "", "number is not a valid latitude (must be between -90 and 90): -90.5"},
        {"", "180.5", "number is not a valid longitude (must be between -180 and 180): 180.5"},
        {"", "-180.5", "number is not a valid longitude (must be between -180 and 180): -180.5"},
    };
    WriteExportedHeaders();
    std::string facilities = "RecordId,Latitude,Longitude\n";
    std::vector<std::string> stored, problems;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        facilities += "FAVR2024AAAAAAAAAA1" + std::to_string(i) + "," + c.latitude + "," + c.longitude + "\n";
        stored.push_back(std::string(*c.latitude ? c.latitude : "NULL") + " " + (*c.longitude ? c.longitude : "NULL"));
        if (c.problem)
            problems.push_back(std::to_string(i + 2) + ": Facilities: <b>" + c.problem + "</b>");
    }
    Write("Tier2Facilities.csv", facilities);
    EXPECT_EQ(Read("csv"), "ok");
    EXPECT_EQ(Column("SELECT ifnull(latitude, 'NULL') || ' ' || ifnull(longitude, 'NULL') FROM Facilities ORDER BY "
                     "recordId"),
              stored);
    EXPECT_EQ(Problems(kImportProblemNumberRange), problems);
}

// The facilities agree on a report year, or the file's year is -1.
TEST_F(ImportCsvReaderTest, FileReportYearFromTheFacilities)
{
    const struct {
        const char* years[2];
        int expected;
    } cases[] = {{{"2023", "2023"}, 2023}, {{"2023", "2024"}, -1}, {{"", ""}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        TearDown();
        SetUp();
        reportYear = 0;
        WriteExportedHeaders();
        Write("Tier2Facilities.csv",
              std::string("RecordId,ReportYear\n") + kFacility1 + "," + c.years[0] + "\n" + kFacility2 + "," +
                  c.years[1] + "\n");
        Read("csv");
        EXPECT_EQ(reportYear, c.expected);
    }
}

// An attachment row brings its file from the facility's folder of the set's
// "SitePlansTemp"; a row that is not written brings nothing.
TEST_F(ImportCsvReaderTest, AttachmentFilesAreStagedOnlyForWrittenRows)
{
    WriteExportedHeaders();
    Poco::File(importFolder + "SitePlansTemp/" + kFacility1).createDirectories();
    Poco::File(importFolder + "SitePlansTemp/" + kFacility2).createDirectories();
    Write(std::string("SitePlansTemp/") + kFacility1 + "/site.pdf", "%PDF-1.4");
    Write(std::string("SitePlansTemp/") + kFacility2 + "/other.pdf", "%PDF-1.4");
    Write("site.pdf", "%PDF-1.4");
    // An identifier that is not one plain folder name is an error and never
    // becomes part of a path.
    Write("Tier2Facilities.csv", std::string("RecordId,Name\n") + kFacility1 + ",Plant\n..,Dots\n");
    Write("Tier2Attachments.csv",
          std::string("RecordId,FacilityRecordId,FileName\n") + "SKVR2024AAAAAAAAAAA1," + kFacility1 + "," +
              kFacility1 + "/site.pdf\n" + "SKVR2024AAAAAAAAAAA2," + kFacility2 + ",other.pdf\n" +
              "SKVR2024AAAAAAAAAAA3,..,site.pdf\n");
    EXPECT_EQ(Read("csv"), "ok");
    EXPECT_EQ(Problems(kImportProblemInvalidRecordId).size(), 1u);
    EXPECT_EQ(Column("SELECT fileName FROM Attachments ORDER BY recordId"),
              (std::vector<std::string>{"site.pdf", "site.pdf"}));
    EXPECT_TRUE(Poco::File(StagedPath("attachments/") + kFacility1 + "/site.pdf").exists());
    std::vector<std::string> staged;
    Poco::File(StagedPath("attachments")).list(staged);
    EXPECT_EQ(staged, std::vector<std::string>{kFacility1});
    EXPECT_FALSE(Poco::File(StagedPath("site.pdf")).exists());
}

// One read seeks many names in the same folders: a name missing there, a
// facility folder spelled in another case (two such: the first in byte order
// holds the file) and a file named in another case are each found or
// reported as a single look-up would, whatever was sought before them.
TEST_F(ImportCsvReaderTest, AttachmentFilesFoundIgnoringCaseRowAfterRow)
{
    const char* const kFacility3 = "FAVR2024AAAAAAAAAAA3";
    WriteExportedHeaders();
    Poco::File(importFolder + "SitePlansTemp/favr2024aaaaaaaaaaa1").createDirectories();
    Poco::File(importFolder + "SitePlansTemp/fAVR2024AAAAAAAAAAA1").createDirectories();
    Poco::File(importFolder + "SitePlansTemp/" + kFacility2).createDirectories();
    Write("SitePlansTemp/favr2024aaaaaaaaaaa1/site.pdf", "second in byte order");
    Write("SitePlansTemp/fAVR2024AAAAAAAAAAA1/site.pdf", "first in byte order");
    Write(std::string("SitePlansTemp/") + kFacility2 + "/plan.pdf", "plan");
    Write("Tier2Facilities.csv",
          std::string("RecordId,Name\n") + kFacility1 + ",One\n" + kFacility2 + ",Two\n" + kFacility3 + ",Three\n");
    const struct {
        const char* facility;
        const char* fileName;
    } rows[] = {
        {kFacility3, "missing.pdf"},  // no folder: "SitePlansTemp" is listed here first
        {kFacility1, "site.pdf"},
        {kFacility1, "SITE.PDF"},
        {kFacility2, "plan.pdf"},
        {kFacility2, "gone.pdf"},
        {kFacility1, "FAVR2024AAAAAAAAAAA1/Site.pdf"},
    };
    std::string attachments = "RecordId,FacilityRecordId,FileName\n";
    int n = 0;
    for (const auto& row : rows)
        attachments += "SKVR2024AAAAAAAAAAB" + std::to_string(++n) + "," + row.facility + "," + row.fileName + "\n";
    Write("Tier2Attachments.csv", attachments);
    EXPECT_EQ(Read("csv"), "ok");
    EXPECT_EQ(Problems(kImportProblemAttachmentMissing),
              (std::vector<std::string>{"2: <b>attachment file could not be found: missing.pdf</b>",
                                        "6: <b>attachment file could not be found: gone.pdf</b>"}));
    EXPECT_TRUE(Problems(kImportProblemAttachmentNotCopied).empty());
    for (const char* name : {"site.pdf", "SITE.PDF", "Site.pdf"})
        EXPECT_EQ(TempFolder::Read(StagedPath("attachments/") + kFacility1 + "/" + name), "first in byte order")
            << name;
    EXPECT_EQ(TempFolder::Read(StagedPath("attachments/") + kFacility2 + "/plan.pdf"), "plan");
    EXPECT_FALSE(Poco::File(StagedPath("attachments/") + kFacility3).exists());
}

// Progress names each kind, and counts rows every hundred with a thousands comma.
TEST_F(ImportCsvReaderTest, ProgressMessages)
{
    WriteExportedHeaders();
    std::string facilities = "RecordId,Name\n";
    for (int i = 0; i < 1001; ++i)
        facilities += "FAVR2024AAAAAAA" + std::to_string(10000 + i) + ",Plant\n";
    Write("Tier2Facilities.csv", facilities);
    EXPECT_EQ(Read("csv"), "ok");
    const auto shown = [&](const std::string& message) {
        return std::find(services.progress.begin(), services.progress.end(), "Import: " + message) !=
            services.progress.end();
    };
    EXPECT_TRUE(shown("Processing facilities ..."));
    EXPECT_TRUE(shown("Processed 1,000 facilities ..."));
    EXPECT_TRUE(shown("Processing facility IDs ..."));
    EXPECT_TRUE(shown("Processing contact links ..."));
    EXPECT_EQ(Column("SELECT count(*) FROM Facilities"), std::vector<std::string>{"1001"});
}

// Cancelling ends the read with "ok" and reads no further kind.
TEST_F(ImportCsvReaderTest, CancelStopsWithoutFailure)
{
    WriteExportedHeaders();
    Write("Tier2Facilities.csv", std::string("RecordId,Name\n") + kFacility1 + ",Plant\n");
    services.canceled = true;
    EXPECT_EQ(Read("csv"), "ok");
    EXPECT_EQ(Column("SELECT count(*) FROM Facilities"), std::vector<std::string>{"0"});
}

}  // namespace importcsv
