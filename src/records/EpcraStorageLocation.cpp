// EpcraStorageLocation.cpp
//
// The storage location's JSON, its columns and their binding, its emptiness
// test and the storage type's spelling for the XML submission file. Text
// columns read NULL as the empty text; an unset amount is stored as NULL.
#include "records/EpcraStorageLocation.h"

#include <utility>

#include "util/GenericTreeElement.h"
#include "util/TextHelpers.h"

void EpcraStorageLocation::GetAsJson(GenericTreeElement& node)
{
    // Assigning a fresh object drops whatever node held before, so the output has exactly these
    // eight keys, and facilityRecordId is never among them.
    node = GenericTreeElement(GENERIC_TREE_OBJECT);
    node.SetObjectPropertyS("parentRecordId", parentRecordId);
    node.SetObjectPropertyS("recordId", recordId);
    node.SetObjectPropertyS("locationDescription", locationDescription);
    node.SetObjectPropertyS("storageType", storageType);
    node.SetObjectPropertyS("pressure", pressure);
    node.SetObjectPropertyS("temperature", temperature);
    // The amount is nested as its own object, built by EpcraAmount, rather than flattened into
    // unit and number keys as the table columns are.
    GenericTreeElement amountNode;
    amount.GetAsJson(amountNode);
    node.SetObjectPropertyE("amount", std::move(amountNode));
    node.SetObjectPropertyS("lastModified", lastModified);
}

void EpcraStorageLocation::SetFromJson(GenericTreeElement& node)
{
    parentRecordId = node.O("parentRecordId").GetAsString(true);
    recordId = node.O("recordId").GetAsString(true);
    locationDescription = node.O("locationDescription").GetAsString(true);
    storageType = node.O("storageType").GetAsString(true);
    pressure = node.O("pressure").GetAsString(true);
    temperature = node.O("temperature").GetAsString(true);
    // The nested amount object is handed to EpcraAmount to read, mirroring GetAsJson.
    amount.SetFromJson(node.O("amount"));
    lastModified = node.O("lastModified").GetAsString(true);
}

std::string EpcraStorageLocation::GetName() const
{
    // A description of only spaces counts as none: "  " with type "Steel drum" gives "Steel drum",
    // and the result is empty when both are blank.
    return StringIsEmptyOrWhitespace(locationDescription) ? storageType : locationDescription;
}

bool EpcraStorageLocation::IsEmpty() const
{
    // The unit and both identifiers are not looked at, so a row holding only the unit "pounds"
    // with amount 0 still counts as empty.
    return StringIsEmptyOrWhitespace(locationDescription) && StringIsEmptyOrWhitespace(storageType) &&
        StringIsEmptyOrWhitespace(pressure) && StringIsEmptyOrWhitespace(temperature) &&
        (amount.amount == 0.0 || amount.amount == EMPTY_NUMERIC_VALUE);
}

const std::vector<std::string>& EpcraStorageLocation::GetFieldNames() const
{
    // Nine columns, with the unit before the number; ExtractFromDatabaseColumns and
    // BindToDatabaseColumns walk the members in this same order.
    static const std::vector<std::string> fields = {
        "parentRecordId TEXT", "recordId TEXT", "locationDescription TEXT",
        "storageType TEXT",    "pressure TEXT", "temperature TEXT",
        "amountUnits TEXT",    "amount NUM",    "lastModified TEXT",
    };
    return fields;
}

void EpcraStorageLocation::ExtractFromDatabaseColumns(SqliteStmtContainer& stmt)
{
    // The calls name no column, so their sequence is what pairs them with the columns of
    // GetFieldNames; keep the two lists in step.
    sqlite3_stmt* s = stmt.stmt;
    parentRecordId = ExtractStringColumnNullAsEmpty(s);
    recordId = ExtractStringColumnNullAsEmpty(s);
    locationDescription = ExtractStringColumnNullAsEmpty(s);
    storageType = ExtractStringColumnNullAsEmpty(s);
    pressure = ExtractStringColumnNullAsEmpty(s);
    temperature = ExtractStringColumnNullAsEmpty(s);
    amount.unit = ExtractStringColumnNullAsEmpty(s);
    amount.amount = ExtractDoubleColumn(s);
    lastModified = ExtractStringColumnNullAsEmpty(s);
}

bool EpcraStorageLocation::BindToDatabaseColumns(SqliteStmtContainer& stmt)
{
    BindTextValue(stmt, parentRecordId);
    BindTextValue(stmt, recordId);
    BindTextValue(stmt, locationDescription);
    BindTextValue(stmt, storageType);
    BindTextValue(stmt, pressure);
    BindTextValue(stmt, temperature);
    BindTextValue(stmt, amount.unit);
    BindDoubleValue(stmt, amount.amount);
    BindTextValue(stmt, lastModified);
    // The identifiers are checked only after all nine values are bound, so the statement is
    // complete either way and the caller decides what false means.
    return !parentRecordId.empty() && !recordId.empty();
}

std::string EpcraStorageLocation::GetStorageTypeForXmlExport() const
{
    static const struct {
        const char* pickListSpelling;
        const char* xmlSpelling;
    } kXmlStorageTypes[] = {
        {"Fiber drum", "Fiber Drum"},
        {"Outside storage pile", "Outside Storage Pile"},
        {"Steel drum", "Steel Drum"},
    };
    // Matching ignores case, so "STEEL DRUM" becomes "Steel Drum"; any other type, such as "Tank",
    // is returned exactly as stored.
    for (const auto& type : kXmlStorageTypes)
        if (StringsAreEqualCaseInsensitive(storageType, type.pickListSpelling))
            return type.xmlSpelling;
    return storageType;
}
