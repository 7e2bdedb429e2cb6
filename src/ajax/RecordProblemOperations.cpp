// RecordProblemOperations.cpp
//
// A record's validation problems for the record view, the hand-off of
// "GetRecordDetails", and the candidate list of the dialog that links
// contacts and facilities: filled from the database once, filtered in memory
// as the user types, released when the dialog closes.
#include "ajax/AjaxOperations.h"

#include "app/AjaxActions.h"
#include "app/InvoraApplication.h"
#include "records/DatabaseRecordHolder.h"
#include "validation/ValidationFieldChecks.h"

namespace {

// Answers the association dialog from the in-memory candidate list alone, without touching the
// database. totalRecords is the size of the whole cached list and numRecordsMatching the count
// that SearchPotentialAssociatedRecords returns for searchText, so a list of 40 candidates of
// which 3 match gives 40 and 3.
void AddPotentialAssociatedRecords(GenericTreeElement& actions, const std::string& searchText)
{
    GenericTreeElement records(GENERIC_TREE_ARRAY);
    const int matching =
        Search::SearchPotentialAssociatedRecords(gQVF._potentialAssociatedRecords, searchText, records);
    GenericTreeElement pageInfo(GENERIC_TREE_OBJECT);
    pageInfo.SetObjectPropertyS("searchText", searchText);
    pageInfo.SetObjectPropertyI("totalRecords", static_cast<long long>(gQVF._potentialAssociatedRecords.size()));
    pageInfo.SetObjectPropertyI("numRecordsMatching", matching);
    pageInfo.SetObjectPropertyE("records", records);
    AddAction(actions, "potential-associated-records", "pageInfo", &pageInfo);
}

}  // namespace

// Reads the record that the client's selectedRecord names and runs its validation against the
// record's own state. It replies with the problems, that state, and the module and selected record
// as they were sent. A failed read or validation is reported as a "show-error" action, yet the
// handler still returns true.
bool HandleGetRecordValidationProblems(const std::string&, GenericTreeElement& request, GenericTreeElement& actions)
{
    const std::string module = request.O("module").GetAsString(true);
    ListedRecord listed;
    listed.SetFromJson(request.O("selectedRecord"));
    // An unknown module fails in the holder before any SQL is made.
    DatabaseRecordHolder holder(module, listed);
    std::string status = holder.Read(nullptr, true);
    if (status != "ok") {
        AddShowErrorAction(actions, "GetRecordValidationProblems() failed in Read(): " + status, nullptr, true);
        return true;
    }
    DatabaseRecord* record = holder.GetRecord();
    // Passed to UpdateValidationFlags as the state to validate for, and sent in the reply as
    // stateAbbreviation.
    const std::string state = record->GetStateAbbreviation(nullptr);
    std::vector<DatabaseRecord::ValidationProblem> problems;
    // Filled by UpdateValidationFlags and sent in the same action as "miniListRecordIdOrder".
    ChildRecordOrder childOrder;
    status = record->UpdateValidationFlags(nullptr, problems, childOrder, state.c_str(), true);
    if (status != "ok") {
        AddShowErrorAction(actions, "GetRecordValidationProblems() failed in UpdateValidationFlags(): " + status,
                           nullptr, true);
        return true;
    }
    GenericTreeElement result(GENERIC_TREE_OBJECT);
    GenericTreeElement node;
    ValidationFieldChecks::GetValidationProblemsAsJson(problems, node);
    result.SetObjectPropertyE("problems", node);
    result.SetObjectPropertyS("stateAbbreviation", state);
    result.SetObjectPropertyS("module", module);
    GenericTreeElement selected;
    listed.GetAsJson(selected);
    result.SetObjectPropertyE("selectedRecord", selected);
    GenericTreeElement order;
    ValidationFieldChecks::GetMiniListRecordIdOrderAsJson(childOrder, order);
    AddAction(actions, "record-validation-problems", "validationProblems", &result, "miniListRecordIdOrder", &order);
    return true;
}

// Fills gQVF._potentialAssociatedRecords from the database once. Later searches filter that list
// and the dispose operation frees it. In "selected" mode the selection count is taken from the
// active search's module, not from listingModule. When nothing is selected, the reply is
// "no-records-are-selected" and no query is made.
bool HandleListPotentialAssociatedRecords(const std::string&, GenericTreeElement& request, GenericTreeElement& actions)
{
    const std::string listingModule = request.O("listingModule").GetAsString(true);
    const std::string activeModule = request.O("activeModule").GetAsString(true);
    const std::string selectedRecordId = request.O("selectedRecordId").GetAsString(true);
    const std::string mode = request.O("mode").GetAsString(true);
    if (mode == "selected" && gQVF.GetTotalSelectedRecords(gQVF._activeSearch.module) == 0) {
        AddAction(actions, "no-records-are-selected");
        return false;
    }
    const std::string status = Search::GetPotentialAssociatedRecords(
        nullptr, listingModule, activeModule, selectedRecordId, mode, gQVF._potentialAssociatedRecords);
    if (status != "ok") {
        AddShowErrorAction(actions,
                           "ListPotentialAssociatedRecords failed in GetPotentialAssociatedRecords(): " + status,
                           nullptr, true);
        return false;
    }
    // The first view of a freshly filled list uses empty search text.
    AddPotentialAssociatedRecords(actions, "");
    return true;
}

// Works only on the list that the last ListPotentialAssociatedRecords left behind. After a
// dispose, or after GetListPage clears the list, the reply's totalRecords is 0.
bool HandleSearchPotentialAssociatedRecords(const std::string&, GenericTreeElement& request,
                                            GenericTreeElement& actions)
{
    AddPotentialAssociatedRecords(actions, request.O("searchText").GetAsString(true));
    return true;
}

bool HandleDisposePotentialAssociatedRecords(const std::string&, GenericTreeElement&, GenericTreeElement& actions)
{
    // Swapping with an empty temporary frees the vector's storage as well as its rows; clear()
    // would keep the capacity allocated.
    std::vector<std::vector<std::string>>().swap(gQVF._potentialAssociatedRecords);
    AddAction(actions, "none");
    return true;
}

// Returns true whatever the details call adds to the actions.
bool HandleGetRecordDetails(const std::string&, GenericTreeElement& request, GenericTreeElement& actions)
{
    gQVF.HanldeAjaxRequestGetRecordDetails(request, actions);
    return true;
}
