// StorageLocationTest.cpp
//
// The storage location and its amount: row and JSON of a new and a filled
// record, NULL handling, emptiness, the XML spelling of storage types and the
// display order within a chemical.
#include "support/RecordDatabaseFixture.h"
#include "records/EpcraChemical.h"
#include "records/EpcraStorageLocation.h"

namespace {

// Builds a location whose parent id holds a single quote, so every add and read in these tests
// carries a quote through the row. The type defaults to empty text and the amount to
// EMPTY_NUMERIC_VALUE, the unset amount, which reads back as -1000000.
EpcraStorageLocation Location(const std::string& recordId, const std::string& description, const std::string& type = "",
                              double amount = EMPTY_NUMERIC_VALUE)
{
    EpcraStorageLocation location;
    location.parentRecordId = "CHVR2024'PARENT";
    location.recordId = recordId;
    location.locationDescription = description;
    location.storageType = type;
    location.amount.amount = amount;
    return location;
}

// Serializes the whole location, nested amount included, to JSON text, so two records can be
// compared in one equality check.
std::string JsonText(EpcraStorageLocation& location)
{
    GenericTreeElement node;
    location.GetAsJson(node);
    return node.GetAsJson();
}

// Reads the row by recordId alone through keyField1/keyValue1. A failed read is reported with the
// id, but the location is still returned, so the caller's field checks run anyway.
EpcraStorageLocation ReadLocation(sqlite3* db, const std::string& recordId)
{
    EpcraStorageLocation location;
    location.keyField1 = "recordId";
    location.keyValue1 = recordId;
    EXPECT_EQ(location.ReadFromDatabase(db, true), "ok") << recordId;
    return location;
}

}  // namespace

using StorageLocationRecord = RecordDatabaseFixture;

// A location with only ids set stores every text column as empty text. Its unset amount is stored
// as SQL NULL, not as the number -1000000.
TEST_F(StorageLocationRecord, NewLocationRowAndJsonHoldTheEmptyValues)
{
    EpcraStorageLocation location = Location("SLVR2024NEW", "");
    ASSERT_EQ(location.AddToDatabase(db), "ok");
    EXPECT_EQ(Row("StorageLocations", location.rowid),
              (std::map<std::string, std::string>{{"importDateTime", ""},
                                                  {"parentRecordId", "CHVR2024'PARENT"},
                                                  {"recordId", "SLVR2024NEW"},
                                                  {"locationDescription", ""},
                                                  {"storageType", ""},
                                                  {"pressure", ""},
                                                  {"temperature", ""},
                                                  {"amountUnits", ""},
                                                  {"amount", "NULL"},
                                                  {"lastModified", ""}}));

    // A default location's JSON has exactly these eight members: importDateTime is a column but
    // not a JSON member, and the amount is a nested object.
    GenericTreeElement node;
    EpcraStorageLocation().GetAsJson(node);
    EXPECT_EQ(Members(node),
              (std::map<std::string, std::string>{{"parentRecordId", "4:"},
                                                  {"recordId", "4:"},
                                                  {"locationDescription", "4:"},
                                                  {"storageType", "4:"},
                                                  {"pressure", "4:"},
                                                  {"temperature", "4:"},
                                                  {"amount", "5"},
                                                  {"lastModified", "4:"}}));
    // The nested amount object holds the unit and the unset number -1000000.
    EXPECT_EQ(Members(node.O("amount")),
              (std::map<std::string, std::string>{{"unit", "4:"}, {"amount", "3:-1000000"}}));
}

TEST_F(StorageLocationRecord, FilledLocationRoundTripsThroughRowAndJson)
{
    // The id and description both contain quotes, and the amount 0.5 is stored as the text "0.5"
    // in the row.
    EpcraStorageLocation location = Location("SLVR2024'Q'", "Tank 'B'", "Above ground tank", 0.5);
    location.importDateTime = "2024-01-02 03:04:05.000";
    location.pressure = "Ambient pressure";
    location.temperature = "Less than ambient temperature";
    location.amount.unit = "gallons";
    location.lastModified = "2024-05-06 07:08:09.010";
    // facilityRecordId is set here but has no column in StorageLocations, so it is lost on the way
    // through the database.
    location.facilityRecordId = "FAVR2024XYZ";
    ASSERT_EQ(location.AddToDatabase(db), "ok");
    EXPECT_EQ(Row("StorageLocations", location.rowid)["amount"], "0.5");

    // The read record's JSON equals the written one's, so every JSON member survives the row.
    EpcraStorageLocation read = ReadLocation(db, location.recordId);
    EXPECT_EQ(JsonText(read), JsonText(location));
    EXPECT_EQ(read.facilityRecordId, "");  // never stored

    GenericTreeElement node;
    location.GetAsJson(node);
    // Neither facilityRecordId nor importDateTime is in the JSON, so the JSON comparisons here
    // cannot see whether they survive.
    EXPECT_FALSE(node.HasObjectProperty("facilityRecordId"));
    EXPECT_FALSE(node.HasObjectProperty("importDateTime"));
    EpcraStorageLocation fromJson;
    // A fresh location filled from this tree produces the same JSON text as the one it came from.
    fromJson.SetFromJson(node);
    EXPECT_EQ(JsonText(fromJson), JsonText(location));
}

TEST_F(StorageLocationRecord, NullColumnsReadAsEmptyTextAndUnsetAmount)
{
    EpcraStorageLocation location = Location("SLVR2024NULLS", "Shed", "Bag", 3);
    location.amount.unit = "pounds";
    ASSERT_EQ(location.AddToDatabase(db), "ok");
    // These NULLs are written straight through SQL, not through the record. The UPDATE has no
    // WHERE clause, so it changes these columns in every row of the table.
    Exec("UPDATE StorageLocations SET locationDescription = NULL, storageType = NULL, "
         "amountUnits = NULL, amount = NULL, lastModified = NULL");
    EpcraStorageLocation read = ReadLocation(db, location.recordId);
    EXPECT_EQ(read.locationDescription, "");
    EXPECT_EQ(read.storageType, "");
    EXPECT_EQ(read.amount.unit, "");
    // A NULL amount reads as the unset value, while NULL text columns read as empty strings.
    EXPECT_EQ(read.amount.amount, -1000000.0);
    EXPECT_EQ(read.lastModified, "");
    ASSERT_EQ(read.UpdateOrAddToDatabase(db), "ok");  // keys from the read: updates in place
    // Writing the unset amount back stores NULL again, so unset survives a read and a write
    // unchanged.
    EXPECT_EQ(Row("StorageLocations", location.rowid)["amount"], "NULL");
}

TEST_F(StorageLocationRecord, EmptyIdentifiersAreNotStored)
{
    // An empty parent id and an empty record id both make AddToDatabase return an error text
    // naming the table instead of "ok".
    EpcraStorageLocation noParent = Location("SLVR2024X", "Shed");
    noParent.parentRecordId.clear();
    EpcraStorageLocation noId = Location("", "Shed");
    for (EpcraStorageLocation* location : {&noParent, &noId})
        EXPECT_NE(location->AddToDatabase(db).find("bad/empty record ID in table StorageLocations"), std::string::npos);
}

TEST(StorageLocation, MissingJsonKeyThrowsAfterTheKeysBeforeIt)
{
    GenericTreeElement node;
    Location("SLVR2024J", "Shed").GetAsJson(node);
    // The tree lacks pressure, and the amount's unit becomes a JSON null. SetFromJson throws at
    // the missing key, leaving the location partly filled: the description read before that key is
    // already set.
    node.ClearObjectProperty("pressure");
    node.O("amount").SetObjectPropertyE("unit", GenericTreeElement());
    EpcraStorageLocation location;
    EXPECT_THROW(location.SetFromJson(node), std::runtime_error);
    EXPECT_EQ(location.storageType, "");
    EXPECT_EQ(location.locationDescription, "Shed");

    node.SetObjectPropertyS("pressure", "Ambient pressure");
    // With pressure restored, the same tree loads without throwing, so a JSON null counts as a
    // present key.
    location.SetFromJson(node);
    EXPECT_EQ(location.amount.unit, "null");  // a JSON null reads as the text "null"
}

TEST(StorageLocation, EmptinessIgnoresUnitIdentifiersAndDates)
{
    // Emptiness depends on the description (blank whitespace counts as empty), the storage type
    // and the amount. An amount of 0 counts as empty, just as an unset one does, while 0.5 does
    // not.
    const struct {
        const char* what;
        EpcraStorageLocation location;
        bool empty;
    } cases[] = {
        {"new", EpcraStorageLocation(), true},           {"blank description", Location("SL", " \t "), true},
        {"amount 0", Location("SL", "", "", 0.0), true}, {"amount 0.5", Location("SL", "", "", 0.5), false},
        {"description", Location("SL", "Shed"), false},  {"storage type", Location("SL", "", "Bag"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.location.IsEmpty(), c.empty) << c.what;

    // A unit and a date alone leave the location empty, but a temperature alone makes it not
    // empty.
    EpcraStorageLocation unitOnly;
    unitOnly.amount.unit = "gallons";
    unitOnly.lastModified = "2024-01-01";
    EXPECT_TRUE(unitOnly.IsEmpty());
    unitOnly.temperature = "Ambient temperature";
    EXPECT_FALSE(unitOnly.IsEmpty());
}

TEST(StorageLocation, XmlSpellingOfStorageTypesAndName)
{
    // Known type names match whatever their letter case and come back in title case. Other texts,
    // such as the plural "Steel drums" and the empty string, come back exactly as given.
    const struct {
        const char* type;
        const char* xml;
    } cases[] = {
        {"Steel drum", "Steel Drum"},
        {"STEEL DRUM", "Steel Drum"},
        {"sTeEl DrUm", "Steel Drum"},
        {"fiber drum", "Fiber Drum"},
        {"Outside storage pile", "Outside Storage Pile"},
        {"Above ground tank", "Above ground tank"},
        {"Steel drums", "Steel drums"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Location("SL", "", c.type).GetStorageTypeForXmlExport(), c.xml) << c.type;

    // GetName returns the description, or the storage type when the description is empty or only
    // spaces.
    EXPECT_EQ(Location("SL", "", "Bag").GetName(), "Bag");
    EXPECT_EQ(Location("SL", "  ", "Bag").GetName(), "Bag");
    EXPECT_EQ(Location("SL", "Shed", "Bag").GetName(), "Shed");
}

TEST(StorageLocation, DisplayOrderWithinAChemical)
{
    // Sort keys in order: description ignoring case (empty last), then storage type, then amount.
    // Amounts less than 1 apart tie: 10.2 and 10.7 tie, and the pair comes out A before B, the
    // reverse of the input. Amounts 1.1 apart sort smaller first, and the unset amount -1000000
    // sorts before 0.
    const struct {
        const char* what;
        std::vector<EpcraStorageLocation> locations;
        std::vector<std::string> order;
    } cases[] = {
        {"description ignoring case", {Location("A", "Tank 2"), Location("B", "tank 1")}, {"B", "A"}},
        {"empty description last", {Location("A", ""), Location("B", "zeta")}, {"B", "A"}},
        {"then storage type", {Location("A", "Shed", "Tote"), Location("B", "Shed", "Bag")}, {"B", "A"}},
        {"amounts under 1 apart tie", {Location("B", "Shed", "", 10.2), Location("A", "Shed", "", 10.7)}, {"A", "B"}},
        {"amounts 1 or more apart", {Location("A", "Shed", "", 11.3), Location("B", "Shed", "", 10.2)}, {"B", "A"}},
        {"unset amount first",
         {Location("A", "Shed", "", 0.0), Location("B", "Shed", "", EMPTY_NUMERIC_VALUE)},
         {"B", "A"}},
    };
    for (const auto& c : cases) {
        EpcraChemical chemical;
        chemical.storageLocations = c.locations;
        ChildRecordOrder order;
        chemical.SortChildRecords(order);
        EXPECT_EQ(order["storageLocations"], c.order) << c.what;
        // SortChildRecords reorders the vector itself as well as filling the order map, so the
        // front of the vector must match.
        EXPECT_EQ(chemical.storageLocations.front().recordId, c.order.front()) << c.what;
    }
}

TEST(StorageLocation, NonTransitiveAmountsStillSortWithinTheVector)
{
    EpcraChemical chemical;
    // With a tie window under 1, 0.0 ties 0.6 and 0.6 ties 1.2, but 0.0 and 1.2 do not tie. The
    // order is therefore not transitive, and the test only checks that the sort finishes with each
    // id present exactly once.
    for (double amount : {1.2, 0.0, 0.6, 1.2, 0.6, 0.0})
        chemical.storageLocations.push_back(
            Location("SL" + std::to_string(chemical.storageLocations.size()), "Shed", "", amount));
    ChildRecordOrder order;
    chemical.SortChildRecords(order);
    EXPECT_EQ(order["storageLocations"].size(), 6u);
    std::vector<std::string> ids = order["storageLocations"];
    // Sorting the ids makes the check independent of the order the sort produced.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"SL0", "SL1", "SL2", "SL3", "SL4", "SL5"}));
}
