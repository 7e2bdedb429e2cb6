// DatabaseRecord.cpp
//
// The field description of the record classes: field types looked up
// through the module registry, the numeric fields that hold whole numbers,
// and the key members.
#include "records/DatabaseRecord.h"

#include "util/DomainChecks.h"
#include "util/TextHelpers.h"

const std::vector<std::string>& DatabaseRecord::GetFieldNames() const
{
    // A class that does not override this has no columns after importDateTime; all such classes
    // share this one empty list.
    static const std::vector<std::string> none;
    return none;
}

void DatabaseRecord::ClearKeys()
{
    keyField1.clear();
    keyValue1.clear();
    keyField2.clear();
    keyValue2.clear();
}

std::string DatabaseRecord::ColumnNameOfField(const std::string& entry)
{
    // "chemName TEXT" gives "chemName"; for an entry with no space, find yields npos and the whole
    // entry is returned.
    return entry.substr(0, entry.find(' '));
}

DatabaseRecord::FieldType DatabaseRecord::GetFieldType(const std::string& module, const std::string& field)
{
    for (DatabaseRecord* prototype : AllModuleClasses()) {
        // Table names match with case ignored. The first matching prototype decides: if it lacks
        // the field, the result is kFieldNotFound and later prototypes are not tried.
        if (strcmpnocase(prototype->GetTableName().c_str(), module.c_str()) != 0)
            continue;
        // The boolean and date checks come before the field list, so such a column declared as NUM
        // or TEXT still reports kFieldBoolean or kFieldDate.
        if (prototype->IsBooleanField(field))
            return kFieldBoolean;
        if (prototype->IsDateField(field))
            return kFieldDate;
        for (const std::string& entry : prototype->GetFieldNames()) {
            std::vector<std::string> pieces;
            StringSplit(entry, pieces, " ");
            // Field names must match exactly, case included. An entry that is not two words, or
            // whose type is neither TEXT nor NUM, is skipped.
            if (pieces.size() != 2 || pieces[0] != field)
                continue;
            if (pieces[1] == "TEXT")
                return kFieldText;
            if (pieces[1] == "NUM")
                return kFieldNumeric;
        }
        return kFieldNotFound;
    }
    return kFieldNotFound;
}

bool DatabaseRecord::IsIntegerField(const std::string& module, const std::string& field, const std::string& state)
{
    // Modules and states are compared exactly against these literals; any module or state not
    // listed gives false.
    if (module == "facilities")
        return field == "maxNumOccupants";
    if (module == "chemicals")
        return field == "daysOnSite";
    if (module == "stateFieldsFacilities") {
        if (state == "IN")
            return field == "number01" || field == "number02" || field == "number03";
        if (state == "NC")
            return field == "number01" || field == "number02" || field == "number03" || field == "number04";
        if (state == "NM")
            return field == "number02";
        return false;
    }
    if (module == "stateFieldsChemicals") {
        // GA is tested before IsNecState, so for GA only number02 and number04 count.
        if (state == "GA")
            return field == "number02" || field == "number04";
        if (IsNecState(state))
            return field == "number02";
    }
    return false;
}
