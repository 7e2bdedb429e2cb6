// MenuValueCounting.cpp
//
// The 28 menu fields and the counts of the values the records hold in each:
// a field with an index of its own is read from that index; the other fields
// of one table (those of a state-field table read for given states, or those
// read whole) share one pass over the table. The rows are counted inside
// SQLite by the aggregate CountMenuValues; only a state-field pass for given
// states reads its rows here. The module and field must name one of our
// tables and columns; the states are bound.
#include "database/DatabaseManager.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "database/Schema.h"
#include "database/SqliteHelpers.h"
#include "database/SqliteRows.h"
#include "util/DomainChecks.h"
#include "util/IdentifierTable.h"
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

// The text of a value handed to a SQL function; NULL reads as the empty text.
std::string_view ValueText(sqlite3_value* value)
{
    const unsigned char* text = sqlite3_value_text(value);
    if (!text)
        return "";  // not a null pointer: it reaches memcmp and memcpy
    return {reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_value_bytes(value))};
}

// Counts values into one field's counts; a value equal to the one before
// (the common case in a column read in index order) costs no map look-up.
class ValueCounter {
public:
    explicit ValueCounter(MenuValueCounts& counts) : _counts(counts) {}
    ValueCounter(const ValueCounter&) = delete;
    ValueCounter& operator=(const ValueCounter&) = delete;
    ~ValueCounter() { Flush(); }

    // The text counted `times` times at once.
    void Add(const char* text, size_t size, int32_t times = 1)
    {
        if (times <= 0)
            return;
        if (_run > 0 && _last.size() == size && _last.compare(0, size, text, size) == 0) {
            _run += times;
            return;
        }
        Flush();
        _last.assign(text, size);
        _run = times;
    }
    void Add(const std::string& text) { Add(text.data(), text.size()); }
    void AddColumn(const StatementRow& row, int column)
    {
        const std::string_view text = row.View(column);
        Add(text.data(), text.size());
    }
    // The same text of a value handed to a SQL function.
    void AddValue(sqlite3_value* value, int32_t times = 1)
    {
        const std::string_view text = ValueText(value);
        Add(text.data(), text.size(), times);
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

// How many contact rows hold each identifier, spellings that differ only in
// case counted as one as the id columns compare: a phone is counted once for
// each contact row it hangs on, as a join of the two tables counts it.
struct ContactRows {
    RecordIdIndex ids;
    std::vector<int> rowsOfId;  // by the identifier's number
};

std::string ReadContactRowsById(sqlite3* c, ContactRows& contacts)
{
    return ReadRows(c, "SELECT recordId FROM contacts WHERE recordId IS NOT NULL", {}, "ReadMenuValueCountsForField()",
                    [&](const StatementRow& row) {
                        const auto [number, added] = contacts.ids.insert(row.View(0));
                        if (added)
                            contacts.rowsOfId.push_back(0);
                        ++contacts.rowsOfId[number];
                    });
}

// Adds each name of the counted contact-type texts as many times as its
// text was counted: the contacts share a handful of texts, so each is split
// once rather than once per contact.
void AddContactTypeNames(const MenuValueCounts& storedTexts, MenuValueCounts& counts)
{
    std::string name;
    for (const auto& [text, rows] : storedTexts.values) {
        // A lambda cannot capture a structured binding in C++17 (GCC allows it, clang refuses).
        const auto times = rows;
        ForEachContactTypeName(text.data(), text.size(), name,
                               [&](const std::string& key) { counts.values[key] += times; });
    }
}

std::string CountyKey(const std::string& county, std::string state)
{
    for (char& c : state)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    state.resize(2, ' ');
    return state + "*" + county;
}

// What a row of a counted statement adds to one field's counts. Bound to
// the aggregate CountMenuValues(counter, value, ...), it is handed the
// row's values after the counter: the value itself; a county with its
// facility's state; a phone's type with its owner, counted once for each
// contact row of that owner.
class RowCounter {
public:
    enum Form { kValue, kCountyWithState, kPhoneOfContacts };

    RowCounter(MenuValueCounts& counts, Form form, const ContactRows* contacts = nullptr)
        : _values(counts), _form(form), _contacts(contacts)
    {}

    void CountRow(sqlite3_value** values)
    {
        if (_form == kValue)
            return _values.AddValue(values[0]);
        if (_form == kCountyWithState)
            return _values.Add(CountyKey(std::string(ValueText(values[0])), std::string(ValueText(values[1]))));
        const size_t owner = _contacts->ids.find(ValueText(values[1]));
        if (owner != RecordIdIndex::npos)
            _values.AddValue(values[0], _contacts->rowsOfId[owner]);
    }
    // The counts of a row read by the caller itself.
    ValueCounter& Values() { return _values; }
    void Flush() { _values.Flush(); }

private:
    ValueCounter _values;
    Form _form;
    const ContactRows* _contacts;
};

// The type under which a RowCounter is bound to CountMenuValues.
constexpr char kRowCounterPointerType[] = "MenuRowCounter";

// The rows are counted from within SQLite's own loop: a pass over 200,000
// rows then makes no call into the library per row and column, each of
// which takes and releases the connection's mutex. The aggregate's own
// result is NULL.
void CountMenuValuesStep(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    auto* counter = static_cast<RowCounter*>(sqlite3_value_pointer(arguments[0], kRowCounterPointerType));
    if (!counter || count < 2)
        return sqlite3_result_error(context, "CountMenuValues() was given no counter or no value", -1);
    try {
        counter->CountRow(arguments + 1);
    } catch (...) {
        // Nothing may escape into SQLite; the statement fails instead.
        sqlite3_result_error_nomem(context);
    }
}

void CountMenuValuesFinal(sqlite3_context* context)
{
    sqlite3_result_null(context);
}

// The SQL that counts the row's `values` into the counter bound at parameter.
std::string CountMenuValuesOf(int parameter, const std::string& values)
{
    return "CountMenuValues(?" + std::to_string(parameter) + ", " + values + ")";
}

int BindCounter(sqlite3_stmt* statement, int parameter, RowCounter& counter)
{
    return sqlite3_bind_pointer(statement, parameter, &counter, kRowCounterPointerType, nullptr);
}

}  // namespace

std::string DatabaseManager::RegisterMenuCountFunction(sqlite3* connection)
{
    if (sqlite3_create_function_v2(connection, "CountMenuValues", -1, SQLITE_UTF8, nullptr, nullptr,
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

    // The counter is bound first; the states take the parameters after it.
    RowCounter::Form form = RowCounter::kValue;
    std::string values = field.field;
    std::string where;
    std::vector<std::string> parameters;
    if (StringStartsWith(field.module, "stateFields") && field.state == "NEC") {
        where = " WHERE state IN " + PlaceholderList(NecStateCodes().size());
        parameters = NecStateCodes();
    } else if (StringStartsWith(field.module, "stateFields") && !field.state.empty()) {
        where = " WHERE state = ?";
        parameters.push_back(field.state);
    }
    if (field.module == "facilities" && field.field == "county") {
        form = RowCounter::kCountyWithState;
        values = "county, streetAddressState";
    }
    // Only the phones of contacts are counted, not those of facilities; the
    // counted column is the one asked for, phoneType for the menu. Matching
    // each phone's owner in memory is cheaper than a join probing an index.
    const bool phones = field.module == "phones";
    if (phones) {
        form = RowCounter::kPhoneOfContacts;
        values = field.field + ", parentRecordId";
        where = " WHERE parentRecordId IS NOT NULL";
    }
    // Contact types are counted as the texts stored, then split.
    const bool contactTypes = field.field == "contactTypes";
    const std::string sql = "SELECT " + CountMenuValuesOf(1, values) + " FROM " + field.module + where;

    // The module and field reach the SQL text, so they must be ours; a field
    // explored from the user interface is checked the same way.
    if (!RegisteredTableHasColumn(field.module, field.field))
        return PrintError("ReadMenuValueCountsForField() unable to prepare statement " + QuotedStatementStart(sql) +
                          ", unknown module or field");
    ContactRows contactRows;
    if (phones) {
        const std::string status = ReadContactRowsById(c, contactRows);
        if (status != "ok")
            return status;
    }
    Statement select(c, sql, "ReadMenuValueCountsForField()");
    if (!select.Succeeded())
        return select.Status();
    try {
        MenuValueCounts storedTexts;
        RowCounter counter(contactTypes ? storedTexts : counts, form, &contactRows);
        BindCounter(select.Handle(), 1, counter);
        select.BindTexts(parameters, 2);
        // The one row is the aggregate's own: the values are counted by then.
        const std::string status = select.Run();
        counter.Flush();
        if (status != "ok")
            return status;
        if (contactTypes)
            AddContactTypeNames(storedTexts, counts);
    } catch (...) {
        return PrintError("ReadMenuValueCountsForField() unable to extract columns for " + QuotedStatementStart(sql));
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

    Statement select(c, sql, "ReadMenuValueCountsForField()");
    if (!select.Succeeded())
        return select.Status();
    std::vector<std::unique_ptr<RowCounter>> counters;
    for (const Reading& reading : readings)
        counters.push_back(std::make_unique<RowCounter>(*reading.counts, RowCounter::kValue));
    if (filtered)
        select.BindTexts(parameters);
    else
        for (size_t i = 0; i < counters.size(); ++i)
            BindCounter(select.Handle(), static_cast<int>(i) + 1, *counters[i]);
    const std::string status = select.EachRow([&](const StatementRow& row) {
        if (!filtered)
            return;
        const std::string rowState = row.Text(0);
        for (size_t i = 0; i < readings.size(); ++i)
            if (RowStateMatches(rowState, readings[i].states))
                counters[i]->Values().AddColumn(row, readings[i].column);
    });
    for (const auto& counter : counters)
        counter->Flush();
    return status;
}
