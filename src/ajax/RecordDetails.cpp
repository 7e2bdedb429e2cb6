// RecordDetails.cpp
//
// "GetRecordDetails": one record for the record view with its fresh
// validation problems, child order, place in its found set and linked
// records. It can first follow a facility's problem to the chemical or
// contact behind it, or move from a chemical to its facility, and it creates
// the child rows every facility must have before showing one.
#include "app/InvoraApplication.h"

#include <utility>

#include "app/AjaxActions.h"
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteRows.h"
#include "database/Transactions.h"
#include "records/DatabaseRecordHolder.h"
#include "validation/ValidationFieldChecks.h"
#include "util/Log.h"

namespace {

using ValidationProblem = DatabaseRecord::ValidationProblem;

// The one reply of a failure whose cause goes to the log only.
void AddRecordDetailsFailed(GenericTreeElement& actions, const std::string& logMessage)
{
    PrintError(logMessage);
    GenericTreeElement message;
    message.SetString("Unable to access the record.", true);
    AddAction(actions, "get-record-details-failed", "message", &message);
}

// The problem of the shown record that is the followed facility problem, as
// the record itself reports it; -1 when none is.
int IndexOfEqualProblem(const std::vector<ValidationProblem>& problems, const ValidationProblem& wanted)
{
    for (size_t i = 0; i < problems.size(); ++i) {
        const ValidationProblem& p = problems[i];
        if (p.submodule == wanted.submodule && p.submoduleItemIndex == wanted.submoduleItemIndex &&
            p.fieldName == wanted.fieldName && p.customText == wanted.customText && p.flags == wanted.flags &&
            p.specialType == wanted.specialType)
            return static_cast<int>(i);
    }
    return -1;
}

// Where a followed facility problem leads: the module shown, the child list
// of the facility that names the record, and the message of a bad position.
struct ProblemTarget {
    const char* module;
    const char* badIndexMessage;
};

const ProblemTarget kProblemTargets[] = {
    {"chemicals", "GetRecordDetails invalid facility chemical index: "},
    {"contacts", "GetRecordDetails invalid facility contact index: "},
};

// Whether the facility row exists: child rows are never made for a facility
// that is unknown or was deleted.
std::string FacilityExists(const std::string& facilityId, bool& exists)
{
    exists = false;
    return ReadRows(gDB.db, "SELECT 1 FROM Facilities WHERE recordId = ?", {facilityId}, "GetRecordDetails",
                    [&](sqlite3_stmt*) { exists = true; });
}

}  // namespace

void InvoraApplication::HanldeAjaxRequestGetRecordDetails(GenericTreeElement& request, GenericTreeElement& actions)
{
    std::string module = request.O("module").GetAsString(true);
    int problemIndex = static_cast<int>(request.O("validationProblemIndex").GetAsInteger());
    ListedRecord selectedRecord;
    selectedRecord.SetFromJson(request.O("selectedRecord"));
    const ListedRecord requestedRecord = selectedRecord;
    const std::string relation = request.O("relation").GetAsString(true);
    std::string parentModule = request.O("parentModuleToSetFoundSet").GetAsString(true);
    std::string parentRecordId = request.O("parentRecordIdToSetFoundSet").GetAsString(true);

    // The module names a table in every later statement: only the record
    // classes' own modules are read.
    if (!DatabaseRecordHolder::GetModuleGenerator(module)) {
        AddRecordDetailsFailed(actions, "GetRecordDetails unknown module: " + module);
        return;
    }

    ValidationProblem selectedProblem;
    std::string stateAbbreviation;
    if (module == "facilities" && problemIndex != -1) {
        DatabaseRecordHolder facilityHolder(module, selectedRecord);
        std::string status = facilityHolder.Read(nullptr, true);
        if (status != "ok") {
            AddShowErrorAction(actions, "GetRecordDetails failed in Read(): " + status, nullptr, true);
            return;
        }
        DatabaseRecord* facility = facilityHolder.GetRecord();
        stateAbbreviation = facility->GetStateAbbreviation(nullptr);
        std::vector<ValidationProblem> problems;
        ChildRecordOrder childOrder;
        status = facility->UpdateValidationFlags(nullptr, problems, childOrder, stateAbbreviation.c_str(), true);
        if (status != "ok") {
            AddShowErrorAction(actions, "GetRecordDetails failed in UpdateValidationFlags(): " + status, nullptr, true);
            return;
        }
        if (problemIndex < 0 || problemIndex >= static_cast<int>(problems.size())) {
            AddShowErrorAction(
                actions, "GetRecordDetails illegal value for validationProblemIndex: " + std::to_string(problemIndex),
                nullptr, true);
            return;
        }
        selectedProblem = problems[problemIndex];
        parentModule = "facilities";
        parentRecordId = facility->GetRecordId();
        const ProblemTarget* target = nullptr;
        for (const ProblemTarget& candidate : kProblemTargets)
            if (selectedProblem.module == candidate.module)
                target = &candidate;
        if (target) {
            const auto list = childOrder.find(target->module);
            const int position = selectedProblem.moduleItemIndex;
            if (list == childOrder.end() || position < 0 || position >= static_cast<int>(list->second.size())) {
                AddShowErrorAction(actions, target->badIndexMessage + std::to_string(position), nullptr, true);
                return;
            }
            module = target->module;
            selectedRecord.recordId = list->second[position];
        } else {
            // A problem of the facility itself: it is shown, and no found set
            // changes whatever the request asked.
            selectedProblem.module.clear();
            parentModule.clear();
            parentRecordId.clear();
        }
    }

    if (!parentModule.empty() && !parentRecordId.empty()) {
        const std::string status = SetFoundSet(module, parentModule, parentRecordId);
        if (status != "ok") {
            AddRecordDetailsFailed(actions, "SetFoundSet() failed in GetRecordDetails: " + status);
            return;
        }
    }

    if (relation == "facility-for-chemical") {
        const std::string facilityId = Cache::GetParentFacilityIdForChemical(nullptr, selectedRecord.recordId);
        if (facilityId.empty()) {
            AddRecordDetailsFailed(
                actions, "GetRecordDetails could not find facility ID for chemical ID: " + selectedRecord.recordId);
            return;
        }
        selectedRecord.recordId = facilityId;
    }

    // The required rows, the read and the flags written by validation share
    // one transaction: the rows of one facility appear together or not at
    // all, and the hundreds of small reads of a large facility take the
    // database lock once.
    DatabaseTransactionObject transaction(nullptr, "GetRecordDetails");
    if (transaction.result != "ok") {
        AddRecordDetailsFailed(actions, "GetRecordDetails could not begin transaction: " + transaction.result);
        return;
    }
    std::string facilityImportDateTime;
    if (module == "chemicals" || module == "facilities") {
        std::string facilityId = selectedRecord.recordId;
        if (module == "chemicals") {
            facilityId = Cache::GetParentFacilityIdForChemical(nullptr, selectedRecord.recordId);
            if (facilityId.empty()) {
                AddRecordDetailsFailed(
                    actions, "GetRecordDetails could not find facility ID for chemical ID: " + selectedRecord.recordId);
                return;
            }
            DatabaseRecordHolder facilityHolder("facilities", ListedRecord(facilityId));
            const std::string status = facilityHolder.Read(nullptr, false);
            if (status != "ok") {
                AddRecordDetailsFailed(actions, "GetRecordDetails failed in facilityHolder Read(): " + status);
                return;
            }
            facilityImportDateTime = facilityHolder.GetRecord()->importDateTime;
        } else {
            bool exists = false;
            std::string status = FacilityExists(facilityId, exists);
            if (status == "ok" && !exists)
                status = "no facility has the recordId " + facilityId;
            if (status != "ok") {
                AddRecordDetailsFailed(actions, "GetRecordDetails failed in Read(): " + status);
                return;
            }
        }
        if (module == "facilities") {
            const std::string status = EnsureRequiredFacilityIdChildRecords(nullptr, facilityId);
            if (status != "ok") {
                AddRecordDetailsFailed(actions,
                                       "EnsureRequiredFacilityIdChildRecords() failed in GetRecordDetails: " + status);
                return;
            }
        }
        std::string status = EnsureRequiredStateFieldRecords(nullptr, facilityId);
        if (status != "ok") {
            AddRecordDetailsFailed(actions, "EnsureRequiredStateFieldRecords() failed in GetRecordDetails: " + status);
            return;
        }
    }

    DatabaseRecordHolder holder(module, selectedRecord);
    std::string status = holder.Read(nullptr, true);
    if (status != "ok") {
        AddRecordDetailsFailed(actions, "GetRecordDetails failed in Read(): " + status);
        return;
    }
    DatabaseRecord* record = holder.GetRecord();
    if (stateAbbreviation.empty())
        stateAbbreviation = record->GetStateAbbreviation(nullptr);
    std::vector<ValidationProblem> problems;
    ChildRecordOrder childOrder;
    status = record->UpdateValidationFlags(nullptr, problems, childOrder, stateAbbreviation.c_str(), true);
    if (status != "ok") {
        AddShowErrorAction(actions, "GetRecordDetails failed in UpdateValidationFlags(): " + status, nullptr, true);
        return;
    }
    status = transaction.Commit();
    if (status != "ok") {
        AddRecordDetailsFailed(actions, "GetRecordDetails could not commit: " + status);
        return;
    }
    GenericTreeElement details(GENERIC_TREE_OBJECT);
    GenericTreeElement node;
    ValidationFieldChecks::GetValidationProblemsAsJson(problems, node);
    details.SetObjectPropertyE("validationProblems", node);
    if (!selectedProblem.module.empty())
        problemIndex = IndexOfEqualProblem(problems, selectedProblem);

    ValidationFieldChecks::GetMiniListRecordIdOrderAsJson(childOrder, node);
    details.SetObjectPropertyE("miniListRecordIdOrder", node);
    details.SetObjectPropertyI("validationProblemIndex", problemIndex);
    details.SetObjectPropertyS("module", module);
    // Each listed record is written into a node of its own: GetAsJson keeps
    // the keys a node already holds.
    GenericTreeElement original;
    requestedRecord.GetAsJson(original);
    details.SetObjectPropertyE("originalSelectedRecord", original);
    GenericTreeElement selected;
    selectedRecord.GetAsJson(selected);
    details.SetObjectPropertyE("selectedRecord", selected);
    details.SetObjectPropertyB("forceViewStackPush", request.O("forceViewStackPush").GetAsBoolean());

    GenericTreeElement recordJson;
    record->GetAsJson(recordJson);
    recordJson.SetObjectPropertyS("stateAbbreviation", stateAbbreviation);
    if (module == "chemicals" && !facilityImportDateTime.empty())
        recordJson.SetObjectPropertyS("importDateTime", facilityImportDateTime);
    details.SetObjectPropertyE("details", std::move(recordJson));

    int index = -1;
    int total = 0;
    std::string previousId;
    std::string nextId;
    GetListedRecordsPrevNextRecords(module, selectedRecord.recordId, index, total, previousId, nextId);
    if (index == -1) {
        index = 1;
        total = 1;
    }
    details.SetObjectPropertyI("recordListRecordIndex", index);
    details.SetObjectPropertyI("recordListTotalRecords", total);
    details.SetObjectPropertyS("recordListPreviousRecordId", previousId);
    details.SetObjectPropertyS("recordListNextRecordId", nextId);
    details.SetObjectPropertyS("parentModuleToSetFoundSet", parentModule);
    details.SetObjectPropertyS("parentRecordIdToSetFoundSet", parentRecordId);
    if (request.HasObjectProperty("scrollToID"))
        details.SetObjectPropertyS("scrollToID", request.O("scrollToID").GetAsString(true));

    GenericTreeElement associated(GENERIC_TREE_ARRAY);
    status = holder.GetAssociatedRecordsAsJson(nullptr, associated);
    if (status != "ok") {
        AddShowErrorAction(actions, "GetRecordDetails failed in GetAssociatedRecordsAsJson(): " + status, nullptr,
                           true);
        return;
    }
    MarkRecordSelected(module, selectedRecord.recordId, true);
    details.SetObjectPropertyE("associatedRecords", std::move(associated));
    AddAction(actions, "record-details", "details", &details);
}
