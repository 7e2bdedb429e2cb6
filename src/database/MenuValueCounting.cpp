// MenuValueCounting.cpp
//
// The 28 menu fields and the counts of the values the records hold in each,
// one full-table SELECT per field. The module and field must name one of our
// tables and columns; the state is bound.
#include "database/DatabaseManager.h"
#include "database/SqliteHelpers.h"
#include "database/SqliteRows.h"
#include "util/Log.h"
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

void AddCount(MenuValueCounts& counts, const std::string& key)
{
    ++counts.values[key];
}

// Stored contact types ("|Billing||Submitter|") as their names; the empty
// text gives one empty name.
std::vector<std::string> ContactTypeKeys(const std::string& stored)
{
    std::string text = CopyReplaceInString(stored, "||", "^");
    ReplaceInString(&text, "|", "");
    std::vector<std::string> keys;
    StringSplit(text, keys, "^");
    return keys;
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

    std::string sql = "SELECT " + field.field + " FROM " + field.module;
    std::vector<std::string> parameters;
    if (StringStartsWith(field.module, "stateFields") && field.state == "NEC") {
        sql += " WHERE state IN " + PlaceholderList(NecStateCodes().size());
        parameters = NecStateCodes();
    } else if (StringStartsWith(field.module, "stateFields") && !field.state.empty()) {
        sql += " WHERE state = ?";
        parameters.push_back(field.state);
    }
    const bool county = field.module == "facilities" && field.field == "county";
    const bool contactTypes = field.field == "contactTypes";
    if (county)
        sql = "SELECT county, streetAddressState FROM facilities";
    // Only the phones of contacts are counted, not those of facilities; the
    // counted column is the one asked for, phoneType for the menu.
    if (field.module == "phones")
        sql = "SELECT phones." + field.field + " FROM phones, contacts on contacts.recordId = phones.parentRecordId";

    // The module and field reach the SQL text, so they must be ours; a field
    // explored from the user interface is checked the same way.
    if (!RegisteredTableHasColumn(field.module, field.field))
        return PrintError("ReadMenuValueCountsForField() unable to prepare statement " + sql +
                          ", unknown module or field");
    CachedStatement select(c, sql);
    if (!select.Ok())
        return PrintError("ReadMenuValueCountsForField() unable to prepare statement " + sql + ", " +
                          SqliteErrorText(c));
    BindTextParameters(select.Statement(), parameters);
    try {
        auto countRow = [&](sqlite3_stmt* row) {
            const std::string value = SqliteColumnText(row, 0);
            if (county) {
                AddCount(counts, CountyKey(value, SqliteColumnText(row, 1)));
            } else if (contactTypes) {
                for (const std::string& key : ContactTypeKeys(value))
                    AddCount(counts, key);
            } else {
                AddCount(counts, value);
            }
        };
        std::string status = StepRowsReporting(select.Statement(), countRow, [&]() {
            return PrintError("ReadMenuValueCountsForField() unable to read the rows of " + sql + ", " +
                              SqliteErrorText(c));
        });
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
    for (const QualifiedField& field : fields) {
        MenuValueCounts counts;
        ReadMenuValueCountsForField(connection, field, counts);
        out.push_back(counts);
    }
    return "ok";
}
