// ListReadsTest.cpp
//
// List pages (identifiers bound into the list query, display values, error,
// warning and selection marks), custom column reads, the settings rows of
// a type and id, and the distinct values of one column, from a seeded
// database.
#include <algorithm>

#include "support/DatabaseFixture.h"
#include "records/DatabaseSettingsRecord.h"
#include "records/ListedRecord.h"
#include "util/GenericTreeElement.h"

namespace {

// The facility query selects these seven columns and then validationFlags, which becomes the error
// and warning marks rather than a shown value.
const std::vector<std::string> kFacilityColumns = {
    "recordId",           "facilityName",        "streetAddressCity", "county", "streetAddressStreet",
    "streetAddressState", "streetAddressZipcode"};
// recordId is qualified because the query joins facilities, whose recordId would clash;
// facilityName and streetAddressState come from the chemical's parent facility.
const std::vector<std::string> kChemicalColumns = {"chemicals.recordId", "chemicals.chemName", "chemicals.casNumber",
                                                   "chemicals.ehs",      "facilityName",       "streetAddressState"};

// "values|E|W|S" for one list row: the field values joined by ",", then
// the error, warning and selection marks as 0 or 1.
std::string RowText(GenericTreeElement& row)
{
    std::vector<std::string> values;
    row.O("fieldValues").GetAsStringArray(values);
    std::string text;
    for (const auto& value : values)
        text += (text.empty() ? "" : ",") + value;
    // Any nonzero value gives "1", so the mark only tells whether the key is set.
    auto mark = [&](const char* key) { return row.O(key).GetAsInteger() ? "1" : "0"; };
    return text + "|" + mark("validationErrors") + mark("validationWarnings") + mark("selected");
}

}  // namespace

class ListReadsTest : public DatabaseFixture {
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        // The doubled quote stores Plant 'A'. In the expected rows, flags 1028 (1024 plus 4) give
        // both marks, 4 only the warning, 1024 only the error, and NULL neither; "de" is shown as
        // stored.
        Exec("INSERT INTO Facilities (recordId, facilityName, streetAddressCity, county, "
             "streetAddressStreet, streetAddressState, streetAddressZipcode, validationFlags) VALUES "
             "('F1', 'Plant ''A''', 'Dover', 'Kent', '1 Main', 'de', '19901', 1028), "
             "('F2', 'Beta', 'Boise', 'Ada', '2 Main', 'ID', '83702', 4), "
             "('F3', 'Gamma', 'Reno', 'Washoe', '3 Main', 'NV', '89501', 1024), "
             "('F4', 'Delta', 'Reno', 'Washoe', '4 Main', 'NV', '89501', NULL)");
        // ehs values 1, NULL and 0 are expected to show as "Yes", "" and "No".
        Exec("INSERT INTO Chemicals (recordId, parentRecordId, chemName, casNumber, ehs) VALUES "
             "('C1', 'F1', 'Acetone', '67-64-1', 1), ('C2', 'F1', 'Benzene', '71-43-2', NULL), "
             "('C3', 'F2', 'Chlorine', '7782-50-5', 0)");
        // contactTypes holds bar-enclosed names; the contact page is expected to show them joined
        // by ", ", and an empty value as "".
        Exec("INSERT INTO Contacts (recordId, lastName, firstName, title, contactTypes) VALUES "
             "('K1', 'Smith', 'Ann', 'Boss', '|Emergency Contact||Owner / Operator|'), "
             "('K2', 'Jones', 'Bo', '', '')");
    }

    // Reads one page into a JSON array and turns each row into RowText's "values|E|W|S" form.
    std::vector<std::string> Page(const std::string& module, std::vector<std::string> columns, std::string sql,
                                  const std::vector<ListedRecord>& list, int start, int count)
    {
        GenericTreeElement rows(GENERIC_TREE_ARRAY);
        EXPECT_EQ(gDB.ReadRecordsForListView(nullptr, sql, list, module, columns, start, count, rows), "ok");
        std::vector<std::string> texts;
        for (int i = 0; i < rows.GetArraySize(); ++i)
            texts.push_back(RowText(rows.GetArrayElement(i)));
        return texts;
    }

    // RECORD_ID_SET marks where the listed ids go; rows come back ordered by facilityName, not in
    // list order.
    std::string FacilityQuery()
    {
        return "SELECT recordId, facilityName, streetAddressCity, county, streetAddressStreet, "
               "streetAddressState, streetAddressZipcode, validationFlags FROM facilities WHERE "
               "recordId in RECORD_ID_SET ORDER BY facilityName";
    }
};

TEST_F(ListReadsTest, FacilityPagesCarryMarksAndSelection)
{
    // F1 and F3 are selected. The last id, bound as a value, matches no record instead of widening
    // the WHERE clause, so at most four rows return.
    const std::vector<ListedRecord> list = {ListedRecord("F1", true), ListedRecord("F2"), ListedRecord("F3", true),
                                            ListedRecord("F4"), ListedRecord("x') OR ('1'='1")};
    // start and count pick entries of the list, not of the result: start 1, count 2 takes F2 and
    // F3, which come back by name as Beta then Gamma. Start 5 is past the five entries and count 0
    // asks for none, so both give no rows.
    const struct {
        int start, count;
        std::vector<std::string> rows;
    } cases[] = {
        {0,
         25,
         {"Beta,Boise,Ada,2 Main,ID,83702|010", "Delta,Reno,Washoe,4 Main,NV,89501|000",
          "Gamma,Reno,Washoe,3 Main,NV,89501|101", "Plant 'A',Dover,Kent,1 Main,de,19901|111"}},
        {1, 2, {"Beta,Boise,Ada,2 Main,ID,83702|010", "Gamma,Reno,Washoe,3 Main,NV,89501|101"}},
        {5, 25, {}},
        {0, 0, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> rows = Page("facilities", kFacilityColumns, FacilityQuery(), list, c.start, c.count);
        for (auto& row : rows)
            row = row.substr(row.find(',') + 1);  // drop the record identifier
        EXPECT_EQ(rows, c.rows) << "start " << c.start << " count " << c.count;
    }
}

TEST_F(ListReadsTest, ChemicalAndContactPagesShowTheirDisplayForms)
{
    // Only C2 is selected, so only its row ends in "1".
    const std::vector<ListedRecord> chemicals = {ListedRecord("C1"), ListedRecord("C2", true), ListedRecord("C3")};
    EXPECT_EQ(
        Page("chemicals", kChemicalColumns,
             "SELECT chemicals.recordId, chemicals.chemName, chemicals.casNumber, "
             "chemicals.ehs, facilityName, streetAddressState, chemicals.validationFlags "
             "FROM chemicals, facilities ON facilities.recordId = chemicals.parentRecordId "
             "WHERE chemicals.recordId in RECORD_ID_SET ORDER BY chemicals.recordId",
             chemicals, 0, 10),
        (std::vector<std::string>{"C1,Acetone,67-64-1,Yes,Plant 'A',de|000", "C2,Benzene,71-43-2,,Plant 'A',de|001",
                                  "C3,Chlorine,7782-50-5,No,Beta,ID|000"}));
    EXPECT_EQ(
        Page("contacts", {"recordId", "lastName", "firstName", "title", "contactTypes"},
             "SELECT recordId, lastName, firstName, title, contactTypes, validationFlags FROM "
             "contacts WHERE recordId in RECORD_ID_SET ORDER BY recordId",
             {ListedRecord("K1"), ListedRecord("K2")}, 0, 10),
        (std::vector<std::string>{"K1,Smith,Ann,Boss,Emergency Contact, Owner / Operator|000", "K2,Jones,Bo,,|000"}));
}

TEST_F(ListReadsTest, CustomReadsAndValueSets)
{
    GenericTreeElement rows(GENERIC_TREE_ARRAY);
    std::vector<std::string> columns = {"facilities.rowid", "facilityName"};
    // The bound parameter matches the name with its quote intact; F1 was inserted first, so its
    // rowid is 1.
    ASSERT_EQ(gDB.ReadRecordsCustom(nullptr,
                                    "SELECT facilities.rowid, facilityName FROM facilities WHERE "
                                    "facilityName = ?",
                                    columns, rows, {"Plant 'A'"}),
              "ok");
    ASSERT_EQ(rows.GetArraySize(), 1);
    std::vector<std::string> values;
    rows.GetArrayElement(0).GetAsStringArray(values);
    EXPECT_EQ(values, (std::vector<std::string>{"1", "Plant 'A'"}));

    const std::string where = "WHERE streetAddressCity = ?";
    const struct {
        const char* field;
        const std::string* where;
        std::vector<std::string> parameters;
        std::set<std::string> expected;
    } cases[] = {
        {"streetAddressCity", nullptr, {}, {"Boise", "Dover", "Reno"}},
        {"facilityName", &where, {"Reno"}, {"Delta", "Gamma"}},
        {"validationFlags", nullptr, {}, {"", "1024", "1028", "4"}},
    };
    for (const auto& c : cases) {
        std::set<std::string> found;
        EXPECT_EQ(
            gDB.ReadTextFieldToStringSet(db, "Facilities", c.field, found, c.where, EMPTY_NUMERIC_VALUE, c.parameters),
            "ok");
        EXPECT_EQ(found, c.expected) << c.field;
    }
    // Only our tables and columns, in the main or an attached database, reach the SQL.
    const struct {
        const char *table, *field;
    } refused[] = {{"Facilities", "recordId FROM Contacts --"},
                   {"Facilities; DROP TABLE Contacts; --.Facilities", "recordId"},
                   {"import.Facilities", "recordId"},  // not attached
                   {"sqlite_master", "sql"}};
    // Each refused table or column must fail and leave the set empty; the check after the loop
    // shows Contacts was not dropped.
    for (const auto& r : refused) {
        std::set<std::string> found;
        EXPECT_NE(gDB.ReadTextFieldToStringSet(db, r.table, r.field, found, nullptr, EMPTY_NUMERIC_VALUE), "ok")
            << r.table << " " << r.field;
        EXPECT_TRUE(found.empty());
    }
    EXPECT_TRUE(gDB.TableExists(db, "Contacts"));
}

// The type and the id narrow the rows read; an empty type reads them all.
TEST_F(ListReadsTest, SettingsRowsOfATypeAndId)
{
    // Two types, and one row of each with an empty id.
    Exec("INSERT INTO Settings (type, id, json) VALUES ('settings', '', '{\"n\": 1}'), "
         "('saved-search', '', '{\"n\": 2}'), ('saved-search', 'b', '{\"n\": 3}')");
    const struct {
        const char* type;
        const char* id;
        std::vector<std::string> expected;  // "n" of each row read
    } cases[] = {
        {"", "", {"1", "2", "3"}},         // every row
        {"", "b", {"1", "2", "3"}},        // an id alone narrows nothing
        {"saved-search", "", {"2", "3"}},  // every row of the type
        {"saved-search", "b", {"3"}},      // the type's row of that id
        {"settings", "b", {}},             // no such id of the type
        {"saved-search'--", "", {}},       // a quote is part of the value
    };
    for (const auto& c : cases) {
        std::vector<DatabaseSettingsRecord> rows;
        ASSERT_EQ(gDB.ReadSettingsRecords(nullptr, c.type, c.id, rows), "ok") << c.type << " " << c.id;
        std::vector<std::string> read;
        for (DatabaseSettingsRecord& row : rows)
            read.push_back(row.jsonTree.O("n").GetAsString(false));
        // Sorted because the order of the rows read is not part of what is checked.
        std::sort(read.begin(), read.end());
        EXPECT_EQ(read, c.expected) << '"' << c.type << "\" \"" << c.id << '"';
    }
}
