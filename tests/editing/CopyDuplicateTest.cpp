// CopyDuplicateTest.cpp
//
// "CopyChemical" and the "duplicate-facility" mode of "AddRecord" through
// the running server: the copy flags matched exactly, a refused destination,
// numbered copies with their child rows and the Utah State ID left behind.
#include <map>

#include "RecordChangesFixture.h"
#include "records/EpcraChemicalTables.h"
#include "util/Dates.h"
#include "util/TextHelpers.h"

namespace {

using recordchanges::RecordChangesServer;

// The flags go as one comma-separated string, and the ids and flags are joined into the JSON text
// as given.
std::string CopyBody(const std::string& source, const std::string& destination, const std::string& flags)
{
    return R"({"sourceChemicalId":")" + source + R"(","destinationFacilityId":")" + destination + R"(","copyFlags":")" +
        flags + "\"}";
}

TEST_F(RecordChangesServer, CopyChemicalTakesOnlyExactFlags)
{
    // Each case gives the copy flags and what the copy must then hold: its chemical name, its
    // counts of storage locations and of mixture components, and its liquid flag, all read as
    // text.
    const struct {
        const char* flags;
        const char* name;
        const char* locations;
        const char* components;
        const char* liquid;
    } cases[] = {
        {"", "", "0", "0", "0"},
        {"CHEMICAL_INFORMATION", "Water", "0", "0", "0"},
        {"chemical_information, STORAGE_LOCATIONS", "", "0", "0", "0"},
        {"STORAGE_LOCATIONS,MIXTURE_COMPONENTS", "", "1", "1", "0"},
        {"PHYSICAL_STATE_AND_AMOUNTS,CHEMICAL_INFORMATION", "Water", "0", "0", "1"},
    };
    // Every case makes a new chemical under F-B from F-A-c1. The third case takes nothing: neither
    // a small-letter flag nor one after ", " with its space matches, so that copy has no name and
    // no location.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        GenericTreeElement action = Only(Ajax("CopyChemical", CopyBody("F-A-c1", "F-B", c.flags)), "copied-chemical");
        ASSERT_FALSE(action.IsNull());
        EXPECT_EQ(action.O("result").O("result").GetAsString(false), "SUCCESS");
        // The new id is read from the reply, so each case checks its own copy.
        const std::string id = action.O("result").O("newChemicalId").GetAsString(false);
        // IFNULL makes a copy with no name read as an empty name, for example "F-B||0" for the
        // empty flags.
        EXPECT_EQ(Query("SELECT parentRecordId || '|' || IFNULL(chemName, '') || '|' || liquid FROM Chemicals "
                        "WHERE recordId = '" +
                        id + "'"),
                  std::string("F-B|") + c.name + "|" + c.liquid);
        EXPECT_EQ(Query("SELECT count(*) FROM StorageLocations WHERE parentRecordId = '" + id + "'"), c.locations);
        EXPECT_EQ(Query("SELECT count(*) FROM MixtureComponents WHERE parentRecordId = '" + id + "'"), c.components);
    }
    // The source keeps its own storage location; copying adds rows to the destination only.
    EXPECT_EQ(Query("SELECT count(*) FROM StorageLocations WHERE parentRecordId = 'F-A-c1'"), "1");

    // A destination that does not exist is still answered by "copied-chemical", with the error as
    // its result and an empty newChemicalId, and the database's bytes stay as they were.
    const std::string before = Bytes();
    GenericTreeElement refused =
        Only(Ajax("CopyChemical", CopyBody("F-A-c1", "F-MISSING", "CHEMICAL_INFORMATION")), "copied-chemical");
    EXPECT_EQ(refused.O("result").O("result").GetAsString(false),
              "CopyChemical() could not read facility F-MISSING: no facility has this recordId");
    EXPECT_EQ(refused.O("result").O("newChemicalId").GetAsString(false), "");
    EXPECT_EQ(Bytes(), before);
}

TEST_F(RecordChangesServer, TwelveCopiesAreNumberedAndAUtahCopyLosesItsStateId)
{
    // A single copy is answered by "record-added" and is named with " (Duplicate)" and no number.
    GenericTreeElement single = Only(Add("duplicate-facility", "F-A", "", 1), "record-added");
    const std::string singleId = single.O("record").O("recordId").GetAsString(false);
    EXPECT_EQ(Query("SELECT facilityName FROM Facilities WHERE recordId = '" + singleId + "'"),
              "Facility F-A (Duplicate)");
    // Its chemical with the storage location and mixture component, and its links.
    EXPECT_EQ(Query("SELECT count(*) FROM StorageLocations s JOIN Chemicals c ON s.parentRecordId = c.recordId "
                    "WHERE c.parentRecordId = '" +
                    singleId + "'"),
              "1");
    EXPECT_EQ(Query("SELECT count(*) FROM MixtureComponents m JOIN Chemicals c ON m.parentRecordId = c.recordId "
                    "WHERE c.parentRecordId = '" +
                    singleId + "'"),
              "1");
    // The copy takes F-A's contact links, two here, under its own id.
    EXPECT_EQ(Query("SELECT count(*) FROM ContactLinks WHERE facilityRecordId = '" + singleId + "'"), "2");
    // F-A lacked its NAICS row: the source gets its required identifier rows
    // first, so the copy has them too.
    const auto idTypes = [this](const std::string& id) {
        // Sorting the types makes the joined text independent of row order, for example "Dun &
        // Bradstreet|NAICS".
        return Query("SELECT group_concat(type, '|') FROM (SELECT type FROM FacilityIds WHERE parentRecordId = '" + id +
                     "' ORDER BY type)");
    };
    for (const std::string& id : {std::string("F-A"), singleId})
        EXPECT_EQ(idTypes(id), "Dun & Bradstreet|NAICS") << id;

    // Twelve copies are answered by "duplicate-records-added" with the new total: the five
    // facilities present before the request plus twelve.
    GenericTreeElement many = Only(Add("duplicate-facility", "F-UT", "", 12), "duplicate-records-added");
    EXPECT_EQ(many.O("totalRecords").O("facilities").GetAsInteger(), 5 + 12);
    // substr from position 15 skips "Facility F-UT ", which is 14 characters, and leaves
    // "(Duplicate #01)". Twelve has two digits, so the numbers are padded to two.
    EXPECT_EQ(Query("SELECT group_concat(n, '|') FROM (SELECT substr(facilityName, 15) AS n FROM Facilities "
                    "WHERE facilityName LIKE 'Facility F-UT (Duplicate%' ORDER BY facilityName)"),
              "(Duplicate #01)|(Duplicate #02)|(Duplicate #03)|(Duplicate #04)|(Duplicate #05)|(Duplicate #06)|"
              "(Duplicate #07)|(Duplicate #08)|(Duplicate #09)|(Duplicate #10)|(Duplicate #11)|(Duplicate #12)");
    // Only F-UT's twelve copies carry "(Duplicate #" so far; none of them has a State ID row, yet
    // each has a NAICS row.
    EXPECT_EQ(Query("SELECT count(*) FROM FacilityIds f JOIN Facilities p ON f.parentRecordId = p.recordId "
                    "WHERE p.facilityName LIKE '%(Duplicate #%' AND f.type = 'State ID'"),
              "0");
    EXPECT_EQ(Query("SELECT count(*) FROM FacilityIds f JOIN Facilities p ON f.parentRecordId = p.recordId "
                    "WHERE p.facilityName LIKE '%(Duplicate #%' AND f.type = 'NAICS'"),
              "12");

    // Zero copies still answers "duplicate-records-added" and leaves the total at 17, and F-B ends
    // with both required identifier types.
    GenericTreeElement none = Only(Add("duplicate-facility", "F-B", "", 0), "duplicate-records-added");
    EXPECT_EQ(none.O("totalRecords").O("facilities").GetAsInteger(), 5 + 12);
    EXPECT_EQ(idTypes("F-B"), "Dun & Bradstreet|NAICS");

    // The width comes from the count's own digits: 100 copies are 001 to 100.
    Only(Add("duplicate-facility", "F-B", "", 100), "duplicate-records-added");
    // min and max compare text, and padding to three digits puts that text in number order.
    EXPECT_EQ(Query("SELECT count(*) || ' ' || min(facilityName) || ' ' || max(facilityName) FROM Facilities "
                    "WHERE facilityName LIKE 'Facility F-B (Duplicate #%'"),
              "100 Facility F-B (Duplicate #001) Facility F-B (Duplicate #100)");

    // More than one copy is numbered, from two on; a copy of a copy keeps
    // the first copy's mark and gets its own.
    const struct {
        std::string source;
        int copies;
        const char* named;  // the copies' names before their numbers
        const char* numbers;
    } counts[] = {
        {"F-UT2", 2, "Facility F-UT2 (Duplicate #", "1|2"},
        {singleId, 9, "Facility F-A (Duplicate) (Duplicate #", "1|2|3|4|5|6|7|8|9"},
        {"F-A", 10, "Facility F-A (Duplicate #", "01|02|03|04|05|06|07|08|09|10"},
    };
    // Each source is copied, then the numbers are cut from every name that begins with its prefix
    // and joined in name order.
    for (const auto& c : counts) {
        SCOPED_TRACE(c.source + " " + std::to_string(c.copies));
        Only(Add("duplicate-facility", c.source, "", c.copies), "duplicate-records-added");
        const std::string named = c.named;
        // Traced for F-UT2: the prefix is 27 characters, so substr starts at 28 and takes the
        // length minus 28. "Facility F-UT2 (Duplicate #1)" is 29 long, so this gives "1" and drops
        // the closing ")".
        EXPECT_EQ(Query("SELECT group_concat(n, '|') FROM (SELECT substr(facilityName, " +
                        std::to_string(named.size() + 1) + ", length(facilityName) - " +
                        std::to_string(named.size() + 1) + ") AS n FROM Facilities WHERE substr(facilityName, 1, " +
                        std::to_string(named.size()) + ") = '" + named + "' ORDER BY facilityName)"),
                  c.numbers);
    }

    // The most copies one request makes.
    const std::string source =
        Query("SELECT recordId FROM Facilities WHERE facilityName = 'Facility F-UT2 (Duplicate #1)'");
    // The 999 copies of the first F-UT2 copy are padded to three digits, and each keeps the
    // source's "(Duplicate #1)" before its own mark.
    Only(Add("duplicate-facility", source, "", 999), "duplicate-records-added");
    EXPECT_EQ(Query("SELECT count(*) || ' ' || min(facilityName) || ' ' || max(facilityName) FROM Facilities "
                    "WHERE facilityName LIKE 'Facility F-UT2 (Duplicate #1) (Duplicate #%'"),
              "999 Facility F-UT2 (Duplicate #1) (Duplicate #001) Facility F-UT2 (Duplicate #1) (Duplicate #999)");
}

// One stored row: each column's kind and text ("number:1", "text:a", "null:").
using Row = std::map<std::string, std::string>;

// The rows of the query on the file, in the order it gives them.
std::vector<Row> RowsOf(const std::string& path, const std::string& sql)
{
    // A failure to open or prepare is reported through EXPECT_EQ and then yields no rows, since a
    // null statement skips the loop.
    std::vector<Row> rows;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql << sqlite3_errmsg(db);
    // A number is one whether stored as an integer or a real.
    static const char* kTypes[] = {"", "number", "number", "text", "blob", "null"};
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        Row row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const unsigned char* text = sqlite3_column_text(stmt, i);
            // A NULL column gives a null text pointer, so its entry reads "null:".
            std::string value = text ? reinterpret_cast<const char*>(text) : "";
            // A real such as 15.0 reads "15", so "number:15" matches the same value stored as an
            // integer.
            if (sqlite3_column_type(stmt, i) == SQLITE_FLOAT && StringEndsWith(value, ".0"))
                value.resize(value.size() - 2);
            row[sqlite3_column_name(stmt, i)] = std::string(kTypes[sqlite3_column_type(stmt, i)]) + ":" + value;
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// Gives every column of the chosen rows that is not a key a value of its
// own that no default has: texts name their column and row, yes/no fields
// are 1, numbers and dates differ from column to column; the stamps are an
// old date and an import time.
void FillEveryColumn(sqlite3* db, const std::string& table, const std::string& where)
{
    // These columns are left as seeded: the ones that tie a row to its owner, its state or its
    // type, and validationFlags.
    static const std::set<std::string> kKeys = {"recordId", "parentRecordId", "linkId", "contactRecordId",
                                                "facilityRecordId", "validationFlags", "streetAddressState", "state", "type"};
    std::string assignments;
    sqlite3_stmt* info = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, ("PRAGMA table_info(" + table + ")").c_str(), -1, &info, nullptr), SQLITE_OK);
    while (sqlite3_step(info) == SQLITE_ROW) {
        const int cid = sqlite3_column_int(info, 0);
        const std::string column = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
        if (kKeys.count(column))
            continue;
        // Text columns get their own name joined to the row's rowid, so chemName in rowid 3
        // becomes "chemName-3".
        std::string value = "'" + column + "-' || rowid";
        if (column == "importDateTime")
            value = "'2020-01-02 03:04:05.006'";
        else if (column == "lastModified")
            value = "'2020-01-02'";
        else
            switch (DatabaseRecord::GetFieldType(table, column)) {
            case DatabaseRecord::kFieldBoolean:
                value = "1";
                break;
            case DatabaseRecord::kFieldNumeric:
                // Numbers differ by column index: column 5 gets 15.
                value = std::to_string(10 + cid);
                break;
            case DatabaseRecord::kFieldDate:
                // Dates come from the column index: index 14 gives month 1 + 14 % 12 = 3 and day 1
                // + 14 % 28 = 15, which is "2019-03-15".
                value = "printf('2019-%02d-%02d', " + std::to_string(1 + cid % 12) + ", " + std::to_string(1 + cid % 28) +
                    ")";
                break;
            // Any other field type keeps the text expression.
            default:
                break;
            }
        assignments += (assignments.empty() ? "" : ", ") + column + " = " + value;
    }
    sqlite3_finalize(info);
    // One UPDATE sets every chosen column in all rows the condition selects; a failing ASSERT_EQ
    // returns from this function only.
    const std::string sql = "UPDATE " + table + " SET " + assignments + " WHERE " + where;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql << sqlite3_errmsg(db);
}

// What a copied row holds in a column the copy does not take as it stands.
struct Changed {
    // kNewId is a new id with the given prefix, kValue exactly the given text, kToday today's
    // stored date, kEmpty empty text or NULL, and kKept is not compared.
    enum Kind { kNewId, kValue, kToday, kEmpty, kKept } kind;
    std::string text;  // the id prefix, or the value
};

// The copy's row against its source's: every column equal, except the
// changed ones, which hold what they say.
void ExpectCopiedRow(const Row& source, const Row& copy, const std::map<std::string, Changed>& changed,
                     const std::string& where)
{
    // Today's date in the Row form, to compare against kToday columns.
    const std::string today = "text:" + GetCurrentDateStringForStorage();
    for (const auto& [column, value] : source) {
        const auto change = changed.find(column);
        // A column missing from the copy reads "(no column)" and so fails every comparison;
        // columns that only the copy has are not looked at.
        const std::string got = copy.count(column) ? copy.at(column) : "(no column)";
        if (change == changed.end()) {
            EXPECT_EQ(got, value) << where << " " << column;
            continue;
        }
        switch (change->second.kind) {
        case Changed::kNewId:
            // rfind at position 0 is a prefix test; the next check asks for 20 characters after
            // "text:", prefix included.
            EXPECT_EQ(got.rfind("text:" + change->second.text, 0), 0u) << where << " " << column << " " << got;
            EXPECT_EQ(got.size(), std::string("text:").size() + 20) << where << " " << column << " " << got;
            // A new id must differ from the source's.
            EXPECT_NE(got, value) << where << " " << column;
            break;
        case Changed::kValue:
            EXPECT_EQ(got, change->second.text) << where << " " << column;
            break;
        case Changed::kToday:
            EXPECT_EQ(got, today) << where << " " << column;
            break;
        case Changed::kEmpty:
            EXPECT_TRUE(got == "text:" || got == "null:") << where << " " << column << " " << got;
            break;
        // Used for columns such as validationFlags, which the copy may set as it likes.
        case Changed::kKept:
            break;
        }
    }
}

// F-FULL: a Texas facility with every child a copy takes, each row with a
// value of its own in every column, two chemicals of two storage locations
// and two mixture components each, and attachments with their three flags.
class FullFacilityServer : public RecordChangesServer {
protected:
    // Seeding happens before the server starts. The rows are stored first and FillEveryColumn then
    // overwrites their columns, so every row a copy reads holds values of its own.
    void SetUp() override
    {
        PrepareDataFolder();
        SeedData([](sqlite3* db) {
            recordchanges::SeedEditingDatabase(db);
            seed::Facility(db, "F-FULL", "TX");
            seed::Link(db, "C-only", "F-FULL");
            seed::Link(db, "C-shared", "F-FULL");
            seed::FacilityIdentifier(db, "F-FULL", "State ID", "TX-1");
            seed::FacilityIdentifier(db, "F-FULL", "NAICS", "111110");
            seed::FacilityIdentifier(db, "F-FULL", "Dun & Bradstreet", "123456789");
            // Besides what seed::Chemical stores, each chemical gets a second storage location,
            // two mixture components and a Texas carrier row.
            for (const char* chemical : {"F-FULL-c1", "F-FULL-c2"}) {
                seed::Chemical(db, "F-FULL", chemical, true);
                EpcraStorageLocation second;
                second.parentRecordId = chemical;
                second.recordId = std::string(chemical) + "-location2";
                seed::Store(db, second);
                seed::MixtureComponent(db, chemical, std::string(chemical) + "-mix1");
                seed::MixtureComponent(db, chemical, std::string(chemical) + "-mix2");
                seed::ChemicalCarrier(db, chemical, "TX", "Carrier Co");
            }
            EpcraStateFieldsFacilities fields;
            fields.parentRecordId = "F-FULL";
            fields.state = "TX";
            seed::Store(db, fields);
            EpcraPhone phone;
            phone.parentRecordId = "F-FULL";
            phone.recordId = "F-FULL-phone";
            seed::Store(db, phone);
            // Only Attachments rows are stored, with no files, so the copy's attachment count
            // shows whether they were taken.
            for (const char* name : {"plan.pdf", "map.pdf"}) {
                EpcraAttachment attachment;
                attachment.parentRecordId = "F-FULL";
                attachment.recordId = std::string("F-FULL-") + name;
                attachment.fileName = name;
                seed::Store(db, attachment);
            }
            // Selects rows owned by a chemical of F-FULL, for the tables below chemicals.
            const std::string chemicals = "parentRecordId IN (SELECT recordId FROM Chemicals WHERE parentRecordId = "
                                          "'F-FULL')";
            FillEveryColumn(db, "Facilities", "recordId = 'F-FULL'");
            for (const char* table : {"Phones", "StateFieldsFacilities", "FacilityIds", "Chemicals", "Attachments"})
                FillEveryColumn(db, table, "parentRecordId = 'F-FULL'");
            // ContactLinks name their facility in facilityRecordId, not in parentRecordId.
            FillEveryColumn(db, "ContactLinks", "facilityRecordId = 'F-FULL'");
            for (const char* table : {"StateFieldsChemicals", "StorageLocations", "MixtureComponents"})
                FillEveryColumn(db, table, chemicals);
        });
        StartServer();
    }

    // Shorthand for RowsOf on the data file.
    std::vector<Row> Rows(const std::string& sql) { return RowsOf(dataFile, sql); }
};

// A duplicate takes every column of every row of the facility as it
// stands, except what the copy must get anew: its own ids, its owner, the
// name's suffix, the three attached flags cleared, today's date and an
// empty import time where the rows are new records; the state-field rows
// and the links keep their import time. Contacts and attachments are not
// copied.
TEST_F(FullFacilityServer, ADuplicateTakesEveryColumnButWhatItGetsAnew)
{
    // Counted before the copy, so the last check shows no contact was made.
    const std::string contactsBefore = Query("SELECT count(*) FROM Contacts");
    const GenericTreeElement added = Only(Add("duplicate-facility", "F-FULL", "", 1), "record-added");
    const std::string copyId = added.O("record").O("recordId").GetAsString(false);
    ASSERT_FALSE(copyId.empty()) << added.GetAsJson();

    using C = Changed;
    // Shorthands for the expectations; owner is the copy's id as text, which every child's owner
    // column must hold.
    const C kept{C::kKept, ""}, today{C::kToday, ""}, empty{C::kEmpty, ""}, owner{C::kValue, "text:" + copyId};
    const std::vector<Row> facility = Rows("SELECT * FROM Facilities WHERE recordId = 'F-FULL'");
    const std::vector<Row> facilityCopy = Rows("SELECT * FROM Facilities WHERE recordId = '" + copyId + "'");
    ASSERT_EQ(facility.size(), 1u);
    ASSERT_EQ(facilityCopy.size(), 1u);
    // validationFlags is not compared, so the copy may hold any flags there.
    ExpectCopiedRow(facility[0], facilityCopy[0],
                    {{"recordId", {C::kNewId, "FAVR"}},
                     {"facilityName", {C::kValue, facility[0].at("facilityName") + " (Duplicate)"}},
                     {"sitePlanAttached", {C::kValue, "number:0"}},
                     {"siteCoordAbbrevAttached", {C::kValue, "number:0"}},
                     {"dikeDescriptionAttached", {C::kValue, "number:0"}},
                     {"lastModified", today},
                     {"importDateTime", empty},
                     {"validationFlags", kept}},
                    "facility");

    // Each child table of the facility, with the column naming its owner, what changes and the
    // number of rows seeded for F-FULL, such as three identifier rows. StateFieldsFacilities
    // changes only its owner and keeps its import time, and links get only a new linkId and owner.
    const struct {
        const char* table;
        const char* ownerColumn;
        std::map<std::string, Changed> changed;
        size_t rows;
    } children[] = {
        {"Phones", "parentRecordId",
         {{"recordId", {C::kNewId, "PHVR"}}, {"parentRecordId", owner}, {"lastModified", today},
          {"importDateTime", empty}},
         1},
        {"StateFieldsFacilities", "parentRecordId", {{"parentRecordId", owner}}, 1},
        {"ContactLinks", "facilityRecordId", {{"linkId", {C::kNewId, "CKVR"}}, {"facilityRecordId", owner}}, 2},
        {"FacilityIds", "parentRecordId",
         {{"recordId", {C::kNewId, "FDVR"}}, {"parentRecordId", owner}, {"lastModified", today},
          {"importDateTime", empty}},
         3},
        {"Chemicals", "parentRecordId",
         {{"recordId", {C::kNewId, "CVVR"}}, {"parentRecordId", owner}, {"lastModified", today},
          {"importDateTime", empty}, {"validationFlags", kept}},
         2},
    };
    // Source and copy are both read in rowid order and paired by position, so the copy's rows must
    // be stored in the source's order.
    for (const auto& child : children) {
        const std::string query = std::string("SELECT * FROM ") + child.table + " WHERE " + child.ownerColumn + " = '";
        const std::vector<Row> source = Rows(query + "F-FULL' ORDER BY rowid");
        const std::vector<Row> copy = Rows(query + copyId + "' ORDER BY rowid");
        ASSERT_EQ(source.size(), child.rows) << child.table;
        ASSERT_EQ(copy.size(), child.rows) << child.table;
        for (size_t i = 0; i < source.size(); ++i)
            ExpectCopiedRow(source[i], copy[i], child.changed, std::string(child.table) + " " + std::to_string(i));
    }

    // Each chemical's own rows follow it to its copy.
    const std::vector<Row> chemicals = Rows("SELECT recordId FROM Chemicals WHERE parentRecordId = 'F-FULL' ORDER BY rowid");
    const std::vector<Row> copiedChemicals =
        Rows("SELECT recordId FROM Chemicals WHERE parentRecordId = '" + copyId + "' ORDER BY rowid");
    ASSERT_EQ(copiedChemicals.size(), chemicals.size());
    for (size_t c = 0; c < chemicals.size(); ++c) {
        // substr(5) strips "text:" from the Row form: "text:F-FULL-c1" gives "F-FULL-c1".
        const std::string sourceId = chemicals[c].at("recordId").substr(5);
        const std::string newId = copiedChemicals[c].at("recordId").substr(5);
        const C chemicalOwner{C::kValue, "text:" + newId};
        // MixtureComponents lists no lastModified, so its copies must keep the source's date,
        // while StorageLocations get today's.
        const struct {
            const char* table;
            std::map<std::string, Changed> changed;
            size_t rows;
        } grandchildren[] = {
            {"StateFieldsChemicals", {{"parentRecordId", chemicalOwner}}, 1},
            {"StorageLocations",
             {{"recordId", {C::kNewId, "CLVR"}}, {"parentRecordId", chemicalOwner}, {"lastModified", today},
              {"importDateTime", empty}},
             2},
            {"MixtureComponents",
             {{"recordId", {C::kNewId, "CMVR"}}, {"parentRecordId", chemicalOwner}, {"importDateTime", empty}},
             2},
        };
        for (const auto& g : grandchildren) {
            const std::string query = std::string("SELECT * FROM ") + g.table + " WHERE parentRecordId = '";
            const std::vector<Row> source = Rows(query + sourceId + "' ORDER BY rowid");
            const std::vector<Row> copy = Rows(query + newId + "' ORDER BY rowid");
            ASSERT_EQ(source.size(), g.rows) << g.table << " of " << sourceId;
            ASSERT_EQ(copy.size(), g.rows) << g.table << " of " << sourceId;
            for (size_t i = 0; i < source.size(); ++i)
                ExpectCopiedRow(source[i], copy[i], g.changed, std::string(g.table) + " of " + sourceId);
        }
    }
    // Neither attachments nor contacts are copied.
    EXPECT_EQ(Query("SELECT count(*) FROM Attachments WHERE parentRecordId = '" + copyId + "'"), "0");
    EXPECT_EQ(Query("SELECT count(*) FROM Contacts"), contactsBefore);
}

// A copied chemical takes exactly the columns of each group chosen: every
// column of the group as the source holds it, every other one as a chemical
// copied with no group holds it. The chosen child rows come whole, with new
// ids under the copy, today's date and no import time where they are new
// records; the state-field row keeps its import time.
TEST_F(FullFacilityServer, ACopiedChemicalTakesEveryColumnOfEachChosenGroupAndNoOther)
{
    // Each hazard field name's first word, up to its first space, is used as its column name; 23
    // are expected.
    std::vector<std::string> hazards;
    for (const std::string& field : HazardFieldNames)
        hazards.push_back(field.substr(0, field.find(' ')));
    ASSERT_EQ(hazards.size(), 23u);
    // Each flag, with the Chemicals columns it takes and the child tables it copies; STATE_FIELDS
    // and MIXTURE_COMPONENTS take no Chemicals column.
    const struct {
        const char* flag;
        std::vector<std::string> columns;
        std::vector<const char*> children;
    } groups[] = {
        {"CHEMICAL_INFORMATION", {"chemName", "casNumber", "ehs", "pure", "mixture"}, {}},
        {"PHYSICAL_STATE_AND_AMOUNTS",
         {"solid", "liquid", "gas", "sameAsLastYear", "belowReportingThresholds", "tradeSecret", "aveAmount",
          "aveAmountCode", "maxAmount", "maxAmountCode", "maxAmtLargestContainer", "daysOnSite"},
         {}},
        {"STORAGE_LOCATIONS", {"confidentialStorageLocs"}, {"StorageLocations"}},
        {"HAZARDS", hazards, {}},
        {"STATE_FIELDS", {}, {"StateFieldsChemicals"}},
        {"MIXTURE_COMPONENTS", {}, {"MixtureComponents"}},
    };
    // Copies F-FULL-c1 into F-B with the given flags and returns the new id, so every call makes a
    // new chemical.
    const auto copyOf = [this](const std::string& flags) {
        const GenericTreeElement action =
            Only(Ajax("CopyChemical", R"({"sourceChemicalId":"F-FULL-c1","destinationFacilityId":"F-B","copyFlags":")" +
                                          flags + "\"}"),
                 "copied-chemical");
        EXPECT_EQ(action.O("result").O("result").GetAsString(false), "SUCCESS") << flags;
        return action.O("result").O("newChemicalId").GetAsString(false);
    };
    // A copy with no flags is the baseline for the columns a group does not take.
    const std::string plainId = copyOf("");
    const Row source = Rows("SELECT * FROM Chemicals WHERE recordId = 'F-FULL-c1'").at(0);
    const Row plain = Rows("SELECT * FROM Chemicals WHERE recordId = '" + plainId + "'").at(0);
    // Columns every copy sets anew, checked on their own below.
    const std::set<std::string> keys = {"recordId", "parentRecordId", "lastModified", "importDateTime",
                                        "validationFlags"};
    // Every column that a group names holds a value no empty chemical has.
    for (const auto& [column, value] : source) {
        // Every other column of the source differs from the baseline, so a copy's column equal to
        // the source's must have been taken.
        if (!keys.count(column)) {
            EXPECT_NE(plain.at(column), value) << column;
        }
    }

    using C = Changed;
    for (const auto& group : groups) {
        const std::string newId = copyOf(group.flag);
        const Row copy = Rows("SELECT * FROM Chemicals WHERE recordId = '" + newId + "'").at(0);
        const std::set<std::string> taken(group.columns.begin(), group.columns.end());
        for (const auto& [column, value] : source) {
            if (keys.count(column))
                continue;
            // Each other column holds the source's value when the group names it, and the
            // baseline's otherwise.
            EXPECT_EQ(copy.at(column), taken.count(column) ? value : plain.at(column)) << group.flag << " " << column;
        }
        EXPECT_EQ(copy.at("parentRecordId"), "text:F-B") << group.flag;
        EXPECT_EQ(copy.at("lastModified"), "text:" + GetCurrentDateStringForStorage()) << group.flag;
        EXPECT_TRUE(copy.at("importDateTime") == "text:" || copy.at("importDateTime") == "null:") << group.flag;

        const C owner{C::kValue, "text:" + newId}, today{C::kToday, ""}, empty{C::kEmpty, ""};
        const std::map<std::string, std::map<std::string, Changed>> childChanges = {
            {"StorageLocations",
             {{"recordId", {C::kNewId, "CLVR"}}, {"parentRecordId", owner}, {"lastModified", today},
              {"importDateTime", empty}}},
            {"MixtureComponents", {{"recordId", {C::kNewId, "CMVR"}}, {"parentRecordId", owner}, {"importDateTime", empty}}},
            {"StateFieldsChemicals", {{"parentRecordId", owner}}},
        };
        for (const auto& [table, changes] : childChanges) {
            const std::string query = "SELECT * FROM " + table + " WHERE parentRecordId = '";
            const std::vector<Row> from = Rows(query + "F-FULL-c1' ORDER BY rowid");
            const std::vector<Row> to = Rows(query + newId + "' ORDER BY rowid");
            // Whether this group copies the table's rows.
            const bool chosen = std::find(group.children.begin(), group.children.end(), table) != group.children.end();
            if (!chosen) {
                // The destination's state may give the copy a required, empty state-field row.
                if (table != "StateFieldsChemicals") {
                    // Tables the group does not choose stay empty under the copy, except
                    // StateFieldsChemicals.
                    EXPECT_TRUE(to.empty()) << group.flag << " " << table;
                }
                continue;
            }
            // A chosen table copies every row of the source, compared pairwise in rowid order.
            ASSERT_EQ(to.size(), from.size()) << group.flag << " " << table;
            for (size_t i = 0; i < from.size(); ++i)
                ExpectCopiedRow(from[i], to[i], changes, std::string(group.flag) + " " + table);
        }
    }
}

}  // namespace
