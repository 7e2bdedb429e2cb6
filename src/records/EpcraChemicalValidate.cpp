// EpcraChemicalValidate.cpp
//
// Stand-in for the chemical's validation rules, which live with the other
// rules: until they replace this file a chemical reports no problems, and a
// full validation only puts its storage locations and components in order.
#include "records/EpcraChemical.h"

void EpcraChemical::Validate(sqlite3* db, std::vector<ValidationProblem>& problems,
                             ChildRecordOrder& childOrder, const char* state, bool flag1, bool flag2)
{
    if (flag1 && flag2)
        SortChildRecords(childOrder);
}
