// MixtureComponentTest.cpp
//
// The mixture component and its percentage: row and JSON of a new and a
// filled record, the ehs answer's NULL round trip, the lastModified that has
// no column, emptiness and the display order within a chemical.
#include <algorithm>

#include "support/RecordDatabaseFixture.h"
#include "records/EpcraChemical.h"
#include "records/EpcraMixtureComponent.h"

namespace {

// Every component built here shares one parent id, and the optional fields default to empty text.
EpcraMixtureComponent Component(const std::string& recordId, const std::string& name, const std::string& cas = "",
                                const std::string& code = "")
{
    EpcraMixtureComponent component;
    component.parentRecordId = "CHVR2024PARENT";
    component.recordId = recordId;
    component.componentName = name;
    component.casNumber = cas;
    component.maxAmountCode = code;
    return component;
}

// Serializes to text, so two whole records can be compared as one string.
std::string JsonText(EpcraMixtureComponent& component)
{
    GenericTreeElement node;
    component.GetAsJson(node);
    return node.GetAsJson();
}

// Reads by record id. EXPECT_EQ rather than ASSERT_EQ lets this return a value; a failed read is
// reported with the id and returns whatever the record holds.
EpcraMixtureComponent ReadComponent(sqlite3* db, const std::string& recordId)
{
    EpcraMixtureComponent component;
    component.keyField1 = "recordId";
    component.keyValue1 = recordId;
    EXPECT_EQ(component.ReadFromDatabase(db, true), "ok") << recordId;
    return component;
}

}  // namespace

using MixtureComponentRecord = RecordDatabaseFixture;

TEST_F(MixtureComponentRecord, NewComponentRowAndJsonHoldTheEmptyValues)
{
    EpcraMixtureComponent component = Component("MCVR2024NEW", "");
    ASSERT_EQ(component.AddToDatabase(db), "ok");
    // The new component writes ehs as 0 and its unset percentage as NULL, while its empty text
    // columns hold empty strings. The row has importDateTime but no lastModified column.
    EXPECT_EQ(Row("MixtureComponents", component.rowid),
              (std::map<std::string, std::string>{{"importDateTime", ""},
                                                  {"parentRecordId", "CHVR2024PARENT"},
                                                  {"recordId", "MCVR2024NEW"},
                                                  {"componentName", ""},
                                                  {"casNumber", ""},
                                                  {"ehs", "0"},
                                                  {"maxAmountCode", ""},
                                                  {"componentPercentageWeightOrVolume", ""},
                                                  {"componentPercentagePercentage", "NULL"}}));

    GenericTreeElement node;
    // A default-constructed record shows the JSON shape. lastModified appears here although the
    // row has no column for it, and the unset percentage, NULL in the row, appears as -1000000.
    EpcraMixtureComponent().GetAsJson(node);
    EXPECT_EQ(Members(node),
              (std::map<std::string, std::string>{{"parentRecordId", "4:"},
                                                  {"recordId", "4:"},
                                                  {"componentName", "4:"},
                                                  {"casNumber", "4:"},
                                                  {"ehs", "2:0"},
                                                  {"maxAmountCode", "4:"},
                                                  {"componentPercentage", "5"},
                                                  {"lastModified", "4:"}}));
    EXPECT_EQ(Members(node.O("componentPercentage")),
              (std::map<std::string, std::string>{{"weightOrVolume", "4:"}, {"componentPercentage", "3:-1000000"}}));
}

TEST_F(MixtureComponentRecord, FilledComponentRoundTripsButLosesItsLastModified)
{
    // Quotes in the record id and the name must pass through the binding as data and come back
    // unchanged.
    EpcraMixtureComponent component = Component("MCVR2024'Q'", "Benzene 'pure'", "71-43-2", "03");
    component.ehs = 1;
    component.componentPercentage.weightOrVolume = "weight";
    component.componentPercentage.componentPercentage = 12.5;
    component.importDateTime = "2024-01-02 03:04:05.000";
    ASSERT_EQ(component.AddToDatabase(db), "ok");
    EXPECT_EQ(Row("MixtureComponents", component.rowid)["componentPercentagePercentage"], "12.5");
    EpcraMixtureComponent stored = ReadComponent(db, component.recordId);
    // Comparing the JSON text checks every field that JSON carries, including ehs and both
    // percentage parts, across the database round trip.
    EXPECT_EQ(JsonText(stored), JsonText(component));

    // lastModified and facilityRecordId are set only after the write, so the stored row never saw
    // them.
    component.lastModified = "2024-05-06 07:08:09.010";
    component.facilityRecordId = "FAVR2024XYZ";
    GenericTreeElement node;
    component.GetAsJson(node);
    EXPECT_EQ(node.O("lastModified").GetAsString(false), "2024-05-06 07:08:09.010");
    // facilityRecordId is kept off the JSON, while lastModified is written to it.
    EXPECT_FALSE(node.HasObjectProperty("facilityRecordId"));
    EpcraMixtureComponent fromJson;
    // SetFromJson takes lastModified back from the node, so the JSON round trip matches even where
    // the database one does not.
    fromJson.SetFromJson(node);
    EXPECT_EQ(JsonText(fromJson), JsonText(component));

    ASSERT_EQ(component.UpdateOrAddToDatabase(db), "ok");  // no keys: a second row
    // Two rows now share this record id. Whichever one is read, lastModified and facilityRecordId
    // come back empty, since no column holds them.
    EpcraMixtureComponent read = ReadComponent(db, component.recordId);
    EXPECT_EQ(read.lastModified, "");
    EXPECT_EQ(read.facilityRecordId, "");
}

TEST_F(MixtureComponentRecord, UnansweredEhsIsNullInTheRowAndMinusOneInJson)
{
    EpcraMixtureComponent component = Component("MCVR2024EHS", "Water");
    ASSERT_EQ(component.AddToDatabase(db), "ok");
    // Raw SQL writes the NULLs, because the record itself writes ehs as 0 or 1 and text as
    // strings.
    Exec("UPDATE MixtureComponents SET ehs = NULL, componentName = NULL");
    EpcraMixtureComponent read = ReadComponent(db, component.recordId);
    EXPECT_EQ(read.ehs, -1);
    EXPECT_EQ(read.componentName, "");
    GenericTreeElement node;
    read.GetAsJson(node);
    EXPECT_EQ(node.O("ehs").GetAsInteger(), -1);

    // ClearKeys drops the read key so the add inserts a fresh row. The -1 read from NULL then goes
    // back into the row as NULL.
    read.ClearKeys();
    read.recordId = "MCVR2024EHS2";
    ASSERT_EQ(read.AddToDatabase(db), "ok");
    EXPECT_EQ(Row("MixtureComponents", read.rowid)["ehs"], "NULL");
}

TEST_F(MixtureComponentRecord, EmptyIdentifiersAreNotStored)
{
    EpcraMixtureComponent noParent = Component("MCVR2024X", "Water");
    // A missing parent id and a missing record id are refused with the same message.
    noParent.parentRecordId.clear();
    EpcraMixtureComponent noId = Component("", "Water");
    for (EpcraMixtureComponent* component : {&noParent, &noId})
        EXPECT_NE(component->AddToDatabase(db).find("bad/empty record ID in table MixtureComponents"),
                  std::string::npos);
}

TEST(MixtureComponent, FieldKindsNameAndEmptiness)
{
    EpcraMixtureComponent component;
    // Field-kind lookups match the exact name, so "EHS" is not boolean.
    EXPECT_TRUE(component.IsBooleanField("ehs"));
    EXPECT_FALSE(component.IsBooleanField("EHS"));
    EXPECT_FALSE(component.IsBooleanField("casNumber"));
    EXPECT_FALSE(component.IsDateField("lastModified"));
    // A name of only spaces counts as missing, and GetName falls back to the CAS number.
    EXPECT_EQ(Component("MC", "  ", "71-43-2").GetName(), "71-43-2");
    EXPECT_EQ(Component("MC", "Benzene", "71-43-2").GetName(), "Benzene");

    // Builds a default component changed in one way, so each case below isolates a single field's
    // effect on IsEmpty.
    auto with = [](auto change) {
        EpcraMixtureComponent c;
        change(c);
        return c;
    };
    const struct {
        const char* what;
        EpcraMixtureComponent component;
        bool empty;
    } cases[] = {
        {"new", EpcraMixtureComponent(), true},
        {"only weightOrVolume", with([](auto& c) { c.componentPercentage.weightOrVolume = "weight"; }), true},
        {"only ehs", with([](auto& c) { c.ehs = 1; }), true},
        {"percentage 0", with([](auto& c) { c.componentPercentage.componentPercentage = 0; }), true},
        {"percentage 12.5", with([](auto& c) { c.componentPercentage.componentPercentage = 12.5; }), false},
        {"amount code", with([](auto& c) { c.maxAmountCode = "01"; }), false},
        {"blank name", with([](auto& c) { c.componentName = " \t"; }), true},
        {"CAS number", with([](auto& c) { c.casNumber = "71-43-2"; }), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.component.IsEmpty(), c.empty) << c.what;
}

TEST(MixtureComponent, DisplayOrderWithinAChemical)
{
    const struct {
        const char* what;
        std::vector<EpcraMixtureComponent> components;
        std::vector<std::string> order;
    } cases[] = {
        {"amount codes as numbers, empty as 0",
         {Component("A", "X", "1", "10"), Component("B", "X", "1", "9"), Component("C", "X", "1", "")},
         {"C", "B", "A"}},
        {"name ignoring case before CAS number",
         {Component("A", "beta", "1"), Component("B", "Alpha", "2")},
         {"B", "A"}},
        {"then CAS number", {Component("A", "X", "7"), Component("B", "X", "50")}, {"B", "A"}},
        {"then record id", {Component("B", "X"), Component("A", "X")}, {"A", "B"}},
    };
    for (const auto& c : cases) {
        EpcraChemical chemical;
        chemical.mixtureComponents = c.components;
        ChildRecordOrder order;
        chemical.SortChildRecords(order);
        EXPECT_EQ(order["mixtureComponents"], c.order) << c.what;
        // A chemical without storage locations still gets an empty storageLocations list.
        EXPECT_TRUE(order["storageLocations"].empty()) << c.what;
    }
}
