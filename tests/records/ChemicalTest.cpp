// ChemicalTest.cpp
//
// The chemical record: its row (NULL for unset numbers and answers, 0/1 for
// flags), its JSON keys and empty values, the round trip through its table,
// the hazard name translations and the reading of its children, also from
// an attached staging database.
#include <functional>

#include "support/RecordDatabaseFixture.h"
#include "records/DatabaseRecordHolder.h"
#include "records/EpcraChemical.h"

namespace {

// Builds a chemical with only its two identifiers set. AddToDatabase refuses a row when either
// identifier is empty, as EmptyIdentifiersAreNotStored shows, so every stored chemical in these
// tests starts here.
EpcraChemical NewChemical(const std::string& recordId)
{
    EpcraChemical chemical;
    chemical.parentRecordId = "FAVR2024AAAAAAAAAAAA";
    chemical.recordId = recordId;
    return chemical;
}

// Every member set to a value other than its default.
EpcraChemical FilledChemical()
{
    // The apostrophe in the record ID and the quotes in the name check that stored text survives
    // SQL quoting. maxAmount and daysOnSite are set to 0 so the row must hold 0 rather than the
    // NULL of an unset number.
    EpcraChemical chemical = NewChemical("CHVR2024O'BRIEN00001");
    chemical.importDateTime = "2024-02-03 10:11:12.123";
    chemical.chemName = "Sulfuric 'acid'";
    chemical.casNumber = "7664-93-9";
    chemical.ehs = 1;
    chemical.pure = chemical.liquid = chemical.tradeSecret = true;
    // Sets hazards 0, 3, 6 and so on, up to below kHazardCount. The row then mixes set and unset
    // flags: hazardExplosive (0) is 1 and hazardFlammable is 0.
    for (int i = 0; i < kHazardCount; i += 3)
        chemical.SetHazard(i, true);
    chemical.aveAmount = 1250.5;
    chemical.aveAmountCode = "04";
    chemical.maxAmount = 0;
    chemical.maxAmountCode = "05";
    chemical.daysOnSite = 0;
    chemical.maxAmtLargestContainer = 55.25;
    chemical.lastModified = "2024-03-04 05:06:07.890";
    return chemical;
}

// Serialises the whole record to one JSON string, so two records compare in one EXPECT_EQ with
// every key included.
std::string JsonText(EpcraChemical& chemical)
{
    GenericTreeElement node;
    chemical.GetAsJson(node);
    return node.GetAsJson();
}

// Reads the chemical stored under recordId from the connection.
EpcraChemical ReadChemical(sqlite3* db, const std::string& recordId)
{
    // Looks the row up by the recordId key field. It uses EXPECT rather than ASSERT, so a failed
    // read still returns the chemical and the caller's own checks report what differs.
    EpcraChemical chemical;
    chemical.keyField1 = "recordId";
    chemical.keyValue1 = recordId;
    EXPECT_EQ(chemical.ReadFromDatabase(db, true), "ok") << recordId;
    return chemical;
}

}  // namespace

using ChemicalRecord = RecordDatabaseFixture;

TEST_F(ChemicalRecord, TableColumnsAreImportDateTimeThenFieldListInOrder)
{
    std::vector<std::string> columns;
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA table_info(Chemicals)", -1, &stmt, nullptr), SQLITE_OK);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        columns.push_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
    sqlite3_finalize(stmt);

    // This is an ASSERT, so the fixed indexes below and the i + 1 in the loop stay in range.
    ASSERT_EQ(columns.size(), 46u);
    EXPECT_EQ(columns[0], "importDateTime");
    EXPECT_EQ(columns[1], "validationFlags");
    EXPECT_EQ(columns[6], "ehs");
    EXPECT_EQ(columns[16], "hazardExplosive");
    EXPECT_EQ(columns[38], "hazardNotOtherwiseClassified");
    EXPECT_EQ(columns[43], "maxAmtLargestContainer");
    EXPECT_EQ(columns[44], "daysOnSite");
    EXPECT_EQ(columns[45], "lastModified");
    // Field i of GetFieldNames must map to table column i + 1, because column 0 is importDateTime.
    const auto& fields = EpcraChemical().GetFieldNames();
    for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(DatabaseRecord::ColumnNameOfField(fields[i]), columns[i + 1]) << i;
}

// In a fresh row, unset numbers are stored as NULL, unset strings as empty text, and every flag as
// 0. The row is read through the fixture's Row, which writes NULL as "NULL".
TEST_F(ChemicalRecord, NewChemicalStoresNullForUnsetValuesAndZeroForFlags)
{
    EpcraChemical chemical = NewChemical("CHVR2024NEW000000001");
    ASSERT_EQ(chemical.AddToDatabase(db), "ok");
    std::map<std::string, std::string> row = Row("Chemicals", chemical.rowid);

    // The expected map lists all columns that are not flags. The two loops below add the property
    // tag and hazard flag columns.
    std::map<std::string, std::string> expected = {
        {"importDateTime", ""},
        {"validationFlags", "0"},
        {"parentRecordId", "FAVR2024AAAAAAAAAAAA"},
        {"recordId", "CHVR2024NEW000000001"},
        {"chemName", ""},
        {"casNumber", ""},
        {"ehs", "NULL"},
        {"aveAmount", "NULL"},
        {"aveAmountCode", ""},
        {"maxAmount", "NULL"},
        {"maxAmountCode", ""},
        {"maxAmtLargestContainer", "NULL"},
        {"daysOnSite", "NULL"},
        {"lastModified", ""},
    };
    // The loop starts at index 1, so tag 0 gets no "0" entry of its own here.
    for (size_t i = 1; i < ChemicalPropertyTags.size(); ++i)
        expected[ChemicalPropertyTags[i]] = "0";
    for (const std::string& hazard : HazardFieldNames)
        expected[hazard] = "0";
    EXPECT_EQ(row, expected);
}

// The JSON of a default chemical has every key, even when unset. Unset numbers appear as
// sentinels: -1 for ehs and -1000000 for the amounts and daysOnSite. The child lists appear as
// empty arrays.
TEST_F(ChemicalRecord, NewChemicalJsonHasEveryKeyWithItsEmptyValue)
{
    EpcraChemical chemical;
    GenericTreeElement node;
    chemical.GetAsJson(node);
    std::map<std::string, std::string> members = Members(node);

    // kind:text, kinds 2 integer, 3 double, 4 string, 5 object, 6 array
    std::map<std::string, std::string> expected = {
        {"parentRecordId", "4:"},
        {"recordId", "4:"},
        {"chemName", "4:"},
        {"casNumber", "4:"},
        {"facilityName", "4:"},
        {"ehs", "2:-1"},
        {"aveAmount", "3:-1000000"},
        {"aveAmountCode", "4:"},
        {"maxAmount", "3:-1000000"},
        {"maxAmountCode", "4:"},
        {"maxAmtLargestContainer", "3:-1000000"},
        {"daysOnSite", "2:-1000000"},
        {"stateFieldsChemicals", "5"},
        {"lastModified", "4:"},
        {"importDateTime", "4:"},
        {"storageLocations", "6:0"},
        {"mixtureComponents", "6:0"},
    };
    // In JSON the property tags are integers set to 0. The hazards are keyed by their category
    // names, while the row uses the hazardXxx column names.
    for (size_t i = 1; i < ChemicalPropertyTags.size(); ++i)
        expected[ChemicalPropertyTags[i]] = "2:0";
    for (const std::string& category : HazardCategories)
        expected[category] = "2:0";
    EXPECT_EQ(members, expected);
    // The count is checked directly as well, so an empty storageLocations array is confirmed apart
    // from the serialised text.
    EXPECT_EQ(node.O("storageLocations").GetArraySize(), 0);
    // stateFieldsChemicals is a nested object, and it carries a numberValues member even when
    // nothing is set.
    EXPECT_TRUE(node.O("stateFieldsChemicals").HasObjectProperty("numberValues"));
}

TEST_F(ChemicalRecord, FilledChemicalRoundTripsThroughItsRow)
{
    EpcraChemical chemical = FilledChemical();
    // The 1028 set here does not reach the row. The row and the read-back both show
    // validationFlags 0.
    chemical.validationFlags = 1028;  // a new row always starts valid
    ASSERT_EQ(chemical.AddToDatabase(db), "ok");

    std::map<std::string, std::string> row = Row("Chemicals", chemical.rowid);
    const struct {
        const char* column;
        const char* value;
    } cases[] = {
        {"validationFlags", "0"},
        {"recordId", "CHVR2024O'BRIEN00001"},
        {"ehs", "1"},
        {"pure", "1"},
        {"mixture", "0"},
        {"hazardExplosive", "1"},
        {"hazardFlammable", "0"},
        {"hazardSelfReactive", "1"},
        {"maxAmount", "0"},
        {"daysOnSite", "0"},
        {"maxAmtLargestContainer", "55.25"},
        {"chemName", "Sulfuric 'acid'"},
    };
    // Checks one cell at a time, so a failure names its column.
    for (const auto& c : cases)
        EXPECT_EQ(row[c.column], c.value) << c.column;

    // After the read, the JSON and the rowid must equal those of the record that was written, so
    // every field written comes back unchanged.
    EpcraChemical read = ReadChemical(db, chemical.recordId);
    EXPECT_EQ(JsonText(read), JsonText(chemical));
    EXPECT_EQ(read.rowid, chemical.rowid);
    EXPECT_EQ(read.validationFlags, 0);
}

// Each case stores a fresh filled chemical, changes one column behind the record's back with raw
// SQL, and reads it again. Flags read as true only for 1; 2 and NULL give false. A negative ehs
// reads as -1, a negative daysOnSite as the -1000000 sentinel, and NULL text as an empty string.
TEST_F(ChemicalRecord, StoredValuesReadBackByTheirRules)
{
    const struct {
        const char* assignment;
        std::function<bool(const EpcraChemical&)> holds;
    } cases[] = {
        {"pure = 2", [](const EpcraChemical& c) { return !c.pure; }},
        {"hazardCarcinogenicity = 2", [](const EpcraChemical& c) { return !c.GetHazard(17); }},
        {"pure = NULL", [](const EpcraChemical& c) { return !c.pure; }},
        {"gas = 1", [](const EpcraChemical& c) { return c.gas; }},
        {"ehs = NULL", [](const EpcraChemical& c) { return c.ehs == -1; }},
        {"ehs = -3", [](const EpcraChemical& c) { return c.ehs == -1; }},
        {"daysOnSite = -5", [](const EpcraChemical& c) { return c.daysOnSite == -1000000; }},
        {"daysOnSite = 365", [](const EpcraChemical& c) { return c.daysOnSite == 365; }},
        {"aveAmount = NULL", [](const EpcraChemical& c) { return c.aveAmount == -1000000.0; }},
        {"chemName = NULL", [](const EpcraChemical& c) { return c.chemName.empty(); }},
        {"lastModified = NULL", [](const EpcraChemical& c) { return c.lastModified.empty(); }},
        {"validationFlags = 1028", [](const EpcraChemical& c) { return c.validationFlags == 1028; }},
    };
    int n = 0;
    for (const auto& c : cases) {
        EpcraChemical chemical = FilledChemical();
        // Each case gets its own record ID (CASE0, CASE1, …) so that the lookup by recordId finds
        // only that case's row.
        chemical.recordId = "CHVR2024CASE" + std::to_string(n++);
        ASSERT_EQ(chemical.AddToDatabase(db), "ok");
        // The case's assignment is spliced into the UPDATE text as it stands, and the row is
        // picked by the rowid AddToDatabase set.
        Exec(std::string("UPDATE Chemicals SET ") + c.assignment + " WHERE rowid = " + std::to_string(chemical.rowid));
        EXPECT_TRUE(c.holds(ReadChemical(db, chemical.recordId))) << c.assignment;
    }
}

TEST_F(ChemicalRecord, EmptyIdentifiersAreNotStored)
{
    // Each pass clears just one of the two identifiers, starting from an otherwise valid chemical.
    for (const char* emptied : {"parentRecordId", "recordId"}) {
        EpcraChemical chemical = NewChemical("CHVR2024EMPTY0000001");
        (std::string(emptied) == "recordId" ? chemical.recordId : chemical.parentRecordId).clear();
        // The check looks for the message text inside the status, not for an exact status.
        std::string status = chemical.AddToDatabase(db);
        EXPECT_NE(status.find("bad/empty record ID in table Chemicals"), std::string::npos) << emptied;
    }
    // A count of 0 proves that neither failed add left a row behind.
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM Chemicals", -1, &stmt, nullptr);
    sqlite3_step(stmt);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 0);
    sqlite3_finalize(stmt);
}

// A name matches either the old upper-case wording or the current wording. It also matches with or
// without a space before the parenthesis, and with any letter case. Anything else gives -1: a
// column name, a trailing space, or an empty string.
TEST(ChemicalHazards, CategoryNamesInEitherWordingGiveTheirIndex)
{
    const struct {
        const char* name;
        int index;
    } cases[] = {
        {"OXIDIZER (LIQUID, SOLID OR GAS)", 2},
        {"Oxidizer (liquid, solid, or gas)", 2},
        {"Specific target organ toxicity(single or repeated exposure)", 19},
        {"specific target organ toxicity (single or repeated exposure)", 19},
        {"Pyrophoric Gas", 5},
        {"Hazard Not Otherwise Classified", 22},
        {"Explosive", 0},
        {"hazardExplosive", -1},
        {"Explosive ", -1},
        {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EpcraChemical::GetHazardIndex(c.name), c.index) << '"' << c.name << '"';
    // Checks every hazard index against both name tables, so the tables and the lookup agree over
    // the whole range.
    for (int i = 0; i < kHazardCount; ++i) {
        EXPECT_EQ(EpcraChemical::GetHazardIndex(OldHazardCategories[i].c_str()), i) << OldHazardCategories[i];
        EXPECT_EQ(EpcraChemical::GetHazardIndex(HazardCategories[i].c_str()), i) << HazardCategories[i];
    }
    // The field-name lookup ignores letter case. It accepts only the hazardXxx names, not the
    // category names.
    EXPECT_EQ(EpcraChemical::GetHazardFieldNameIndex("HAZARDEXPLOSIVE"), 0);
    EXPECT_EQ(EpcraChemical::GetHazardFieldNameIndex("Explosive"), -1);
    EXPECT_EQ(EpcraChemical::GetHazardFieldName(21), "hazardSimpleAsphyxiant");
    // Indexes outside the tables give an empty string, not an error: 23 is past the last and -1 is
    // before the first.
    EXPECT_EQ(EpcraChemical::GetHazardCategory(23), "");
    EXPECT_EQ(EpcraChemical::GetHazardCategory(-1), "");
    EXPECT_EQ(EpcraChemical::GetHazardFieldName(23), "");
}

// SetHazard ignores indexes outside 0–22, so nothing is set by them. AreAnyHazardsSet looks only
// at the hazard flags, so ehs and pure do not count.
TEST(ChemicalHazards, FlagsOutsideTheTablesAreNeverTouched)
{
    EpcraChemical chemical;
    chemical.SetHazard(23, true);
    chemical.SetHazard(-1, true);
    EXPECT_FALSE(chemical.AreAnyHazardsSet());
    EXPECT_FALSE(chemical.GetHazard(23));
    EXPECT_FALSE(chemical.GetHazard(-1));
    chemical.ehs = 1;
    chemical.pure = true;
    EXPECT_FALSE(chemical.AreAnyHazardsSet());
    chemical.SetHazard(22, true);
    EXPECT_TRUE(chemical.AreAnyHazardsSet());
    EXPECT_TRUE(chemical.GetHazard(22));
}

// IsBooleanField accepts a field name, a hazard column name or a hazard category name, in any
// letter case. IsDateField matches exactly, so "LastModified" is not a date field.
TEST(ChemicalFields, BooleanAndDateFieldsByName)
{
    const struct {
        const char* name;
        bool boolean;
        bool date;
    } cases[] = {
        {"EHS", true, false},
        {"tradeSecret", true, false},
        {"Carcinogenicity", true, false},
        {"hazardcarcinogenicity", true, false},
        {"Specific target organ toxicity(single or repeated exposure)", true, false},
        {"chemName", false, false},
        {"daysOnSite", false, false},
        {"lastModified", false, true},
        {"importDateTime", false, true},
        {"LastModified", false, false},
    };
    EpcraChemical chemical;
    for (const auto& c : cases) {
        EXPECT_EQ(chemical.IsBooleanField(c.name), c.boolean) << c.name;
        EXPECT_EQ(chemical.IsDateField(c.name), c.date) << c.name;
    }
}

// GetName gives the CAS number whenever the name is empty or holds only blanks, tabs included.
TEST(ChemicalFields, NameFallsBackToCasNumber)
{
    EpcraChemical chemical;
    chemical.casNumber = "7664-93-9";
    for (const char* blank : {"", "   ", "\t "})
        EXPECT_EQ((chemical.chemName = blank, chemical.GetName()), "7664-93-9") << '"' << blank << '"';
    chemical.chemName = "Acid";
    EXPECT_EQ(chemical.GetName(), "Acid");
}

// A copy must hold its own storage locations, mixture components and state fields. facilityNotes
// and columnIndex are copied too, although the JSON comparison would not show them.
TEST(ChemicalFields, CopiesOwnTheirChildren)
{
    EpcraChemical chemical = FilledChemical();
    chemical.storageLocations.resize(2);
    chemical.storageLocations[0].locationDescription = "Tank farm";
    chemical.mixtureComponents.resize(1);
    chemical.stateFieldsChemicals.textValues[0] = "x";
    chemical.facilityNotes = "notes";
    chemical.columnIndex = 7;

    EpcraChemical copy = chemical;
    EXPECT_EQ(JsonText(copy), JsonText(chemical));
    EXPECT_EQ(copy.facilityNotes, "notes");
    EXPECT_EQ(copy.columnIndex, 7);
    // Changing the copy's child leaves the original's child as it was, so the vectors are not
    // shared.
    copy.storageLocations[0].locationDescription = "Warehouse";
    EXPECT_EQ(chemical.storageLocations[0].locationDescription, "Tank farm");

    // After the move, the moved-to chemical keeps both locations and the state-field text.
    EpcraChemical moved = std::move(copy);
    EXPECT_EQ(moved.storageLocations.size(), 2u);
    EXPECT_EQ(moved.stateFieldsChemicals.textValues[0], "x");
    chemical = *&chemical;  // self-assignment keeps the children
    EXPECT_EQ(chemical.storageLocations.size(), 2u);
}

// ---- child records ----------------------------------------------------------

namespace {

// A facility, its chemical with two state-field rows, two storage locations
// and one mixture component, written on `db` with plain SQL (names given per
// database so the staging test can tell the two apart).
void WriteChemicalFamily(sqlite3* db, const std::string& tag)
{
    // The apostrophe in the parent ID is doubled for SQL, so it matches FilledChemical's record
    // ID. SLVR2024B is inserted before SLVR2024A so the sort test can see a change of order. The
    // SLVR2024C row belongs to another chemical and must never be read as a child.
    const std::string sql = "INSERT INTO Facilities (recordId, facilityName, notes) VALUES "
                            "('FAVR2024AAAAAAAAAAAA', 'Plant " +
        tag + "', 'Notes " + tag +
        "');"
        "INSERT INTO StateFieldsChemicals (parentRecordId, state, text01) VALUES "
        "('CHVR2024O''BRIEN00001', 'GA', 'first " +
        tag +
        "'),"
        "('CHVR2024O''BRIEN00001', 'GA', 'second " +
        tag +
        "');"
        "INSERT INTO StorageLocations (parentRecordId, recordId, locationDescription, amount) VALUES "
        "('CHVR2024O''BRIEN00001', 'SLVR2024B', 'Tank 2 " +
        tag +
        "', 10),"
        "('CHVR2024O''BRIEN00001', 'SLVR2024A', 'tank 1 " +
        tag +
        "', NULL),"
        "('CHVR2024OTHER0000001', 'SLVR2024C', 'elsewhere', 1);"
        "INSERT INTO MixtureComponents (parentRecordId, recordId, componentName) VALUES "
        "('CHVR2024O''BRIEN00001', 'MCVR2024A', 'Water " +
        tag + "');";
    // A failing statement reports SQLite's own message. The message is freed whether or not it was
    // set.
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
}

}  // namespace

// The read takes the facility's name and notes from Facilities. It takes only the storage
// locations whose parent is this chemical (two of the three rows). Of the two state-field rows, it
// keeps the first, "first main".
TEST_F(ChemicalRecord, ReadsItsChildrenAndFacilityAndKeepsTheFirstStateFieldRow)
{
    EpcraChemical chemical = FilledChemical();
    ASSERT_EQ(chemical.AddToDatabase(db), "ok");
    WriteChemicalFamily(db, "main");

    EpcraChemical read = ReadChemical(db, chemical.recordId);
    ASSERT_EQ(read.ReadChildRecords(db), "ok");
    EXPECT_EQ(read.stateFieldsChemicals.textValues[0], "first main");
    EXPECT_EQ(read.stateFieldsChemicals.state, "GA");
    ASSERT_EQ(read.storageLocations.size(), 2u);
    EXPECT_EQ(read.mixtureComponents.size(), 1u);
    EXPECT_EQ(read.facilityNotes, "Notes main");

    GenericTreeElement node;
    read.GetAsJson(node);
    EXPECT_EQ(node.O("facilityName").GetAsString(false), "Plant main");
    EXPECT_EQ(node.O("storageLocations").GetArraySize(), 2);
    EXPECT_EQ(node.O("mixtureComponents").GetArrayElement(0).O("componentName").GetAsString(false), "Water main");
    // facilityNotes and validationFlags are read into the record but are left out of its JSON.
    EXPECT_FALSE(node.HasObjectProperty("facilityNotes"));
    EXPECT_FALSE(node.HasObjectProperty("validationFlags"));

    ChildRecordOrder order;
    read.SortChildRecords(order);
    // The sorted order lists SLVR2024A before SLVR2024B, the reverse of the order the rows were
    // inserted.
    EXPECT_EQ(order["storageLocations"], (std::vector<std::string>{"SLVR2024A", "SLVR2024B"}));
    EXPECT_EQ(order["mixtureComponents"], (std::vector<std::string>{"MCVR2024A"}));

    // Reading again replaces the children rather than appending to them.
    ASSERT_EQ(read.ReadChildRecords(db), "ok");
    // Still two locations after a second read, so the lists are replaced rather than appended to.
    EXPECT_EQ(read.storageLocations.size(), 2u);
}

// With no child rows, the state fields stay cleared and facilityName stays empty. SortChildRecords
// sets empty lists for its own two keys and leaves the unrelated "phones" entry alone.
TEST_F(ChemicalRecord, WithoutChildRowsKeepsItsClearedStateFields)
{
    EpcraChemical chemical = NewChemical("CHVR2024ALONE0000001");
    ASSERT_EQ(chemical.AddToDatabase(db), "ok");
    ChildRecordOrder order{{"phones", {"PHVR1"}}};
    ASSERT_EQ(chemical.ReadChildRecords(db), "ok");
    chemical.SortChildRecords(order);
    EXPECT_TRUE(chemical.stateFieldsChemicals.IsEmpty());
    EXPECT_EQ(chemical.facilityName, "");
    EXPECT_TRUE(order["storageLocations"].empty());
    EXPECT_TRUE(order["mixtureComponents"].empty());
    EXPECT_EQ(order["phones"].size(), 1u);
}

TEST_F(ChemicalRecord, ReadsChildrenFromTheStagingDatabaseItCameFrom)
{
    sqlite3* staging = nullptr;
    // The same chemical, with its family tagged "staged", goes into a separate file. The file is
    // closed before the main database gets its own "main" family, so every value read below shows
    // which database it came from.
    ASSERT_EQ(Open("import.db3", &staging, DatabaseManager::RecordIdIndexes), "ok");
    EpcraChemical chemical = FilledChemical();
    ASSERT_EQ(chemical.AddToDatabase(staging), "ok");
    WriteChemicalFamily(staging, "staged");
    gDB.CloseDatabase(&staging);
    WriteChemicalFamily(db, "main");

    Exec("ATTACH DATABASE '" + PathOf("import.db3") + "' AS import");
    // The databaseName "import" makes the read go to the attached schema, even though the query
    // runs on the main connection.
    EpcraChemical prototype;
    prototype.databaseName = "import";
    prototype.keyField1 = "recordId";
    prototype.keyValue1 = chemical.recordId;
    DatabaseRecordsHolder rows;
    ASSERT_EQ(prototype.ReadManyFromDatabase(db, rows), "ok");
    ASSERT_EQ(rows.records.size(), 1u);
    auto& staged = static_cast<EpcraChemical&>(*rows.records.front());
    // The record read keeps the schema name. ReadChildRecords then reads the facility, state
    // fields and children from that schema as well, and each storage location inherits the name.
    EXPECT_EQ(staged.databaseName, "import");
    ASSERT_EQ(staged.ReadChildRecords(db), "ok");
    EXPECT_EQ(staged.stateFieldsChemicals.textValues[0], "first staged");
    EXPECT_EQ(staged.facilityName, "Plant staged");
    ASSERT_EQ(staged.mixtureComponents.size(), 1u);
    EXPECT_EQ(staged.mixtureComponents[0].componentName, "Water staged");
    EXPECT_EQ(staged.storageLocations[0].databaseName, "import");
    // The records are released before the connection is closed.
    rows.records.clear();
    gDB.CloseDatabase(&db);  // finalises the statements that name the attached schema
}
