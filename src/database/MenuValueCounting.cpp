// MenuValueCounting.cpp
//
// The 28 menu fields and the counts of the values the records hold in each:
// a field with an index of its own is read from that index; the other fields
// of one table (those of a state-field table read for given states, or those
// read whole) share one pass over the table. Plain values are counted inside
// SQLite by the aggregate CountMenuValues. The module and field must name
// one of our tables and columns; the states are bound.
#include "database/DatabaseManager.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "database/Schema.h"
#include "database/SqliteHelpers.h"
#include "database/SqliteRows.h"
#include "util/Log.h"
#include "util/TextCompare.h"
#include "util/TextHelpers.h"

namespace {

const QualifiedField kMenuFields[] = {
    {"facilities", "streetAddressState", ""},
    {"facilities", "county", ""},
    {"facilities", "mailingAddressState", ""},
    {"facilities", "mailingAddressCountry", ""},
    {"stateFieldsFacilities", "text01", "CO"},
    {"stateFieldsFacilities", "text01", "HI"},
    {"stateFieldsFacilities", "text02", "HI"},
    {"stateFieldsFacilities", "text04", "HI"},
    {"stateFieldsFacilities", "text06", "HI"},
    {"stateFieldsFacilities", "text03", "NC"},
    {"stateFieldsFacilities", "text01", "RI"},
    {"stateFieldsFacilities", "text06", "VT"},
    {"facilityIds", "type", ""},
    {"contacts", "mailingAddressState", ""},
    {"contacts", "mailingAddressCountry", ""},
    {"contacts", "contactTypes", ""},
    {"phones", "phoneType", ""},
    {"chemicals", "maxAmountCode", ""},
    {"chemicals", "aveAmountCode", ""},
    {"stateFieldsChemicals", "text02", "NEC"},
    {"stateFieldsChemicals", "text04", "NEC"},
    {"stateFieldsChemicals", "text04", "OH"},
    {"storageLocations", "amountUnits", ""},
    {"storageLocations", "storageType", ""},
    {"storageLocations", "pressure", ""},
    {"storageLocations", "temperature", ""},
    {"mixtureComponents", "maxAmountCode", ""},
    {"mixtureComponents", "componentPercentageWeightOrVolume", ""},
};

// Rows (1-based, inclusive ranges) each module selects.
struct ModuleRows {
    const char* module;
    std::vector<std::pair<int, int>> ranges;
};

const ModuleRows kModuleRows[] = {
    {"", {{1, 28}}},
    {"facilities", {{1, 13}, {17, 28}}},
    {"contacts", {{14, 17}}},
    {"chemicals", {{18, 28}}},
    {"stateFieldsFacilities", {{5, 12}}},
    {"facilityIds", {{13, 13}}},
    {"phones", {{17, 17}}},
    {"stateFieldsChemicals", {{20, 22}}},
    {"storageLocations", {{23, 26}}},
    {"mixtureComponents", {{27, 28}}},
};

// Counts values into one field's counts; a value equal to the one before
// (the common case in a column read in index order) costs no map look-up.
class ValueCounter {
public:
    explicit ValueCounter(MenuValueCounts& counts) : _counts(counts) {}
    ValueCounter(const ValueCounter&) = delete;
    ValueCounter& operator=(const ValueCounter&) = delete;
    ~ValueCounter() { Flush(); }

    void Add(const char* text, size_t size)
    {
        if (_run > 0 && _last.size() == size && _last.compare(0, size, text, size) == 0) {
            ++_run;
            return;
        }
        Flush();
        _last.assign(text, size);
        _run = 1;
    }
    void Add(const std::string& text) { Add(text.data(), text.size()); }
    void AddColumn(sqlite3_stmt* row, int column)
    {
        const unsigned char* text = sqlite3_column_text(row, column);
        if (!text)
            return Add("", 0);
        Add(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(row, column)));
    }
    // The same text of a value handed to a SQL function.
    void AddValue(sqlite3_value* value)
    {
        const unsigned char* text = sqlite3_value_text(value);
        if (!text)
            return Add("", 0);
        Add(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_value_bytes(value)));
    }
    void Flush()
    {
        if (_run > 0)
            _counts.values[_last] += _run;
        _run = 0;
    }

private:
    MenuValueCounts& _counts;
    std::string _last;
    int32_t _run = 0;
};

// The type under which a ValueCounter is bound to CountMenuValues.
constexpr char kValueCounterPointerType[] = "ValueCounter";

// CountMenuValues(counter, value) hands each row's value, as the text the
// column would read as, to the ValueCounter bound as its first argument,
// from within SQLite's own loop: a pass over 200,000 rows then makes no
// call into the library per row and column, each of which takes and
// releases the connection's mutex. The aggregate's own result is NULL.
void CountMenuValuesStep(sqlite3_context* context, int, sqlite3_value** arguments)
{
    auto* counter = static_cast<ValueCounter*>(sqlite3_value_pointer(arguments[0], kValueCounterPointerType));
    if (!counter)
        return sqlite3_result_error(context, "CountMenuValues() was given no counter", -1);
    try {
        counter->AddValue(arguments[1]);
    } catch (...) {
        // Nothing may escape into SQLite; the statement fails instead.
        sqlite3_result_error_nomem(context);
    }
}

void CountMenuValuesFinal(sqlite3_context* context)
{
    sqlite3_result_null(context);
}

// The SQL that counts a column into the counter bound at parameter.
std::string CountMenuValuesOf(int parameter, const std::string& column)
{
    return "CountMenuValues(?" + std::to_string(parameter) + ", " + column + ")";
}

int BindCounter(sqlite3_stmt* statement, int parameter, ValueCounter& counter)
{
    return sqlite3_bind_pointer(statement, parameter, &counter, kValueCounterPointerType, nullptr);
}

// A field read only for the rows of one state (or of the NEC states).
bool IsStateFiltered(const QualifiedField& field)
{
    return StringStartsWith(field.module, "stateFields") && !field.state.empty();
}

// Fields read by a SELECT of their own: those with an index of their own and
// those counted in a form of their own (county with its state, contact types
// split, phones of contacts only).
bool IsReadAlone(const QualifiedField& field)
{
    if (IsStateFiltered(field))
        return false;
    return DisplayIndexStartsWithColumn(field.module, field.field) ||
        (field.module == "facilities" && field.field == "county") || field.field == "contactTypes" ||
        field.module == "phones" || StringStartsWith(field.module, "stateFields");
}

// The states a state-filtered field reads: NEC stands for its states.
std::vector<std::string> FilterStates(const QualifiedField& field)
{
    if (field.state == "NEC")
        return NecStateCodes();
    return {field.state};
}

// Whether a row's state is one of `states`; the state column compares
// without case, as the SQL filter does.
bool RowStateMatches(const std::string& rowState, const std::vector<std::string>& states)
{
    for (const std::string& state : states)
        if (StringsAreEqualCaseInsensitive(rowState, state))
            return true;
    return false;
}

// Hands the names of stored contact types ("|Billing||Submitter|") one by
// one to `add`, built in `name`: "||" and "^" end a name, a lone "|" is
// dropped, and the empty text gives one empty name.
template <class Add>
void ForEachContactTypeName(const char* text, size_t size, std::string& name, Add&& add)
{
    name.clear();
    for (size_t i = 0; i < size; ++i) {
        if (text[i] == '^' || (text[i] == '|' && i + 1 < size && text[i + 1] == '|')) {
            add(name);
            name.clear();
            if (text[i] == '|')
                ++i;
        } else if (text[i] != '|') {
            name += text[i];
        }
    }
    add(name);
}

// How many contact rows hold each identifier, folded as the NOCASE
// identifier columns compare: a phone is counted once for each contact row
// it hangs on, as a join of the two tables counts it.
std::string ReadContactRowsById(sqlite3* c, std::unordered_map<std::string, int>& rows)
{
    return ReadRows(c, "SELECT recordId FROM contacts WHERE recordId IS NOT NULL", {},
                    "ReadMenuValueCountsForField()",
                    [&](sqlite3_stmt* row) { ++rows[CopyStringToLower(SqliteColumnText(row, 0))]; });
}

std::string CountyKey(const std::string& county, std::string state)
{
    for (char& c : state)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    state.resize(2, ' ');
    return state + "*" + county;
}

}  // namespace

std::string DatabaseManager::RegisterMenuCountFunction(sqlite3* connection)
{
    if (sqlite3_create_function_v2(connection, "CountMenuValues", 2, SQLITE_UTF8, nullptr, nullptr,
                                   CountMenuValuesStep, CountMenuValuesFinal, nullptr) != SQLITE_OK)
        return "RegisterMenuCountFunction() could not define CountMenuValues: " + SqliteErrorText(connection);
    return "ok";
}

void DatabaseManager::AddModuleMenuFields(const std::string& module, std::vector<QualifiedField>& fields)
{
    for (const ModuleRows& rows : kModuleRows) {
        if (module != rows.module)
            continue;
        for (const auto& range : rows.ranges)
            for (int row = range.first; row <= range.second; ++row)
                fields.push_back(kMenuFields[row - 1]);
        return;
    }
}

bool DatabaseManager::IsCountedMenuField(const std::string& module, const std::string& field, const std::string& state)
{
    for (const QualifiedField& menuField : kMenuFields) {
        if (menuField.module != module || menuField.field != field)
            continue;
        if (menuField.state.empty() || menuField.state == state)
            return true;
    }
    return false;
}

std::string DatabaseManager::ReadMenuValueCountsForField(sqlite3* connection, const QualifiedField& field,
                                                         MenuValueCounts& counts)
{
    sqlite3* c = Connection(connection);
    PrintMessage("ReadMenuValueCounts start " + field.module + ", " + field.field + ", " + field.state, 0);
    counts.module = field.module;
    counts.fieldName = field.field;
    counts.state = field.state;

    // A plain value is counted inside SQLite, its counter bound first; the
    // states then take the parameters after it.
    std::string sql = "SELECT " + CountMenuValuesOf(1, field.field) + " FROM " + field.module;
    std::vector<std::string> parameters;
    if (StringStartsWith(field.module, "stateFields") && field.state == "NEC") {
        sql += " WHERE state IN " + PlaceholderList(NecStateCodes().size());
        parameters = NecStateCodes();
    } else if (StringStartsWith(field.module, "stateFields") && !field.state.empty()) {
        sql += " WHERE state = ?";
        parameters.push_back(field.state);
    }
    // The counted forms of their own are read row by row.
    const bool county = field.module == "facilities" && field.field == "county";
    const bool contactTypes = field.field == "contactTypes";
    if (county)
        sql = "SELECT county, streetAddressState FROM facilities";
    if (contactTypes)
        sql = "SELECT contactTypes FROM " + field.module;
    // Only the phones of contacts are counted, not those of facilities; the
    // counted column is the one asked for, phoneType for the menu. Matching
    // each phone's owner in memory is cheaper than a join probing an index.
    const bool phones = field.module == "phones";
    std::unordered_map<std::string, int> contactRows;
    if (phones)
        sql = "SELECT " + field.field + ", parentRecordId FROM phones WHERE parentRecordId IS NOT NULL";
    const bool inSqlite = !county && !contactTypes && !phones;

    // The module and field reach the SQL text, so they must be ours; a field
    // explored from the user interface is checked the same way.
    if (!RegisteredTableHasColumn(field.module, field.field))
        return PrintError("ReadMenuValueCountsForField() unable to prepare statement " + sql +
                          ", unknown module or field");
    if (phones) {
        const std::string status = ReadContactRowsById(c, contactRows);
        if (status != "ok")
            return status;
    }
    CachedStatement select(c, sql);
    if (!select.Ok())
        return PrintError("ReadMenuValueCountsForField() unable to prepare statement " + sql + ", " +
                          SqliteErrorText(c));
    try {
        ValueCounter counter(counts);
        if (inSqlite)
            BindCounter(select.Statement(), 1, counter);
        BindTextParameters(select.Statement(), parameters, inSqlite ? 2 : 1);
        std::string name;  // a contact type's or a phone owner's, reused from row to row
        auto countRow = [&](sqlite3_stmt* row) {
            // The one row of CountMenuValues: its values are counted already.
            if (inSqlite)
                return;
            if (county) {
                counter.Add(CountyKey(SqliteColumnText(row, 0), SqliteColumnText(row, 1)));
            } else if (contactTypes) {
                const unsigned char* text = sqlite3_column_text(row, 0);
                const size_t size = text ? static_cast<size_t>(sqlite3_column_bytes(row, 0)) : 0;
                ForEachContactTypeName(reinterpret_cast<const char*>(text), size, name,
                                       [&](const std::string& key) { counter.Add(key); });
            } else if (phones) {
                name.assign(SqliteColumnText(row, 1));
                StringToLower(&name);
                const auto owner = contactRows.find(name);
                for (int i = owner == contactRows.end() ? 0 : owner->second; i > 0; --i)
                    counter.AddColumn(row, 0);
            }
        };
        std::string status = StepRowsReporting(select.Statement(), countRow, [&]() {
            return PrintError("ReadMenuValueCountsForField() unable to read the rows of " + sql + ", " +
                              SqliteErrorText(c));
        });
        counter.Flush();
        if (status != "ok")
            return status;
    } catch (...) {
        return PrintError("ReadMenuValueCountsForField() unable to extract columns for " + sql);
    }
    PrintMessage("ReadMenuValueCounts end " + field.module + ", " + field.field + ", " + field.state, 0);
    return "ok";
}

std::string DatabaseManager::ReadMenuValueCountsForFields(sqlite3* connection, std::vector<QualifiedField>& fields,
                                                          std::vector<MenuValueCounts>& out)
{
    if (fields.empty())
        AddModuleMenuFields("", fields);
    std::vector<MenuValueCounts> counts(fields.size());
    std::vector<bool> read(fields.size(), false);
    for (size_t i = 0; i < fields.size(); ++i) {
        if (read[i])
            continue;
        std::vector<size_t> group = {i};
        if (!IsReadAlone(fields[i]))
            for (size_t j = i + 1; j < fields.size(); ++j)
                if (!read[j] && !IsReadAlone(fields[j]) && fields[j].module == fields[i].module &&
                    IsStateFiltered(fields[j]) == IsStateFiltered(fields[i]))
                    group.push_back(j);
        for (size_t index : group)
            read[index] = true;
        if (group.size() == 1)
            ReadMenuValueCountsForField(connection, fields[i], counts[i]);
        else
            ReadMenuValueCountsInOnePass(connection, fields, group, counts);
    }
    for (MenuValueCounts& fieldCounts : counts)
        out.push_back(std::move(fieldCounts));
    return "ok";
}

std::string DatabaseManager::ReadMenuValueCountsInOnePass(sqlite3* connection,
                                                          const std::vector<QualifiedField>& fields,
                                                          const std::vector<size_t>& group,
                                                          std::vector<MenuValueCounts>& counts)
{
    sqlite3* c = Connection(connection);
    const std::string& module = fields[group.front()].module;
    const bool filtered = IsStateFiltered(fields[group.front()]);
    // Each field's column (in the SELECT after the state when the rows are
    // filtered, else among the columns) and its states (none: every row).
    struct Reading {
        MenuValueCounts* counts;
        int column;
        std::vector<std::string> states;
    };
    std::vector<Reading> readings;
    std::vector<std::string> columns;
    std::vector<std::string> parameters;
    for (size_t index : group) {
        const QualifiedField& field = fields[index];
        MenuValueCounts& fieldCounts = counts[index];
        fieldCounts.module = field.module;
        fieldCounts.fieldName = field.field;
        fieldCounts.state = field.state;
        // The field reaches the SQL text, so it must be ours.
        if (!RegisteredTableHasColumn(field.module, field.field)) {
            PrintError("ReadMenuValueCountsForField() unable to prepare statement for " + field.module + "." +
                       field.field + ", unknown module or field");
            continue;
        }
        auto column = std::find(columns.begin(), columns.end(), field.field);
        if (column == columns.end())
            column = columns.insert(columns.end(), field.field);
        Reading reading{&fieldCounts, static_cast<int>(column - columns.begin()) + (filtered ? 1 : 0),
                        filtered ? FilterStates(field) : std::vector<std::string>()};
        for (const std::string& state : reading.states)
            if (std::find(parameters.begin(), parameters.end(), state) == parameters.end())
                parameters.push_back(state);
        readings.push_back(std::move(reading));
    }
    if (readings.empty())
        return "ok";
    // Rows of given states are read and matched here; the values of every
    // row are counted inside SQLite, each reading by its own aggregate.
    std::string sql = "SELECT ";
    if (filtered) {
        sql += "state";
        for (const std::string& column : columns)
            sql += ", " + column;
    } else {
        for (size_t i = 0; i < readings.size(); ++i)
            sql += (i == 0 ? "" : ", ") + CountMenuValuesOf(static_cast<int>(i) + 1, columns[readings[i].column]);
    }
    sql += " FROM " + module;
    if (filtered)
        sql += " WHERE state IN " + PlaceholderList(parameters.size());

    CachedStatement select(c, sql);
    if (!select.Ok())
        return PrintError("ReadMenuValueCountsForField() unable to prepare statement " + sql + ", " +
                          SqliteErrorText(c));
    std::vector<std::unique_ptr<ValueCounter>> counters;
    for (const Reading& reading : readings)
        counters.push_back(std::make_unique<ValueCounter>(*reading.counts));
    if (filtered)
        BindTextParameters(select.Statement(), parameters);
    else
        for (size_t i = 0; i < counters.size(); ++i)
            BindCounter(select.Statement(), static_cast<int>(i) + 1, *counters[i]);
    const std::string status = StepRowsReporting(
        select.Statement(),
        [&](sqlite3_stmt* row) {
            if (!filtered)
                return;
            const std::string rowState = SqliteColumnText(row, 0);
            for (size_t i = 0; i < readings.size(); ++i)
                if (RowStateMatches(rowState, readings[i].states))
                    counters[i]->AddColumn(row, readings[i].column);
        },
        [&]() {
            return PrintError("ReadMenuValueCountsForField() unable to read the rows of " + sql + ", " +
                              SqliteErrorText(c));
        });
    for (const auto& counter : counters)
        counter->Flush();
    return status;
}
