// ListReads.cpp
//
// One page of the facility, contact or chemical list, and the distinct values
// of one column. The page's record identifiers are bound into the list query
// in place of "RECORD_ID_SET", so an identifier never becomes SQL text; each
// row read is kept only when its id is one of the page's exactly.
#include "database/DatabaseManager.h"
#include "database/SqliteHelpers.h"
#include "database/SqliteRows.h"
#include "records/EpcraContact.h"
#include "records/ListedRecord.h"
#include "util/GenericTreeElement.h"
#include "util/Log.h"
#include "util/TextHelpers.h"

namespace {

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

std::string ContactTypesForDisplay(const std::string& stored)
{
    std::vector<std::string> types;
    EpcraContact::GetContactTypes(stored, types);
    return StringJoin(types, ", ", 0, static_cast<int>(types.size()));
}

}  // namespace

std::string DatabaseManager::ReadRecordsForListView(sqlite3* connection, std::string& sql,
                                                    const std::vector<ListedRecord>& list, const std::string& module,
                                                    std::vector<std::string>& columns, int start, int count,
                                                    GenericTreeElement& rows)
{
    sqlite3* c = Connection(connection);
    std::vector<std::string> pageIds;
    // The page's records by their own ids, exactly: the bound ids also find
    // a record whose id differs from one of them only in case, which is
    // another record and not on this page.
    std::map<std::string, bool> onPage;  // id -> selected
    for (int i = start < 0 ? 0 : start; i < static_cast<int>(list.size()) && static_cast<int>(pageIds.size()) < count;
         ++i) {
        pageIds.push_back(list[i].recordId);
        onPage[list[i].recordId] = list[i].recordIsSelected;
    }
    ReplaceInString(&sql, "RECORD_ID_SET", PlaceholderList(pageIds.size()).c_str(), -1);

    Statement select(c, sql, "ReadRecordsForListView()");
    // The placeholder list may stand in the query more than once; each copy
    // takes the page's identifiers again.
    const int placeholders = sqlite3_bind_parameter_count(select.Handle());
    for (int first = 1; !pageIds.empty() && first + static_cast<int>(pageIds.size()) - 1 <= placeholders;
         first += static_cast<int>(pageIds.size()))
        select.BindTexts(pageIds, first);

    const bool chemicals = module == "chemicals";
    const int flagsColumn = static_cast<int>(columns.size());
    int idColumn = -1;
    for (int column = 0; column < static_cast<int>(columns.size()) && idColumn < 0; ++column)
        if (Contains(columns[column], "recordId"))
            idColumn = column;
    auto readRow = [&](const StatementRow& stored) {
        const auto listed = idColumn < 0 ? onPage.end() : onPage.find(stored.Text(idColumn));
        if (idColumn >= 0 && listed == onPage.end())
            return;
        GenericTreeElement row(GENERIC_TREE_OBJECT);
        GenericTreeElement values(GENERIC_TREE_ARRAY);
        bool selected = false;
        std::string facilityName, state;
        int ehs = -1;
        for (int column = 0; column < static_cast<int>(columns.size()); ++column) {
            const std::string& name = columns[column];
            if (chemicals && Contains(name, "facilityName")) {
                facilityName = stored.Text(column);
                continue;
            }
            if (chemicals && Contains(name, "streetAddressState")) {
                state = stored.Text(column);
                continue;
            }
            if (chemicals && Contains(name, "ehs")) {
                if (!stored.IsNull(column))
                    ehs = stored.Int(column);
                continue;
            }
            std::string text = stored.Text(column);
            if (Contains(name, "contactTypes"))
                text = ContactTypesForDisplay(text);
            if (column == idColumn && listed->second)
                selected = true;
            GenericTreeElement value;
            value.SetString(text, true);
            values.PushArrayElement(value);
        }
        if (chemicals) {
            for (const std::string& text : {std::string(ehs == -1      ? ""
                                                            : ehs == 1 ? "Yes"
                                                                       : "No"),
                                            facilityName, state}) {
                GenericTreeElement value;
                value.SetString(text, true);
                values.PushArrayElement(value);
            }
        }
        const long long flags = stored.Int64(flagsColumn);
        row.SetObjectPropertyE("fieldValues", values);
        row.SetObjectPropertyB("validationErrors", (flags & 0xFF00) != 0);
        row.SetObjectPropertyB("validationWarnings", (flags & 0xFF) != 0);
        row.SetObjectPropertyB("selected", selected);
        rows.PushArrayElement(row);
    };
    return select.EachRow(readRow);
}

std::string DatabaseManager::ReadTextFieldToStringSet(sqlite3* connection, const std::string& table,
                                                      const std::string& field, std::set<std::string>& values,
                                                      const std::string* where, int emptyNumber,
                                                      const std::vector<std::string>& parameters)
{
    (void)emptyNumber;  // empty numbers are stored as NULL, which reads as ""
    sqlite3* c = Connection(connection);
    std::string sql = "SELECT " + field + " FROM " + table;
    if (where)
        sql += " " + *where;
    // Only a registered table and one of its columns may be named; "import."
    // and "deleted." tables of attached databases have the same columns.
    const size_t dot = table.find('.');
    const std::string schema = dot == std::string::npos ? "main" : table.substr(0, dot);
    const std::string bareTable = dot == std::string::npos ? table : table.substr(dot + 1);
    if ((schema != "main" && !attachedDatabases.count(schema)) || !RegisteredTableHasColumn(bareTable, field))
        return PrintError("ReadTextFieldToStringSet() unable to prepare statement " + QuotedStatementStart(sql) +
                          ", unknown table or field");
    return ReadRows(c, sql, parameters, "ReadTextFieldToStringSet()",
                    [&](const StatementRow& row) { values.insert(row.Text(0)); });
}
