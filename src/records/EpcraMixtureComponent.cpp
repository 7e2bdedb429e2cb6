// EpcraMixtureComponent.cpp
//
// The mixture component's JSON, its columns and their binding, and its
// emptiness test. Text columns read NULL as the empty text; an unanswered
// ehs and an unset percentage are stored as NULL.
#include "records/EpcraMixtureComponent.h"

#include <utility>

#include "util/GenericTreeElement.h"
#include "util/TextHelpers.h"

void EpcraMixtureComponent::GetAsJson(GenericTreeElement& node)
{
    node = GenericTreeElement(GENERIC_TREE_OBJECT);
    node.SetObjectPropertyS("parentRecordId", parentRecordId);
    node.SetObjectPropertyS("recordId", recordId);
    node.SetObjectPropertyS("componentName", componentName);
    node.SetObjectPropertyS("casNumber", casNumber);
    node.SetObjectPropertyI("ehs", ehs);
    node.SetObjectPropertyS("maxAmountCode", maxAmountCode);
    // The percentage is turned into its own object by its own GetAsJson and stored as a nested
    // property, moved to avoid a copy.
    GenericTreeElement percentageNode;
    componentPercentage.GetAsJson(percentageNode);
    node.SetObjectPropertyE("componentPercentage", std::move(percentageNode));
    node.SetObjectPropertyS("lastModified", lastModified);
}

void EpcraMixtureComponent::SetFromJson(GenericTreeElement& node)
{
    parentRecordId = node.O("parentRecordId").GetAsString(true);
    recordId = node.O("recordId").GetAsString(true);
    componentName = node.O("componentName").GetAsString(true);
    casNumber = node.O("casNumber").GetAsString(true);
    // The integer is narrowed to int8_t. The header gives 1, 0 and -1 as the expected values.
    ehs = static_cast<int8_t>(node.O("ehs").GetAsInteger());
    maxAmountCode = node.O("maxAmountCode").GetAsString(true);
    // The nested percentage object is read back by its own SetFromJson.
    componentPercentage.SetFromJson(node.O("componentPercentage"));
    lastModified = node.O("lastModified").GetAsString(true);
}

std::string EpcraMixtureComponent::GetName() const
{
    // A component with no name but CAS number "7664-93-9" is named "7664-93-9". A blank name and a
    // blank CAS number give the blank CAS text.
    return StringIsEmptyOrWhitespace(componentName) ? casNumber : componentName;
}

bool EpcraMixtureComponent::IsEmpty() const
{
    // A percentage of 0 counts as having no percentage, the same as unset. A row with only a 12.5
    // percentage is therefore not empty.
    const double percentage = componentPercentage.componentPercentage;
    return StringIsEmptyOrWhitespace(componentName) && StringIsEmptyOrWhitespace(casNumber) &&
        StringIsEmptyOrWhitespace(maxAmountCode) && (percentage == 0.0 || percentage == EMPTY_NUMERIC_VALUE);
}

const std::vector<std::string>& EpcraMixtureComponent::GetFieldNames() const
{
    // The percentage fills two columns, weightOrVolume then the value, and lastModified has no
    // column. Extraction and binding follow this order.
    static const std::vector<std::string> fields = {
        "parentRecordId TEXT",
        "recordId TEXT",
        "componentName TEXT",
        "casNumber TEXT",
        "ehs NUM",
        "maxAmountCode TEXT",
        "componentPercentageWeightOrVolume TEXT",
        "componentPercentagePercentage NUM",
    };
    return fields;
}

void EpcraMixtureComponent::ExtractFromDatabaseColumns(SqliteStmtContainer& stmt)
{
    sqlite3_stmt* s = stmt.stmt;
    parentRecordId = ExtractStringColumnNullAsEmpty(s);
    recordId = ExtractStringColumnNullAsEmpty(s);
    componentName = ExtractStringColumnNullAsEmpty(s);
    casNumber = ExtractStringColumnNullAsEmpty(s);
    // The second argument is the value used for a NULL column, so an ehs stored as NULL comes back
    // as -1.
    ehs = static_cast<int8_t>(ExtractIntegerColumn(s, BOOLEAN_NO_VALUE));
    maxAmountCode = ExtractStringColumnNullAsEmpty(s);
    componentPercentage.weightOrVolume = ExtractStringColumnNullAsEmpty(s);
    componentPercentage.componentPercentage = ExtractDoubleColumn(s);
}

bool EpcraMixtureComponent::BindToDatabaseColumns(SqliteStmtContainer& stmt)
{
    BindTextValue(stmt, parentRecordId);
    BindTextValue(stmt, recordId);
    BindTextValue(stmt, componentName);
    BindTextValue(stmt, casNumber);
    // Passing BOOLEAN_NO_VALUE here is what lets an unanswered ehs be stored as NULL rather than
    // as -1.
    BindIntegerValue(stmt, ehs, BOOLEAN_NO_VALUE);
    BindTextValue(stmt, maxAmountCode);
    BindTextValue(stmt, componentPercentage.weightOrVolume);
    BindDoubleValue(stmt, componentPercentage.componentPercentage);
    // Every value is bound before this test, so a false result binds the same columns.
    return !parentRecordId.empty() && !recordId.empty();
}
