// RecordDetails.cpp
//
// "GetRecordDetails": one record for the record view with its fresh
// validation problems, child order, place in its found set and linked
// records. It can first follow a facility's problem to the chemical or
// contact behind it, or move from a chemical to its facility, and it creates
// the child rows every facility must have before showing one.
#include "app/InvoraApplication.h"

#include <optional>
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
                    [&](const StatementRow&) { exists = true; });
}

// One "GetRecordDetails" request as a list of steps. Each step either goes
// on or has added the failure reply; the record's rows, its read and the flags
// its validation writes share one transaction, committed before the reply.
class RecordDetailsRequest {
public:
    RecordDetailsRequest(InvoraApplication& app, GenericTreeElement& request, GenericTreeElement& actions)
        : _app(app), _request(request), _actions(actions)
    {
        _module = request.O("module").GetAsString(true);
        _problemIndex = static_cast<int>(request.O("validationProblemIndex").GetAsInteger());
        _selectedRecord.SetFromJson(request.O("selectedRecord"));
        _requestedRecord = _selectedRecord;
        _relation = request.O("relation").GetAsString(true);
        _parentModule = request.O("parentModuleToSetFoundSet").GetAsString(true);
        _parentRecordId = request.O("parentRecordIdToSetFoundSet").GetAsString(true);
    }
    RecordDetailsRequest(const RecordDetailsRequest&) = delete;
    RecordDetailsRequest& operator=(const RecordDetailsRequest&) = delete;

    void Run()
    {
        using Step = bool (RecordDetailsRequest::*)();
        const Step steps[] = {
            &RecordDetailsRequest::CheckModule,          &RecordDetailsRequest::FollowFacilityProblem,
            &RecordDetailsRequest::SetParentFoundSet,    &RecordDetailsRequest::MoveToFacilityOfChemical,
            &RecordDetailsRequest::BeginTransaction,     &RecordDetailsRequest::EnsureFacilityRows,
            &RecordDetailsRequest::ReadAndValidate,      &RecordDetailsRequest::Commit,
            &RecordDetailsRequest::Reply,
        };
        for (Step step : steps)
            if (!(this->*step)())
                return;
    }

private:
    bool Failed(const std::string& logMessage)
    {
        AddRecordDetailsFailed(_actions, logMessage);
        return false;
    }
    bool ShowError(const std::string& message)
    {
        AddShowErrorAction(_actions, message, nullptr, true);
        return false;
    }

    // The module names a table in every later statement: only the record
    // classes' own modules are read.
    bool CheckModule()
    {
        if (!DatabaseRecordHolder::GetModuleGenerator(_module))
            return Failed("GetRecordDetails unknown module: " + _module);
        return true;
    }

    // A facility problem picked in the list leads to the chemical or contact
    // behind it, whose found set becomes the facility's.
    bool FollowFacilityProblem()
    {
        if (_module != "facilities" || _problemIndex == -1)
            return true;
        DatabaseRecordHolder facilityHolder(_module, _selectedRecord);
        std::string status = facilityHolder.Read(nullptr, true);
        if (status != "ok")
            return ShowError("GetRecordDetails failed in Read(): " + status);
        DatabaseRecord* facility = facilityHolder.GetRecord();
        _stateAbbreviation = facility->GetStateAbbreviation(nullptr);
        std::vector<ValidationProblem> problems;
        ChildRecordOrder childOrder;
        status = facility->UpdateValidationFlags(nullptr, problems, childOrder, _stateAbbreviation.c_str(), true);
        if (status != "ok")
            return ShowError("GetRecordDetails failed in UpdateValidationFlags(): " + status);
        if (_problemIndex < 0 || _problemIndex >= static_cast<int>(problems.size()))
            return ShowError("GetRecordDetails illegal value for validationProblemIndex: " +
                             std::to_string(_problemIndex));
        _selectedProblem = problems[_problemIndex];
        _parentModule = "facilities";
        _parentRecordId = facility->GetRecordId();
        const ProblemTarget* target = nullptr;
        for (const ProblemTarget& candidate : kProblemTargets)
            if (_selectedProblem.module == candidate.module)
                target = &candidate;
        if (!target) {
            // A problem of the facility itself: it is shown, and no found set
            // changes whatever the request asked.
            _selectedProblem.module.clear();
            _parentModule.clear();
            _parentRecordId.clear();
            return true;
        }
        const auto list = childOrder.find(target->module);
        const int position = _selectedProblem.moduleItemIndex;
        if (list == childOrder.end() || position < 0 || position >= static_cast<int>(list->second.size()))
            return ShowError(target->badIndexMessage + std::to_string(position));
        _module = target->module;
        _selectedRecord.recordId = list->second[position];
        return true;
    }

    bool SetParentFoundSet()
    {
        if (_parentModule.empty() || _parentRecordId.empty())
            return true;
        const std::string status = _app.SetFoundSet(_module, _parentModule, _parentRecordId);
        if (status != "ok")
            return Failed("SetFoundSet() failed in GetRecordDetails: " + status);
        return true;
    }

    bool MoveToFacilityOfChemical()
    {
        if (_relation != "facility-for-chemical")
            return true;
        const std::string facilityId = Cache::GetParentFacilityIdForChemical(nullptr, _selectedRecord.recordId);
        if (facilityId.empty())
            return Failed("GetRecordDetails could not find facility ID for chemical ID: " + _selectedRecord.recordId);
        _selectedRecord.recordId = facilityId;
        return true;
    }

    // The required rows, the read and the flags written by validation share
    // one transaction: the rows of one facility appear together or not at
    // all, and the hundreds of small reads of a large facility take the
    // database lock once.
    bool BeginTransaction()
    {
        _transaction.emplace(nullptr, "GetRecordDetails");
        if (_transaction->result != "ok")
            return Failed("GetRecordDetails could not begin transaction: " + _transaction->result);
        return true;
    }

    // The facility shown, or the chemical's facility, gets the child rows
    // every facility must have; a chemical also shows its facility's import
    // time.
    bool EnsureFacilityRows()
    {
        if (_module != "chemicals" && _module != "facilities")
            return true;
        std::string facilityId = _selectedRecord.recordId;
        if (_module == "chemicals") {
            facilityId = Cache::GetParentFacilityIdForChemical(nullptr, _selectedRecord.recordId);
            if (facilityId.empty())
                return Failed("GetRecordDetails could not find facility ID for chemical ID: " +
                              _selectedRecord.recordId);
            DatabaseRecordHolder facilityHolder("facilities", ListedRecord(facilityId));
            const std::string status = facilityHolder.Read(nullptr, false);
            if (status != "ok")
                return Failed("GetRecordDetails failed in facilityHolder Read(): " + status);
            _facilityImportDateTime = facilityHolder.GetRecord()->importDateTime;
        } else {
            bool exists = false;
            std::string status = FacilityExists(facilityId, exists);
            if (status == "ok" && !exists)
                status = "no facility has the recordId " + facilityId;
            if (status != "ok")
                return Failed("GetRecordDetails failed in Read(): " + status);
            status = _app.EnsureRequiredFacilityIdChildRecords(nullptr, facilityId);
            if (status != "ok")
                return Failed("EnsureRequiredFacilityIdChildRecords() failed in GetRecordDetails: " + status);
        }
        const std::string status = _app.EnsureRequiredStateFieldRecords(nullptr, facilityId);
        if (status != "ok")
            return Failed("EnsureRequiredStateFieldRecords() failed in GetRecordDetails: " + status);
        return true;
    }

    bool ReadAndValidate()
    {
        _holder.emplace(_module, _selectedRecord);
        std::string status = _holder->Read(nullptr, true);
        if (status != "ok")
            return Failed("GetRecordDetails failed in Read(): " + status);
        DatabaseRecord* record = _holder->GetRecord();
        if (_stateAbbreviation.empty())
            _stateAbbreviation = record->GetStateAbbreviation(nullptr);
        status = record->UpdateValidationFlags(nullptr, _problems, _childOrder, _stateAbbreviation.c_str(), true);
        if (status != "ok")
            return ShowError("GetRecordDetails failed in UpdateValidationFlags(): " + status);
        return true;
    }

    bool Commit()
    {
        const std::string status = _transaction->Commit();
        if (status != "ok")
            return Failed("GetRecordDetails could not commit: " + status);
        return true;
    }

    // The problems, child order and the followed problem's new position.
    void WriteValidation(GenericTreeElement& details)
    {
        GenericTreeElement problems;
        ValidationFieldChecks::GetValidationProblemsAsJson(_problems, problems);
        details.SetObjectPropertyE("validationProblems", std::move(problems));
        if (!_selectedProblem.module.empty())
            _problemIndex = IndexOfEqualProblem(_problems, _selectedProblem);
        GenericTreeElement order;
        ValidationFieldChecks::GetMiniListRecordIdOrderAsJson(_childOrder, order);
        details.SetObjectPropertyE("miniListRecordIdOrder", std::move(order));
        details.SetObjectPropertyI("validationProblemIndex", _problemIndex);
    }

    void WriteRecords(GenericTreeElement& details)
    {
        details.SetObjectPropertyS("module", _module);
        // Each listed record is written into a node of its own: GetAsJson
        // keeps the keys a node already holds.
        GenericTreeElement original;
        _requestedRecord.GetAsJson(original);
        details.SetObjectPropertyE("originalSelectedRecord", std::move(original));
        GenericTreeElement selected;
        _selectedRecord.GetAsJson(selected);
        details.SetObjectPropertyE("selectedRecord", std::move(selected));
        details.SetObjectPropertyB("forceViewStackPush", _request.O("forceViewStackPush").GetAsBoolean());

        GenericTreeElement recordJson;
        _holder->GetRecord()->GetAsJson(recordJson);
        recordJson.SetObjectPropertyS("stateAbbreviation", _stateAbbreviation);
        if (_module == "chemicals" && !_facilityImportDateTime.empty())
            recordJson.SetObjectPropertyS("importDateTime", _facilityImportDateTime);
        details.SetObjectPropertyE("details", std::move(recordJson));
    }

    // The record's place in its list (1 of 1 when it is not listed) and the
    // found set it was shown in.
    void WriteListPosition(GenericTreeElement& details)
    {
        int index = -1;
        int total = 0;
        std::string previousId;
        std::string nextId;
        _app.GetListedRecordsPrevNextRecords(_module, _selectedRecord.recordId, index, total, previousId, nextId);
        if (index == -1) {
            index = 1;
            total = 1;
        }
        details.SetObjectPropertyI("recordListRecordIndex", index);
        details.SetObjectPropertyI("recordListTotalRecords", total);
        details.SetObjectPropertyS("recordListPreviousRecordId", previousId);
        details.SetObjectPropertyS("recordListNextRecordId", nextId);
        details.SetObjectPropertyS("parentModuleToSetFoundSet", _parentModule);
        details.SetObjectPropertyS("parentRecordIdToSetFoundSet", _parentRecordId);
        if (_request.HasObjectProperty("scrollToID"))
            details.SetObjectPropertyS("scrollToID", _request.O("scrollToID").GetAsString(true));
    }

    bool Reply()
    {
        GenericTreeElement details(GENERIC_TREE_OBJECT);
        WriteValidation(details);
        WriteRecords(details);
        WriteListPosition(details);
        GenericTreeElement associated(GENERIC_TREE_ARRAY);
        const std::string status = _holder->GetAssociatedRecordsAsJson(nullptr, associated);
        if (status != "ok")
            return ShowError("GetRecordDetails failed in GetAssociatedRecordsAsJson(): " + status);
        _app.MarkRecordSelected(_module, _selectedRecord.recordId, true);
        details.SetObjectPropertyE("associatedRecords", std::move(associated));
        AddAction(_actions, "record-details", "details", std::move(details));
        return true;
    }

    InvoraApplication& _app;
    GenericTreeElement& _request;
    GenericTreeElement& _actions;

    std::string _module;
    int _problemIndex = -1;
    ListedRecord _selectedRecord;
    ListedRecord _requestedRecord;
    std::string _relation;
    std::string _parentModule;
    std::string _parentRecordId;

    ValidationProblem _selectedProblem;
    std::string _stateAbbreviation;
    std::string _facilityImportDateTime;
    // Declared before the holder: the record is let go before the
    // transaction ends.
    std::optional<DatabaseTransactionObject> _transaction;
    std::optional<DatabaseRecordHolder> _holder;
    std::vector<ValidationProblem> _problems;
    ChildRecordOrder _childOrder;
};

}  // namespace

void InvoraApplication::HanldeAjaxRequestGetRecordDetails(GenericTreeElement& request, GenericTreeElement& actions)
{
    RecordDetailsRequest(*this, request, actions).Run();
}
