// SettingsTest.cpp
//
// The settings document: its defaults and the merge of a stored document
// over them, each key converted to its kind and the three objects taken
// whole.
#include "app/ApplicationSettings.h"
#include "util/GenericTreeElement.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

GenericTreeElement DefaultSettings()
{
    GenericTreeElement settings(GENERIC_TREE_OBJECT);
    SetDefaultSettingsTree(settings);
    return settings;
}

// The defaults' compact text with the random identifier replaced by "GUID".
std::string WithoutGuid(const GenericTreeElement& settings)
{
    return std::regex_replace(settings.GetAsJson(), std::regex("\"installationGuid\": \"[0-9a-f]{32}\""),
                              "\"installationGuid\": \"GUID\"");
}

// The writer's compact text of a JSON value.
std::string Compact(const std::string& text)
{
    GenericTreeElement node;
    node.ParseJsonStringToObject("{\"v\":" + text + "}");
    return node.O("v").GetAsJson();
}

}  // namespace

TEST(Settings, DefaultsInStoredForm)
{
    const GenericTreeElement settings = DefaultSettings();
    EXPECT_EQ(WithoutGuid(settings),
              "{ \"dataReportingYear\": 2024, \"databaseNeedsRevalidation\": false, "
              "\"doNotShowAnnouncementAgainForVersion\": \"\", "
              "\"headingSortFields\": { \"chemicals\": { \"direction\": \"\", \"field\": \"\" }, "
              "\"contacts\": { \"direction\": \"\", \"field\": \"\" }, "
              "\"facilities\": { \"direction\": \"\", \"field\": \"\" } }, "
              "\"installationGuid\": \"GUID\", "
              "\"pageSizes\": { \"chemicals\": 50, \"contacts\": 50, \"facilities\": 50 }, "
              "\"screenZoomLevel\": 0.5, "
              "\"userSettings\": { \"alAdminFieldsDisplay\": \"hidden\", \"hiAdminFieldsDisplay\": \"hidden\" } }");
    EXPECT_NE(DefaultSettings().O("installationGuid").GetAsString(false),
              settings.O("installationGuid").GetAsString(false));
}

TEST(Settings, StoredDocumentOverTheDefaults)
{
    const std::string allKeys = "\"dataReportingYear\":2023,\"databaseNeedsRevalidation\":true,"
                                "\"doNotShowAnnouncementAgainForVersion\":\"2025.0.0\",\"headingSortFields\":{},"
                                "\"installationGuid\":\"abc\",\"pageSizes\":{\"facilities\":20},\"screenZoomLevel\":1,"
                                "\"userSettings\":{\"x\":1}";
    const struct {
        std::string stored;
        bool missing;
        const char* key;
        const char* expected;  // compact JSON of the key after the merge
    } cases[] = {
        {"{" + allKeys + "}", false, "pageSizes", "{\"facilities\":20}"},
        {"{" + allKeys + "}", false, "screenZoomLevel", "1"},
        {"{" + allKeys + "}", false, "userSettings", "{\"x\":1}"},
        {"{" + allKeys + ",\"olderKey\":5}", false, "olderKey", nullptr},
        {"{\"dataReportingYear\":\"2023\"}", true, "dataReportingYear", "2023"},
        {"{\"installationGuid\":null}", true, "installationGuid", "\"null\""},
        {"{\"databaseNeedsRevalidation\":1}", true, "databaseNeedsRevalidation", "true"},
        {"{\"pageSizes\":{\"facilities\":20}}", true, "pageSizes", "{\"facilities\":20}"},
        {"[1]", true, "dataReportingYear", "2024"},
    };
    for (const auto& c : cases) {
        GenericTreeElement settings = DefaultSettings();
        GenericTreeElement stored;
        if (c.stored[0] == '[')
            stored.ParseJsonStringToArray(c.stored);
        else
            stored.ParseJsonStringToObject(c.stored);
        EXPECT_EQ(MergeStoredSettings(settings, stored), c.missing) << c.stored;
        if (c.expected)
            EXPECT_EQ(settings.O(c.key).GetAsJson(), Compact(c.expected)) << c.stored;
        else
            EXPECT_FALSE(settings.HasObjectProperty(c.key)) << c.stored;
    }
}

TEST(Settings, LaterSettingsRowWins)
{
    GenericTreeElement settings = DefaultSettings();
    GenericTreeElement first, second;
    first.ParseJsonStringToObject("{\"dataReportingYear\":2022,\"screenZoomLevel\":0.8}");
    second.ParseJsonStringToObject("{\"dataReportingYear\":2023}");
    MergeStoredSettings(settings, first);
    MergeStoredSettings(settings, second);
    EXPECT_EQ(settings.O("dataReportingYear").GetAsInteger(), 2023);
    EXPECT_EQ(settings.O("screenZoomLevel").GetAsDouble(), 0.8);
}
