// EpcraChemicalColumns.cpp
//
// The chemical's columns in table order and their binding. The table keeps
// maxAmtLargestContainer before daysOnSite (the reverse of the members), and
// the 32 yes/no flags are stored as 0 or 1, never NULL; only 1 reads as set.
#include "records/EpcraChemical.h"

const std::vector<std::string>& EpcraChemical::GetFieldNames() const
{
    static const std::vector<std::string> fields = [] {
        std::vector<std::string> list = {"validationFlags NUM", "parentRecordId TEXT", "recordId TEXT", "chemName TEXT",
                                         "casNumber TEXT"};
        for (const std::string& tag : ChemicalPropertyTags)
            list.push_back(tag + " NUM");
        for (const std::string& hazard : HazardFieldNames)
            list.push_back(hazard + " NUM");
        for (const char* entry : {"aveAmount NUM", "aveAmountCode TEXT", "maxAmount NUM", "maxAmountCode TEXT",
                                  "maxAmtLargestContainer NUM", "daysOnSite NUM", "lastModified TEXT"})
            list.push_back(entry);
        return list;
    }();
    return fields;
}

// validationFlags has been read by the record base before this is called.
void EpcraChemical::ExtractFromDatabaseColumns(SqliteStmtContainer& stmt)
{
    sqlite3_stmt* s = stmt.stmt;
    parentRecordId = ExtractStringColumnNullAsEmpty(s);
    recordId = ExtractStringColumnNullAsEmpty(s);
    chemName = ExtractStringColumnNullAsEmpty(s);
    casNumber = ExtractStringColumnNullAsEmpty(s);
    ehs = static_cast<int8_t>(ExtractIntegerColumn(s, BOOLEAN_NO_VALUE));
    // NULL and any stored value other than 1 (a 2 from an old import) is unset.
    for (bool EpcraChemical::*property : kChemicalPropertyMembers)
        this->*property = ExtractIntegerColumn(s, 0) == 1;
    for (bool& hazard : hazards)
        hazard = ExtractIntegerColumn(s, 0) == 1;
    aveAmount = ExtractDoubleColumn(s);
    aveAmountCode = ExtractStringColumnNullAsEmpty(s);
    maxAmount = ExtractDoubleColumn(s);
    maxAmountCode = ExtractStringColumnNullAsEmpty(s);
    maxAmtLargestContainer = ExtractDoubleColumn(s);
    daysOnSite = ExtractIntegerColumn(s, EMPTY_NUMERIC_VALUE);
    lastModified = ExtractStringColumnNullAsEmpty(s);
}

// The record base has bound importDateTime and validationFlags.
bool EpcraChemical::BindToDatabaseColumns(SqliteStmtContainer& stmt)
{
    BindTextValue(stmt, parentRecordId);
    BindTextValue(stmt, recordId);
    BindTextValue(stmt, chemName);
    BindTextValue(stmt, casNumber);
    BindIntegerValue(stmt, ehs, BOOLEAN_NO_VALUE);
    for (bool EpcraChemical::*property : kChemicalPropertyMembers)
        BindIntegerValue(stmt, this->*property ? 1 : 0, BOOLEAN_NO_VALUE);
    for (bool hazard : hazards)
        BindIntegerValue(stmt, hazard ? 1 : 0, BOOLEAN_NO_VALUE);
    BindDoubleValue(stmt, aveAmount);
    BindTextValue(stmt, aveAmountCode);
    BindDoubleValue(stmt, maxAmount);
    BindTextValue(stmt, maxAmountCode);
    BindDoubleValue(stmt, maxAmtLargestContainer);
    BindIntegerValue(stmt, daysOnSite, EMPTY_NUMERIC_VALUE);
    BindTextValue(stmt, lastModified);
    return !parentRecordId.empty() && !recordId.empty();
}
