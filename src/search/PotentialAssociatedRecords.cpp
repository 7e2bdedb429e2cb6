// PotentialAssociatedRecords.cpp
//
// The candidates of the dialog that links contacts to a facility, facilities
// to a contact, or picks a facility for a chemical: read once as rows of
// display texts, then filtered in memory by the words the user types.
#include "search/Search.h"

#include "database/DatabaseManager.h"
#include "database/SqliteRows.h"
#include "records/EpcraContact.h"
#include "util/GenericTreeElement.h"
#include "util/TextCompare.h"
#include "util/TextHelpers.h"
#include "util/TextNames.h"

namespace {

constexpr int kMaxCandidateRowsShown = 100;

// One allowed pairing: candidates of the listing module for a record of the
// active module; excludeLinked names the link column whose rows for the
// record are left out in the single-record modes.
struct CandidatePairing {
    const char* listingModule;
    const char* activeModule;
    const char* excludeLinked;
};

const CandidatePairing kPairings[] = {
    {"contacts", "facilities",
     "WHERE ( recordId NOT IN ( SELECT contactRecordId from ContactLinks where facilityRecordId = ? ) ) "},
    {"facilities", "contacts",
     "WHERE ( recordId NOT IN ( SELECT facilityRecordId from ContactLinks where contactRecordId = ? ) ) "},
    {"facilities", "chemicals", nullptr},
};

// The display columns of each listing module; rows come in the module's
// default list order.
const char kContactsSelect[] = "SELECT recordId, lastName, firstName, title, contactTypes FROM Contacts ";
const char kFacilitiesSelect[] =
    "SELECT recordId, facilityName, streetAddressCity, county, streetAddressStreet, streetAddressState, "
    "streetAddressZipcode FROM Facilities ";

// Lower-cased first, then folded, as the filter compares.
std::string FoldForCandidateSearch(const std::string& text)
{
    return RemoveDiacriticalMarks(CopyStringToLower(text));
}

}  // namespace

std::string Search::GetPotentialAssociatedRecords(sqlite3* db, const std::string& listingModule,
                                                  const std::string& activeModule, const std::string& selectedRecordId,
                                                  const std::string& mode, std::vector<std::vector<std::string>>& rows)
{
    if (listingModule != "contacts" && listingModule != "facilities")
        return PrintError("Search::GetPotentialAssociatedRecords() got invalid listing module: " + listingModule);
    const CandidatePairing* pairing = nullptr;
    for (const CandidatePairing& candidate : kPairings)
        if (listingModule == candidate.listingModule && activeModule == candidate.activeModule)
            pairing = &candidate;
    if (!pairing)
        return PrintError("Search::GetPotentialAssociatedRecords() got invalid listing module / activeModule pair: " +
                          listingModule + ", " + activeModule);

    const bool contacts = listingModule == "contacts";
    std::string sql = contacts ? kContactsSelect : kFacilitiesSelect;
    std::vector<std::string> parameters;
    if (pairing->excludeLinked && (mode == "individual" || mode == "details")) {
        sql += pairing->excludeLinked;
        parameters.push_back(selectedRecordId);
    }
    sql += " " + GetOrderByFieldsClause(listingModule, "", "", nullptr);
    std::vector<std::string> types;
    return ReadRows(gDB.Connection(db), sql, parameters, "Search::GetPotentialAssociatedRecords()",
                    [&](const StatementRow& row) {
                        std::vector<std::string> texts;
                        const int columns = row.Count();
                        texts.reserve(columns);
                        for (int i = 0; i < columns; ++i)
                            texts.push_back(row.Text(i));
                        if (contacts) {
                            types.clear();
                            EpcraContact::GetContactTypes(texts[4], types);
                            texts[4] = StringJoin(types, ", ", 0, -1);
                        }
                        rows.push_back(std::move(texts));
                    });
}

int Search::SearchPotentialAssociatedRecords(const std::vector<std::vector<std::string>>& rows,
                                             const std::string& searchText, GenericTreeElement& records)
{
    std::vector<std::string> words;
    StringSplit(RemoveDiacriticalMarks(CopyAndTrimString(CopyStringToLower(searchText))), words, " ");
    if (words.size() == 1 && words[0].empty())
        words.clear();

    int matching = 0;
    std::vector<std::string> folded;
    for (const std::vector<std::string>& row : rows) {
        folded.clear();
        for (size_t i = 1; i < row.size(); ++i)
            folded.push_back(FoldForCandidateSearch(row[i]));
        bool matches = true;
        for (const std::string& word : words) {
            bool found = false;
            for (const std::string& column : folded)
                if (column.find(word) != std::string::npos) {
                    found = true;
                    break;
                }
            if (!found) {
                matches = false;
                break;
            }
        }
        if (!matches)
            continue;
        if (++matching > kMaxCandidateRowsShown)
            continue;
        GenericTreeElement columns;
        columns.SetFromStringArray(row);
        records.PushArrayElement(columns);
    }
    return matching;
}
