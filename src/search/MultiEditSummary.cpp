// MultiEditSummary.cpp
//
// The summary shown before one field is changed in many records at once (and
// before an export): for each editable field of the module, the distinct
// values the chosen records hold and how often. A few chosen records are read
// by their identifiers; many are read in one pass over the table; the rows
// read either way are tested against the chosen identifiers.
#include "search/Search.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "database/DatabaseManager.h"
#include "database/SqliteHelpers.h"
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
#include "util/TextCompare.h"

namespace {

using Summary = Search::MultiEditFieldSummary;
using Summaries = std::vector<Summary>;

constexpr size_t kMostFrequentValuesShown = 20;

std::string NumberKey(double value)
{
    return DoubleToString(value, true, false, -1, false);
}

std::string IntegerKey(int32_t value)
{
    return std::to_string(static_cast<long long>(value));
}

// The counts of one field while the rows are read, kept by the typed value
// (a number by its bits) so that a row costs no conversion to text;
// FoldInto() gives each distinct value its text once.
class Tally {
public:
    void Text(std::string_view text)
    {
        if (_lastText && *_lastText == text) {
            ++*_lastCount;
            return;
        }
        _scratch.assign(text);
        auto entry = _texts.try_emplace(_scratch, 0).first;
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
    // Numbers are mostly distinct: kept in a list and counted once sorted,
    // cheaper than a hash look-up per row.
    void Number(double value)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        _numbers.push_back(bits);
    }
    void FoldInto(Summary& summary)
    {
        for (const auto& entry : _texts)
            summary.valueCounts[entry.first] += entry.second;
        for (int32_t value : {0, 1})
            if (_zeroOrOne[value] > 0)
                summary.valueCounts[IntegerKey(value)] += _zeroOrOne[value];
        for (const auto& entry : _integers)
            summary.valueCounts[IntegerKey(entry.first)] += entry.second;
        std::sort(_numbers.begin(), _numbers.end());
        for (size_t i = 0; i < _numbers.size();) {
            const size_t first = i;
            while (i < _numbers.size() && _numbers[i] == _numbers[first])
                ++i;
            double value = 0;
            std::memcpy(&value, &_numbers[first], sizeof value);
            summary.valueCounts[NumberKey(value)] += static_cast<int32_t>(i - first);
        }
    }

private:
    std::unordered_map<std::string, int32_t> _texts;
    int32_t _zeroOrOne[2] = {0, 0};
    std::unordered_map<int32_t, int32_t> _integers;
    std::vector<uint64_t> _numbers;  // the values' bits
    const std::string* _lastText = nullptr;
    int32_t* _lastCount = nullptr;
    std::string _scratch;
};

// How a column's stored value is counted: each kind reads the value as the
// record classes read it into their members, so that the summary counts
// what a record page shows.
enum class ColumnKind {
    kText,       // NULL as the empty text
    kDate,       // the text as a date is shown
    kInteger,    // NULL and negative values as the empty number
    kYesNo,      // a one-byte answer: 1, 0 or unanswered (NULL, negative)
    kCheckBox,   // set only by a stored 1
    kNumber,     // NULL as the empty number
};

// One counted column: its name and how it is counted. In the tables below the
// column's name is also its field's name in the reply; a hazard's field is
// named by its category instead.
struct CountedColumn {
    std::string name;
    ColumnKind kind;
};

const CountedColumn kFacilityColumns[] = {
    {"facilityName", ColumnKind::kText},
    {"streetAddressStreet", ColumnKind::kText},
    {"streetAddressCity", ColumnKind::kText},
    {"streetAddressState", ColumnKind::kText},
    {"streetAddressZipcode", ColumnKind::kText},
    {"latitude", ColumnKind::kNumber},
    {"longitude", ColumnKind::kNumber},
    {"county", ColumnKind::kText},
    {"department", ColumnKind::kText},
    {"fireDistrict", ColumnKind::kText},
    {"mailingAddressStreet", ColumnKind::kText},
    {"mailingAddressCity", ColumnKind::kText},
    {"mailingAddressState", ColumnKind::kText},
    {"mailingAddressZipcode", ColumnKind::kText},
    {"mailingAddressCountry", ColumnKind::kText},
    {"manned", ColumnKind::kYesNo},
    {"maxNumOccupants", ColumnKind::kInteger},
    {"subjectToEmergencyPlanning302", ColumnKind::kYesNo},
    {"subjectToChemAccidentPrevention", ColumnKind::kYesNo},
    {"feesTotal", ColumnKind::kNumber},
    {"facilityInfoSameAsLastYear", ColumnKind::kCheckBox},
    {"nameAndTitleOfCertifier", ColumnKind::kText},
    {"dateSigned", ColumnKind::kDate},
    {"notes", ColumnKind::kText},
};

// The emergency phone is not a column of the facility; it is counted apart.
const char kFacilityPhoneField[] = "emergency24HourPhoneNumber";
constexpr size_t kFacilityPhonePosition = 10;

const CountedColumn kContactColumns[] = {
    {"firstName", ColumnKind::kText},
    {"lastName", ColumnKind::kText},
    {"title", ColumnKind::kText},
    {"mailingAddressStreet", ColumnKind::kText},
    {"mailingAddressCity", ColumnKind::kText},
    {"mailingAddressState", ColumnKind::kText},
    {"mailingAddressZipcode", ColumnKind::kText},
    {"mailingAddressCountry", ColumnKind::kText},
    {"email", ColumnKind::kText},
};

// Followed by one check box per hazard category.
const CountedColumn kChemicalColumns[] = {
    {"chemName", ColumnKind::kText},
    {"casNumber", ColumnKind::kText},
    {"ehs", ColumnKind::kYesNo},
    {"pure", ColumnKind::kCheckBox},
    {"mixture", ColumnKind::kCheckBox},
    {"solid", ColumnKind::kCheckBox},
    {"liquid", ColumnKind::kCheckBox},
    {"gas", ColumnKind::kCheckBox},
    {"maxAmount", ColumnKind::kNumber},
    {"maxAmountCode", ColumnKind::kText},
    {"aveAmount", ColumnKind::kNumber},
    {"aveAmountCode", ColumnKind::kText},
    {"maxAmtLargestContainer", ColumnKind::kNumber},
    {"daysOnSite", ColumnKind::kInteger},
    {"belowReportingThresholds", ColumnKind::kCheckBox},
    {"tradeSecret", ColumnKind::kCheckBox},
    {"confidentialStorageLocs", ColumnKind::kCheckBox},
    {"sameAsLastYear", ColumnKind::kCheckBox},
};

// A stored integer as the records read it: NULL, and a negative value other
// than the empty one, give the empty value.
int ReadIntegerColumn(const StatementRow& row, int column, int emptyValue)
{
    return DatabaseRecord::IntegerAsRead(row.Value(column), emptyValue);
}

void CountColumn(const StatementRow& row, int column, ColumnKind kind, Tally& tally)
{
    switch (kind) {
    case ColumnKind::kText:
        return tally.Text(row.View(column));
    case ColumnKind::kDate:
        return tally.Text(NormalizeDateStringForDisplay(row.Text(column)));
    case ColumnKind::kInteger:
        return tally.Integer(ReadIntegerColumn(row, column, EMPTY_NUMERIC_VALUE));
    case ColumnKind::kYesNo:
        return tally.Integer(static_cast<int8_t>(ReadIntegerColumn(row, column, BOOLEAN_NO_VALUE)));
    case ColumnKind::kCheckBox:
        return tally.Integer(ReadIntegerColumn(row, column, 0) == 1 ? 1 : 0);
    case ColumnKind::kNumber: {
        const double value = row.Double(column);
        if (value == 0 && row.IsNull(column))
            return tally.Number(EMPTY_NUMERIC_VALUE);
        return tally.Number(value);
    }
    }
}

// The chosen identifiers, for filtering every row read, looked up by a
// view of the row's id without copying it. A record is chosen by its own id
// exactly: a record whose id differs from a chosen one only in case is
// another record. A child row belongs to every chosen record its owner id
// names. LinkedIds has the same shape but owns its ids in an ordered set;
// holding views in a hashed one instead keeps the look-ups of a pass over
// 100,000 rows three to five times cheaper, and nothing here walks the ids.
class ChosenIds {
public:
    explicit ChosenIds(const std::set<std::string>& ids)
    {
        _ids.reserve(ids.size());
        for (const std::string& id : ids)
            if (!_ids.insert(id).second)
                _otherSpellings.insert(id);
    }
    // The record whose own id this is was chosen.
    bool Contains(std::string_view id) const
    {
        const auto found = _ids.find(id);
        return found != _ids.end() && (*found == id || _otherSpellings.count(id) > 0);
    }
    bool Contains(const StatementRow& row, int column) const { return Contains(row.View(column)); }
    // A chosen record is the one the owner id names.
    bool ContainsOwner(std::string_view ownerId) const { return _ids.count(ownerId) > 0; }

private:
    // Views of the ids of the set given, which outlives this: each id once,
    // and apart, exactly, the other spellings of chosen twins (usually none).
    RecordIdViewLookup _ids;
    std::set<std::string_view> _otherSpellings;
};

// Runs `select` and hands each row to onRow(row, the statement for the
// records' ExtractFromDatabaseStatement), which tests it against the chosen
// ids: with `wholeTable`, every row of the table in one pass; else, for a few
// records, the rows the column (compared without regard to case) names them
// in, read through the column's index in runs of bound identifiers.
template <class OnRow>
std::string ReadChosenRows(sqlite3* db, const std::string& select, const std::string& idColumn,
                           const std::set<std::string>& ids, bool wholeTable, const std::string& caller, OnRow&& onRow)
{
    auto run = [&](const std::string& sql, const std::vector<std::string>& parameters) {
        Statement statement(db, sql, caller);
        statement.BindTexts(parameters);
        return statement.EachRow([&](const StatementRow& row) { return onRow(row, statement.Container()); });
    };
    if (wholeTable)
        return run(select, {});
    for (const std::vector<std::string>& chunk : ChunksOf(ids)) {
        const std::string status = run(select + " WHERE " + idColumn + " IN " + PlaceholderList(chunk.size()), chunk);
        if (status != "ok")
            return status;
    }
    return "ok";
}

// The facilities' emergency phone numbers by the owner ids the rows name; a
// later row of the same facility replaces an earlier one.
std::string ReadFacilityPhones(sqlite3* db, const std::set<std::string>& ids, const ChosenIds& chosen, bool wholeTable,
                               RecordIdMap& phones)
{
    const std::string caller = "Search::GetMultiEditRecordsSummary()";
    return ReadChosenRows(db, "SELECT parentRecordId, phoneNumber FROM Phones", "parentRecordId", ids, wholeTable,
                          caller, [&](const StatementRow& row, SqliteStmtContainer&) {
                              if (!chosen.ContainsOwner(row.View(0)))
                                  return std::string("ok");
                              phones[row.Text(0)] = row.Text(1);
                              return std::string("ok");
                          });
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
                                                &MultiEditSummaryRun::ChooseReading,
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

    // Adds the summaries of the columns, each counted into the tally of the
    // same position.
    template <size_t N>
    void AddColumns(const CountedColumn (&columns)[N])
    {
        for (const CountedColumn& column : columns) {
            _result.emplace_back(_module, column.name);
            _columns.push_back(column);
        }
    }

    // One summary per field, in reply order. No chosen record leaves nothing
    // to count (an empty selection is no request for the whole table): the
    // tallies stay empty and the reading steps do nothing.
    std::string ListSummaries()
    {
        if (_facilities) {
            AddColumns(kFacilityColumns);
            // The phone's summary sits between the facility's columns.
            _result.emplace(_result.begin() + kFacilityPhonePosition, _module, kFacilityPhoneField);
        } else if (_contacts) {
            AddColumns(kContactColumns);
        } else if (_chemicals) {
            AddColumns(kChemicalColumns);
            for (int i = 0; i < kHazardCount; ++i) {
                _result.emplace_back(_module, EpcraChemical::GetHazardCategory(i));
                _columns.push_back({HazardFieldNames[i], ColumnKind::kCheckBox});
            }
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

    // Many chosen records are filtered from passes over whole tables; the
    // rows of a few are read by their ids and filtered alike.
    std::string ChooseReading()
    {
        if (_tallies.empty())
            return "ok";
        _chosen.emplace(_recordIds);
        _wholeTables = _recordIds.size() > Search::kMostRecordsSummarizedByTheirIds;
        return "ok";
    }

    std::string ReadPhones()
    {
        if (_tallies.empty() || !_facilities)
            return "ok";
        return ReadFacilityPhones(_connection, _recordIds, *_chosen, _wholeTables, _phones);
    }

    // One pass reading the counted columns alone, after the identifier.
    std::string CountRecords()
    {
        if (_tallies.empty())
            return "ok";
        std::string select = "SELECT recordId";
        for (const CountedColumn& column : _columns)
            select += ", " + column.name;
        select += " FROM " + _record->GetTableName();
        return ReadChosenRows(_connection, select, "recordId", _recordIds, _wholeTables, _caller,
                              [&](const StatementRow& row, SqliteStmtContainer&) {
                                  if (_chosen->Contains(row, 0))
                                      CountRow(row);
                                  return std::string("ok");
                              });
    }

    // Counts the columns of the row just read.
    void CountRow(const StatementRow& row)
    {
        ++_recordsCounted;
        Tally* first = _tallies.data();
        for (size_t i = 0; i < _columns.size(); ++i) {
            // The facility's phone has its tally between the columns'.
            const size_t tally = _facilities && i >= kFacilityPhonePosition ? i + 1 : i;
            CountColumn(row, static_cast<int>(i) + 1, _columns[i].kind, first[tally]);
        }
        if (!_facilities)
            return;
        // A facility without a phone row shows the empty phone.
        const auto phone = _phones.find(row.View(0));
        first[kFacilityPhonePosition].Text(phone != _phones.end() ? phone->second : std::string());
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
        const std::string status =
            ReadChosenRows(_connection, select, "parentRecordId", _recordIds, _wholeTables, _caller,
                           [&](const StatementRow&, SqliteStmtContainer& stmt) {
                               if (row->ExtractFromDatabaseStatement(_connection, stmt) != "ok")
                                   return PrintError(_caller + " unable to extract columns for " +
                                                     QuotedStatementStart(select));
                               if (!_chosen->ContainsOwner(row->parentRecordId))
                                   return std::string("ok");
                               CountStateFields(*row, state);
                               ++counted;
                               return std::string("ok");
                           });
        if (status != "ok")
            return status;
        // Chosen identifiers of no record count for nothing, here as in the
        // record columns.
        CountMissingStateFieldRows(_recordsCounted - counted, state);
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
    std::vector<CountedColumn> _columns;  // the module's, in tally order but for the facility's phone
    size_t _moduleSummaries = 0;
    bool _withStateFields = false;
    std::vector<Tally> _tallies;
    std::optional<ChosenIds> _chosen;  // made once there is something to count
    bool _wholeTables = false;         // the chosen records are filtered from passes over whole tables
    RecordIdMap _phones;
    // The chosen records read from the module's table.
    int _recordsCounted = 0;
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
