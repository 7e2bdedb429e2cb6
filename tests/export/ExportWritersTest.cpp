// ExportWritersTest.cpp
//
// The record writers of the XML submission file and of the CSV file set, fed
// records built in memory: exact lines of the line writer, the facility,
// chemical and contact elements, markup characters in every text field, the
// facility and chemical CSV rows, each file then checked by xmllint, Python's
// XML parser or its csv module.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <Poco/File.h>
#include <Poco/Path.h>

#include "app/InvoraApplication.h"
#include "export/ExportFiles.h"
#include "support/ExportChecks.h"
#include "support/TempFolder.h"
#include "records/EpcraChemical.h"
#include "records/EpcraContact.h"
#include "records/EpcraFacility.h"

namespace {

// Fixture for every test below: each test gets its own TempFolder, and the shared global
// gQVF.exportIndentLevel sets the leading tabs of each written line, so SetUp zeroes it to keep a
// depth left by one test from indenting the next test's expected text.
class ExportWriters : public ::testing::Test {
protected:
    // Only the global depth is reset here; the folder is new for each test because the fixture
    // object is.
    void SetUp() override { gQVF.exportIndentLevel = 0; }

    // Runs write against an XML export open on a fresh file; the file's text.
    template <class Write>
    std::string Xml(Write write, int depth = 0, const std::string& kind = "xml")
    {
        // Every Xml call writes the same out.xml, so a later XmlIsWellFormed or XmlEntries on that
        // path checks the file of the most recent Xml call in the test.
        const std::string path = folder + "/out.xml";
        // The kind chosen here decides whether the line writers write at all: with "csv" they
        // leave the file empty, as DepthStaysBalancedWithoutXmlAndNeverGoesNegative expects.
        ExportFiles files(kind, "facilities");
        files.xmlFile.Open(Poco::Path(path), "w");
        // Set after opening and before writing, so the first line is indented by this depth: at
        // depth 2 a tagged line starts with two tabs.
        gQVF.exportIndentLevel = depth;
        write(files);
        // The file must close with "ok" before it is read back, so that all written text is in the
        // file.
        EXPECT_EQ(CloseExportFile(files.xmlFile, path), "ok");
        return exportcheck::ReadAll(path);
    }

    // Opens the CSV set of the module, runs write, closes; one file's text.
    template <class Write>
    std::string Csv(const std::string& module, const std::string& fileName, Write write)
    {
        // Opens the CSV set for this module in the fixture folder; the trailing "/" passes the
        // folder itself, and the set adds its own file names.
        ExportFiles files("csv", module);
        EXPECT_EQ(files.csvFiles.Open(Poco::Path(folder + "/"), module), "ok");
        write(files.csvFiles);
        // Closing before checking is needed because the checker reads the files from disk.
        EXPECT_EQ(files.csvFiles.Close(), "ok");
        std::string output;
        // Besides reading the text back, the file must parse as CSV with the same field count on
        // every record and hold at least one record; the checker's messages go into output and are
        // shown on failure.
        EXPECT_GT(exportcheck::CsvRecordsWithConstantFields(folder + "/" + fileName, &output), 0) << output;
        return exportcheck::ReadAll(folder + "/" + fileName);
    }

    // Owns the temporary folder that every file of the test is written into.
    TempFolder temp;
    // Declared after temp, so it binds to an already built path, since members are initialised in
    // declaration order.
    const std::string& folder = temp.path;
};

// Baseline facility whose fields are traced column by column in AcmeFacilityRowHas55Fields.
// textValues[8] is a ninth text slot, but only State01Text to State08Text exist, so it is expected
// in no column; boolValues[0] and numberValues[0] show up as State01Checkbox true and
// State01Number 3.5.
EpcraFacility AcmeFacility()
{
    EpcraFacility facility;
    facility.recordId = "F1";
    facility.facilityName = "Acme, Inc.";
    facility.maxNumOccupants = 25;
    facility.lastModified = "2024-03-01 10:00:00.000";
    facility.latLong.latitude = 38.5;
    facility.latLong.longitude = -77.25;
    facility.streetAddress.street = "1 Main St";
    facility.streetAddress.city = "Austin";
    facility.streetAddress.state = "TX";
    facility.streetAddress.zipcode = "78701";
    facility.county = "Travis";
    facility.manned = 1;
    facility.subjectToChemAccidentPrevention = 0;
    facility.sitePlanAttached = true;
    facility.validationFlags = 4;
    facility.nameAndTitleOfCertifier = "Ann Lee, Manager";
    facility.dateSigned = "2024-02-01";
    facility.feesTotal = 150;
    facility.stateFieldsFacilities.textValues[0] = "abc";
    facility.stateFieldsFacilities.textValues[8] = "never written";
    facility.stateFieldsFacilities.boolValues[0] = 1;
    facility.stateFieldsFacilities.numberValues[0] = 3.5;
    return facility;
}

// Each case runs one line writer at a given depth and compares the whole file. Together they show
// that text escapes & and < but keeps >, double and single quotes; that attribute values escape
// the double quote; that a control byte becomes "."; and that the NC form writes its bytes as
// given.
TEST_F(ExportWriters, LineWriterForms)
{
    // A std::function lets lambdas with different bodies share one table.
    struct Case {
        const char* name;
        std::function<void(ExportFiles&)> write;
        int depth;
        const char* expected;
    };
    const Case cases[] = {
        {"ampersand at depth 2",
         [](ExportFiles& f) { DatabaseRecord::AddExportXmlTaggedLineCopy(f, "county", "Lee & Co"); }, 2,
         "\t\t<county>Lee &amp; Co</county>\n"},
        {"less-than escaped, quotes kept in text",
         [](ExportFiles& f) { DatabaseRecord::AddExportXmlTaggedLineCopy(f, "notes", "a<b>c \"q\" 'x'"); }, 0,
         "<notes>a&lt;b>c \"q\" 'x'</notes>\n"},
        {"control byte becomes a full stop",
         [](ExportFiles& f) {
             // The literal is split because a hex escape takes every following hex digit, so
             // "\x01b" would be one escape and not a control byte followed by b.
             DatabaseRecord::AddExportXmlTaggedLineCopy(f, "notes",
                                                        std::string("a\x01"
                                                                    "b"));
         },
         0, "<notes>a.b</notes>\n"},
        {"MacRoman name made UTF-8",
         [](ExportFiles& f) { DatabaseRecord::AddExportXmlTaggedLineCopy(f, "facilityName", "Caf\x8E"); }, 0,
         "<facilityName>Caf\xC3\xA9</facilityName>\n"},
        {"raw form writes bytes unchanged",
         [](ExportFiles& f) { DatabaseRecord::AddExportXmlTaggedLineNC(f, "value", "true"); }, 1,
         "\t<value>true</value>\n"},
        {"empty value", [](ExportFiles& f) { DatabaseRecord::AddExportXmlTaggedLineCopy(f, "title", ""); }, 0,
         "<title></title>\n"},
        {"quote in attribute escaped, empty attribute kept",
         [](ExportFiles& f) {
             // The name and value pairs after the tag become attributes in the order given; an
             // empty value is still written as type="".
             DatabaseRecord::AddExportXmlTaggedLineOpener(f, "facility", "recordid", "F\"1", "type", "");
             // The closer writes the end tag on a line of its own at the opener's depth.
             DatabaseRecord::AddExportXmlTaggedLineCloser(f, "facility");
         },
         0, "<facility recordid=\"F&quot;1\" type=\"\">\n</facility>\n"},
    };
    // The case name on failure tells which row of the table failed.
    for (const Case& c : cases)
        EXPECT_EQ(Xml(c.write, c.depth), c.expected) << c.name;
}

// Openers and closers change the depth even when the export is not XML, so the depth stays
// balanced; a closer at depth 0 writes with no tab and leaves the depth at 0.
TEST_F(ExportWriters, DepthStaysBalancedWithoutXmlAndNeverGoesNegative)
{
    EXPECT_EQ(Xml(
                  [](ExportFiles& f) {
                      DatabaseRecord::AddExportXmlTaggedLineOpener(f, "a");
                      DatabaseRecord::AddExportXmlTaggedLineCloser(f, "a");
                  },
                  3, "csv"),
              "");
    // An opener and its closer at depth 3 with kind "csv": nothing is written, and the depth ends
    // where it started.
    EXPECT_EQ(gQVF.exportIndentLevel, 3);
    // Depth 0 before the closer: the end tag has no tab, and the depth does not go to -1.
    EXPECT_EQ(Xml([](ExportFiles& f) { DatabaseRecord::AddExportXmlTaggedLineCloser(f, "a"); }, 0), "</a>\n");
    EXPECT_EQ(gQVF.exportIndentLevel, 0);
}

// The form without Copy or NC escapes into the caller's own string, so after the write the
// variable holds the escaped text; the Copy form leaves its argument as it was.
TEST_F(ExportWriters, InPlaceFormConvertsTheCallersValue)
{
    std::string value = "A & B";
    Xml([&](ExportFiles& f) { DatabaseRecord::AddExportXmlTaggedLine(f, "county", value); });
    EXPECT_EQ(value, "A &amp; B");
}

// The CSV value forms: a three-state boolean gives "" for -1 and for 2, while the two-state form
// gives "false" for -1. An integer of -1000000 gives "", but -999999 is written.
TEST_F(ExportWriters, ValueForms)
{
    EXPECT_EQ(DatabaseRecord::GetCsvBooleanString(-1), "");
    EXPECT_EQ(DatabaseRecord::GetCsvBooleanString(2), "");
    EXPECT_EQ(DatabaseRecord::GetCsvTwoStateBooleanString(-1), "false");
    EXPECT_EQ(DatabaseRecord::GetCsvIntegerString(-1000000), "");
    EXPECT_EQ(DatabaseRecord::GetCsvIntegerString(-999999), "-999999");
    // Each row holds a value, whether two decimals are asked for, and the expected text.
    const struct {
        double value;
        bool two;
        const char* expected;
    } numbers[] = {
        {-1000000.0, false, ""},   {-1000000.0, true, ""},       {-1000000.5, false, "-1000000.5"},
        {12.5, false, "12.5"},     {12.5, true, "12.50"},        {0, false, "0"},
        {0, true, "0.00"},         {2e17, true, "2.000000e+17"}, {1.5e-10, false, "1.5e-10"},
        {0.1 + 0.2, false, "0.3"},
    };
    // The worked rows: -1000000.0 gives "" in both forms, but -1000000.5 is written; 12.5 gives
    // "12.50" with two decimals; 2e17 with two decimals falls back to exponent form; and 0.1 + 0.2
    // comes out as "0.3", not the full binary expansion.
    for (const auto& n : numbers)
        EXPECT_EQ(DatabaseRecord::GetCsvDoubleString(n.value, n.two), n.expected) << n.value << " " << n.two;
}

// Only whole-value matches are renamed, in any letter case: both spellings of "Dun & Bradstreet"
// become "D-U-N-S" and "ein" becomes "EIN #", while "Duns", "EIN 2" and "NAICS" are written as
// stored.
TEST_F(ExportWriters, FacilityIdTypesAreRenamedForTheDataStandard)
{
    const struct {
        const char* stored;
        const char* written;
    } cases[] = {
        {"Dun & Bradstreet", "D-U-N-S"},
        {"DUN & BRADSTREET", "D-U-N-S"},
        {"ein", "EIN #"},
        {"Duns", "Duns"},
        {"EIN 2", "EIN 2"},
        {"NAICS", "NAICS"},
    };
    for (const auto& c : cases) {
        // A facility with nothing but a record id and one ID, so the type attribute is the only
        // thing varied.
        EpcraFacility facility;
        facility.recordId = "F1";
        EpcraFacilityId id;
        id.recordId = "I1";
        id.type = c.stored;
        id.id = "12";
        facility.facilityIds.push_back(id);
        // WriteToXmlFile takes the count by reference; this test does not check it.
        int count = 0;
        const std::string xml = Xml([&](ExportFiles& f) { facility.WriteToXmlFile(f, count); });
        // The facilityId opener is expected at depth 2, with recordid first and then the renamed
        // type.
        EXPECT_NE(xml.find("\t\t<facilityId recordid=\"I1\" type=\"" + std::string(c.written) + "\">\n"),
                  std::string::npos)
            << c.stored << "\n"
            << xml;
    }
}

// The facility's yes/no answers are written as given and left out when
// unanswered: the data standard's boolean has no empty form.
TEST_F(ExportWriters, FacilityAnswersAreLeftOutWhenUnanswered)
{
    // The element names looked for; the third is filled from the field
    // subjectToEmergencyPlanning302, but its tag has no 302.
    const char* const tags[] = {"manned", "subjectToChemAccidentPrevention", "subjectToEmergencyPlanning"};
    // Each answer is set on all three fields at once: -1 is unanswered, 0 is false and 1 is true.
    for (const int8_t answer : {-1, 0, 1}) {
        EpcraFacility facility = AcmeFacility();
        facility.manned = answer;
        facility.subjectToChemAccidentPrevention = answer;
        facility.subjectToEmergencyPlanning302 = answer;
        int count = 0;
        const std::string xml = Xml([&](ExportFiles& f) { facility.WriteToXmlFile(f, count); });
        for (const std::string tag : tags) {
            // Children of the facility are expected at depth 1, since the facility is written at
            // depth 0 here.
            const std::string line = "\t<" + tag + ">" + (answer == 1 ? "true" : "false") + "</" + tag + ">\n";
            if (answer == -1) {
                // An unanswered field is expected to leave out even the opening tag, not write an
                // empty element.
                EXPECT_EQ(xml.find("<" + tag + ">"), std::string::npos) << tag << " unanswered\n" << xml;
            } else {
                EXPECT_NE(xml.find(line), std::string::npos) << line << xml;
            }
        }
    }
}

// A contact written at depth 0: the expected text shows an empty title still written as an empty
// element, and a whitespace-only parentCompanyDunAndBradstreet left out entirely.
TEST_F(ExportWriters, ContactWithTwoTypesAndOnePhone)
{
    EpcraContact contact;
    contact.recordId = "C1";
    contact.firstName = "Ann & Bo";
    contact.lastName = "Lee";
    contact.email = "a@b.c";
    contact.mailingAddress.street = "2 Side St";
    contact.mailingAddress.city = "Austin";
    contact.mailingAddress.state = "TX";
    contact.mailingAddress.zipcode = "78701";
    contact.mailingAddress.country = "USA";
    // Two contact types give two contactType elements, in this order.
    contact.contactTypes = {"Owner / Operator", "Emergency Contact"};
    contact.parentCompanyDunAndBradstreet = "  ";
    contact.lastModified = "2024-03-01";
    EpcraPhone phone;
    phone.recordId = "P1";
    phone.phoneNumber = "555-0100";
    phone.phoneType = "24-Hour";
    // Phones are found by the owner's record id, so the key must equal contact.recordId for the
    // phone to be written.
    PhonesByOwner phones{{"C1", {phone}}};
    // The phones are passed as a pointer to the map.
    const std::string xml = Xml([&](ExportFiles& f) { contact.WriteToXmlFile(f, &phones); });
    EXPECT_EQ(xml,
              "<contact recordid=\"C1\">\n"
              "\t<firstName>Ann &amp; Bo</firstName>\n"
              "\t<lastName>Lee</lastName>\n"
              "\t<title></title>\n"
              "\t<email>a@b.c</email>\n"
              "\t<mailingAddress>\n"
              "\t\t<street>2 Side St</street>\n"
              "\t\t<city>Austin</city>\n"
              "\t\t<state>TX</state>\n"
              "\t\t<zipcode>78701</zipcode>\n"
              "\t\t<country>USA</country>\n"
              "\t</mailingAddress>\n"
              "\t<contactTypes>\n"
              "\t\t<contactType>Owner / Operator</contactType>\n"
              "\t\t<contactType>Emergency Contact</contactType>\n"
              "\t</contactTypes>\n"
              "\t<phones>\n"
              "\t\t<phone recordid=\"P1\">\n"
              "\t\t\t<phoneNumber>555-0100</phoneNumber>\n"
              "\t\t\t<phoneType>24-Hour</phoneType>\n"
              "\t\t</phone>\n"
              "\t</phones>\n"
              "\t<lastModified>2024-03-01</lastModified>\n"
              "</contact>\n");
    // Writing the contact escaped its firstName in place, so the record differs after it has been
    // written.
    EXPECT_EQ(contact.firstName, "Ann &amp; Bo");
    std::string output;
    // Checks the same out.xml that the Xml call above wrote.
    EXPECT_TRUE(exportcheck::XmlIsWellFormed(folder + "/out.xml", &output)) << output;
}

// One facility with a chemical, a storage location, a mixture component, an attachment and three
// contact links, wrapped in a facilities element, so the nested output can be parsed and its lines
// looked for.
TEST_F(ExportWriters, FacilityElementIsWellFormedWithItsChildren)
{
    EpcraFacility facility = AcmeFacility();
    // A lower-case state must still find its state fields; the stateFields element is checked at
    // the end.
    facility.streetAddress.state = "co";  // state fields of CO, upper-cased
    // The expected lines show that these flags write failedInvoraValidation as true.
    facility.validationFlags = 1028;
    // A double quote in an attribute value is expected as &quot; in the phone opener.
    facility.phone.recordId = "P\"1";
    facility.phone.phoneNumber = "555-0100";
    EpcraChemical chemical;
    chemical.recordId = "K1";
    chemical.chemName = "Acid <strong>";
    // The expected category lines include Carcinogenicity and Specific target organ toxicity.
    chemical.hazards[17] = true;
    // An ehs of -1 is expected to come out as an empty ehs element.
    chemical.ehs = -1;
    EpcraStorageLocation location;
    location.recordId = "S1";
    // The storage type is expected back in the form "Steel Drum", whatever its stored letter case.
    location.storageType = "steel DRUM";
    location.amount.amount = 55;
    location.amount.unit = "gal\"lons";
    chemical.storageLocations.push_back(location);
    EpcraMixtureComponent component;
    component.recordId = "M1";
    component.ehs = -1;
    // A blank weightOrVolume is expected to give a componentPercentage element with no attribute
    // and no text.
    component.componentPercentage.weightOrVolume = " ";
    chemical.mixtureComponents.push_back(component);
    facility.chemicals.push_back(chemical);
    EpcraAttachment attachment;
    attachment.recordId = "A1";
    attachment.fileName = "site & plan.pdf";
    facility.attachments.push_back(attachment);
    // Three links are expected back as contactId elements, each with its linkId attribute and the
    // contact's record id as its text.
    for (const char* n : {"1", "2", "3"}) {
        EpcraContactLink link;
        link.linkId = std::string("L") + n;
        link.contactRecordId = std::string("C") + n;
        facility.contactLinks.push_back(link);
    }
    int count = 0;
    const std::string xml = Xml([&](ExportFiles& f) {
        DatabaseRecord::AddExportXmlTaggedLineOpener(f, "facilities");
        facility.WriteToXmlFile(f, count);
        DatabaseRecord::AddExportXmlTaggedLineCloser(f, "facilities");
    });
    // With three contact links, the count is expected to end at 3.
    EXPECT_EQ(count, 3);
    // Each opener in the nested write was matched by a closer, so the depth is back at 0.
    EXPECT_EQ(gQVF.exportIndentLevel, 0);
    std::string output;
    EXPECT_TRUE(exportcheck::XmlIsWellFormed(folder + "/out.xml", &output)) << output << xml;
    for (const char* line : {
             "\t\t<failedInvoraValidation>true</failedInvoraValidation>\n",
             "\t\t<feesTotal>150.00</feesTotal>\n",
             "\t\t<phone recordid=\"P&quot;1\">\n",
             "\t\t<subjectToChemAccidentPrevention>false</subjectToChemAccidentPrevention>\n",
             "\t\t\t<contactId linkId=\"L2\">C2</contactId>\n",
             "\t\t\t\t\t<category>Carcinogenicity</category>\n",
             "\t\t\t\t\t<category>Specific target organ toxicity(single or repeated exposure)</category>\n",
             "\t\t\t\t\t<storageType>Steel Drum</storageType>\n",
             "\t\t\t\t\t<amount unit=\"gal&quot;lons\">55</amount>\n",
             "\t\t\t\t\t<ehs></ehs>\n",
             "\t\t\t\t\t<componentPercentage></componentPercentage>\n",
             "\t\t\t\t<fileName>site &amp; plan.pdf</fileName>\n",
             "\t\t\t<chemName>Acid &lt;strong></chemName>\n",
         })
        EXPECT_NE(xml.find(line), std::string::npos) << line;
    // AcmeFacility never sets subjectToEmergencyPlanning302, and no element for it is expected.
    EXPECT_EQ(xml.find("<subjectToEmergencyPlanning>"), std::string::npos);
    EXPECT_NE(xml.find("<stateFields>"), std::string::npos);  // CO has facility state fields
}

// Each free-text field holds every character that markup gives a meaning,
// and a letter outside ASCII; the parsed file gives each back unchanged.
TEST_F(ExportWriters, EveryTextFieldSurvivesMarkupCharacters)
{
    // A space, the five characters markup treats as special, and a two-byte UTF-8 letter, added to
    // every text field; the letter is expected back unchanged, not converted a second time.
    const std::string m = " & < > \" ' \xC3\xA9";
    EpcraFacility facility;
    facility.recordId = "F" + m;
    facility.facilityName = "name" + m;
    facility.streetAddress.street = "street" + m;
    facility.streetAddress.city = "city" + m;
    // The facility state is kept free of the markup suffix so that it still selects the state
    // fields whose eight text values are checked below.
    facility.streetAddress.state = "CO";
    facility.streetAddress.zipcode = "zip" + m;
    facility.mailingAddress.street = "mail street" + m;
    facility.mailingAddress.city = "mail city" + m;
    facility.mailingAddress.state = "mail state" + m;
    facility.mailingAddress.zipcode = "mail zip" + m;
    facility.mailingAddress.country = "country" + m;
    facility.county = "county" + m;
    facility.fireDistrict = "fire" + m;
    facility.department = "department" + m;
    facility.notes = "notes" + m;
    facility.nameAndTitleOfCertifier = "certifier" + m;
    facility.phone.recordId = "P" + m;
    facility.phone.phoneNumber = "number" + m;
    facility.phone.phoneType = "type" + m;
    // Eight text slots are filled, the same number as the StateNNText columns.
    for (int i = 0; i < 8; ++i)
        facility.stateFieldsFacilities.textValues[i] = "facility text " + std::to_string(i) + m;
    EpcraChemical chemical;
    chemical.recordId = "K" + m;
    chemical.chemName = "chemical" + m;
    chemical.casNumber = "cas" + m;
    chemical.aveAmountCode = "ave code" + m;
    chemical.maxAmountCode = "max code" + m;
    for (int i = 0; i < 8; ++i)
        chemical.stateFieldsChemicals.textValues[i] = "chemical text " + std::to_string(i) + m;
    EpcraStorageLocation location;
    location.recordId = "S" + m;
    location.locationDescription = "description" + m;
    location.storageType = "storage" + m;
    location.pressure = "pressure" + m;
    location.temperature = "temperature" + m;
    location.amount.amount = 5;
    location.amount.unit = "unit" + m;
    chemical.storageLocations.push_back(location);
    EpcraMixtureComponent component;
    component.recordId = "M" + m;
    component.componentName = "component" + m;
    component.casNumber = "component cas" + m;
    component.maxAmountCode = "component code" + m;
    component.componentPercentage.weightOrVolume = "weight" + m;
    chemical.mixtureComponents.push_back(component);
    facility.chemicals.push_back(chemical);
    EpcraFacilityId id;
    id.recordId = "I" + m;
    id.type = "id type" + m;
    id.id = "id" + m;
    id.description = "id description" + m;
    facility.facilityIds.push_back(id);
    EpcraAttachment attachment;
    attachment.recordId = "A" + m;
    attachment.fileName = "file" + m;
    facility.attachments.push_back(attachment);
    EpcraContactLink link;
    link.linkId = "L" + m;
    link.contactRecordId = "C" + m;
    facility.contactLinks.push_back(link);
    EpcraContact contact;
    contact.recordId = "C" + m;
    contact.firstName = "first" + m;
    contact.lastName = "last" + m;
    contact.title = "title" + m;
    contact.email = "email" + m;
    contact.mailingAddress.street = "contact street" + m;
    contact.mailingAddress.city = "contact city" + m;
    contact.mailingAddress.state = "contact state" + m;
    contact.mailingAddress.zipcode = "contact zip" + m;
    contact.mailingAddress.country = "contact country" + m;
    contact.contactTypes = {"contact type" + m, "second type" + m};
    contact.parentCompanyDunAndBradstreet = "duns" + m;
    EpcraPhone phone;
    phone.recordId = "CP" + m;
    phone.phoneNumber = "contact number" + m;
    phone.phoneType = "contact phone type" + m;
    // The phone map is keyed by the contact's record id, suffix included, so the lookup must match
    // on the full string.
    PhonesByOwner phones{{contact.recordId, {phone}}};
    int count = 0;
    const std::string xml = Xml([&](ExportFiles& f) {
        DatabaseRecord::AddExportXmlTaggedLineOpener(f, "records");
        facility.WriteToXmlFile(f, count);
        contact.WriteToXmlFile(f, &phones);
        DatabaseRecord::AddExportXmlTaggedLineCloser(f, "records");
    });
    std::string output;
    // ASSERT stops the test here, so the entries are never read from a file that did not parse.
    ASSERT_TRUE(exportcheck::XmlIsWellFormed(folder + "/out.xml", &output)) << output << xml;
    // Each entry is an element path with "=" and its text, or with "@" and an attribute name for
    // attribute values, as the expected strings below show.
    const std::vector<std::string> entries = exportcheck::XmlEntries(folder + "/out.xml");
    std::vector<std::string> expected = {
        "facility@recordid=F",
        "facility/facilityName=name",
        "facility/streetAddress/street=street",
        "facility/streetAddress/city=city",
        "facility/streetAddress/zipcode=zip",
        "facility/mailingAddress/street=mail street",
        "facility/mailingAddress/city=mail city",
        "facility/mailingAddress/state=mail state",
        "facility/mailingAddress/zipcode=mail zip",
        "facility/mailingAddress/country=country",
        "facility/county=county",
        "facility/fireDistrict=fire",
        "facility/department=department",
        "facility/notes=notes",
        "facility/nameAndTitleOfCertifier=certifier",
        "facility/phone@recordid=P",
        "facility/phone/phoneNumber=number",
        "facility/phone/phoneType=type",
        "facility/contactIds/contactId@linkId=L",
        "facility/contactIds/contactId=C",
        "facility/chemicals/chemical@recordid=K",
        "facility/chemicals/chemical/chemName=chemical",
        "facility/chemicals/chemical/casNumber=cas",
        "facility/chemicals/chemical/aveAmountCode=ave code",
        "facility/chemicals/chemical/maxAmountCode=max code",
        "facility/chemicals/chemical/storageLocations/storageLocation@recordid=S",
        "facility/chemicals/chemical/storageLocations/storageLocation/locationDescription=description",
        "facility/chemicals/chemical/storageLocations/storageLocation/storageType=storage",
        "facility/chemicals/chemical/storageLocations/storageLocation/pressure=pressure",
        "facility/chemicals/chemical/storageLocations/storageLocation/temperature=temperature",
        "facility/chemicals/chemical/storageLocations/storageLocation/amount@unit=unit",
        "facility/chemicals/chemical/mixtureComponents/mixtureComponent@recordid=M",
        "facility/chemicals/chemical/mixtureComponents/mixtureComponent/componentName=component",
        "facility/chemicals/chemical/mixtureComponents/mixtureComponent/casNumber=component cas",
        "facility/chemicals/chemical/mixtureComponents/mixtureComponent/maxAmountCode=component code",
        "facility/chemicals/chemical/mixtureComponents/mixtureComponent/componentPercentage@weightOrVolume=weight",
        "facility/facilityIds/facilityId@recordid=I",
        "facility/facilityIds/facilityId@type=id type",
        "facility/facilityIds/facilityId/id=id",
        "facility/facilityIds/facilityId/description=id description",
        "facility/attachments/attachment@recordid=A",
        "facility/attachments/attachment/fileName=file",
        "contact@recordid=C",
        "contact/firstName=first",
        "contact/lastName=last",
        "contact/title=title",
        "contact/email=email",
        "contact/mailingAddress/street=contact street",
        "contact/mailingAddress/city=contact city",
        "contact/mailingAddress/state=contact state",
        "contact/mailingAddress/zipcode=contact zip",
        "contact/mailingAddress/country=contact country",
        "contact/contactTypes/contactType=contact type",
        "contact/contactTypes/contactType=second type",
        "contact/parentCompanyDunAndBradstreet=duns",
        "contact/phones/phone@recordid=CP",
        "contact/phones/phone/phoneNumber=contact number",
        "contact/phones/phone/phoneType=contact phone type",
    };
    // The eight state text values of the facility and of the chemical are expected under
    // stateFields/stateField/data.
    for (int i = 0; i < 8; ++i) {
        expected.push_back("facility/stateFields/stateField/data=facility text " + std::to_string(i));
        expected.push_back("facility/chemicals/chemical/stateFields/stateField/data=chemical text " +
                           std::to_string(i));
    }
    // Every entry must come back with the full suffix, so any lost, doubled or left-escaped
    // character fails it.
    for (const std::string& entry : expected)
        EXPECT_NE(std::find(entries.begin(), entries.end(), entry + m), entries.end()) << entry << "\n" << xml;
}

// The header has 32 fixed columns and 23 state columns, 55 in all. In the row, a name with a comma
// is quoted, Manned 1 gives true, the unset SubjectToEmergencyPlanning302 gives an empty field,
// FeesTotal 150 gives "150.00", and StateLabelCode is the state followed by the year.
TEST_F(ExportWriters, AcmeFacilityRowHas55Fields)
{
    EpcraFacility facility = AcmeFacility();
    const std::string text =
        Csv("facilities", "Tier2Facilities.csv", [&](CsvExportFiles& set) { facility.WriteToCsvFile(set); });
    const std::string header =
        "RecordId,ReportYear,Name,Department,MaxNumOccupants,Notes,SameAsLastYear,LastModified,Latitude,Longitude,"
        "AddressStreet,AddressCity,AddressState,AddressZip,County,FireDistrict,MailingAddressStreet,"
        "MailingAddressCity,MailingAddressState,MailingAddressZip,MailingAddressCountry,Manned,"
        "SubjectToAccidentPrevention,SubjectToEmergencyPlanning302,SitePlanAttached,SafeguardsDescriptionAttached,"
        "SiteCoordinateAbbreviationsAttached,ValidForSubmission,NameAndTitleOfCertifier,DateSigned,FeesTotal,"
        "StateLabelCode,State01Text,State02Text,State03Text,State04Text,State05Text,State06Text,State07Text,"
        "State08Text,State01Checkbox,State02Checkbox,State03Checkbox,State04Checkbox,State05Checkbox,"
        "State06Checkbox,State07Checkbox,State08Checkbox,State09Checkbox,State01Number,State02Number,"
        "State03Number,State04Number,State01Date,State02Date\n";
    // State02Checkbox to State09Checkbox are written as false, not left empty, while unset numbers
    // and dates stay empty.
    const std::string row =
        "F1,2024,\"Acme, Inc.\",,25,,false,2024-03-01 10:00:00.000,38.5,-77.25,1 Main St,Austin,TX,78701,Travis,,"
        ",,,,,true,false,,true,false,false,true,\"Ann Lee, Manager\",2024-02-01,150.00,TX2024,"
        "abc,,,,,,,,true,false,false,false,false,false,false,false,false,3.5,,,,,\n";
    EXPECT_EQ(text, header + row);
}

TEST_F(ExportWriters, ChemicalFileHas69Columns)
{
    // A chemical with a comma and quotes in its name; 68 commas give 69 columns.
    EpcraChemical chemical;
    chemical.recordId = "K1";
    chemical.parentRecordId = "F1";
    chemical.chemName = "Acid, \"strong\"";
    chemical.casNumber = "7664-93-9";
    chemical.ehs = -1;
    chemical.stateFieldsChemicals.textValues[7] = "contact";
    const std::string text = Csv("chemicals", "Tier2ChemicalInventory.csv", [&](CsvExportFiles& set) {
        // The facility state is taken from the set, not from the chemical, and forms the
        // StateLabelCode "MA2024".
        set.facilityState = "MA";
        chemical.WriteToCsvFile(set);
    });
    const std::string header = text.substr(0, text.find('\n'));
    // 68 commas in the header mean 46 fixed columns plus the 23 state columns.
    EXPECT_EQ(std::count(header.begin(), header.end(), ','), 68);
    EXPECT_EQ(header.substr(0, 40), "RecordId,FacilityRecordId,ChemicalName,C");
    EXPECT_EQ(header.substr(header.size() - 23), "State01Date,State02Date");
    const std::string row = text.substr(header.size() + 1);
    // Inner quotes are doubled inside a quoted field, and the CAS number is written without its
    // hyphens.
    EXPECT_EQ(row.substr(0, 52), "K1,F1,\"Acid, \"\"strong\"\"\",7664939,false,,,,,,,,false,");
    // textValues[7] is written as State1ContactField, right after StateLabelCode and before the
    // first hazard column.
    EXPECT_NE(row.find(",MA2024,contact,false,"), std::string::npos) << row;
}

// The same name in both exports: the CSV row keeps the stored byte and needs no quoting, while the
// XML writes that byte as two UTF-8 bytes and still parses.
TEST_F(ExportWriters, MacRomanNameIsUtf8InXmlAndStoredBytesInCsv)
{
    EpcraFacility facility = AcmeFacility();
    facility.facilityName = "Caf\x8E Sud";
    const std::string csv =
        Csv("facilities", "Tier2Facilities.csv", [&](CsvExportFiles& set) { facility.WriteToCsvFile(set); });
    EXPECT_NE(csv.find("\nF1,2024,Caf\x8E Sud,"), std::string::npos);
    int count = 0;
    const std::string xml = Xml([&](ExportFiles& f) { facility.WriteToXmlFile(f, count); });
    EXPECT_NE(xml.find("\t<facilityName>Caf\xC3\xA9 Sud</facilityName>\n"), std::string::npos) << xml;
    std::string output;
    EXPECT_TRUE(exportcheck::XmlIsWellFormed(folder + "/out.xml", &output)) << output;
}

// The module decides which files the set creates: "contacts" gives two, "chemicals" three, and
// "Contacts" with a capital letter matches neither and gives all nine.
TEST_F(ExportWriters, ModuleChoosesTheCsvFiles)
{
    const struct {
        const char* module;
        std::vector<std::string> files;
    } cases[] = {
        {"contacts", {"Tier2Contacts.csv", "Tier2Phones.csv"}},
        {"chemicals", {"Tier2ChemicalInventory.csv", "Tier2MixtureComponents.csv", "Tier2StorageLocations.csv"}},
        {"Contacts",
         {"Tier2Attachments.csv", "Tier2ChemicalInventory.csv", "Tier2Contacts.csv", "Tier2ContactsLink.csv",
          "Tier2Facilities.csv", "Tier2FacilityIDs.csv", "Tier2MixtureComponents.csv", "Tier2Phones.csv",
          "Tier2StorageLocations.csv"}},
    };
    for (const auto& c : cases) {
        // A separate folder for each case, so one listing never shows another case's files.
        const std::string sub = folder + "/" + c.module;
        Poco::File(sub).createDirectories();
        {
            CsvExportFiles set;
            ASSERT_EQ(set.Open(Poco::Path(sub + "/"), c.module), "ok");
            EXPECT_EQ(set.Close(), "ok");
        }
        std::vector<std::string> names;
        Poco::File(sub).list(names);
        // Sorted because the folder listing comes in no set order.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.files) << c.module;
    }
}

// Each file of the set begins with its header: every column name, in the
// order the records' lines fill them, and nothing more. The state columns
// follow the chemical's hazards and the facility's fixed columns alike.
TEST_F(ExportWriters, EveryCsvFileBeginsWithItsColumnsInOrder)
{
    // Builds the 23 state column names shared by the facility and chemical headers: 8 Text, 9
    // Checkbox, 4 Number and 2 Date, each numbered from 01, so i < 10 adds the leading zero.
    std::string stateColumns;
    for (const auto& [kind, count] : std::vector<std::pair<std::string, int>>{
             {"Text", 8}, {"Checkbox", 9}, {"Number", 4}, {"Date", 2}})
        for (int i = 1; i <= count; ++i)
            stateColumns += std::string(stateColumns.empty() ? "" : ",") + "State" + (i < 10 ? "0" : "") +
                std::to_string(i) + kind;
    const struct {
        const char* file;
        std::string header;
    } files[] = {
        {"Tier2Facilities.csv",
         "RecordId,ReportYear,Name,Department,MaxNumOccupants,Notes,SameAsLastYear,LastModified,Latitude,Longitude,"
         "AddressStreet,AddressCity,AddressState,AddressZip,County,FireDistrict,MailingAddressStreet,"
         "MailingAddressCity,MailingAddressState,MailingAddressZip,MailingAddressCountry,Manned,"
         "SubjectToAccidentPrevention,SubjectToEmergencyPlanning302,SitePlanAttached,SafeguardsDescriptionAttached,"
         "SiteCoordinateAbbreviationsAttached,ValidForSubmission,NameAndTitleOfCertifier,DateSigned,FeesTotal,"
         "StateLabelCode," +
             stateColumns},
        {"Tier2FacilityIDs.csv", "RecordId,FacilityRecordId,Id,Type,Description,LastModified"},
        {"Tier2Attachments.csv", "RecordId,FacilityRecordId,FileName"},
        {"Tier2Contacts.csv",
         "RecordId,FirstName,LastName,Title,Email,MailingAddress,MailingCity,MailingState,MailingZip,MailingCountry,"
         "ContactType1,ContactType2,ContactType3,ContactType4,ParentCompanyDunAndBradstreet,LastModified"},
        {"Tier2ContactsLink.csv", "ContactRecordId,FacilityRecordId,LinkID"},
        {"Tier2Phones.csv", "RecordId,ParentRecordId,PhoneNumber,PhoneType,LastModified"},
        {"Tier2ChemicalInventory.csv",
         "RecordId,FacilityRecordId,ChemicalName,CasNumber,SameAsLastYear,LastModified,DaysOnSite,AveDailyAmount,"
         "AveDailyAmountCode,MaxAmount,MaxAmountCode,MaxAmountLargestContainer,BelowReportingThresholds,Ehs,Gas,"
         "Liquid,Solid,Pure,Mixture,ConfidentialStorageLocations,TradeSecret,StateLabelCode,State1ContactField,"
         "HazardExplosive,HazardFlammable,HazardOxidizer,HazardSelfReactive,HazardPyrophoricLiquidOrSolid,"
         "HazardPyrophoricGas,HazardSelfHeating,HazardOrganicPeroxide,HazardCorrosiveToMetal,HazardCompressedGas,"
         "HazardWaterContactEmitsFlammableGas,HazardCombustibleDust,HazardAcuteToxicity,"
         "HazardSkinCorrosionOrIrritation,HazardSeriousEyeDamageOrIrritation,HazardRespiratoryOrSkinSensitization,"
         "HazardGermCellMutagenicity,HazardCarcinogen,HazardReproductiveToxicity,"
         "HazardSpecificTargetOrganToxicity,HazardAspirationHazard,HazardSimpleAsphyxiant,"
         "HazardNotOtherwiseClassified," +
             stateColumns},
        {"Tier2StorageLocations.csv",
         "RecordId,ChemicalRecordId,Type,Description,Pressure,Temperature,Amount,AmountUnit"},
        {"Tier2MixtureComponents.csv",
         "RecordId,ChemicalRecordID,ComponentName,CasNumber,Ehs,MaxAmountCode,Percentage,WeightOrVolume"},
    };
    // Opening the "facilities" module with no rows written leaves each of the nine files holding
    // only its header line.
    const std::string sub = folder + "/headers";
    Poco::File(sub).createDirectories();
    {
        CsvExportFiles set;
        ASSERT_EQ(set.Open(Poco::Path(sub + "/"), "facilities"), "ok");
        EXPECT_EQ(set.Close(), "ok");
    }
    for (const auto& f : files) {
        // Read in binary so line endings are compared byte for byte with the expected "\n".
        std::ifstream in(sub + "/" + f.file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), f.header + "\n") << f.file;
    }
}

// The set does not create the missing folder; Open fails on the first file of the contacts set and
// names that file, ending with a newline.
TEST_F(ExportWriters, CsvSetInMissingFolderNamesTheFirstFile)
{
    CsvExportFiles set;
    const std::string status = set.Open(Poco::Path(folder + "/missing/"), "contacts");
    EXPECT_EQ(status, "could not create the file " + folder + "/missing/Tier2Contacts.csv\n");
}

}  // namespace
