// StateFieldsTest.cpp
//
// The state-field record: its 42 columns, emptiness, JSON with null for unset
// numbers, the row round trip with NULL for empty values, and the XML setter
// with the messages it reports for bad values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "database/SqliteContainers.h"
#include "records/StateFields.h"
#include "util/GenericTreeElement.h"

namespace {

// A record with a value in every kind of column, unanswered check boxes and
// unset numbers included.
EpcraStateFieldsChemicals FilledRecord(const std::string& parent)
{
    // Covers each storage rule. It sets text with both quote kinds, a checked bool01, an
    // unanswered bool04, a negative number and a zero number10 that must stay a value. number01
    // stays unset and bool02 stays unchecked at 0.
    EpcraStateFieldsChemicals r;
    r.parentRecordId = parent;
    r.state = "GA";
    r.textValues[0] = "Rail";
    r.textValues[9] = "Plant 'A' \"north\"";
    r.boolValues[0] = 1;
    r.boolValues[3] = BOOLEAN_NO_VALUE;
    r.numberValues[1] = 12;
    r.numberValues[3] = -3.25;
    r.numberValues[9] = 0;
    r.dateValues[0] = "2024-03-05";
    return r;
}

// Compares only the stored values; rowid, import time and database name are checked separately
// where they matter.
void ExpectSameValues(const EpcraStateFields& a, const EpcraStateFields& b)
{
    EXPECT_EQ(a.parentRecordId, b.parentRecordId);
    EXPECT_EQ(a.state, b.state);
    EXPECT_EQ(a.textValues, b.textValues);
    EXPECT_EQ(a.boolValues, b.boolValues);
    EXPECT_EQ(a.numberValues, b.numberValues);
    EXPECT_EQ(a.dateValues, b.dateValues);
}

// Each test gets a fresh in-memory SQLite database holding both state-field tables, built from the
// record's own field list so the columns match what the record reads and writes.
class StateFieldsRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &database.db), SQLITE_OK);
        for (const char* table : {"StateFieldsFacilities", "StateFieldsChemicals"}) {
            // Each field entry already carries its type, such as "text01 TEXT", so it is appended
            // directly as a column definition after importDateTime.
            std::string sql = std::string("CREATE TABLE ") + table + " (importDateTime TEXT";
            // The chemical record's list serves both tables; the field-list test shows it is the
            // same list the facility record returns.
            for (const std::string& field : EpcraStateFieldsChemicals().GetFieldNames())
                sql += ", " + field;
            sql += ")";
            ASSERT_EQ(sqlite3_exec(database.db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        }
    }

    std::string ReadBack(const std::string& parent, EpcraStateFieldsChemicals& out)
    {
        // Selects the row by parentRecordId; the returned status string is "ok" on success.
        out.keyField1 = "parentRecordId";
        out.keyValue1 = parent;
        return out.ReadFromDatabase(database.db, true);
    }

    int ColumnType(const std::string& column, const std::string& parent)
    {
        SqliteStmtContainer stmt;
        // The parent is bound rather than spliced into the SQL, so a key containing a quote still
        // matches; the column name is spliced in but only comes from the tests.
        std::string sql = "SELECT " + column + " FROM StateFieldsChemicals WHERE parentRecordId = ?";
        EXPECT_EQ(sqlite3_prepare_v2(database.db, sql.c_str(), -1, &stmt.stmt, nullptr), SQLITE_OK);
        sqlite3_bind_text(stmt.stmt, 1, parent.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(stmt.stmt), SQLITE_ROW);
        // Returns SQLite's storage type of the value, which tells a stored NULL from a stored 0.
        return sqlite3_column_type(stmt.stmt, 0);
    }

    SqliteDatabaseContainer database;
};

}  // namespace

TEST(StateFields, FieldListAndFieldKinds)
{
    EpcraStateFieldsFacilities r;
    const std::vector<std::string>& names = r.GetFieldNames();
    // 42 is parentRecordId and state plus ten columns of each of four kinds. Text sits at 2 to 11,
    // bool at 12 to 21, number at 22 to 31 and date at 32 to 41.
    ASSERT_EQ(names.size(), 42u);
    const struct {
        size_t position;
        const char* entry;
    } cases[] = {
        {0, "parentRecordId TEXT"}, {1, "state TEXT"},   {2, "text01 TEXT"},   {11, "text10 TEXT"},
        {12, "bool01 NUM"},         {21, "bool10 NUM"},  {22, "number01 NUM"}, {31, "number10 NUM"},
        {32, "date01 TEXT"},        {41, "date10 TEXT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names[c.position], c.entry) << c.position;
    EXPECT_EQ(&names, &EpcraStateFieldsChemicals().GetFieldNames());  // built once, shared

    EXPECT_TRUE(r.IsBooleanField("bool07"));
    // Field kind checks are case-sensitive.
    EXPECT_FALSE(r.IsBooleanField("Bool07"));
    EXPECT_TRUE(r.IsDateField("date01"));
    EXPECT_FALSE(r.IsDateField("text01"));
    EXPECT_FALSE(r.IsValidatedRecord());
    EXPECT_EQ(r.GetTableName(), "StateFieldsFacilities");
    EXPECT_EQ(EpcraStateFieldsChemicals().GetTableName(), "StateFieldsChemicals");
    // The base record names no table and its Generate gives null; the subclass gives a new empty
    // record, owned here by the unique_ptr.
    EXPECT_EQ(EpcraStateFields().GetTableName(), "");
    EXPECT_EQ(EpcraStateFields().Generate(), nullptr);
    std::unique_ptr<DatabaseRecord> made(EpcraStateFieldsChemicals().Generate());
    ASSERT_NE(dynamic_cast<EpcraStateFieldsChemicals*>(made.get()), nullptr);
    EXPECT_TRUE(made->IsEmpty());
}

TEST(StateFields, Emptiness)
{
    EpcraStateFields cleared;
    EXPECT_TRUE(cleared.IsEmpty());
    // Only answers count toward non-empty. State or parent alone leave a record empty, as does a
    // box at -1 or 0. A box at 1, any number including 0 and NaN, or any non-empty text or date
    // makes it non-empty.
    const struct {
        const char* what;
        void (*change)(EpcraStateFields&);
        bool empty;
    } cases[] = {
        {"state only", [](EpcraStateFields& r) { r.state = "CO"; }, true},
        {"parent only", [](EpcraStateFields& r) { r.parentRecordId = "FAVR2024X"; }, true},
        {"box -1", [](EpcraStateFields& r) { r.boolValues[2] = -1; }, true},
        {"box 0", [](EpcraStateFields& r) { r.boolValues[2] = 0; }, true},
        {"box 1", [](EpcraStateFields& r) { r.boolValues[9] = 1; }, false},
        {"number 0", [](EpcraStateFields& r) { r.numberValues[4] = 0; }, false},
        {"number NaN", [](EpcraStateFields& r) { r.numberValues[0] = std::nan(""); }, false},
        {"text", [](EpcraStateFields& r) { r.textValues[9] = " "; }, false},
        {"date", [](EpcraStateFields& r) { r.dateValues[0] = "2024-01-01"; }, false},
    };
    for (const auto& c : cases) {
        EpcraStateFields r;
        c.change(r);
        EXPECT_EQ(r.IsEmpty(), c.empty) << c.what;
        // Clear must restore emptiness and put check boxes back to 0, not to the unanswered -1.
        r.Clear();
        EXPECT_TRUE(r.IsEmpty()) << c.what;
        EXPECT_EQ(r.boolValues[2], 0) << c.what;
    }
}

TEST(StateFields, AssignmentTakesTheWholeRecord)
{
    EpcraStateFieldsChemicals source = FilledRecord("CKVR2024ABC");
    source.rowid = 7;
    source.importDateTime = "2024-01-02 03:04:05.000";
    source.databaseName = "import";
    EpcraStateFieldsFacilities target;
    // Assigning through the base reference copies the values and the row bookkeeping (rowid,
    // import time, database name), while the table name still follows the target's type.
    target = static_cast<const EpcraStateFields&>(source);
    ExpectSameValues(target, source);
    EXPECT_EQ(target.rowid, 7);
    EXPECT_EQ(target.importDateTime, source.importDateTime);
    EXPECT_EQ(target.databaseName, "import");
    EXPECT_EQ(target.GetTableName(), "StateFieldsFacilities");
}

TEST(StateFields, JsonOfAClearedRecord)
{
    EpcraStateFieldsFacilities r;
    GenericTreeElement json;
    r.GetAsJson(json);
    // Keys come out in alphabetical order. Cleared check boxes are 0, unset numbers are null, and
    // texts and dates are empty strings.
    EXPECT_EQ(json.GetAsJson(),
              "{ \"boolValues\": [ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 ], \"dateValues\": [ \"\", \"\", \"\", \"\", "
              "\"\", \"\", \"\", \"\", \"\", \"\" ], \"numberValues\": [ null, null, null, null, null, null, "
              "null, null, null, null ], \"parentRecordId\": \"\", \"state\": \"\", \"textValues\": [ \"\", "
              "\"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\" ] }");
}

TEST(StateFields, JsonKindsAndRoundTrip)
{
    EpcraStateFieldsChemicals r = FilledRecord("CKVR2024ABC");
    GenericTreeElement json;
    r.GetAsJson(json);
    // Check boxes are integers, so the unanswered -1 survives, while numbers are doubles with
    // unset written as null and 0 kept as 0.0.
    EXPECT_EQ(json.O("boolValues").GetArrayElement(0).GetType(), GENERIC_TREE_INTEGER);
    EXPECT_EQ(json.O("boolValues").GetArrayElement(3).GetAsInteger(), -1);
    EXPECT_EQ(json.O("numberValues").GetArrayElement(1).GetType(), GENERIC_TREE_DOUBLE);
    EXPECT_TRUE(json.O("numberValues").GetArrayElement(0).IsNull());
    EXPECT_EQ(json.O("numberValues").GetArrayElement(9).GetAsDouble(), 0.0);
    EXPECT_EQ(json.O("textValues").GetArrayElement(9).GetType(), GENERIC_TREE_STRING);

    // Through the JSON text too, as the front end sends it back.
    GenericTreeElement parsed;
    // Parsing the printed text back checks that null numbers return as unset and quoted text keeps
    // its quotes.
    parsed.ParseJsonStringToObject(json.GetAsJson());
    EpcraStateFieldsChemicals back;
    back.SetFromJson(parsed);
    ExpectSameValues(back, r);
}

TEST(StateFields, SetFromJsonArraysOfOtherLengthsAndNulls)
{
    GenericTreeElement json;
    // Arrays longer than ten are cut at ten, dropping "k" and "l", and shorter ones fill only
    // their leading entries. JSON null and non-strings become text ("null", "5"), true and false
    // become 1 and 0, and a quoted number is parsed.
    json.ParseJsonStringToObject(
        "{ \"parentRecordId\": null, \"state\": \"CO\", "
        "\"textValues\": [ \"a\", 5, null, \"d\", \"e\", \"f\", \"g\", \"h\", \"i\", \"j\", \"k\", \"l\" ], "
        "\"boolValues\": [ true, false, 1 ], "
        "\"numberValues\": [ null, 2.5, \"7\" ], "
        "\"dateValues\": [ ] }");
    EpcraStateFields r;
    r.textValues[1] = "stale";
    r.SetFromJson(json);
    // A null parent becomes the text "null", not an empty string.
    EXPECT_EQ(r.parentRecordId, "null");
    EXPECT_EQ(r.textValues[0], "a");
    EXPECT_EQ(r.textValues[1], "5");
    EXPECT_EQ(r.textValues[2], "null");
    EXPECT_EQ(r.textValues[9], "j");
    EXPECT_EQ(r.boolValues[0], 1);
    EXPECT_EQ(r.boolValues[1], 0);
    EXPECT_EQ(r.boolValues[2], 1);
    // Entries past the end of a short array hold their cleared values: box 0, number
    // EMPTY_NUMERIC_VALUE, date "".
    EXPECT_EQ(r.boolValues[3], 0);
    EXPECT_EQ(r.numberValues[0], EMPTY_NUMERIC_VALUE);
    EXPECT_EQ(r.numberValues[1], 2.5);
    EXPECT_EQ(r.numberValues[2], 7.0);
    EXPECT_EQ(r.numberValues[3], EMPTY_NUMERIC_VALUE);
    EXPECT_EQ(r.dateValues[0], "");

    GenericTreeElement missing;
    missing.ParseJsonStringToObject("{ \"parentRecordId\": \"FAVR2024X\", \"state\": \"CO\" }");
    // With the value arrays absent SetFromJson throws, and fields assigned before that point keep
    // their new values.
    EXPECT_THROW(r.SetFromJson(missing), std::runtime_error);
    EXPECT_EQ(r.parentRecordId, "FAVR2024X");  // read before the missing key
}

TEST_F(StateFieldsRows, RowRoundTripWithNullForEmptyValues)
{
    // A quote in the key is data, not SQL.
    const std::string parent = "CKVR2024'X";
    EpcraStateFieldsChemicals r = FilledRecord(parent);
    ASSERT_EQ(r.AddToDatabase(database.db), "ok");

    // An unanswered box and an unset number are stored as NULL, while an unchecked box and a zero
    // number are stored as values.
    EXPECT_EQ(ColumnType("bool04", parent), SQLITE_NULL);     // unanswered
    EXPECT_EQ(ColumnType("bool02", parent), SQLITE_INTEGER);  // unchecked is 0
    EXPECT_EQ(ColumnType("number01", parent), SQLITE_NULL);
    EXPECT_NE(ColumnType("number10", parent), SQLITE_NULL);  // 0 is a value

    EpcraStateFieldsChemicals back;
    ASSERT_EQ(ReadBack(parent, back), "ok");
    ExpectSameValues(back, r);
    // A NULL check box reads back as BOOLEAN_NO_VALUE, so the unanswered state survives the round
    // trip.
    EXPECT_EQ(back.boolValues[3], BOOLEAN_NO_VALUE);

    // An update writes every column again; -1 goes back as NULL.
    back.textValues[0] = "Truck";
    // Clearing a number must turn its column to NULL on update rather than leave the earlier 12.
    back.numberValues[1] = EMPTY_NUMERIC_VALUE;
    ASSERT_EQ(back.UpdateOrAddToDatabase(database.db), "ok");
    EXPECT_EQ(ColumnType("bool04", parent), SQLITE_NULL);
    EXPECT_EQ(ColumnType("number02", parent), SQLITE_NULL);
    EpcraStateFieldsChemicals again;
    ASSERT_EQ(ReadBack(parent, again), "ok");
    ExpectSameValues(again, back);
}

TEST_F(StateFieldsRows, NullTextsReadAsEmptyAndAnEmptyParentIsRefused)
{
    // Inserts a row holding only a parent, with every other column NULL.
    ASSERT_EQ(sqlite3_exec(database.db,
                           "INSERT INTO StateFieldsChemicals (parentRecordId, bool04) VALUES ('CKVR2024N', NULL)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EpcraStateFieldsChemicals back;
    ASSERT_EQ(ReadBack("CKVR2024N", back), "ok");
    // NULL reads back as "" for text and date columns, BOOLEAN_NO_VALUE for boxes and
    // EMPTY_NUMERIC_VALUE for numbers.
    EXPECT_EQ(back.state, "");
    EXPECT_EQ(back.textValues[4], "");
    EXPECT_EQ(back.dateValues[9], "");
    EXPECT_EQ(back.boolValues[3], BOOLEAN_NO_VALUE);
    EXPECT_EQ(back.numberValues[0], EMPTY_NUMERIC_VALUE);

    EpcraStateFieldsChemicals orphan;
    orphan.textValues[0] = "lost";
    // A record with an empty parentRecordId is refused with a message naming the table, even
    // though it holds a value.
    std::string status = orphan.AddToDatabase(database.db);
    EXPECT_NE(status.find("bad/empty record ID in table StateFieldsChemicals"), std::string::npos) << status;
    SqliteStmtContainer count;
    sqlite3_prepare_v2(database.db, "SELECT COUNT(*) FROM StateFieldsChemicals", -1, &count.stmt, nullptr);
    ASSERT_EQ(sqlite3_step(count.stmt), SQLITE_ROW);
    // Only the row inserted above exists, so the refused record wrote nothing.
    EXPECT_EQ(sqlite3_column_int(count.stmt, 0), 1);
}

TEST(StateFields, XmlFieldNamesThatNameNoColumn)
{
    // A name must be "State", then a number from 1 to 10 with or without a leading zero, then an
    // exact-case kind suffix. Out-of-range numbers, wrong order, "Memo", wrong case or an extra
    // prefix all fail.
    for (const char* name : {"State0Text", "State11Text", "StateText01", "Statement", "State", "State1", "State01text",
                             "State01Memo", "state01Text", "XState01Text"}) {
        EpcraStateFields r;
        std::string value = "x";
        EXPECT_FALSE(r.SetFromXmlFieldNameAndValue(name, value, nullptr)) << name;
        // A rejected name leaves the record unchanged.
        EXPECT_TRUE(r.IsEmpty()) << name;
    }
}

TEST(StateFields, XmlFieldValuesAndTheirMessages)
{
    enum Kind { kText, kBool, kNumber, kDate };
    // Check boxes accept only "1", "true", "false" and "", case-sensitive, and store 0 when
    // rejected. Numbers drop commas and spaces before parsing, so "1 2x" is reported as "12x".
    // Dates not in year-month-day form are reported and cleared, while bare separators count as
    // empty without a message.
    const struct {
        const char* name;
        const char* value;
        Kind kind;
        int index;
        const char* text;
        int check;
        double number;        // the stored value of the kind
        const char* message;  // reported text, or "" for none
    } cases[] = {
        {"State10Text", "Rail", kText, 9, "Rail", 0, 0, ""},
        {"State1Text", "", kText, 0, "", 0, 0, ""},
        {"State02Checkbox", "1", kBool, 1, "", 1, 0, ""},
        {"State02Checkbox", "true", kBool, 1, "", 1, 0, ""},
        {"State02Checkbox", "false", kBool, 1, "", 0, 0, ""},
        {"State02Checkbox", "", kBool, 1, "", 0, 0, ""},
        {"State02Checkbox", "TRUE", kBool, 1, "", 0, 0, "<b>State02Checkbox is not a valid true/false value: TRUE</b>"},
        {"State02Checkbox", "yes", kBool, 1, "", 0, 0, "<b>State02Checkbox is not a valid true/false value: yes</b>"},
        {"State03Number", "1,250.5", kNumber, 2, "", 0, 1250.5, ""},
        {"State03Number", "-3", kNumber, 2, "", 0, -3.0, ""},
        {"State03Number", " +7 ", kNumber, 2, "", 0, 7.0, ""},
        {"State03Number", "", kNumber, 2, "", 0, EMPTY_NUMERIC_VALUE, ""},
        {"State03Number", "abc", kNumber, 2, "", 0, EMPTY_NUMERIC_VALUE,
         "<b>State03Number is not a valid number: abc</b>"},
        {"State03Number", "1 2x", kNumber, 2, "", 0, EMPTY_NUMERIC_VALUE,
         "<b>State03Number is not a valid number: 12x</b>"},
        {"State01Date", "2024-03-05", kDate, 0, "2024-03-05", 0, 0, ""},
        {"State1Date", "", kDate, 0, "", 0, 0, ""},
        {"State01Date", "03/05/2024", kDate, 0, "", 0, 0,
         "<b>State01Date does not have a valid date format: 03/05/2024</b>"},
        {"State01Date", " - - ", kDate, 0, "", 0, 0, ""},
        {"State01Date", "//", kDate, 0, "", 0, 0, ""},
    };
    // Each case starts with date01 and number03 already set, so an empty or bad value must visibly
    // overwrite them.
    for (const auto& c : cases) {
        EpcraStateFields r;
        r.dateValues[0] = "1999-01-01";  // replaced by every date case
        r.numberValues[2] = 99;          // replaced by every number case
        std::string value = c.value;
        // Messages go to stderr, so stderr is captured around the setter and searched for the
        // expected text.
        testing::internal::CaptureStderr();
        bool named = r.SetFromXmlFieldNameAndValue(c.name, value, nullptr);
        std::string reported = testing::internal::GetCapturedStderr();
        std::string where = std::string(c.name) + " = \"" + c.value + "\"";

        // Every name here is a valid column, so the setter reports it as handled even when the
        // value is rejected.
        EXPECT_TRUE(named) << where;
        switch (c.kind) {
        case kText:
            EXPECT_EQ(r.textValues[c.index], c.text) << where;
            break;
        case kBool:
            EXPECT_EQ(r.boolValues[c.index], c.check) << where;
            break;
        case kNumber:
            EXPECT_EQ(r.numberValues[c.index], c.number) << where;
            break;
        case kDate:
            EXPECT_EQ(r.dateValues[c.index], c.text) << where;
            break;
        }
        // Reported messages are wrapped in "<b>", so a case expecting no message must leave no
        // such marker.
        if (*c.message)
            EXPECT_NE(reported.find(c.message), std::string::npos) << where << " reported: " << reported;
        else
            EXPECT_EQ(reported.find("<b>"), std::string::npos) << where << " reported: " << reported;
    }
}
