// ApplicationResourcesTest.cpp
//
// The application object's reading of its configuration and reference data
// in-process: the offline configuration, the "resources" entries removed
// before the user interface sees them, and an updated reference file read
// from the data folder only while the configuration's digest vouches for it.
#include "app/InvoraApplication.h"
#include "app/ResourceUpdates.h"
#include "app/ZorvanApplication.h"

#include "LocalHttpServer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Points the frame at the built bundle and a fresh data folder, and gives the
// application object a clean configuration and reference data.
class ApplicationResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        gZorvanApplication._htmlFilePath = INVORA_BUNDLE_DIR "/Contents/Resources/html";
        gZorvanApplication._dataFilePath = folder.path;
        gQVF.SetDefaultSettings();
        gQVF._naicsCodeSet.clear();
        gQVF._naicsCodes.clear();
        gQVF._urls.clear();
        gQVF._helpUrls.clear();
    }
    void TearDown() override { gZorvanApplication._dataFilePath.clear(); }

    TempFolder folder;
};

}  // namespace

TEST_F(ApplicationResources, OfflineConfigurationIsTheDefaults)
{
    ASSERT_EQ(gQVF.ReadResourceFiles(true), "ok");
    const GenericTreeElement& config = gQVF._configJson;
    EXPECT_EQ(config.O("programYear").GetAsInteger(), 2024);
    EXPECT_FALSE(config.HasObjectProperty("resources"));
    EXPECT_FALSE(config.HasObjectProperty("street-tiles-style-json"));
    EXPECT_EQ(config.O("program-announcement").O("title").GetAsString(false), "");
    EXPECT_EQ(gQVF._naicsCodes.size(), 1012u);
    EXPECT_TRUE(gQVF._listOfListsFlaggedCasNumbers.count("7664417"));
}

TEST_F(ApplicationResources, VerifiedUpdateIsReadFromTheDataFolder)
{
    LocalHttpServer server;
    const std::string naics = "999999 Made-up Industry\n";
    server.Answer("/naics.txt", 200, naics);
    folder.Write("fake_config_json_download.json",
                 "{\"program-version\":\"2025.0.0\",\"program-announcement\":{\"title\":\"New\",\"html\":\"h\"},"
                 "\"resources\":[{\"file\":\"naics.txt\",\"md5\":\"" +
                     ComputeMd5Hex(naics) + "\",\"url\":\"" + server.Url("/naics.txt") + "\"}]}");
    ASSERT_EQ(gQVF.ReadResourceFiles(true), "ok");
    EXPECT_EQ(gQVF._naicsCodes, (std::vector<std::pair<std::string, std::string>>{{"999999", "Made-up Industry"}}));
    EXPECT_EQ(gQVF._configJson.O("program-announcement").O("title").GetAsString(false), "New");
    EXPECT_FALSE(gQVF._configJson.HasObjectProperty("resources"));

    // A configuration that no longer vouches for the copy: the bundle's file is read.
    folder.Write("fake_config_json_download.json", "{\"program-version\":\"2024.0.0\"}");
    gQVF._naicsCodeSet.clear();
    gQVF._naicsCodes.clear();
    ASSERT_EQ(gQVF.ReadResourceFiles(true), "ok");
    EXPECT_EQ(gQVF._naicsCodes.size(), 1012u);
}

TEST_F(ApplicationResources, SmallMembers)
{
    EXPECT_EQ(gQVF.GetDataReportingYear(), 2024);
    gQVF._settingsRecord.jsonTree.ClearObjectProperty("dataReportingYear");
    EXPECT_EQ(gQVF.GetDataReportingYear(), 2024);
    gQVF._settingsRecord.jsonTree.SetObjectPropertyS("dataReportingYear", "2023");
    EXPECT_EQ(gQVF.GetDataReportingYear(), 2023);
    const struct {
        const char* state;
        bool nec;
    } cases[] = {
        {"AK", true}, {"GA", true}, {"VT", true}, {"ak", false}, {"NY", false}, {"AKA", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InvoraApplication::IsNecState(c.state), c.nec) << c.state;
}
