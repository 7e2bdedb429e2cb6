// EpcraFacilityId.cpp
//
// JSON, name, type normalisation and columns of a facility identifier.
#include "records/EpcraFacilityId.h"

#include "util/GenericTreeElement.h"
#include "util/TextHelpers.h"

// The node is replaced by a fresh object, so anything it held before is dropped. The keys written
// here are the same keys SetFromJson reads back.
void EpcraFacilityId::GetAsJson(GenericTreeElement& node)
{
    node = GenericTreeElement(GENERIC_TREE_OBJECT);
    node.SetObjectPropertyS("parentRecordId", parentRecordId);
    node.SetObjectPropertyS("recordId", recordId);
    node.SetObjectPropertyS("type", type);
    node.SetObjectPropertyS("id", id);
    node.SetObjectPropertyS("description", description);
    node.SetObjectPropertyS("lastModified", lastModified);
}

void EpcraFacilityId::SetFromJson(GenericTreeElement& node)
{
    parentRecordId = node.O("parentRecordId").GetAsString(true);
    recordId = node.O("recordId").GetAsString(true);
    // The type goes through SetType, so a "D-U-N-S" in the JSON is stored as "Dun & Bradstreet"
    // just like a type set in code. The XML writer turns it back into "D-U-N-S".
    SetType(node.O("type").GetAsString(true));
    id = node.O("id").GetAsString(true);
    description = node.O("description").GetAsString(true);
    lastModified = node.O("lastModified").GetAsString(true);
}

void EpcraFacilityId::SetType(const std::string& kind)
{
    // The match ignores case: "d-u-n-s" becomes "Dun & Bradstreet", while "NAICS" or "DUNS" is
    // kept as given.
    type = StringsAreEqualCaseInsensitive(kind, "D-U-N-S") ? "Dun & Bradstreet" : kind;
}

std::string EpcraFacilityId::GetName() const
{
    // The joining space is added only when both parts have text. Type "NAICS" with id "325188"
    // gives "NAICS 325188". A blank type with id "123" gives "123". If both are blank, the name is
    // blank and the description is returned instead.
    const bool both = !StringIsEmptyOrWhitespace(type) && !StringIsEmptyOrWhitespace(id);
    std::string name = type + (both ? " " : "") + id;
    return StringIsEmptyOrWhitespace(name) ? description : name;
}

bool EpcraFacilityId::IsEmpty() const
{
    return StringIsEmptyOrWhitespace(type) && StringIsEmptyOrWhitespace(id) && StringIsEmptyOrWhitespace(description);
}

const std::vector<std::string>& EpcraFacilityId::GetFieldNames() const
{
    // The order of this list is the column order, and both ExtractFromDatabaseColumns and
    // BindToDatabaseColumns follow it. Adding or moving an entry means changing both of them in
    // step.
    static const std::vector<std::string> fields = {"parentRecordId TEXT", "recordId TEXT",    "type TEXT", "id TEXT",
                                                    "description TEXT",    "lastModified TEXT"};
    return fields;
}

void EpcraFacilityId::ExtractFromDatabaseColumns(SqliteStmtContainer& stmt)
{
    sqlite3_stmt* s = stmt.stmt;
    // None of these calls passes a column index, so each value lands in its column only because of
    // the line order.
    parentRecordId = ExtractStringColumnNullAsEmpty(s);
    recordId = ExtractStringColumnNullAsEmpty(s);
    // The stored type is taken as it is and does not go through SetType.
    type = ExtractStringColumnNullAsEmpty(s);
    id = ExtractStringColumnNullAsEmpty(s);
    description = ExtractStringColumnNullAsEmpty(s);
    lastModified = ExtractStringColumnNullAsEmpty(s);
}

bool EpcraFacilityId::BindToDatabaseColumns(SqliteStmtContainer& stmt)
{
    BindTextValue(stmt, parentRecordId);
    BindTextValue(stmt, recordId);
    BindTextValue(stmt, type);
    BindTextValue(stmt, id);
    BindTextValue(stmt, description);
    BindTextValue(stmt, lastModified);
    // All six values are bound before this test, so a false result does not skip any binding.
    return !parentRecordId.empty() && !recordId.empty();
}
