// ListPage.cpp
//
// One page of a listing module's found set: the page's records are cut from
// the listed records by position and their list columns read with one
// SELECT over the page's identifiers, in the module's current sort order.
#include "search/Search.h"

#include "database/DatabaseManager.h"
#include "records/EpcraChemicalTables.h"
#include "search/ListingState.h"
#include "util/TextHelpers.h"

namespace {

const std::vector<std::string>& ListColumnsOf(const std::string& module)
{
    static const std::map<std::string, std::vector<std::string>> columns = {
        {"facilities",
         {"recordId", "facilityName", "streetAddressCity", "county", "streetAddressStreet", "streetAddressState",
          "streetAddressZipcode"}},
        {"contacts", {"recordId", "lastName", "firstName", "title", "contactTypes"}},
        {"chemicals",
         {"chemicals.recordId", "chemicals.chemName", "chemicals.casNumber", "chemicals.ehs", "facilityName",
          "streetAddressState"}},
    };
    return columns.at(module);
}

}  // namespace

std::string Search::GetListPage(sqlite3* db, int& page, const std::string& viewStackRecordId, GenericTreeElement& out)
{
    if (!IsListingModule(module))
        return "Search::GetListPage() has no list for module " + module;
    const std::vector<ListedRecord>& list = GetListingState().GetListedRecords(module);
    const long long size = GetListingState().GetModulePageSize(module);
    const long long count = static_cast<long long>(list.size());

    if (!viewStackRecordId.empty()) {
        for (long long i = 0; i < count; ++i) {
            if (list[i].recordId == viewStackRecordId) {
                page = static_cast<int>(i / size);
                break;
            }
        }
    }
    long long start = static_cast<long long>(page) * size;
    if (start == 0 && count == 0) {
        page = 0;
        return "ok";
    }
    if (start < 0 || start >= count) {
        page = 0;
        start = 0;
    }

    std::vector<std::string> columns = ListColumnsOf(module);
    std::string sql = "SELECT " + StringJoin(columns, ", ");
    // A chemical is listed once, with the one facility its exports name.
    if (module == "chemicals")
        sql += std::string(", chemicals.validationFlags FROM ") + kChemicalsWithTheirFacility +
            " WHERE chemicals.recordId in RECORD_ID_SET ";
    else
        sql += ", validationFlags FROM " + module + " WHERE recordId in RECORD_ID_SET ";
    sql += GetOrderByFieldsClause();
    return gDB.ReadRecordsForListView(db, sql, list, module, columns, static_cast<int>(start), static_cast<int>(size),
                                      out);
}
