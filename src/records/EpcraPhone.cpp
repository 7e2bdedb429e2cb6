// EpcraPhone.cpp
//
// JSON, name and columns of a phone record.
#include "records/EpcraPhone.h"

#include "util/GenericTreeElement.h"
#include "util/TextHelpers.h"

void EpcraPhone::GetAsJson(GenericTreeElement& node)
{
    node = GenericTreeElement(GENERIC_TREE_OBJECT);
    node.SetObjectPropertyS("parentRecordId", parentRecordId);
    node.SetObjectPropertyS("recordId", recordId);
    node.SetObjectPropertyS("phoneNumber", phoneNumber);
    node.SetObjectPropertyS("phoneType", phoneType);
    node.SetObjectPropertyS("lastModified", lastModified);
}

void EpcraPhone::SetFromJson(GenericTreeElement& node)
{
    parentRecordId = node.O("parentRecordId").GetAsString(true);
    recordId = node.O("recordId").GetAsString(true);
    phoneNumber = node.O("phoneNumber").GetAsString(true);
    phoneType = node.O("phoneTypeCode").GetAsString(true);
    lastModified = node.O("lastModified").GetAsString(true);
}

std::string EpcraPhone::GetName() const
{
    // The space is added only when both parts have text. "Business" with "555-0100" gives
    // "Business 555-0100", and a number alone gives just "555-0100". Unlike a facility id's name,
    // there is no fallback, so a blank phone gives blank text.
    const bool both = !StringIsEmptyOrWhitespace(phoneType) && !StringIsEmptyOrWhitespace(phoneNumber);
    return phoneType + (both ? " " : "") + phoneNumber;
}

bool EpcraPhone::IsEmpty() const
{
    return StringIsEmptyOrWhitespace(phoneType) && StringIsEmptyOrWhitespace(phoneNumber);
}

const std::vector<std::string>& EpcraPhone::GetFieldNames() const
{
    // Unlike a mixture component, a phone keeps lastModified as a column.
    static const std::vector<std::string> fields = {"parentRecordId TEXT", "recordId TEXT", "phoneNumber TEXT",
                                                    "phoneType TEXT", "lastModified TEXT"};
    return fields;
}

void EpcraPhone::ExtractFromDatabaseColumns(SqliteStmtContainer& stmt)
{
    // No column index is passed, so the order of these five lines must match GetFieldNames.
    parentRecordId = ExtractStringColumn(stmt.stmt);
    recordId = ExtractStringColumn(stmt.stmt);
    phoneNumber = ExtractStringColumn(stmt.stmt);
    phoneType = ExtractStringColumn(stmt.stmt);
    lastModified = ExtractStringColumn(stmt.stmt);
}

bool EpcraPhone::BindToDatabaseColumns(SqliteStmtContainer& stmt)
{
    BindTextValue(stmt, parentRecordId);
    BindTextValue(stmt, recordId);
    BindTextValue(stmt, phoneNumber);
    BindTextValue(stmt, phoneType);
    BindTextValue(stmt, lastModified);
    // Binding of all five values happens whatever this test returns.
    return !parentRecordId.empty() && !recordId.empty();
}
