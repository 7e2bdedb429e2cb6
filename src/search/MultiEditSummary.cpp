// MultiEditSummary.cpp
//
// The summary shown before one field is changed in many records at once (and
// before an export): for each editable field of the module, the distinct
// values the chosen records hold and how often. A few chosen records are read
// by their identifiers; many are read in one pass over the table.
#include "search/Search.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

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
#include "util/StepList.h"

namespace {

using Summary = Search::MultiEditFieldSummary;
using Summaries = std::vector<Summary>;

constexpr size_t kMostFrequentValuesShown = 20;
// Up to this many chosen records are read through the recordId index; more
// are filtered from one pass over the whole table.
constexpr size_t kMaxRecordsReadById = 2000;

std::string NumberKey(double value)
{
    return DoubleToString(value, true, false, -1, false);
}

std::string IntegerKey(int32_t value)
{
    return std::to_string(static_cast<long long>(value));
}

// The counts of one field while the rows are read, kept by the typed value
// (a number by its bits) so that a row costs a hash look-up, not a
// conversion to text; FoldInto() gives each distinct value its text once.
class Tally {
public:
    void Text(const std::string& text)
    {
        if (_lastText && *_lastText == text) {
            ++*_lastCount;
            return;
        }
        auto entry = _texts.try_emplace(text, 0).first;
        _lastText = &entry->first;
        _lastCount = &entry->second;
        ++entry->second;
    }
    void Integer(int32_t value)
    {
        // Check boxes hold 0 or 1: counted without a look-up.
        if (value == 0 || value == 1)
            ++_zeroOrOne[value];
        else
            ++_integers[value];
    }
    void Number(double value)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        ++_numbers[bits];
    }
    void FoldInto(Summary& summary) const
    {
        for (const auto& entry : _texts)
            summary.valueCounts[entry.first] += entry.second;
        for (int32_t value : {0, 1})
            if (_zeroOrOne[value] > 0)
                summary.valueCounts[IntegerKey(value)] += _zeroOrOne[value];
        for (const auto& entry : _integers)
            summary.valueCounts[IntegerKey(entry.first)] += entry.second;
        for (const auto& entry : _numbers) {
            double value = 0;
            std::memcpy(&value, &entry.first, sizeof value);
            summary.valueCounts[NumberKey(value)] += entry.second;
        }
    }

private:
    std::unordered_map<std::string, int32_t> _texts;
    int32_t _zeroOrOne[2] = {0, 0};
    std::unordered_map<int32_t, int32_t> _integers;
    std::unordered_map<uint64_t, int32_t> _numbers;
    const std::string* _lastText = nullptr;
    int32_t* _lastCount = nullptr;
};

void CountText(Tally& tally, const std::string& text)
{
    tally.Text(text);
}

void CountBool(Tally& tally, bool value)
{
    tally.Integer(value ? 1 : 0);
}

// One editable field: its name in the reply and how a record's value is counted.
template <class Record>
struct FieldCounter {
    const char* field;
    void (*count)(const Record&, Tally&);
};

#define TEXT(name, member)                                                                                             \
    {                                                                                                                  \
        name, [](const EpcraFacility& r, Tally& s) { CountText(s, r.member); }                                       \
    }
#define NUMBER(name, member)                                                                                           \
    {                                                                                                                  \
        name, [](const EpcraFacility& r, Tally& s) {                                                                 \
            s.Number(static_cast<double>(r.member));                                     \
        }                                                                                                              \
    }
#define INTEGER(name, member)                                                                                          \
    {                                                                                                                  \
        name, [](const EpcraFacility& r, Tally& s) {                                                                 \
            s.Integer(static_cast<int32_t>(r.member));                                    \
        }                                                                                                              \
    }
#define CHECKBOX(name, member)                                                                                         \
    {                                                                                                                  \
        name, [](const EpcraFacility& r, Tally& s) { CountBool(s, r.member); }                                       \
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
     [](const EpcraFacility& r, Tally& s) { CountText(s, NormalizeDateStringForDisplay(r.dateSigned)); }},
    TEXT("notes", notes),
};

#undef TEXT
#undef NUMBER
#undef INTEGER
#undef CHECKBOX
#define TEXT(name, member)                                                                                             \
    {                                                                                                                  \
        name, [](const EpcraContact& r, Tally& s) { CountText(s, r.member); }                                        \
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
        name, [](const EpcraChemical& r, Tally& s) { CountText(s, r.member); }                                       \
    }
#define NUMBER(name, member)                                                                                           \
    {                                                                                                                  \
        name, [](const EpcraChemical& r, Tally& s) {                                                                 \
            s.Number(static_cast<double>(r.member));                                     \
        }                                                                                                              \
    }
#define INTEGER(name, member)                                                                                          \
    {                                                                                                                  \
        name, [](const EpcraChemical& r, Tally& s) {                                                                 \
            s.Integer(static_cast<int32_t>(r.member));                                    \
        }                                                                                                              \
    }
#define CHECKBOX(name, member)                                                                                         \
    {                                                                                                                  \
        name, [](const EpcraChemical& r, Tally& s) { CountBool(s, r.member); }                                       \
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
void CountRecord(const Record& record, const FieldCounter<Record> (&fields)[N], Tally* tallies)
{
    for (size_t i = 0; i < N; ++i)
        fields[i].count(record, tallies[i]);
}

// The 40 state-field summaries, text01..10, bool01..10, number01..10, date01..10.
void AddStateFieldSummaries(Summaries& summaries)
{
    for (const char* kind : {"text", "bool", "number", "date"})
        for (int i = 1; i <= EpcraStateFields::kValueCount; ++i)
            summaries.emplace_back("state", std::string(kind) + (i < 10 ? "0" : "") + std::to_string(i));
}

void CountStateFields(const EpcraStateFields& row, Tally* state)
{
    const int n = EpcraStateFields::kValueCount;
    for (int i = 0; i < n; ++i) {
        state[i].Text(row.textValues[i]);
        state[n + i].Integer(static_cast<int32_t>(row.boolValues[i]));
        state[2 * n + i].Number(row.numberValues[i]);
        state[3 * n + i].Text(row.dateValues[i]);
    }
}

// Chosen records without a state-field row count as empty rows: the empty
// text and the empty number (also for the check boxes).
void CountMissingStateFieldRows(int missing, Tally* state)
{
    const int n = EpcraStateFields::kValueCount;
    for (int row = 0; row < missing; ++row)
        for (int i = 0; i < n; ++i) {
            state[i].Text("");
            state[n + i].Integer(static_cast<int32_t>(EMPTY_NUMERIC_VALUE));
            state[2 * n + i].Integer(static_cast<int32_t>(EMPTY_NUMERIC_VALUE));
            state[3 * n + i].Text("");
        }
}

// One summary request as a list of steps: the first that fails ends it, and
// the summaries are handed over only when every step is "ok".
class MultiEditSummaryRun {
public:
    MultiEditSummaryRun(sqlite3* db, const std::string& module, const std::string& exportFileType,
                        const std::set<std::string>& recordIds, std::set<std::string>& states)
        : _connection(gDB.Connection(db)), _module(module), _exportFileType(exportFileType), _recordIds(recordIds),
          _states(states), _facilities(module == "facilities"), _chemicals(module == "chemicals"),
          _contacts(module == "contacts"), _holder(module)
    {}
    MultiEditSummaryRun(const MultiEditSummaryRun&) = delete;
    MultiEditSummaryRun& operator=(const MultiEditSummaryRun&) = delete;

    std::string Run(Summaries& summaries)
    {
        const std::string status = RunSteps(*this,
                                            {
                                                &MultiEditSummaryRun::ReadStates,
                                                &MultiEditSummaryRun::AllocateRecord,
                                                &MultiEditSummaryRun::ListSummaries,
                                                &MultiEditSummaryRun::ReadPhones,
                                                &MultiEditSummaryRun::CountRecords,
                                                &MultiEditSummaryRun::CountStateFieldRows,
                                            });
        if (status != "ok")
            return status;
        for (size_t i = 0; i < _tallies.size(); ++i)
            _tallies[i].FoldInto(_result[i]);
        summaries = std::move(_result);
        return "ok";
    }

private:
    // The states of the module's listed records: the state fields are
    // summarised only when they are one state's.
    std::string ReadStates()
    {
        if (!_facilities && !_chemicals)
            return "ok";
        return gDB.GetStatesForModuleRecords(_connection, _module, GetListingState().GetListedRecords(_module), true,
                                             _states);
    }

    std::string AllocateRecord()
    {
        const std::string status = _holder.AllocateRecord();
        _record = _holder.GetRecord();
        return status;
    }

    // One summary per field, in reply order. No chosen record leaves nothing
    // to count (an empty selection is no request for the whole table): the
    // tallies stay empty and the reading steps do nothing.
    std::string ListSummaries()
    {
        if (_facilities) {
            AddSummaries(_module, kFacilityFields, std::size(kFacilityFields), _result);
            _result.emplace(_result.begin() + kFacilityPhonePosition, _module, kFacilityPhoneField);
        } else if (_contacts) {
            AddSummaries(_module, kContactFields, std::size(kContactFields), _result);
        } else if (_chemicals) {
            AddSummaries(_module, kChemicalFields, std::size(kChemicalFields), _result);
            for (int i = 0; i < kHazardCount; ++i)
                _result.emplace_back(_module, EpcraChemical::GetHazardCategory(i));
        }
        _moduleSummaries = _result.size();
        _withStateFields =
            (_facilities || _chemicals) && _exportFileType.empty() && _states.size() == 1 && *_states.begin() != "EE";
        if (_withStateFields)
            AddStateFieldSummaries(_result);
        if (!_recordIds.empty() && _moduleSummaries != 0)
            _tallies.resize(_result.size());
        return "ok";
    }

    std::string ReadPhones()
    {
        if (_tallies.empty() || !_facilities)
            return "ok";
        return ReadFacilityPhones(_connection, _recordIds, _phones);
    }

    std::string CountRecords()
    {
        if (_tallies.empty())
            return "ok";
        const std::string select = "SELECT rowid, * FROM " + _record->GetTableName();
        return ReadChosenRows(_connection, select, "recordId", _recordIds, _caller,
                              [&](SqliteStmtContainer& stmt, bool filter) {
                                  if (_record->ExtractFromDatabaseStatement(_connection, stmt) != "ok")
                                      return PrintError(_caller + " unable to extract columns for " + select);
                                  if (filter && !_recordIds.count(_record->GetRecordId()))
                                      return std::string("ok");
                                  CountReadRecord();
                                  return std::string("ok");
                              });
    }

    // Counts the fields of the record just read.
    void CountReadRecord()
    {
        Tally* first = _tallies.data();
        if (_facilities) {
            const auto& facility = static_cast<const EpcraFacility&>(*_record);
            // The phone's summary sits between the facility's columns.
            for (size_t i = 0; i < std::size(kFacilityFields); ++i)
                kFacilityFields[i].count(facility, first[i < kFacilityPhonePosition ? i : i + 1]);
            const auto phone = _phones.find(facility.recordId);
            if (phone != _phones.end())
                CountText(first[kFacilityPhonePosition], phone->second);
        } else if (_chemicals) {
            const auto& chemical = static_cast<const EpcraChemical&>(*_record);
            CountRecord(chemical, kChemicalFields, first);
            Tally* hazards = first + std::size(kChemicalFields);
            for (int i = 0; i < kHazardCount; ++i)
                CountBool(hazards[i], chemical.hazards[i]);
        } else {
            CountRecord(static_cast<const EpcraContact&>(*_record), kContactFields, first);
        }
    }

    std::string CountStateFieldRows()
    {
        if (_tallies.empty() || !_withStateFields)
            return "ok";
        std::unique_ptr<EpcraStateFields> row;
        if (_facilities)
            row = std::make_unique<EpcraStateFieldsFacilities>();
        else
            row = std::make_unique<EpcraStateFieldsChemicals>();
        const std::string select = "SELECT rowid, * FROM " + row->GetTableName();
        Tally* state = _tallies.data() + _moduleSummaries;
        int counted = 0;
        const std::string status = ReadChosenRows(
            _connection, select, "parentRecordId", _recordIds, _caller, [&](SqliteStmtContainer& stmt, bool filter) {
                if (row->ExtractFromDatabaseStatement(_connection, stmt) != "ok")
                    return PrintError(_caller + " unable to extract columns for " + select);
                if (filter && !_recordIds.count(row->parentRecordId))
                    return std::string("ok");
                CountStateFields(*row, state);
                ++counted;
                return std::string("ok");
            });
        if (status != "ok")
            return status;
        CountMissingStateFieldRows(static_cast<int>(_recordIds.size()) - counted, state);
        return "ok";
    }

    const std::string _caller = "Search::GetMultiEditRecordsSummary()";
    sqlite3* _connection;
    const std::string& _module;
    const std::string& _exportFileType;
    const std::set<std::string>& _recordIds;
    std::set<std::string>& _states;
    const bool _facilities;
    const bool _chemicals;
    const bool _contacts;
    DatabaseRecordHolder _holder;
    DatabaseRecord* _record = nullptr;
    Summaries _result;
    size_t _moduleSummaries = 0;
    bool _withStateFields = false;
    std::vector<Tally> _tallies;
    std::map<std::string, std::string> _phones;
};

}  // namespace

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
    const std::string status = MultiEditSummaryRun(db, module, exportFileType, recordIds, states).Run(summaries);
    if (status != "ok")
        return status;
    PrintMessage("finished GetMultiEditRecordsSummary() for module " + module, kPrintStopwatchSuffix);
    return "ok";
}
