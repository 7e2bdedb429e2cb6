// RecordPartsTest.cpp
//
// The settings document in its row and tree, the dataset container, and an
// attachment's "fileExists" asked of the data folder on every call.
#include <fstream>

#include "support/RecordDatabaseFixture.h"
#include "app/ZorvanApplication.h"
#include "database/DatabaseManager.h"
#include "records/DatabaseSettingsRecord.h"
#include "records/EpcraAttachment.h"
#include "records/EpcraDataset.h"
#include "util/GenericTreeElement.h"

class RecordPartsTest : public RecordDatabaseFixture {};

TEST_F(RecordPartsTest, SettingsRowsParseIntoTheirTree)
{
    // The empty first column is left blank in every row. The four json texts cover an array, an
    // object, an empty text and a NULL.
    Exec("INSERT INTO Settings VALUES ('', 'saved-search', 'a', '[1,2]'), "
         "('', 'settings', 'b', '{\"k\":\"v\"}'), ('', 'empty', 'c', ''), ('', 'null', 'd', NULL)");
    std::vector<DatabaseSettingsRecord> rows;
    ASSERT_EQ(gDB.ReadSettingsRecords(nullptr, "", "", rows), "ok");
    ASSERT_EQ(rows.size(), 4u);
    // Rows come back in insert order, each with its json text parsed into jsonTree. The empty text
    // gives a null tree rather than an error.
    EXPECT_EQ(rows[0].jsonTree.GetType(), GENERIC_TREE_ARRAY);
    EXPECT_EQ(rows[1].jsonTree.O("k").GetAsString(true), "v");
    EXPECT_TRUE(rows[2].jsonTree.IsNull());
    EXPECT_EQ(rows[3].json, "?");  // NULL reads as "?", which does not parse
    EXPECT_TRUE(rows[3].jsonTree.IsNull());

    // Editing jsonTree alone does not change the json text that GetAsJson writes. Changed()
    // rewrites that text from the tree in compact form.
    DatabaseSettingsRecord settings = rows[1];
    settings.jsonTree.SetObjectPropertyS("k", "w");
    GenericTreeElement node;
    settings.GetAsJson(node);
    EXPECT_EQ(node.O("json").GetAsString(true), "{\"k\":\"v\"}");  // until Changed()
    settings.Changed();
    settings.GetAsJson(node);
    EXPECT_EQ(node.O("json").GetAsString(true), settings.jsonTree.GetAsJson(0));
    EXPECT_NE(node.O("json").GetAsString(true).find("\"w\""), std::string::npos);

    GenericTreeElement partial(GENERIC_TREE_OBJECT);
    partial.SetObjectPropertyS("type", "t");
    DatabaseSettingsRecord fromJson;
    // SetFromJson throws at the first missing key but keeps every field it set before it.
    EXPECT_THROW(fromJson.SetFromJson(partial), std::runtime_error);
    EXPECT_EQ(fromJson.type, "t");
}

TEST_F(RecordPartsTest, DatasetJsonAndMove)
{
    // The dataset's JSON carries its facility and contact arrays at their current sizes.
    EpcraDataset dataset;
    dataset.reportYear = "2024";
    dataset.facilities.resize(2);
    dataset.contacts.resize(1);
    dataset.importDateTime = "stamp";
    GenericTreeElement node;
    dataset.GetAsJson(node);
    EXPECT_EQ(node.O("reportYear").GetAsString(true), "2024");
    EXPECT_EQ(node.O("facilities").GetArraySize(), 2);
    EXPECT_EQ(node.O("contacts").GetArraySize(), 1);

    EpcraDataset fresh;
    // Move assignment carries the children and importDateTime over to the new dataset.
    fresh = std::move(dataset);
    EXPECT_EQ(fresh.facilities.size(), 2u);
    EXPECT_EQ(fresh.importDateTime, "stamp");

    EpcraDataset reader;
    node.ClearObjectProperty("contacts");
    // With contacts removed, SetFromJson throws after reportYear is set but before any facility is
    // stored.
    EXPECT_THROW(reader.SetFromJson(node), std::runtime_error);
    EXPECT_EQ(reader.reportYear, "2024");
    EXPECT_TRUE(reader.facilities.empty());
}

TEST_F(RecordPartsTest, AttachmentFileExistsIsAskedOnEveryCall)
{
    // fileExists looks for attachments/<parentRecordId>/<fileName> under the application's data
    // path, which points at the test folder here. Only EXPECT checks follow, so the saved path is
    // always put back at the end.
    const std::string saved = gZorvanApplication._dataFilePath;
    gZorvanApplication._dataFilePath = _folder;
    EpcraAttachment attachment;
    attachment.parentRecordId = "FA1";
    attachment.fileName = "plan.pdf";
    auto exists = [&] {
        GenericTreeElement node;
        attachment.GetAsJson(node);
        return node.O("fileExists").GetAsBoolean();
    };
    EXPECT_FALSE(exists());
    Poco::File(PathOf("attachments/FA1")).createDirectories();
    std::ofstream(PathOf("attachments/FA1/plan.pdf")) << "x";
    EXPECT_TRUE(exists());
    // With an empty file name the path ends at the parent's folder, which now exists.
    attachment.fileName = "";
    EXPECT_TRUE(exists());  // the facility's folder itself
    gZorvanApplication._dataFilePath = saved;
}
