// MultiEditSummary.cpp
//
// The summary shown before one field is changed in many records at once (and
// before an export): for each editable field of the module, the distinct
// values the chosen records hold and how often. A few chosen records are read
// by their identifiers; many are read in one pass over the table.
#include "search/Search.h"

#include <algorithm>

#include "database/DatabaseManager.h"
#include "database/SqliteRows.h"
#include "records/EpcraChemical.h"
#include "records/EpcraChemicalTables.h"
#include "records/EpcraContact.h"
#include "records/EpcraFacility.h"
#include "records/StateFields.h"
#include "search/ListingState.h"
#include "util/Dates.h"
#include "util/Log.h"
#include "util/NumberText.h"

namespace {

using Summary = Search::MultiEditFieldSummary;
using Summaries = std::vector<Summary>;

constexpr size_t kMostFrequentValuesShown = 20;
// Up to this many chosen records are read through the recordId index; more
// are filtered from one pass over the whole table.
constexpr size_t kMaxRecordsReadById = 2000;

void CountText(Summary& summary, const std::string& text)
{
    ++summary.valueCounts[text];
}

void CountBool(Summary& summary, bool value)
{
    Search::UpdateMultiEditFieldSummary(summary, static_cast<int32_t>(value ? 1 : 0));
}

// One editable field: its name in the reply and how a record's value is counted.
template <class Record>
struct FieldCounter {
    const char* field;
    void (*count)(const Record&, Summary&);
};

#define TEXT(name, member)                                                                                             \
    {                                                                                                                  \
        name, [](const EpcraFacility& r, Summary& s) { CountText(s, r.member); }                                       \
    }
#define NUMBER(name, member)                                                                                           \
    {                                                                                                                  \
        name, [](const EpcraFacility& r, Summary& s) {                                                                 \
            Search::UpdateMultiEditFieldSummary(s, static_cast<double>(r.member));                                     \
        }                                                                                                              \
    }
#define INTEGER(name, member)                                                                                          \
    {                                                                                                                  \
        name, [](const EpcraFacility& r, Summary& s) {                                                                 \
            Search::UpdateMultiEditFieldSummary(s, static_cast<int32_t>(r.member));                                    \
        }                                                                                                              \
    }
#define CHECKBOX(name, member)                                                                                         \
    {                                                                                                                  \
        name, [](const EpcraFacility& r, Summary& s) { CountBool(s, r.member); }                                       \
    }

// The emergency phone is not a column of the facility; it is counted apart.
const char kFacilityPhoneField[] = "emergency24HourPhoneNumber";
constexpr size_t kFacilityPhonePosition = 10;

const FieldCounter<EpcraFacility> kFacilityFields[] = {
    TEXT("facilityName", facilityName),
    TEXT("streetAddressStreet", streetAddress.street),
    TEXT("streetAddressCity", streetAddress.city),
    TEXT("streetAddressState", streetAddress.state),
    TEXT("streetAddressZipcode", streetAddress.zipcode),
    NUMBER("latitude", latLong.latitude),
    NUMBER("longitude", latLong.longitude),
    TEXT("county", county),
    TEXT("department", department),
    TEXT("fireDistrict", fireDistrict),
    TEXT("mailingAddressStreet", mailingAddress.street),
    TEXT("mailingAddressCity", mailingAddress.city),
    TEXT("mailingAddressState", mailingAddress.state),
    TEXT("mailingAddressZipcode", mailingAddress.zipcode),
    TEXT("mailingAddressCountry", mailingAddress.country),
    INTEGER("manned", manned),
    INTEGER("maxNumOccupants", maxNumOccupants),
    INTEGER("subjectToEmergencyPlanning302", subjectToEmergencyPlanning302),
    INTEGER("subjectToChemAccidentPrevention", subjectToChemAccidentPrevention),
    NUMBER("feesTotal", feesTotal),
    CHECKBOX("facilityInfoSameAsLastYear", facilityInfoSameAsLastYear),
    TEXT("nameAndTitleOfCertifier", nameAndTitleOfCertifier),
    {"dateSigned",
     [](const EpcraFacility& r, Summary& s) { CountText(s, NormalizeDateStringForDisplay(r.dateSigned)); }},
    TEXT("notes", notes),
};

#undef TEXT
#undef NUMBER
#undef INTEGER
#undef CHECKBOX
#define TEXT(name, member)                                                                                             \
    {                                                                                                                  \
        name, [](const EpcraContact& r, Summary& s) { CountText(s, r.member); }                                        \
    }

const FieldCounter<EpcraContact> kContactFields[] = {
    TEXT("firstName", firstName),
    TEXT("lastName", lastName),
    TEXT("title", title),
    TEXT("mailingAddressStreet", mailingAddress.street),
    TEXT("mailingAddressCity", mailingAddress.city),
    TEXT("mailingAddressState", mailingAddress.state),
    TEXT("mailingAddressZipcode", mailingAddress.zipcode),
    TEXT("mailingAddressCountry", mailingAddress.country),
    TEXT("email", email),
};

#undef TEXT
#define TEXT(name, member)                                                                                             \
    {                                                                                                                  \
        name, [](const EpcraChemical& r, Summary& s) { CountText(s, r.member); }                                       \
    }
#define NUMBER(name, member)                                                                                           \
    {                                                                                                                  \
        name, [](const EpcraChemical& r, Summary& s) {                                                                 \
            Search::UpdateMultiEditFieldSummary(s, static_cast<double>(r.member));                                     \
        }                                                                                                              \
    }
#define INTEGER(name, member)                                                                                          \
    {                                                                                                                  \
        name, [](const EpcraChemical& r, Summary& s) {                                                                 \
            Search::UpdateMultiEditFieldSummary(s, static_cast<int32_t>(r.member));                                    \
        }                                                                                                              \
    }
#define CHECKBOX(name, member)                                                                                         \
    {                                                                                                                  \
        name, [](const EpcraChemical& r, Summary& s) { CountBool(s, r.member); }                                       \
    }

// Followed by one check box per hazard category.
const FieldCounter<EpcraChemical> kChemicalFields[] = {
    TEXT("chemName", chemName),
    TEXT("casNumber", casNumber),
    INTEGER("ehs", ehs),
    CHECKBOX("pure", pure),
    CHECKBOX("mixture", mixture),
    CHECKBOX("solid", solid),
    CHECKBOX("liquid", liquid),
    CHECKBOX("gas", gas),
    NUMBER("maxAmount", maxAmount),
    TEXT("maxAmountCode", maxAmountCode),
    NUMBER("aveAmount", aveAmount),
    TEXT("aveAmountCode", aveAmountCode),
    NUMBER("maxAmtLargestContainer", maxAmtLargestContainer),
    INTEGER("daysOnSite", daysOnSite),
    CHECKBOX("belowReportingThresholds", belowReportingThresholds),
    CHECKBOX("tradeSecret", tradeSecret),
    CHECKBOX("confidentialStorageLocs", confidentialStorageLocs),
    CHECKBOX("sameAsLastYear", sameAsLastYear),
};

#undef TEXT
#undef NUMBER
#undef INTEGER
#undef CHECKBOX

// Runs `sql` and hands each row to onRow: one pass over the table with the
// rows of other records skipped, or, for a few records, their rows alone,
// read through the column's index in runs of bound identifiers.
template <class OnRow>
std::string ReadChosenRows(sqlite3* db, const std::string& select, const std::string& idColumn,
                           const std::set<std::string>& ids, const std::string& caller, OnRow&& onRow)
{
    auto run = [&](const std::string& sql, const std::vector<std::string>& parameters, bool filter) {
        CachedStatement statement(db, sql);
        if (!statement.Ok())
            return PrintError(caller + " unable to prepare statement: " + sql + ", " + SqliteErrorText(db));
        if (BindTextParameters(statement.Statement(), parameters) != SQLITE_OK)
            return PrintError(caller + " unable to bind the values of " + sql + ", " + SqliteErrorText(db));
        return StepRows(statement.Statement(), caller,
                        [&](sqlite3_stmt*) { return onRow(statement.Container(), filter); });
    };
    if (ids.size() > kMaxRecordsReadById)
        return run(select, {}, true);
    for (const std::vector<std::string>& chunk : ChunksOf(ids, kMaxBoundIdentifiers)) {
        const std::string status =
            run(select + " WHERE " + idColumn + " IN " + PlaceholderList(chunk.size()), chunk, false);
        if (status != "ok")
            return status;
    }
    return "ok";
}

// The facilities' emergency phone numbers by facility; a later row of the
// same facility replaces an earlier one.
std::string ReadFacilityPhones(sqlite3* db, const std::set<std::string>& ids,
                               std::map<std::string, std::string>& phones)
{
    const std::string caller = "Search::GetMultiEditRecordsSummary()";
    return ReadChosenRows(db, "SELECT parentRecordId, phoneNumber FROM Phones", "parentRecordId", ids, caller,
                          [&](SqliteStmtContainer& stmt, bool filter) {
                              std::string parent = SqliteColumnText(stmt.stmt, 0);
                              if (filter && !ids.count(parent))
                                  return std::string("ok");
                              phones[std::move(parent)] = SqliteColumnText(stmt.stmt, 1);
                              return std::string("ok");
                          });
}

template <class Record>
void AddSummaries(const std::string& module, const FieldCounter<Record>* fields, size_t count, Summaries& summaries)
{
    for (size_t i = 0; i < count; ++i)
        summaries.emplace_back(module, fields[i].field);
}

template <class Record, size_t N>
void CountRecord(const Record& record, const FieldCounter<Record> (&fields)[N], Summary* summaries)
{
    for (size_t i = 0; i < N; ++i)
        fields[i].count(record, summaries[i]);
}

// The 40 state-field summaries, text01..10, bool01..10, number01..10, date01..10.
void AddStateFieldSummaries(Summaries& summaries)
{
    for (const char* kind : {"text", "bool", "number", "date"})
        for (int i = 1; i <= EpcraStateFields::kValueCount; ++i)
            summaries.emplace_back("state", std::string(kind) + (i < 10 ? "0" : "") + std::to_string(i));
}

void CountStateFields(const EpcraStateFields& row, Summary* state)
{
    const int n = EpcraStateFields::kValueCount;
    for (int i = 0; i < n; ++i) {
        CountText(state[i], row.textValues[i]);
        Search::UpdateMultiEditFieldSummary(state[n + i], static_cast<int32_t>(row.boolValues[i]));
        Search::UpdateMultiEditFieldSummary(state[2 * n + i], row.numberValues[i]);
        CountText(state[3 * n + i], row.dateValues[i]);
    }
}

// Chosen records without a state-field row count as empty rows: the empty
// text and the empty number (also for the check boxes).
void CountMissingStateFieldRows(int missing, Summary* state)
{
    const int n = EpcraStateFields::kValueCount;
    for (int row = 0; row < missing; ++row)
        for (int i = 0; i < n; ++i) {
            CountText(state[i], "");
            Search::UpdateMultiEditFieldSummary(state[n + i], static_cast<int32_t>(EMPTY_NUMERIC_VALUE));
            Search::UpdateMultiEditFieldSummary(state[2 * n + i], static_cast<int32_t>(EMPTY_NUMERIC_VALUE));
            CountText(state[3 * n + i], "");
        }
}

}  // namespace

void Search::UpdateMultiEditFieldSummary(MultiEditFieldSummary& summary, double value)
{
    ++summary.valueCounts[DoubleToString(value, true, false, -1, false)];
}

void Search::UpdateMultiEditFieldSummary(MultiEditFieldSummary& summary, int32_t value)
{
    ++summary.valueCounts[std::to_string(static_cast<long long>(value))];
}

void Search::MultiEditFieldSummary::GetAsJson(GenericTreeElement& out) const
{
    // The map is in value order, so a stable sort by count leaves ties in it.
    std::vector<const std::pair<const std::string, int32_t>*> entries;
    entries.reserve(valueCounts.size());
    for (const auto& entry : valueCounts)
        entries.push_back(&entry);
    const size_t shown = std::min(entries.size(), kMostFrequentValuesShown);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto* a, const auto* b) { return a->second > b->second; });
    GenericTreeElement values(GENERIC_TREE_ARRAY);
    for (size_t i = 0; i < shown; ++i) {
        GenericTreeElement value(GENERIC_TREE_OBJECT);
        value.SetObjectPropertyS("value", entries[i]->first);
        value.SetObjectPropertyI("count", entries[i]->second);
        values.PushArrayElement(value);
    }
    out = GenericTreeElement(GENERIC_TREE_OBJECT);
    out.SetObjectPropertyS("module", module);
    out.SetObjectPropertyS("field", field);
    out.SetObjectPropertyI("numUniqueValues", static_cast<long long>(valueCounts.size()));
    out.SetObjectPropertyE("mostFrequentValues", values);
}

std::string Search::GetMultiEditRecordsSummary(sqlite3* db, const std::string& module,
                                               const std::string& exportFileType,
                                               const std::set<std::string>& recordIds,
                                               std::vector<MultiEditFieldSummary>& summaries,
                                               std::set<std::string>& states)
{
    PrintMessage("starting GetMultiEditRecordsSummary() for module " + module, kPrintStartStopwatch);
    const std::string caller = "Search::GetMultiEditRecordsSummary()";
    sqlite3* connection = gDB.Connection(db);
    const bool facilities = module == "facilities";
    const bool chemicals = module == "chemicals";
    const bool contacts = module == "contacts";
    if (facilities || chemicals) {
        const std::string status =
            gDB.GetStatesForModuleRecords(connection, module, GetListingState().GetListedRecords(module), true, states);
        if (status != "ok")
            return status;
    }
    DatabaseRecordHolder holder(module);
    std::string status = holder.AllocateRecord();
    if (status != "ok")
        return status;
    DatabaseRecord* record = holder.GetRecord();

    Summaries result;
    if (facilities) {
        AddSummaries(module, kFacilityFields, std::size(kFacilityFields), result);
        result.emplace(result.begin() + kFacilityPhonePosition, module, kFacilityPhoneField);
    } else if (contacts) {
        AddSummaries(module, kContactFields, std::size(kContactFields), result);
    } else if (chemicals) {
        AddSummaries(module, kChemicalFields, std::size(kChemicalFields), result);
        for (int i = 0; i < kHazardCount; ++i)
            result.emplace_back(module, EpcraChemical::GetHazardCategory(i));
    }
    const size_t moduleSummaries = result.size();
    const bool withStateFields =
        (facilities || chemicals) && exportFileType.empty() && states.size() == 1 && *states.begin() != "EE";
    if (withStateFields)
        AddStateFieldSummaries(result);

    // No chosen record: nothing is counted (an empty selection is no request
    // for the whole table).
    if (recordIds.empty() || moduleSummaries == 0) {
        summaries = std::move(result);
        PrintMessage("finished GetMultiEditRecordsSummary() for module " + module, kPrintStopwatchSuffix);
        return "ok";
    }

    std::map<std::string, std::string> phones;
    if (facilities) {
        status = ReadFacilityPhones(connection, recordIds, phones);
        if (status != "ok")
            return status;
    }
    const std::string select = "SELECT rowid, * FROM " + record->GetTableName();
    status =
        ReadChosenRows(connection, select, "recordId", recordIds, caller, [&](SqliteStmtContainer& stmt, bool filter) {
            if (record->ExtractFromDatabaseStatement(connection, stmt) != "ok")
                return PrintError(caller + " unable to extract columns for " + select);
            if (filter && !recordIds.count(record->GetRecordId()))
                return std::string("ok");
            if (facilities) {
                const auto& facility = static_cast<const EpcraFacility&>(*record);
                Summary* first = result.data();
                // The phone's summary sits between the facility's columns.
                for (size_t i = 0; i < std::size(kFacilityFields); ++i)
                    kFacilityFields[i].count(facility, first[i < kFacilityPhonePosition ? i : i + 1]);
                const auto phone = phones.find(facility.recordId);
                if (phone != phones.end())
                    CountText(first[kFacilityPhonePosition], phone->second);
            } else if (chemicals) {
                const auto& chemical = static_cast<const EpcraChemical&>(*record);
                CountRecord(chemical, kChemicalFields, result.data());
                Summary* hazards = result.data() + std::size(kChemicalFields);
                for (int i = 0; i < kHazardCount; ++i)
                    CountBool(hazards[i], chemical.hazards[i]);
            } else {
                CountRecord(static_cast<const EpcraContact&>(*record), kContactFields, result.data());
            }
            return std::string("ok");
        });
    if (status != "ok")
        return status;

    if (withStateFields) {
        std::unique_ptr<EpcraStateFields> row;
        if (facilities)
            row = std::make_unique<EpcraStateFieldsFacilities>();
        else
            row = std::make_unique<EpcraStateFieldsChemicals>();
        const std::string stateSelect = "SELECT rowid, * FROM " + row->GetTableName();
        Summary* state = result.data() + moduleSummaries;
        int counted = 0;
        status = ReadChosenRows(connection, stateSelect, "parentRecordId", recordIds, caller,
                                [&](SqliteStmtContainer& stmt, bool filter) {
                                    if (row->ExtractFromDatabaseStatement(connection, stmt) != "ok")
                                        return PrintError(caller + " unable to extract columns for " + stateSelect);
                                    if (filter && !recordIds.count(row->parentRecordId))
                                        return std::string("ok");
                                    CountStateFields(*row, state);
                                    ++counted;
                                    return std::string("ok");
                                });
        if (status != "ok")
            return status;
        CountMissingStateFieldRows(static_cast<int>(recordIds.size()) - counted, state);
    }
    summaries = std::move(result);
    PrintMessage("finished GetMultiEditRecordsSummary() for module " + module, kPrintStopwatchSuffix);
    return "ok";
}
