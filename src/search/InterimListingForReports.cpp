// InterimListingForReports.cpp
//
// interim: replaced by the search subsystem. The listed records of a
// listing module, as the exports read their selection.

#include "app/InvoraApplication.h"

#include "util/Log.h"

std::vector<ListedRecord>& InvoraApplication::GetListedRecords(const std::string& module)
{
    if (module == "facilities")
        return _listedFacilities;
    if (module == "contacts")
        return _listedContacts;
    if (module == "chemicals")
        return _listedChemicals;
    PrintMessage("GetListedRecords() received invalid module: " + module, 0);
    return _listedFallback;
}
