// DatabaseSettingsRecord.cpp
//
// JSON, columns and tree of the settings record.
#include "records/DatabaseSettingsRecord.h"

void DatabaseSettingsRecord::Changed()
{
    // Binding writes json, not jsonTree, so edits to the tree are lost on save unless this runs
    // first.
    json = jsonTree.GetAsJson(0);
}

void DatabaseSettingsRecord::GetAsJson(GenericTreeElement& node)
{
    node = GenericTreeElement(GENERIC_TREE_OBJECT);
    node.SetObjectPropertyS("type", type);
    node.SetObjectPropertyS("id", id);
    node.SetObjectPropertyS("json", json);
}

void DatabaseSettingsRecord::SetFromJson(GenericTreeElement& node)
{
    type = node.O("type").GetAsString(true);
    id = node.O("id").GetAsString(true);
    json = node.O("json").GetAsString(true);
}

const std::vector<std::string>& DatabaseSettingsRecord::GetFieldNames() const
{
    // The column order must match the order of extraction and binding: type, id, json.
    static const std::vector<std::string> fields = {"type TEXT", "id TEXT", "json TEXT"};
    return fields;
}

void DatabaseSettingsRecord::ExtractFromDatabaseColumns(SqliteStmtContainer& stmt)
{
    type = ExtractStringColumn(stmt.stmt);
    id = ExtractStringColumn(stmt.stmt);
    json = ExtractStringColumn(stmt.stmt);
    // An empty json leaves jsonTree holding whatever it held before.
    if (json.empty())
        return;
    // Only the first character picks the parse, so text starting with a space before "[" is parsed
    // as an object.
    if (json[0] == '[')
        jsonTree.ParseJsonStringToArray(json);
    else
        jsonTree.ParseJsonStringToObject(json);
}

bool DatabaseSettingsRecord::BindToDatabaseColumns(SqliteStmtContainer& stmt)
{
    BindTextValue(stmt, type);
    BindTextValue(stmt, id);
    BindTextValue(stmt, json);
    // All three values are bound in any case; the result only reports whether type is set.
    return !type.empty();
}
