// SearchReplyParts.cpp
//
// Two reply parts of the search operations: the record totals, answered
// from the cache's row counts, and the list of saved searches.
#include "app/InvoraApplication.h"

#include "database/Cache.h"
#include "database/DatabaseManager.h"

std::string InvoraApplication::GetTotalRecordsAsJson(GenericTreeElement& out)
{
    out = GenericTreeElement(GENERIC_TREE_OBJECT);
    for (const char* table : {"facilities", "contacts", "chemicals"}) {
        int count = 0;
        const std::string status = Cache::GetRecordCount(gDB.db, table, &count);
        if (status != "ok")
            return status;
        out.SetObjectPropertyI(table, count);
    }
    return "ok";
}

void InvoraApplication::GetSavedSearchesAsJson(GenericTreeElement& out)
{
    out = GenericTreeElement(GENERIC_TREE_ARRAY);
    for (Search& search : _savedSearches) {
        GenericTreeElement json;
        search.GetAsJson(json);
        out.PushArrayElement(json);
    }
}
