// SettingsTest.cpp
//
// The settings document: its defaults and the merge of a stored document
// over them, each key converted to its kind and the three objects taken
// whole.
#include "app/ApplicationSettings.h"
#include "util/GenericTreeElement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace {

// Each call draws a new installationGuid, which the check at 284 relies on.
GenericTreeElement DefaultSettings()
{
    GenericTreeElement settings(GENERIC_TREE_OBJECT);
    SetDefaultSettingsTree(settings);
    return settings;
}

// The defaults' compact text with the random identifier replaced by "GUID".
std::string WithoutGuid(const GenericTreeElement& settings)
{
    // The pattern accepts only 32 lowercase hex digits in the writer's "key": "value" spacing. A
    // guid of another shape is left in place, and the comparison then shows the real text.
    return std::regex_replace(settings.GetAsJson(), std::regex("\"installationGuid\": \"[0-9a-f]{32}\""),
                              "\"installationGuid\": \"GUID\"");
}

// The writer's compact text of a JSON value.
std::string Compact(const std::string& text)
{
    GenericTreeElement node;
    // Wrapping the value as member "v" lets scalars and arrays go through the object parser.
    // Reading "v" back gives the writer's spacing, e.g. {"facilities":20} becomes { "facilities":
    // 20 }.
    node.ParseJsonStringToObject("{\"v\":" + text + "}");
    return node.O("v").GetAsJson();
}

}  // namespace

TEST(Settings, DefaultsInStoredForm)
{
    const GenericTreeElement settings = DefaultSettings();
    // The stored form lists all eight default keys. The three sort-field objects are blank, the
    // three page sizes are 50, the zoom is 0.5, and the two user fields are "hidden".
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
    // allKeys names all eight default keys, so merging a document built from it reports nothing
    // missing.
    const std::string allKeys = "\"dataReportingYear\":2023,\"databaseNeedsRevalidation\":true,"
                                "\"doNotShowAnnouncementAgainForVersion\":\"2025.0.0\",\"headingSortFields\":{},"
                                "\"installationGuid\":\"abc\",\"pageSizes\":{\"facilities\":20},\"screenZoomLevel\":1,"
                                "\"userSettings\":{\"x\":1}";
    // stored is the document to merge. missing is MergeStoredSettings' expected result, which is
    // true when some default key is absent from the document. expected is nullptr when the key
    // must not exist afterwards.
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
        // A document whose top level is an array cannot go through the object parser, so the first
        // character picks the parser.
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

// Every key of a stored document comes through the merge whole, each at a
// value other than its default (objects with members the defaults lack or
// lack themselves, nested objects and arrays): stored alone, beside the
// defaults of the other keys, and stored together with every other key.
TEST(Settings, EachStoredKeyComesThroughWhole)
{
    const struct {
        const char* key;
        const char* stored;  // JSON, compared in the writer's compact form
    } keys[] = {
        {"pageSizes", R"({"facilities":20,"contacts":100,"archived":[10,"x"]})"},
        {"headingSortFields", R"({"facilities":{"field":"facilityName","direction":"descending","extra":[1]}})"},
        {"userSettings", R"({"hiAdminFieldsDisplay":"shown","panel":{"open":[1,{"two":2}],"width":3.5}})"},
        {"dataReportingYear", "2023"},
        {"screenZoomLevel", "1.25"},
        {"doNotShowAnnouncementAgainForVersion", R"("2025.1.0")"},
        {"databaseNeedsRevalidation", "true"},
        {"installationGuid", R"("0123456789abcdef0123456789abcdef")"},
    };
    // The table names every key of the defaults, and only those.
    std::vector<std::string> defaultKeys, tableKeys;
    // The table must name exactly the keys of the defaults. A default key added without a table
    // row stops the test here, before any merge is checked.
    DefaultSettings().GetAllObjectProperties(defaultKeys);
    for (const auto& k : keys)
        tableKeys.push_back(k.key);
    std::sort(defaultKeys.begin(), defaultKeys.end());
    std::sort(tableKeys.begin(), tableKeys.end());
    ASSERT_EQ(tableKeys, defaultKeys);

    std::string everyKey;
    for (const auto& k : keys) {
        // everyKey grows by one "key":value pair on each pass, ready for the all-at-once merge at
        // 368.
        everyKey += (everyKey.empty() ? "" : ",") + std::string("\"") + k.key + "\":" + k.stored;
        GenericTreeElement settings = DefaultSettings();
        // A copy of the defaults taken before the merge, so every key other than the stored one
        // can be shown to keep its default.
        const GenericTreeElement defaults = settings;
        GenericTreeElement stored;
        stored.ParseJsonStringToObject(std::string("{\"") + k.key + "\":" + k.stored + "}");
        // A document holding one key leaves seven missing, so the merge reports true.
        EXPECT_TRUE(MergeStoredSettings(settings, stored)) << k.key;
        for (const auto& other : keys)
            EXPECT_EQ(settings.O(other.key).GetAsJson(),
                      &other == &k ? Compact(k.stored) : defaults.O(other.key).GetAsJson())
                << "stored " << k.key << ", read " << other.key;
    }
    GenericTreeElement settings = DefaultSettings();
    GenericTreeElement stored;
    stored.ParseJsonStringToObject("{" + everyKey + "}");
    // Every key is present, so nothing is reported missing, and each key must equal its stored
    // value in compact form.
    EXPECT_FALSE(MergeStoredSettings(settings, stored));
    for (const auto& k : keys)
        EXPECT_EQ(settings.O(k.key).GetAsJson(), Compact(k.stored)) << k.key;
}

TEST(Settings, LaterSettingsRowWins)
{
    GenericTreeElement settings = DefaultSettings();
    GenericTreeElement first, second;
    first.ParseJsonStringToObject("{\"dataReportingYear\":2022,\"screenZoomLevel\":0.8}");
    second.ParseJsonStringToObject("{\"dataReportingYear\":2023}");
    // Merges apply in order. The second document overrides only dataReportingYear, so 0.8 from the
    // first document survives.
    MergeStoredSettings(settings, first);
    MergeStoredSettings(settings, second);
    EXPECT_EQ(settings.O("dataReportingYear").GetAsInteger(), 2023);
    EXPECT_EQ(settings.O("screenZoomLevel").GetAsDouble(), 0.8);
}
