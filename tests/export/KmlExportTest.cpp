// KmlExportTest.cpp
//
// The KML map written from a seeded database and read back by xmllint and
// GDAL's ogrinfo: placemarks, coordinates, escaped names, chemical lists
// with their search links, phones, selection, and the refusals.

#include <algorithm>
#include <fstream>
#include <sstream>

#include <Poco/File.h>

#include "support/ExportChecks.h"
#include "support/TempFolder.h"
#include "support/TestDevices.h"
#include "ReportFixture.h"
#include "export/ExportFiles.h"
#include "export/ExportOutcome.h"

// A street holding every character that markup gives a meaning.
const char* const kMarkupStreet = "1 Main St & <Annex> \"B\" 'C' \xC3\xA9";

class KmlExportTest : public ReportFixture {
protected:
    // Three facilities: two with valid coordinates (one named "A&B Plant"
    // with chemicals and phones), one without coordinates.
    void SeedFacilities()
    {
        EpcraFacility ab = Facility("FAVR2024AAAB", "A&B Plant", "VA");
        ab.streetAddress.street = kMarkupStreet;
        ab.latLong.latitude = 39.0;
        ab.latLong.longitude = -77.0364;
        Add(ab);
        const struct {
            const char* id;
            const char* name;
            int ehs;
        } chemicals[] = {{"CHVR2024C001", "benzene", 0},
                         {"CHVR2024C002", "Chlorine", 1},
                         {"CHVR2024C003", "Ammonia", 1},
                         {"CHVR2024C004", "acid & water", 0}};
        for (const auto& c : chemicals) {
            EpcraChemical chemical = Chemical(c.id, ab.recordId, c.name, c.ehs);
            Add(chemical);
        }
        AddPhone("PHVR2024F001", ab.recordId, "Business", "555-0100");
        // The later phone row of a facility is the one shown, whatever its type.
        AddPhone("PHVR2024F002", ab.recordId, "Fax", "555-0101");
        EpcraContact emergency = Contact("COVR2024E001", "Ann", "Lee", "Emergency Contact");
        emergency.contactTypes.push_back("Facility Emergency Coordinator");
        Add(emergency);
        Link("CLVR2024L001", emergency.recordId, ab.recordId);
        AddPhone("PHVR2024C001", emergency.recordId, "24-Hour", "555-0199");
        AddPhone("PHVR2024C002", emergency.recordId, "24-Hour", "555-0198");
        AddPhone("PHVR2024C003", emergency.recordId, "Business", "555-0123");
        AddPhone("PHVR2024C004", emergency.recordId, "24-Hour", "");

        // Stored bytes that are not UTF-8 or not allowed in XML at all.
        EpcraFacility odd = Facility("FAVR2024ODD1", std::string("Caf\x8E \x01<North>"), "MD");
        odd.latLong.latitude = -90;
        odd.latLong.longitude = 180;
        odd.lastModified.clear();
        Add(odd);

        EpcraFacility nowhere = Facility("FAVR2024NOWH", "Nowhere", "TX");
        nowhere.latLong.latitude = 91;
        nowhere.latLong.longitude = 10;
        Add(nowhere);
    }

    std::string Export(const std::string& selection, bool chemicals, const std::string& comment = "")
    {
        ExportOptions options;
        options.filePath = PathOf("map.kml");
        options.fileType = "kml";
        options.exportModule = "facilities";
        options.selectionType = selection;
        options.kmlIncludeChemicals = chemicals;
        options.kmlComment = comment;
        ExportOutcome outcome;
        return gQVF.ExportKmlFile(options, outcome);
    }

    std::string File()
    {
        std::ifstream in(PathOf("map.kml"), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(KmlExportTest, MapIsReadByIndependentToolsWithPlacemarksAndLists)
{
    SeedFacilities();
    ASSERT_EQ(Export("all", true, "Plant <tour> & visit"), "ok");
    const std::string path = PathOf("map.kml");
    int status = -1;
    const std::string lint = Run("xmllint --noout '" + path + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << lint;
    const std::string info = Run("ogrinfo -ro -al -so '" + path + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << info;
    EXPECT_NE(info.find("Feature Count: 2"), std::string::npos) << info;
    const std::string features = Run("ogrinfo -ro -al '" + path + "' 2>&1");
    EXPECT_NE(features.find("(-77.0364 39"), std::string::npos) << features;

    const std::string kml = File();
    const char* expected[] = {
        "\t\t\t<Placemark>\n\t\t\t\t<name>A&amp;B Plant</name>\n",
        "<coordinates>-77.0364,39</coordinates>",
        "<coordinates>180,-90</coordinates>",
        "<name>Café &lt;North&gt;</name>",
        "\t\t\t\t\t&lt;br /&gt;&lt;br /&gt;&lt;b&gt;Emergency and Hazardous Chemical Inventory&lt;/b&gt;\n",
        "name=acid%20%26%20water&amp;cas=7664-41-7",
        "&lt;li&gt;555-0101&lt;/li&gt;",
        "&lt;b&gt;Emergency Contact 24-hour phones&lt;/b&gt;",
        "&lt;li&gt;555-0199&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;555-0198&lt;/li&gt;",
        "&lt;b&gt;Fac. Emergency Coordinator 24-hour phones&lt;/b&gt;",
        "Last Modified: 3/7/2024",
        "Plant &lt;tour&gt; &amp; visit",
    };
    for (const char* part : expected)
        EXPECT_NE(kml.find(part), std::string::npos) << part;
    const std::vector<std::string> entries = exportcheck::XmlEntries(path);
    const std::string address = "/Placemark/address=" + std::string(kMarkupStreet) + "<br />Springfield, VA 77002";
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const std::string& entry) {
        return entry.size() >= address.size() &&
            entry.compare(entry.size() - address.size(), address.size(), address) == 0;
    })) << kml;
    // EHS chemicals first, then by name byte for byte (capitals first).
    const size_t ammonia = kml.find("&gt;Ammonia (EHS)&lt;");
    const size_t chlorine = kml.find("&gt;Chlorine (EHS)&lt;");
    const size_t acid = kml.find("&gt;acid &amp; water&lt;");
    const size_t benzene = kml.find("&gt;benzene&lt;");
    EXPECT_TRUE(ammonia < chlorine && chlorine < acid && acid < benzene)
        << ammonia << " " << chlorine << " " << acid << " " << benzene;
    // A contact of both kinds is listed under both headings; an empty
    // 24-hour number and a business number are not listed.
    const std::string both = "&lt;li&gt;555-0199&amp;nbsp;&amp;nbsp;&amp;nbsp;&amp;nbsp;555-0198&lt;/li&gt;\n";
    EXPECT_NE(kml.find(both, kml.find(both) + 1), std::string::npos);
    EXPECT_EQ(kml.find("555-0123"), std::string::npos);
    EXPECT_EQ(kml.find("555-0100"), std::string::npos);
    // A facility with no chemicals, phones or date has its name and the
    // comment alone, with no break for a missing part.
    const size_t cafe = kml.find("<name>Caf\xC3\xA9 &lt;North&gt;</name>");
    ASSERT_NE(cafe, std::string::npos);
    const size_t description = kml.find("<description>", cafe);
    EXPECT_EQ(kml.substr(description, kml.find("</description>", description) - description),
              "<description>\n\t\t\t\t\tCaf\xC3\xA9 &lt;North&gt;\n"
              "\t\t\t\t\t&lt;br /&gt;&lt;br /&gt;Plant &lt;tour&gt; &amp; visit\n"
              "\t\t\t\t\t&lt;br /&gt;\n\t\t\t\t");
    EXPECT_EQ(kml.find("Nowhere"), std::string::npos);
    EXPECT_EQ(kml.find('\x01'), std::string::npos);
    EXPECT_EQ(kml.back(), '\n');
    EXPECT_EQ(kml.substr(kml.size() - 7), "</kml>\n");
}

TEST_F(KmlExportTest, WithoutChemicalsThePhonesStartWithOneBreakAndTheTextEndsWithOne)
{
    SeedFacilities();
    gQVF._listedFacilities = {ListedRecord("FAVR2024AAAB", true), ListedRecord("FAVR2024ODD1", false)};
    ASSERT_EQ(Export("selected", false), "ok");
    const std::string kml = File();
    EXPECT_EQ(kml.find("Chemical Inventory"), std::string::npos);
    EXPECT_NE(kml.find("\t\t\t\t\tA&amp;B Plant\n\t\t\t\t\t&lt;br /&gt;\n\t\t\t\t\t&lt;b&gt;Facility phone"),
              std::string::npos)
        << kml;
    EXPECT_EQ(kml.find("Caf"), std::string::npos);
    // Without a comment the description ends with one break after its text.
    EXPECT_NE(kml.find("Last Modified: 3/7/2024\n\t\t\t\t\t&lt;br /&gt;\n\t\t\t\t</description>"), std::string::npos)
        << kml;
    int status = -1;
    Run("xmllint --noout '" + PathOf("map.kml") + "'", &status);
    EXPECT_EQ(status, 0);
}

TEST_F(KmlExportTest, NothingToPlaceWritesNoFileAndKeepsAnExistingOne)
{
    SeedFacilities();
    const std::string message =
        "None of the selected records have valid latitude/longitude coordinates so there is nothing to export.\n";
    const struct {
        const char* selection;
        std::vector<ListedRecord> listed;
    } cases[] = {
        {"selected", {ListedRecord("FAVR2024AAAB", false)}},
        {"found", {ListedRecord("FAVR2024NOWH", true)}},
    };
    for (const auto& c : cases) {
        gQVF._listedFacilities = c.listed;
        EXPECT_EQ(Export(c.selection, true), message) << c.selection;
        EXPECT_FALSE(Poco::File(PathOf("map.kml")).exists()) << c.selection;
    }
    {
        std::ofstream keep(PathOf("map.kml"));
        keep << "kept";
    }
    gQVF._listedFacilities = {};
    EXPECT_EQ(Export("selected", true), message);
    EXPECT_EQ(File(), "kept");
}

TEST_F(KmlExportTest, BadPathsAndWriteFailuresAreReported)
{
    SeedFacilities();
    ExportOptions options;
    options.selectionType = "all";
    ExportOutcome outcome;
    options.filePath = "map.kml";
    EXPECT_EQ(gQVF.ExportKmlFile(options, outcome), "Could not open the export file: map.kml");
    options.filePath = _folder;
    EXPECT_EQ(gQVF.ExportKmlFile(options, outcome), "Could not open the export file: " + _folder);
    TempFolder devices;
    const MemoryDevice full(MemoryDevice::Kind::full, devices.path);
    if (full.Path().empty())
        GTEST_SKIP() << "no device node can be made here";
    options.filePath = full.Path();
    const std::string result = gQVF.ExportKmlFile(options, outcome);
    EXPECT_EQ(result.rfind("ExportKmlFile() could not write the file " + full.Path() + ": ", 0), 0u) << result;
    EXPECT_TRUE(full.AreStillDevices());
}

// Each code point at the edges of the ranges XML allows, in a placemark's
// name: the allowed ones stand as they are (TAB, LF, CR and DEL among them),
// the others are left out, as are bytes that are no UTF-8 sequence at all
// once the text is UTF-8; the markup characters are escaped at either end.
TEST_F(KmlExportTest, NamesKeepEveryCharacterXmlAllowsAndNoOther)
{
    const struct {
        std::string stored;
        std::string written;
    } cases[] = {
        {"\x08", ""},
        {"\x09", "\x09"},
        {"\x0a", "\x0a"},
        {"\x0b", ""},
        {"\x0d", "\x0d"},
        {"\x1f", ""},
        {"\x7f", "\x7f"},
        {"\xed\x9f\xbf", "\xed\x9f\xbf"},          // U+D7FF
        {"\xee\x80\x80", "\xee\x80\x80"},          // U+E000
        {"\xef\xbf\xbd", "\xef\xbf\xbd"},          // U+FFFD
        {"\xef\xbf\xbe", ""},                      // U+FFFE
        {"\xf0\x90\x80\x80", "\xf0\x90\x80\x80"},  // U+10000
        {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},  // U+10FFFF
        {"<&>", "&lt;&amp;&gt;"},
        {"\"'", "&quot;&#39;"},
        {"\x01<", "&lt;"},
        {"&\x01", "&amp;"},
    };
    int number = 0;
    for (const auto& c : cases) {
        const std::string n = std::to_string(++number);
        EpcraFacility facility = Facility("FAVR2024N" + n, "N" + n + ":" + c.stored + "|", "VA");
        facility.latLong.latitude = 39.0;
        facility.latLong.longitude = -77.0;
        Add(facility);
    }
    ASSERT_EQ(Export("all", false), "ok");
    const std::string kml = File();
    number = 0;
    for (const auto& c : cases) {
        const std::string name = "<name>N" + std::to_string(++number) + ":" + c.written + "|</name>";
        const size_t written = kml.find("<name>N" + std::to_string(number) + ":");
        EXPECT_NE(kml.find(name), std::string::npos)
            << "case " << number << ": "
            << (written == std::string::npos ? "no placemark" : kml.substr(written, kml.find("</name>", written) - written));
    }
    int status = -1;
    const std::string lint = Run("xmllint --noout '" + PathOf("map.kml") + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << lint;
}

// Whether a facility can be placed, at the bounds of the coordinates and
// with either one unset, each facility alone as the map's detail record.
// One that can be placed is written with its coordinates; one that cannot is
// refused before the destination is opened, so that into a folder where no
// file can be made (a /proc folder, even for root) it is still refused as
// having nothing to place, while a placeable one fails at the open. The
// facilities that cannot be placed are stored first: the map of all of them
// holds exactly the placeable ones, in the order stored.
TEST_F(KmlExportTest, FacilitiesArePlacedOnlyWithinTheCoordinateBounds)
{
    const double unset = EMPTY_NUMERIC_VALUE;
    const struct {
        double latitude;
        double longitude;
        const char* coordinates;  // null when the facility cannot be placed
    } cases[] = {
        {90.000001, 0, nullptr}, {-90.000001, 0, nullptr}, {0, 180.000001, nullptr}, {0, -180.000001, nullptr},
        {45, 181, nullptr},      {91, 45, nullptr},        {unset, 10, nullptr},     {10, unset, nullptr},
        {unset, unset, nullptr}, {90, 180, "180,90"},      {-90, -180, "-180,-90"},  {0, 0, "0,0"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EpcraFacility facility = Facility("FAVR2024P" + std::to_string(i), "Site " + std::to_string(i), "VA");
        facility.latLong.latitude = cases[i].latitude;
        facility.latLong.longitude = cases[i].longitude;
        Add(facility);
    }
    const std::string nothing =
        "None of the selected records have valid latitude/longitude coordinates so there is nothing to export.\n";
    const std::string unwritable = "/proc/self/map.kml";
    std::string placed;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const std::string where = "case " + std::to_string(i);
        ExportOptions options;
        options.fileType = "kml";
        options.exportModule = "facilities";
        options.selectionType = "found";
        options.detailRecordId = "FAVR2024P" + std::to_string(i);
        ExportOutcome outcome;
        options.filePath = unwritable;
        EXPECT_EQ(gQVF.ExportKmlFile(options, outcome),
                  c.coordinates ? "Could not open the export file: " + unwritable : nothing)
            << where;
        options.filePath = PathOf("map.kml");
        if (Poco::File(options.filePath).exists())
            Poco::File(options.filePath).remove();
        if (!c.coordinates) {
            EXPECT_EQ(gQVF.ExportKmlFile(options, outcome), nothing) << where;
            EXPECT_FALSE(Poco::File(options.filePath).exists()) << where;
            continue;
        }
        ASSERT_EQ(gQVF.ExportKmlFile(options, outcome), "ok") << where;
        const std::string kml = File();
        EXPECT_NE(kml.find(std::string("<coordinates>") + c.coordinates + "</coordinates>"), std::string::npos)
            << where << "\n" << kml;
        placed += std::string("<coordinates>") + c.coordinates + "</coordinates>\n";
    }
    ASSERT_EQ(Export("all", false), "ok");
    const std::string kml = File();
    std::string written;
    for (size_t at = kml.find("<coordinates>"); at != std::string::npos; at = kml.find("<coordinates>", at + 1))
        written += kml.substr(at, kml.find('\n', at) - at) + "\n";
    EXPECT_EQ(written, placed) << kml;
}
