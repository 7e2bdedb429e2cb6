// InterimListingForExport.cpp
//
// interim: replaced by the search subsystem. Hands the export the module's
// current list until the listing state provides GetListedRecords itself.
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
    PrintMessage("GetListedRecords() received invalid module: " + module, kPrintTimePrefix);
    return _listedFallback;
}
