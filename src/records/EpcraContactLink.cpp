// EpcraContactLink.cpp
//
// JSON and columns of a contact link.
#include "records/EpcraContactLink.h"

#include "util/GenericTreeElement.h"

// Rebuilds the node as a fresh object, so nothing from an earlier value survives, and writes the
// three ids under the same keys SetFromJson reads back.
void EpcraContactLink::GetAsJson(GenericTreeElement& node)
{
    node = GenericTreeElement(GENERIC_TREE_OBJECT);
    node.SetObjectPropertyS("linkId", linkId);
    node.SetObjectPropertyS("contactRecordId", contactRecordId);
    node.SetObjectPropertyS("facilityRecordId", facilityRecordId);
}

void EpcraContactLink::SetFromJson(GenericTreeElement& node)
{
    linkId = node.O("linkId").GetAsString(true);
    contactRecordId = node.O("contactRecordId").GetAsString(true);
    facilityRecordId = node.O("facilityRecordId").GetAsString(true);
}

const std::vector<std::string>& EpcraContactLink::GetFieldNames() const
{
    // The column order here must match the order ExtractFromDatabaseColumns reads and
    // BindToDatabaseColumns binds: linkId, contactRecordId, facilityRecordId.
    static const std::vector<std::string> fields = {"linkId TEXT", "contactRecordId TEXT", "facilityRecordId TEXT"};
    return fields;
}

void EpcraContactLink::ExtractFromDatabaseColumns(SqliteStmtContainer& stmt)
{
    // Successive calls on the same statement take successive columns, so these three lines follow
    // the GetFieldNames order.
    linkId = ExtractStringColumn(stmt.stmt);
    contactRecordId = ExtractStringColumn(stmt.stmt);
    facilityRecordId = ExtractStringColumn(stmt.stmt);
}

bool EpcraContactLink::BindToDatabaseColumns(SqliteStmtContainer& stmt)
{
    BindTextValue(stmt, linkId);
    BindTextValue(stmt, contactRecordId);
    BindTextValue(stmt, facilityRecordId);
    // All three values are bound even when one is empty; the result only reports whether the link
    // is complete.
    return !linkId.empty() && !contactRecordId.empty() && !facilityRecordId.empty();
}
