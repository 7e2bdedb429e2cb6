// ReplyBuilders.cpp
//
// JSON values that several replies carry: the saved searches, the counts of
// the values in use for menu fields, and the record totals of the three
// listing modules (from the relationship cache's row counts).
#include "app/InvoraApplication.h"

#include "database/Cache.h"
#include "database/DatabaseManager.h"

void InvoraApplication::GetSavedSearchesAsJson(GenericTreeElement& out)
{
    out = GenericTreeElement(GENERIC_TREE_ARRAY);
    for (Search& search : _savedSearches) {
        GenericTreeElement node;
        search.GetAsJson(node);
        out.PushArrayElement(node);
    }
}

void InvoraApplication::GetMenuValueCountsAsJson(GenericTreeElement& out, const std::vector<MenuValueCounts>& counts)
{
    out = GenericTreeElement(GENERIC_TREE_ARRAY);
    for (const MenuValueCounts& field : counts) {
        GenericTreeElement node;
        field.GetAsJson(node);
        out.PushArrayElement(node);
    }
}

std::string InvoraApplication::GetTotalRecordsAsJson(GenericTreeElement& out)
{
    out = GenericTreeElement(GENERIC_TREE_OBJECT);
    for (const char* module : {"facilities", "contacts", "chemicals"}) {
        int count = 0;
        const std::string status = Cache::GetRecordCount(gDB.db, module, &count);
        if (status != "ok")
            return status;
        out.SetObjectPropertyI(module, count);
    }
    return "ok";
}
