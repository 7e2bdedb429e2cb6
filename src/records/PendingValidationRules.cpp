// PendingValidationRules.cpp
//
// Stand-ins for the facility and contact rules, which the validation
// subsystem supplies: until they are linked in, both records report no
// problems and only put their children in display order. Delete this file
// when the rules land (their definitions replace these).
#include "records/EpcraContact.h"
#include "records/EpcraFacility.h"
#include "util/TextHelpers.h"

void EpcraFacility::Validate(sqlite3* db, std::vector<ValidationProblem>& problems,
                             ChildRecordOrder& childOrder, const char* state, bool flag1, bool flag2)
{
    if (flag1 && flag2)
        SortChildRecords(childOrder);
}

std::string EpcraFacility::GetStateAbbreviation(sqlite3* db)
{
    return CopyStringToUpper(streetAddress.state);
}

void EpcraContact::Validate(sqlite3* db, std::vector<ValidationProblem>& problems,
                            ChildRecordOrder& childOrder, const char* state, bool flag1, bool flag2)
{
    if (flag1 && flag2)
        SortChildRecords(childOrder);
}
