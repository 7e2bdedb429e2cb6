// MultiEditSummaryTest.cpp
//
// The summary for editing many records, in process on a fresh database: the
// one-pass read of a large set and the read by identifiers of a small one
// count the same (and only the chosen records, not others whose ids differ
// only in case), on either side of the limit between them; two records give
// two values for a field exactly when they show different values in it
// (every field of every module and state field, unset values included),
// chosen records without a state-field row count as empty rows, and the
// top-20 choice keeps ties in byte order.
#include <gtest/gtest.h>

#include "support/DatabaseFixture.h"
#include "app/InvoraApplication.h"
#include "records/DatabaseRecordHolder.h"
#include "records/ListedRecord.h"
#include "search/Search.h"
#include "database/SqliteHelpers.h"
#include "support/Seed.h"
#include "util/TextCompare.h"

namespace {

using Summary = Search::MultiEditFieldSummary;

const Summary* Find(const std::vector<Summary>& summaries, const std::string& module, const std::string& field)
{
    for (const Summary& summary : summaries)
        if (summary.module == module && summary.field == field)
            return &summary;
    return nullptr;
}

class MultiEditSummaryInProcess : public DatabaseFixture {
protected:
    void TearDown() override
    {
        gQVF._listedFacilities.clear();
        gQVF._listedChemicals.clear();
        DatabaseFixture::TearDown();
    }
};

TEST_F(MultiEditSummaryInProcess, LargeAndSmallSetsCountAlike)
{
    // More chemicals than are read by identifier, so the whole table is read once.
    seed::Facility(db, "F1", "IA");
    Exec("BEGIN");
    std::set<std::string> all;
    std::set<std::string> few;
    for (int i = 0; i < 2100; ++i) {
        const std::string id = "C" + std::to_string(i);
        EpcraChemical chemical;
        chemical.parentRecordId = "F1";
        chemical.recordId = id;
        chemical.chemName = "Name " + std::to_string(i % 3);
        chemical.maxAmount = i % 2 ? 1.5 : EMPTY_NUMERIC_VALUE;
        chemical.hazards[3] = i % 4 == 0;
        seed::Store(db, chemical);
        if (i < 2050)
            all.insert(id);
        if (i < 6)
            few.insert(id);
    }
    // A chemical whose id differs from a chosen one only in case is a record
    // of its own, chosen by neither set.
    seed::Chemical(db, "F1", "c0", false, "Name 0");
    Exec("COMMIT");
    std::vector<Summary> large;
    std::vector<Summary> small;
    std::set<std::string> states;
    ASSERT_EQ(Search::GetMultiEditRecordsSummary(nullptr, "chemicals", "", all, large, states), "ok");
    ASSERT_EQ(Search::GetMultiEditRecordsSummary(nullptr, "chemicals", "", few, small, states), "ok");
    ASSERT_EQ(large.size(), 41u);
    ASSERT_EQ(small.size(), 41u);
    EXPECT_EQ(Find(large, "chemicals", "chemName")->valueCounts,
              (std::map<std::string, int32_t>{{"Name 0", 684}, {"Name 1", 683}, {"Name 2", 683}}));
    EXPECT_EQ(Find(small, "chemicals", "chemName")->valueCounts,
              (std::map<std::string, int32_t>{{"Name 0", 2}, {"Name 1", 2}, {"Name 2", 2}}));
    EXPECT_EQ(Find(large, "chemicals", "maxAmount")->valueCounts,
              (std::map<std::string, int32_t>{{"-1000000", 1025}, {"1.5", 1025}}));
    EXPECT_EQ(Find(small, "chemicals", "Self-reactive")->valueCounts,
              (std::map<std::string, int32_t>{{"0", 4}, {"1", 2}}));
    EXPECT_EQ(Find(small, "chemicals", "ehs")->valueCounts, (std::map<std::string, int32_t>{{"-1", 6}}));
}

// Up to Search::kMostRecordsSummarizedByTheirIds chosen records are read by
// their ids, and past it from whole tables; on both sides the chosen facility
// is counted alone (not its twin, whose id differs only in case), with the
// phone and state-field rows that name it in small letters.
TEST_F(MultiEditSummaryInProcess, ReadsByIdsUpToTheLimitAndWholeTablesPastIt)
{
    seed::Facility(db, "F-1", "IA");
    seed::Facility(db, "f-1", "IA");
    Exec("UPDATE Facilities SET facilityName = CASE recordId WHEN 'F-1' THEN 'Chosen' ELSE 'Twin' END;"
         "INSERT INTO Phones (recordId, parentRecordId, phoneNumber) VALUES ('P-1', 'f-1', '555-0100');"
         "INSERT INTO StateFieldsFacilities (parentRecordId, state, text01) VALUES ('f-1', 'IA', 'answer')");
    gQVF._listedFacilities.emplace_back("F-1", true);

    // The statements that pick rows by a list of ids (recordId, parentRecordId).
    std::vector<std::string> byIds;
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT,
        [](unsigned, void* context, void*, void* sql) {
            const std::string text = static_cast<const char*>(sql);
            const size_t list = text.find("Id IN (");
            if (list != std::string::npos)
                static_cast<std::vector<std::string>*>(context)->push_back(text.substr(0, list + 2));
            return 0;
        },
        &byIds);
    const size_t limit = Search::kMostRecordsSummarizedByTheirIds;
    for (size_t count : {limit, limit + 1}) {
        std::set<std::string> ids = {"F-1"};
        for (size_t i = 1; i < count; ++i)
            ids.insert("absent " + std::to_string(i));
        byIds.clear();
        std::vector<Summary> summaries;
        std::set<std::string> states;
        ASSERT_EQ(Search::GetMultiEditRecordsSummary(nullptr, "facilities", "", ids, summaries, states), "ok");
        // Runs of kMaxBoundIdentifiers ids, of Facilities, Phones and StateFieldsFacilities.
        EXPECT_EQ(byIds.size(), count <= limit ? 3 * ((count + kMaxBoundIdentifiers - 1) / kMaxBoundIdentifiers) : 0u)
            << count << " chosen; first: " << (byIds.empty() ? "none" : byIds.front());
        ASSERT_EQ(summaries.size(), 65u) << count;
        EXPECT_EQ(Find(summaries, "facilities", "facilityName")->valueCounts,
                  (std::map<std::string, int32_t>{{"Chosen", 1}}))
            << count;
        EXPECT_EQ(Find(summaries, "facilities", "emergency24HourPhoneNumber")->valueCounts,
                  (std::map<std::string, int32_t>{{"555-0100", 1}}))
            << count;
        EXPECT_EQ(Find(summaries, "state", "text01")->valueCounts, (std::map<std::string, int32_t>{{"answer", 1}}))
            << count;
    }
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
}

// Stored values the pages never write (NULL, out-of-range numbers, texts in
// number columns) count as the record classes read them, in the pass over a
// whole table and in the read by identifiers alike.
TEST_F(MultiEditSummaryInProcess, OddStoredValuesCountAsRecordsReadThem)
{
    struct Case {
        const char* module;
        const char* column;
        const char* stored;  // SQL literal
        const char* field;
        const char* counted;
    };
    const Case cases[] = {
        {"chemicals", "ehs", "NULL", "ehs", "-1"},
        {"chemicals", "ehs", "300", "ehs", "44"},
        {"chemicals", "ehs", "-7", "ehs", "-1"},
        {"chemicals", "pure", "2", "pure", "0"},
        {"chemicals", "pure", "NULL", "pure", "0"},
        {"chemicals", "pure", "'1'", "pure", "1"},
        {"chemicals", "daysOnSite", "NULL", "daysOnSite", "-1000000"},
        {"chemicals", "daysOnSite", "-5", "daysOnSite", "-1000000"},
        {"chemicals", "daysOnSite", "0", "daysOnSite", "0"},
        {"chemicals", "daysOnSite", "'12'", "daysOnSite", "12"},
        {"chemicals", "maxAmount", "NULL", "maxAmount", "-1000000"},
        {"chemicals", "maxAmount", "0", "maxAmount", "0"},
        {"chemicals", "maxAmount", "2.25", "maxAmount", "2.25"},
        {"chemicals", "chemName", "NULL", "chemName", ""},
        {"chemicals", "hazardExplosive", "1", "Explosive", "1"},
        {"facilities", "manned", "NULL", "manned", "-1"},
        {"facilities", "maxNumOccupants", "0", "maxNumOccupants", "0"},
        {"facilities", "feesTotal", "NULL", "feesTotal", "-1000000"},
        {"facilities", "latitude", "41.5", "latitude", "41.5"},
        {"facilities", "facilityInfoSameAsLastYear", "7", "facilityInfoSameAsLastYear", "0"},
        {"facilities", "county", "NULL", "county", ""},
    };
    seed::Facility(db, "F1", "IA");
    EpcraChemical chemical;
    chemical.parentRecordId = "F1";
    chemical.recordId = "C1";
    seed::Store(db, chemical);
    // Enough other identifiers for the pass over the whole table.
    std::set<std::string> many;
    for (int i = 0; i < 2100; ++i)
        many.insert("absent " + std::to_string(i));
    for (const Case& c : cases) {
        const std::string id = std::string(c.module) == "chemicals" ? "C1" : "F1";
        Exec(std::string("UPDATE ") + c.module + " SET " + c.column + " = " + c.stored + " WHERE recordId = '" + id +
             "'");
        std::set<std::string> withMany = many;
        withMany.insert(id);
        for (const std::set<std::string>& ids : {withMany, std::set<std::string>{id}}) {
            std::vector<Summary> summaries;
            std::set<std::string> states;
            ASSERT_EQ(Search::GetMultiEditRecordsSummary(nullptr, c.module, "csv", ids, summaries, states), "ok");
            const Summary* summary = Find(summaries, c.module, c.field);
            ASSERT_NE(summary, nullptr) << c.field;
            EXPECT_EQ(summary->valueCounts, (std::map<std::string, int32_t>{{c.counted, 1}}))
                << c.module << "." << c.column << " = " << c.stored << ", " << ids.size() << " chosen";
        }
    }
}

// Two stored values of a column, as SQL literals.
struct StoredPair {
    const char* a;
    const char* b;
};

// The pairs tried in a column of each kind: different values, equal ones,
// letter case, the unset forms against each other and against set values,
// and values that read alike though stored differently.
const std::vector<StoredPair>& PairsOfKind(DatabaseRecord::FieldType kind)
{
    static const std::map<DatabaseRecord::FieldType, std::vector<StoredPair>> pairs = {
        {DatabaseRecord::kFieldText,
         {{"'Alpha'", "'Beta'"},
          {"'Alpha'", "'Alpha'"},
          {"'alpha'", "'Alpha'"},
          {"''", "NULL"},
          {"''", "'Alpha'"},
          {"NULL", "'Alpha'"},
          {"' '", "''"}}},
        {DatabaseRecord::kFieldDate,
         {{"'2024-02-01'", "'2024-03-01'"},
          {"'2024-02-01'", "'2024-02-01'"},
          {"''", "NULL"},
          {"NULL", "'2024-02-01'"}}},
        {DatabaseRecord::kFieldBoolean,
         {{"1", "0"}, {"1", "1"}, {"0", "0"}, {"NULL", "-1"}, {"0", "NULL"}, {"1", "NULL"}, {"2", "0"}, {"'1'", "1"}}},
        {DatabaseRecord::kFieldNumeric,
         {{"1.5", "2.5"},
          {"2.5", "2.5"},
          {"1", "2"},
          {"10", "10.0"},
          {"NULL", "-1000000"},
          {"0", "NULL"},
          {"0", "-1000000"},
          {"-5", "NULL"},
          {"'12'", "12"}}},
    };
    return pairs.at(kind);
}

// The kind of a column as its record declares it.
DatabaseRecord::FieldType KindOf(const DatabaseRecord& record, const std::string& column)
{
    if (record.IsDateField(column))
        return DatabaseRecord::kFieldDate;
    if (record.IsBooleanField(column))
        return DatabaseRecord::kFieldBoolean;
    for (const std::string& entry : record.GetFieldNames()) {
        if (DatabaseRecord::ColumnNameOfField(entry) != column)
            continue;
        const bool number = entry.size() > 4 && entry.compare(entry.size() - 4, 4, " NUM") == 0;
        return number ? DatabaseRecord::kFieldNumeric : DatabaseRecord::kFieldText;
    }
    return DatabaseRecord::kFieldNotFound;
}

const char* NameOfKind(DatabaseRecord::FieldType kind)
{
    switch (kind) {
    case DatabaseRecord::kFieldText:
        return "text";
    case DatabaseRecord::kFieldNumeric:
        return "number";
    case DatabaseRecord::kFieldBoolean:
        return "yes/no";
    case DatabaseRecord::kFieldDate:
        return "date";
    default:
        return "unknown";
    }
}

// Two records of each module, alike but for the value a case stores in
// one column of both; the summary over them is compared with what the
// records show, read as the record page reads them.
class MultiEditSummaryOfTwo : public MultiEditSummaryInProcess {
protected:
    void SetUp() override
    {
        MultiEditSummaryInProcess::SetUp();
        // The file is thrown away: the many small updates need not wait for the disk.
        Exec("PRAGMA synchronous = OFF");
        for (const char* id : {"F-A", "F-B"}) {
            seed::Facility(db, id, "TX");
            gQVF._listedFacilities.emplace_back(id, true);
            EpcraStateFieldsFacilities fields;
            fields.parentRecordId = id;
            fields.state = "TX";
            seed::Store(db, fields);
        }
        for (const char* id : {"C-A", "C-B"}) {
            seed::Chemical(db, "F-A", id, false);
            gQVF._listedChemicals.emplace_back(id, true);
            EpcraStateFieldsChemicals fields;
            fields.parentRecordId = id;
            fields.state = "TX";
            seed::Store(db, fields);
        }
        for (const char* id : {"K-A", "K-B"})
            seed::NamedContact(db, id, "Lee", "Ann");
        // Alike but for their identifiers.
        Exec("UPDATE Facilities SET facilityName = 'Plant'");
        // More chosen identifiers than are read one by one: the records are
        // then found in one pass over their table.
        for (const char* module : {"facilities", "chemicals", "contacts"}) {
            std::set<std::string>& many = _manyChosen[module];
            for (int i = 0; i < 2100; ++i)
                many.insert("absent " + std::to_string(i));
            many.insert(IdOf(module, true));
            many.insert(IdOf(module, false));
        }
    }

    static const char* IdOf(const std::string& module, bool first)
    {
        if (module == "facilities")
            return first ? "F-A" : "F-B";
        if (module == "chemicals")
            return first ? "C-A" : "C-B";
        return first ? "K-A" : "K-B";
    }

    // The record as its page shows it, its identifiers and stamps left out.
    std::string Shown(const std::string& module, const std::string& id)
    {
        DatabaseRecordHolder holder(module, ListedRecord(id));
        const bool facility = module == "facilities";
        EXPECT_EQ(holder.Read(db, !facility), "ok") << module << " " << id;
        DatabaseRecord* record = holder.GetRecord();
        if (!record)
            return "unread";
        // A facility's page shows its other children, not its chemicals.
        if (auto* f = dynamic_cast<EpcraFacility*>(record)) {
            EXPECT_EQ(f->ReadChildRecordsExceptChemicals(db), "ok") << id;
        }
        record->SetRecordId("");
        record->SetParentRecordId("");
        record->importDateTime.clear();
        if (auto* f = dynamic_cast<EpcraFacility*>(record)) {
            f->lastModified.clear();
            f->stateFieldsFacilities.parentRecordId.clear();
            f->phone.parentRecordId.clear();
            f->phone.recordId.clear();
        }
        if (auto* c = dynamic_cast<EpcraChemical*>(record)) {
            c->lastModified.clear();
            c->stateFieldsChemicals.parentRecordId.clear();
        }
        if (auto* k = dynamic_cast<EpcraContact*>(record))
            k->lastModified.clear();
        GenericTreeElement json;
        record->GetAsJson(json);
        return json.GetAsJson();
    }

    // The field's value counts over the two records, read by their
    // identifiers or, among many chosen, in one pass over the table.
    std::map<std::string, int32_t> Counts(const std::string& module, const std::string& summaryModule,
                                          const std::string& field, bool onePass)
    {
        const std::set<std::string> two = {IdOf(module, true), IdOf(module, false)};
        std::vector<Summary> summaries;
        std::set<std::string> states;
        EXPECT_EQ(Search::GetMultiEditRecordsSummary(nullptr, module, "", onePass ? _manyChosen[module] : two,
                                                     summaries, states),
                  "ok");
        const Summary* summary = Find(summaries, summaryModule, field);
        EXPECT_NE(summary, nullptr) << summaryModule << "." << field;
        return summary ? summary->valueCounts : std::map<std::string, int32_t>();
    }

    // Both ways of reading give one value counted twice when the records
    // show the same, two values once each when they do not.
    void ExpectSummaryFollowsRecords(const std::string& module, const std::string& summaryModule,
                                     const std::string& field, const std::string& what)
    {
        const bool same = Shown(module, IdOf(module, true)) == Shown(module, IdOf(module, false));
        for (bool onePass : {false, true}) {
            const std::map<std::string, int32_t> counts = Counts(module, summaryModule, field, onePass);
            std::string counted;
            for (const auto& entry : counts)
                counted += " '" + entry.first + "'=" + std::to_string(entry.second);
            const bool asExpected = same ? counts.size() == 1 && counts.begin()->second == 2
                                         : counts.size() == 2 && counts.begin()->second == 1;
            EXPECT_TRUE(asExpected) << what << ": the records show " << (same ? "the same" : "different")
                                    << " values, the summary counts" << counted << (onePass ? " (one pass)" : "");
        }
    }

    // Stores the pair in the column of the two rows (each the first row of
    // its record in `table`, found by `idColumn`), runs the check, and puts
    // the rows' values back.
    void TryPair(const std::string& module, const std::string& table, const std::string& idColumn,
                 const std::string& column, const StoredPair& pair, const std::string& summaryModule,
                 const std::string& field, const std::string& what)
    {
        const std::string first = IdOf(module, true);
        const std::string second = IdOf(module, false);
        auto valueOf = [&](const std::string& id) {
            return Column("SELECT quote(" + column + ") FROM " + table + " WHERE " + idColumn + " = '" + id + "'")
                .at(0);
        };
        const std::string savedFirst = valueOf(first);
        const std::string savedSecond = valueOf(second);
        auto store = [&](const std::string& id, const std::string& literal) {
            Exec("UPDATE " + table + " SET " + column + " = " + literal + " WHERE " + idColumn + " = '" + id + "'");
        };
        store(first, pair.a);
        store(second, pair.b);
        ExpectSummaryFollowsRecords(module, summaryModule, field, what + " stored " + pair.a + " and " + pair.b);
        store(first, savedFirst);
        store(second, savedSecond);
    }

    std::map<std::string, std::set<std::string>> _manyChosen;
};

// Every field each module's summary reports, of every kind its record
// declares, and every state field: two records give two values exactly
// when they show different values, and their one value when they agree.
TEST_F(MultiEditSummaryOfTwo, DifferExactlyWhenTheRecordsShowDifferentValues)
{
    std::set<std::string> kindsSeen;
    for (const char* module : {"facilities", "chemicals", "contacts"}) {
        DatabaseRecordHolder holder(module);
        ASSERT_EQ(holder.AllocateRecord(), "ok");
        const DatabaseRecord& record = *holder.GetRecord();
        const std::string table = record.GetTableName();
        std::vector<Summary> summaries;
        std::set<std::string> states;
        ASSERT_EQ(Search::GetMultiEditRecordsSummary(nullptr, module, "", {IdOf(module, true)}, summaries, states),
                  "ok");
        for (const Summary& summary : summaries) {
            if (summary.module != module)
                continue;
            std::string column = summary.field;
            const int hazard = EpcraChemical::GetHazardIndex(column.c_str());
            if (std::string(module) == "chemicals" && hazard != -1)
                column = EpcraChemical::GetHazardFieldName(hazard);
            const DatabaseRecord::FieldType kind = KindOf(record, column);
            if (kind == DatabaseRecord::kFieldNotFound)
                continue;  // not a column of the record: the facility's phone, below
            kindsSeen.insert(std::string(module) + " " + NameOfKind(kind));
            for (const StoredPair& pair : PairsOfKind(kind))
                TryPair(module, table, "recordId", column, pair, module, summary.field,
                        std::string(module) + "." + column + " (" + NameOfKind(kind) + ")");
        }
        if (std::string(module) == "contacts")
            continue;
        // The state fields of the records' one state.
        const std::string stateTable =
            std::string(module) == "facilities" ? "StateFieldsFacilities" : "StateFieldsChemicals";
        for (const Summary& summary : summaries) {
            if (summary.module != "state")
                continue;
            const std::string& column = summary.field;
            const DatabaseRecord::FieldType kind = column.compare(0, 4, "bool") == 0 ? DatabaseRecord::kFieldBoolean
                : column.compare(0, 6, "number") == 0                                ? DatabaseRecord::kFieldNumeric
                : column.compare(0, 4, "date") == 0                                  ? DatabaseRecord::kFieldDate
                                                                                     : DatabaseRecord::kFieldText;
            kindsSeen.insert(std::string(module) + " state " + NameOfKind(kind));
            for (const StoredPair& pair : PairsOfKind(kind))
                TryPair(module, stateTable, "parentRecordId", column, pair, "state", column,
                        std::string(module) + " state " + column);
        }
    }
    EXPECT_EQ(kindsSeen,
              (std::set<std::string>{"chemicals number", "chemicals state date", "chemicals state number",
                                     "chemicals state text", "chemicals state yes/no", "chemicals text",
                                     "chemicals yes/no", "contacts text", "facilities date", "facilities number",
                                     "facilities state date", "facilities state number", "facilities state text",
                                     "facilities state yes/no", "facilities text", "facilities yes/no"}));
}

// The emergency phone comes from the facility's phone row, also one that
// names the facility in small letters; a facility without one shows an
// empty phone.
TEST_F(MultiEditSummaryOfTwo, EmergencyPhonesDifferExactlyWhenTheFacilitiesShowDifferentOnes)
{
    const struct {
        const char* first;  // a phone number, or null for no phone row
        const char* second;
        bool smallLetters;  // the rows name their facility in small letters
    } cases[] = {
        {"555-0100", "555-0199", false}, {"555-0100", "555-0100", false},
        {"555-0100", nullptr, false},    {"", nullptr, false},
        {nullptr, nullptr, false},       {"", "555-0100", false},
        {"555-0100", "555-0199", true},  {"555-0100", nullptr, true},
    };
    for (const auto& c : cases) {
        Exec("DELETE FROM Phones");
        const std::pair<const char*, const char*> phones[] = {{"F-A", c.first}, {"F-B", c.second}};
        for (const auto& phone : phones) {
            if (!phone.second)
                continue;
            EpcraPhone row;
            row.parentRecordId = c.smallLetters ? CopyStringToLower(phone.first) : phone.first;
            row.recordId = std::string(phone.first) + "-phone";
            row.phoneNumber = phone.second;
            seed::Store(db, row);
        }
        ExpectSummaryFollowsRecords("facilities", "facilities", "emergency24HourPhoneNumber",
                                    std::string("phones ") + (c.first ? c.first : "(no row)") + " and " +
                                        (c.second ? c.second : "(no row)") +
                                        (c.smallLetters ? ", owners in small letters" : ""));
    }
}

// A chosen record without a state-field row counts as an empty row: the
// empty text, number and date agree with a row holding them; a set value
// differs from it. The row counts as its facility's also when it names the
// facility in small letters.
TEST_F(MultiEditSummaryOfTwo, ARecordWithoutStateFieldsAgreesWithEmptyStateFields)
{
    const struct {
        const char* column;
        const char* stored;
        bool same;
    } cases[] = {
        {"text01", "NULL", true},     {"text01", "''", true},
        {"text01", "'Alpha'", false}, {"number01", "NULL", true},
        {"number01", "3", false},     {"date01", "NULL", true},
        {"date01", "''", true},       {"date01", "'2024-02-01'", false},
        {"bool01", "1", false},
    };
    Exec("DELETE FROM StateFieldsFacilities WHERE parentRecordId = 'F-B'");
    for (const char* owner : {"F-A", "f-a"}) {
        Exec(std::string("UPDATE StateFieldsFacilities SET parentRecordId = '") + owner + "'");
        for (const auto& c : cases) {
            Exec(std::string("UPDATE StateFieldsFacilities SET ") + c.column + " = " + c.stored);
            for (bool onePass : {false, true}) {
                const std::map<std::string, int32_t> counts = Counts("facilities", "state", c.column, onePass);
                EXPECT_EQ(counts.size(), c.same ? 1u : 2u) << c.column << " = " << c.stored << " in the row of "
                                                           << owner << " and no row" << (onePass ? " (one pass)" : "");
            }
            Exec(std::string("UPDATE StateFieldsFacilities SET ") + c.column + " = NULL");
        }
    }
}

TEST_F(MultiEditSummaryInProcess, ChosenRecordsWithoutStateFieldRowsCountAsEmpty)
{
    for (const char* id : {"F1", "F2", "F3"}) {
        seed::Facility(db, id, "TX");
        gQVF._listedFacilities.emplace_back(id, true);
    }
    EpcraStateFieldsFacilities fields;
    fields.parentRecordId = "F1";
    fields.state = "TX";
    fields.textValues[0] = "answer";
    fields.boolValues[0] = 1;
    seed::Store(db, fields);
    fields.parentRecordId = "F2";
    fields.textValues[0] = "";
    fields.boolValues[0] = 0;
    seed::Store(db, fields);

    std::vector<Summary> summaries;
    std::set<std::string> states;
    ASSERT_EQ(Search::GetMultiEditRecordsSummary(nullptr, "facilities", "", {"F1", "F2", "F3"}, summaries, states),
              "ok");
    EXPECT_EQ(states, std::set<std::string>{"TX"});
    ASSERT_EQ(summaries.size(), 65u);
    EXPECT_EQ(Find(summaries, "state", "text01")->valueCounts,
              (std::map<std::string, int32_t>{{"", 2}, {"answer", 1}}));
    EXPECT_EQ(Find(summaries, "state", "bool01")->valueCounts,
              (std::map<std::string, int32_t>{{"-1000000", 1}, {"0", 1}, {"1", 1}}));
    EXPECT_EQ(Find(summaries, "state", "number10")->valueCounts, (std::map<std::string, int32_t>{{"-1000000", 3}}));

    // Another export, or facilities of two states: no state fields.
    summaries.clear();
    ASSERT_EQ(Search::GetMultiEditRecordsSummary(nullptr, "facilities", "csv", {"F1"}, summaries, states), "ok");
    EXPECT_EQ(summaries.size(), 25u);
    seed::Facility(db, "F4", "IA");
    gQVF._listedFacilities.emplace_back("F4", true);
    Cache::ClearCachesRelatedToModule("");
    summaries.clear();
    states.clear();
    ASSERT_EQ(Search::GetMultiEditRecordsSummary(nullptr, "facilities", "", {"F1", "F4"}, summaries, states), "ok");
    EXPECT_EQ(states, (std::set<std::string>{"IA", "TX"}));
    EXPECT_EQ(summaries.size(), 25u);
}

TEST(MultiEditFieldSummary, TopTwentyKeepsTiesInByteOrder)
{
    Summary summary("contacts", "title");
    for (int i = 0; i < 25; ++i)
        summary.valueCounts[std::to_string(i)] = 1;
    summary.valueCounts["B"] = 1;
    summary.valueCounts["a"] = 1;
    summary.valueCounts["9"] = 3;
    GenericTreeElement json;
    summary.GetAsJson(json);
    EXPECT_EQ(json.O("numUniqueValues").GetAsInteger(), 27);
    const GenericTreeElement& values = json.O("mostFrequentValues");
    ASSERT_EQ(values.GetArraySize(), 20);
    std::vector<std::string> shown;
    for (int i = 0; i < values.GetArraySize(); ++i)
        shown.push_back(values.GetArrayElement(i).O("value").GetAsString(false));
    EXPECT_EQ(shown, (std::vector<std::string>{"9",  "0",  "1",  "10", "11", "12", "13", "14", "15", "16",
                                               "17", "18", "19", "2",  "20", "21", "22", "23", "24", "3"}));
    EXPECT_EQ(values.GetArrayElement(0).O("count").GetAsInteger(), 3);
}

TEST(PotentialAssociatedRecords, WordsMatchDisplayColumnsOnly)
{
    const std::vector<std::vector<std::string>> rows = {
        {"ID-1", "Lee", "Ann", "Manager", "Billing, Submitter"},
        {"ID-2", "Müller", "Jörg", "", "Other"},
        {"ID-3", "Lee", "Bob", "Clerk", "Other"},
    };
    const struct {
        const char* text;
        int matching;
    } cases[] = {
        {"", 3},       {"  ", 3},        {"lee", 2},  {"LEE ann", 1}, {"lee  bob", 1},
        {"muller", 1}, {"submitter", 1}, {"id-1", 0}, {"lee zed", 0},
    };
    for (const auto& c : cases) {
        GenericTreeElement records(GENERIC_TREE_ARRAY);
        EXPECT_EQ(Search::SearchPotentialAssociatedRecords(rows, c.text, records), c.matching) << '"' << c.text << '"';
        EXPECT_EQ(records.GetArraySize(), c.matching) << c.text;
    }
}

}  // namespace
