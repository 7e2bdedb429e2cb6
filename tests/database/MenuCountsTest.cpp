// MenuCountsTest.cpp
//
// The menu-field table (which modules select which rows, which fields are
// counted) and the value counts read from a seeded database: county keys
// with their state, contact types split, NEC states counted together.
#include "support/DatabaseFixture.h"
#include "util/GenericTreeElement.h"

// Adds a helper that reads the value counts of one menu field through gDB; the tests seed tables
// with Exec and compare the returned maps.
class MenuCountsTest : public DatabaseFixture {
protected:
    // Builds the QualifiedField from module, field and state and returns only the values map, from
    // value text to number of rows; a status other than "ok" fails the test, but the map is still
    // returned so the caller's comparison reports as well.
    std::map<std::string, int32_t> Counts(const char* module, const char* field, const char* state)
    {
        MenuValueCounts counts;
        // EXPECT rather than ASSERT, since an ASSERT cannot be used in a function that returns a
        // value; the module and field are streamed so a failing status names its field.
        EXPECT_EQ(gDB.ReadMenuValueCountsForField(nullptr, QualifiedField(module, field, state), counts), "ok")
            << module << "." << field;
        return counts.values;
    }
};

// Each module name picks its rows from the table of 28 menu fields: the empty name picks all 28,
// names match with case ("Facilities" picks none), and contactLinks and attachments have no menu
// rows.
TEST_F(MenuCountsTest, ModulesSelectTheirRows)
{
    const struct {
        const char* module;
        size_t rows;
    } cases[] = {{"", 28},
                 {"facilities", 25},
                 {"contacts", 4},
                 {"chemicals", 11},
                 {"stateFieldsFacilities", 8},
                 {"facilityIds", 1},
                 {"phones", 1},
                 {"stateFieldsChemicals", 3},
                 {"storageLocations", 4},
                 {"mixtureComponents", 2},
                 {"contactLinks", 0},
                 {"attachments", 0},
                 {"Facilities", 0}};
    for (const auto& c : cases) {
        // A kept entry placed first shows the rows are appended after what the vector already
        // holds: "phones", with 1 row, must leave a size of 2.
        std::vector<QualifiedField> fields = {QualifiedField("kept", "kept", "")};
        DatabaseManager::AddModuleMenuFields(c.module, fields);
        EXPECT_EQ(fields.size(), c.rows + 1) << '"' << c.module << '"';
    }
    // The facilities selection reaches 25 of the 28 rows, yet none of them may belong to the
    // contacts module.
    std::vector<QualifiedField> facilities;
    DatabaseManager::AddModuleMenuFields("facilities", facilities);
    for (const auto& field : facilities)
        EXPECT_NE(field.module, "contacts");
}

// A field counts only for some states: text02 of chemical state fields counts under NEC but not
// MA, and text04 under OH but not FL. State names compare with case, so "co" is refused where "CO"
// is counted. County counts whatever state is passed.
TEST_F(MenuCountsTest, CountedMenuFields)
{
    const struct {
        const char *module, *field, *state;
        bool counted;
    } cases[] = {
        {"facilities", "county", "ZZ", true},
        {"stateFieldsChemicals", "text02", "MA", false},
        {"stateFieldsChemicals", "text02", "NEC", true},
        {"stateFieldsChemicals", "text04", "OH", true},
        {"stateFieldsChemicals", "text04", "FL", false},
        {"stateFieldsFacilities", "text01", "CO", true},
        {"stateFieldsFacilities", "text01", "co", false},
        {"facilities", "facilityName", "", false},
        {"Facilities", "county", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DatabaseManager::IsCountedMenuField(c.module, c.field, c.state), c.counted)
            << c.module << "." << c.field << " " << c.state;
}

// Each stored text of contact types against the names it is counted as.
TEST_F(MenuCountsTest, ContactTypesSplitAsStored)
{
    using Counted = std::map<std::string, int32_t>;
    // The cases pin the split: the text breaks at each "||" and each "^", a lone "|" is dropped,
    // and each piece counts once, empty ones included. For example, "||||" gives three empty names
    // and "|a|b|" gives the single name "ab".
    const struct {
        const char* stored;
        Counted names;
    } cases[] = {
        {"|Billing||Submitter|", {{"Billing", 1}, {"Submitter", 1}}},
        {"|Billing|", {{"Billing", 1}}},
        {"", {{"", 1}}},
        {"|||", {{"", 2}}},
        {"||||", {{"", 3}}},
        {"|a|b|", {{"ab", 1}}},
        {"a^b", {{"a", 1}, {"b", 1}}},
        {"|^|", {{"", 2}}},
        {"|Owner/Operator||Owner/Operator|", {{"Owner/Operator", 2}}},
    };
    for (const auto& c : cases) {
        // The table is emptied for each case, so the counts hold that one row alone.
        Exec("DELETE FROM Contacts");
        // The stored text is spliced into the SQL between quotes, which works because no case
        // contains a quote.
        Exec(std::string("INSERT INTO Contacts (recordId, contactTypes) VALUES ('K1', '") + c.stored + "')");
        EXPECT_EQ(Counts("contacts", "contactTypes", ""), c.names) << '"' << c.stored << '"';
    }
}

// A phone counts once for each contact row it hangs on, its owner matched
// without ASCII case; phones of facilities and of no one do not count.
TEST_F(MenuCountsTest, PhonesCountOncePerContactRow)
{
    // Two contact rows share k2 and one has no recordId; the phone owners below differ from them
    // in case.
    Exec("INSERT INTO Contacts (recordId) VALUES ('K1'), ('k2'), ('k2'), (NULL)");
    Exec("INSERT INTO Facilities (recordId) VALUES ('F1')");
    Exec("INSERT INTO Phones (parentRecordId, phoneType) VALUES ('k1', 'Cell'), ('K2', 'Work'), ('F1', 'Fax'), "
         "(NULL, 'Home'), ('K3', 'Pager'), ('K1', NULL)");
    using Counted = std::map<std::string, int32_t>;
    // Traced: 'k1' matches K1 once (Cell 1), 'K2' matches both k2 rows (Work 2), and the NULL type
    // on K1 counts as the empty text. The Fax of F1, the owner-less Home and the Pager of the
    // absent K3 count nothing.
    EXPECT_EQ(Counts("phones", "phoneType", ""), (Counted{{"", 1}, {"Cell", 1}, {"Work", 2}}));
    // No phone number was stored, so all four contact-row matches (1 for k1, 2 for K2, 1 for K1)
    // fall under the empty text.
    EXPECT_EQ(Counts("phones", "phoneNumber", ""), (Counted{{"", 4}}));
}

TEST_F(MenuCountsTest, ValueCountsFromSeededRows)
{
    // County is counted under a state*county key built from streetAddressState. Both 'de' and
    // 'Delaware' give DE, MD stays as it is, and the empty state gives two blanks, hence "
    // *Kent".
    Exec("INSERT INTO Facilities (recordId, county, streetAddressState) VALUES "
         "('F1', 'Kent', 'de'), ('F2', 'Kent', 'MD'), ('F3', 'Kent', ''), ('F4', 'Kent', 'Delaware')");
    // K1 splits into Billing and Submitter; the empty K2 and the NULL K4 both count as the empty
    // name, making it 2.
    Exec("INSERT INTO Contacts (recordId, contactTypes) VALUES ('K1', '|Billing||Submitter|'), "
         "('K2', ''), ('K3', '|Billing|'), ('K4', NULL)");
    // Cell and cell stay apart; F1's Fax hangs on a facility, not a contact, and is not counted.
    Exec("INSERT INTO Phones (parentRecordId, phoneType) VALUES ('K1', 'Cell'), ('K2', 'cell'), "
         "('F1', 'Fax')");
    // Under NEC the MA, GA and VT rows are counted together while FL is left out: Week 2, Day 1.
    Exec("INSERT INTO StateFieldsChemicals (parentRecordId, state, text02) VALUES "
         "('C1', 'MA', 'Week'), ('C2', 'GA', 'Week'), ('C3', 'VT', 'Day'), ('C4', 'FL', 'Daily')");
    Exec("INSERT INTO StateFieldsFacilities (parentRecordId, state, text01) VALUES "
         "('F1', 'CO', 'Oil and Gas'), ('F2', 'co', 'Agriculture'), ('F3', 'HI', 'Maui')");

    using Counted = std::map<std::string, int32_t>;
    EXPECT_EQ(Counts("facilities", "county", ""), (Counted{{"  *Kent", 1}, {"DE*Kent", 2}, {"MD*Kent", 1}}));
    EXPECT_EQ(Counts("contacts", "contactTypes", ""), (Counted{{"", 2}, {"Billing", 2}, {"Submitter", 1}}));
    EXPECT_EQ(Counts("phones", "phoneType", ""), (Counted{{"Cell", 1}, {"cell", 1}}));
    EXPECT_EQ(Counts("stateFieldsChemicals", "text02", "NEC"), (Counted{{"Day", 1}, {"Week", 2}}));
    // "co" matches "CO" only because the column compares without case.
    EXPECT_EQ(Counts("stateFieldsFacilities", "text01", "CO"), (Counted{{"Agriculture", 1}, {"Oil and Gas", 1}}));
    // A state holding quotes matches no row; the read still succeeds, with nothing counted.
    EXPECT_EQ(Counts("stateFieldsFacilities", "text01", "HI' OR '1'='1"), Counted{});

    MenuValueCounts counts;
    // A field name that is no column of the module is refused with a status other than "ok", and
    // the counts are left empty.
    EXPECT_NE(gDB.ReadMenuValueCountsForField(nullptr, QualifiedField("facilities", "1; DROP TABLE x", ""), counts),
              "ok");
    EXPECT_TRUE(counts.values.empty());

    // Passed in empty, the field list is filled with all 28 menu rows, and the counts come back
    // one per row in the same order: index 1 is facilities.county and index 15 is
    // contacts.contactTypes.
    std::vector<QualifiedField> fields;
    std::vector<MenuValueCounts> all;
    ASSERT_EQ(gDB.ReadMenuValueCountsForFields(nullptr, fields, all), "ok");
    ASSERT_EQ(all.size(), 28u);
    EXPECT_EQ(fields.size(), 28u);
    EXPECT_EQ(all[1].fieldName, "county");
    // In the JSON form, values is an array of value/count objects in key order, so element 1,
    // after the empty name, is Billing with its count of 2.
    GenericTreeElement json;
    all[15].GetAsJson(json);
    EXPECT_EQ(json.O("module").GetAsString(false), "contacts");
    EXPECT_EQ(json.O("values").GetArrayElement(1).O("value").GetAsString(false), "Billing");
    EXPECT_EQ(json.O("values").GetArrayElement(1).O("count").GetAsInteger(), 2);
}

// Values count as the text each reads as, byte for byte: case variants
// apart, NULL with the empty text, a number or a blob as its text. A field
// read alone through its index, one read in a pass with another field of its
// table, and a numeric column explored are counted alike.
TEST_F(MenuCountsTest, ValuesCountAsTheTextTheyReadAs)
{
    // Nine rows whose amountUnits read as different texts: case variants, an empty text and a
    // NULL, the numbers 5 and 2.5, a blob, and a value with a trailing blank.
    Exec("INSERT INTO StorageLocations (recordId, amountUnits) VALUES ('S1', 'Pounds'), ('S2', 'pounds'), "
         "('S3', 'POUNDS'), ('S4', ''), ('S5', NULL), ('S6', 5), ('S7', x'506f756e6473'), ('S8', 'Pounds '), "
         "('S9', 2.5)");
    // The chemicals column gets the same nine values, so its counts must equal those of storage
    // locations.
    Exec("INSERT INTO Chemicals (recordId, aveAmountCode) SELECT recordId, amountUnits FROM StorageLocations");
    // Stored as numbers: 1, 1, 7, 1.5, 1000.
    Exec("UPDATE Chemicals SET maxAmount = CASE recordId WHEN 'S1' THEN '1' WHEN 'S2' THEN 1.0 WHEN 'S3' THEN '007' "
         "WHEN 'S4' THEN 1.5 WHEN 'S5' THEN '1e3' END");
    using Counted = std::map<std::string, int32_t>;
    // The empty text's count of 2 gathers S4's '' and S5's NULL; 'Pounds ' keeps its blank and
    // stays apart from "Pounds".
    const Counted expected = {{"", 2},       {"2.5", 1},    {"5", 1},     {"POUNDS", 1},
                              {"Pounds", 2}, {"Pounds ", 1}, {"pounds", 1}};
    EXPECT_EQ(Counts("storageLocations", "amountUnits", ""), expected);
    EXPECT_EQ(Counts("chemicals", "aveAmountCode", ""), expected);
    // S6 to S9 match no WHEN and get NULL, counted as 4 empty texts; 1.0 and '1' both read as "1".
    EXPECT_EQ(Counts("chemicals", "maxAmount", ""), (Counted{{"", 4}, {"1", 2}, {"1.5", 1}, {"1000", 1}, {"7", 1}}));

    std::vector<QualifiedField> fields;
    std::vector<MenuValueCounts> all;
    // Read with all fields, entries 18 and 22 are the same two columns counted in a shared pass;
    // they must give the same map as the single reads.
    ASSERT_EQ(gDB.ReadMenuValueCountsForFields(nullptr, fields, all), "ok");
    EXPECT_EQ(all[18].values, expected) << "chemicals.aveAmountCode, read with maxAmountCode";
    EXPECT_EQ(all[22].values, expected) << "storageLocations.amountUnits";
}

// The counts read for all menu fields together equal those read field by
// field, also where several fields of one table share a pass: state fields
// read for different states (a state's case differing, a state both NEC and
// its own) and unindexed columns read whole.
TEST_F(MenuCountsTest, AllFieldsTogetherCountAsEachAlone)
{
    // State-field rows whose states vary in case ('hi' beside 'HI') and in blanks ('CO ' beside
    // 'CO'), so a pass reading several states at once must keep each state's rows apart, as the
    // single reads do.
    Exec("INSERT INTO StateFieldsFacilities (parentRecordId, state, text01, text02, text03, text04, text06) VALUES "
         "('F1', 'CO', 'Oil', 'a', 'b', 'c', 'd'), ('F2', 'hi', 'Maui', 'Kona', NULL, 'x', 'y'), "
         "('F3', 'HI', 'Maui', '', 'n', 'x', 'z'), ('F4', 'NC', 'z', 'z', 'Farm', 'z', 'z'), "
         "('F5', 'ri', 'Port', 'q', 'q', 'q', 'q'), ('F6', 'VT', 'w', 'w', 'w', 'w', 'Barn'), "
         "('F7', 'TX', 'Oil', 'Oil', 'Oil', 'Oil', 'Oil'), ('F8', 'CO ', 'Gas', 'g', 'g', 'g', 'g')");
    // Chemical state rows under MA, OH (in two cases), VT, FL and GA (lower case), with a NULL and
    // an empty text among the values.
    Exec("INSERT INTO StateFieldsChemicals (parentRecordId, state, text02, text04) VALUES "
         "('C1', 'MA', 'Week', 'Tank'), ('C2', 'oh', 'Day', 'Drum'), ('C3', 'VT', 'Day', 'Tank'), "
         "('C4', 'FL', 'Daily', 'Bag'), ('C5', 'OH', NULL, 'Drum'), ('C6', 'ga', 'Week', '')");
    // Two facilities with the same county, under states 'de' and 'DE' and countries 'US' and 'us'.
    Exec("INSERT INTO Facilities (recordId, county, streetAddressState, mailingAddressCountry) VALUES "
         "('F1', 'Kent', 'de', 'US'), ('F2', 'Kent', 'DE', 'us')");
    // For aveAmountCode, the two '03' rows give 2, NULL gives the empty text, and 'ab' and 'AB'
    // stay apart, as checked at the end.
    Exec("INSERT INTO Chemicals (recordId, maxAmountCode, aveAmountCode) VALUES "
         "('C1', '04', '03'), ('C2', '04', NULL), ('C3', '', '03'), ('C4', '11', 'ab'), ('C5', '04', 'AB')");

    std::vector<QualifiedField> fields;
    std::vector<MenuValueCounts> together;
    ASSERT_EQ(gDB.ReadMenuValueCountsForFields(nullptr, fields, together), "ok");
    ASSERT_EQ(together.size(), fields.size());
    // Every field is read again alone, and its module, name, state and values must match the entry
    // read together.
    for (size_t i = 0; i < fields.size(); ++i) {
        MenuValueCounts alone;
        EXPECT_EQ(gDB.ReadMenuValueCountsForField(nullptr, fields[i], alone), "ok");
        const std::string name = fields[i].module + "." + fields[i].field + " " + fields[i].state;
        EXPECT_EQ(together[i].module, alone.module) << name;
        EXPECT_EQ(together[i].fieldName, alone.fieldName) << name;
        EXPECT_EQ(together[i].state, alone.state) << name;
        EXPECT_EQ(together[i].values, alone.values) << name;
    }
    EXPECT_EQ(together[18].values, (std::map<std::string, int32_t>{{"", 1}, {"03", 2}, {"AB", 1}, {"ab", 1}}))
        << "chemicals.aveAmountCode";
    // Entry 6 is text02 for HI: the 'hi' and 'HI' rows both count, giving Kona and the empty text
    // once each.
    EXPECT_EQ(together[6].values, (std::map<std::string, int32_t>{{"Kona", 1}, {"", 1}})) << "text02 HI";
}
