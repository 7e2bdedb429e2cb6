// AddRecords.cpp
//
// "AddRecord": a new facility, contact or chemical made from the user
// interface, with its owner or links chosen by mode, the child rows it must
// carry, its revalidation and its place in the list; child-record modes and
// facility copies are routed to their own functions. An owner named by the
// request must exist before anything is written, and an unknown mode or
// record type is refused before the insert.
#include "app/InvoraApplication.h"

#include <memory>

#include "app/AjaxActions.h"
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/Transactions.h"
#include "editing/EditingSupport.h"
#include "records/EpcraChemical.h"
#include "records/EpcraContact.h"
#include "records/EpcraContactLink.h"
#include "records/EpcraFacility.h"
#include "util/Dates.h"
#include "util/RecordIdentifiers.h"
#include "util/TextCompare.h"

namespace {

// The empty record of a top-level module with its id, owner and stamp.
std::unique_ptr<DatabaseRecord> MakeNewRecord(const std::string& module, const std::string& parentFacilityId,
                                              const std::string& id, const std::string& today)
{
    if (module == "facilities") {
        auto facility = std::make_unique<EpcraFacility>();
        facility->recordId = id;
        facility->lastModified = today;
        return facility;
    }
    if (module == "contacts") {
        auto contact = std::make_unique<EpcraContact>();
        contact->recordId = id;
        contact->lastModified = today;
        return contact;
    }
    if (module == "chemicals") {
        auto chemical = std::make_unique<EpcraChemical>();
        chemical->parentRecordId = parentFacilityId;
        chemical->recordId = id;
        chemical->lastModified = today;
        return chemical;
    }
    return nullptr;
}

// The facility whose contacts or chemicals the active search lists; empty
// when the search is tied to no facility.
std::string FacilityOfActiveSearch(const Search& search)
{
    if (search.associatedOriginatingModule == "facilities")
        return search.associatedOriginatingRecordId;
    return "";
}

// One "AddRecord" request as a list of steps. A step returns false when the
// request is answered: refused, routed to a child-record function, or asking
// the user to pick a facility.
class AddRecordRequest {
public:
    AddRecordRequest(InvoraApplication& app, GenericTreeElement& request, GenericTreeElement& actions)
        : _app(app), _actions(actions)
    {
        _activeModule = request.O("activeModule").GetAsString(true);
        _selectedRecordId = request.O("selectedRecordId").GetAsString(true);
        _recordTypeToCreate = request.O("recordTypeToCreate").GetAsString(true);
        _forcedParentRecordId = request.O("forcedParentRecordId").GetAsString(true);
        _useSelectedRecords = request.O("useSelectedRecords").GetAsBoolean();
        _mode = request.O("mode").GetAsString(true);
        _numDuplicates = request.O("numDuplicates").GetAsInteger();
        _subRecordIndex = static_cast<int>(request.O("subRecordIndex").GetAsInteger());
    }
    AddRecordRequest(const AddRecordRequest&) = delete;
    AddRecordRequest& operator=(const AddRecordRequest&) = delete;

    void Run()
    {
        using Step = bool (AddRecordRequest::*)();
        const Step steps[] = {
            &AddRecordRequest::RouteChildRecordModes, &AddRecordRequest::PlanRecord,
            &AddRecordRequest::CheckOwnersExist,      &AddRecordRequest::InsertRecord,
            &AddRecordRequest::LinkFacilities,        &AddRecordRequest::StampParentFacility,
            &AddRecordRequest::EnsureRequiredRows,    &AddRecordRequest::Revalidate,
            &AddRecordRequest::CountRecords,          &AddRecordRequest::Reply,
        };
        for (Step step : steps)
            if (!(this->*step)())
                return;
    }

private:
    // A refusal that ends the request.
    bool Refuse(const std::string& message, bool internal = true)
    {
        AddShowErrorAction(_actions, message, nullptr, internal);
        return false;
    }

    // Child rows and facility copies have their own functions and replies.
    bool RouteChildRecordModes()
    {
        if (_mode == "add-id-facility")
            _app.AddIDToFacility(_selectedRecordId, _subRecordIndex, _actions);
        else if (_mode == "add-phone-contact")
            _app.AddPhoneToContact(_selectedRecordId, _actions);
        else if (_mode == "add-storagelocation")
            _app.AddStorageLocation(_selectedRecordId, _actions);
        else if (_mode == "add-mixturecomponent")
            _app.AddMixtureComponent(_selectedRecordId, _actions);
        else if (_mode == "duplicate-facility")
            _app.DuplicateFacilities(_selectedRecordId, _numDuplicates, _actions);
        else
            return true;
        return false;
    }

    // The module, owner and links the mode asks for.
    bool PlanRecord()
    {
        using Planner = bool (AddRecordRequest::*)();
        const struct {
            const char* mode;
            Planner plan;
        } planners[] = {
            {"direct", &AddRecordRequest::PlanDirect},
            {"chemical-for-facility", &AddRecordRequest::PlanChemicalForFacility},
            {"contact-for-facility", &AddRecordRequest::PlanContactForFacility},
            {"chemical-for-parent-facility", &AddRecordRequest::PlanChemicalForParentFacility},
        };
        for (const auto& planner : planners)
            if (_mode == planner.mode)
                return (this->*planner.plan)();
        return Refuse("AddRecord unknown mode " + _mode);
    }

    // A contact or chemical made from the list belongs to the facility the
    // search is tied to, or else to the only facility there is; a contact
    // linked only because there is one facility says so in the reply.
    bool PlanDirect()
    {
        _module = _recordTypeToCreate;
        if (_module != "facilities" && _module != "contacts" && _module != "chemicals")
            return Refuse("AddRecord cannot create a record of type " + _recordTypeToCreate);
        if (_module == "facilities")
            return true;
        std::string facilityId = FacilityOfActiveSearch(_app._activeSearch);
        bool onlyFacility = false;
        if (facilityId.empty()) {
            facilityId = gDB.GetIdForTheOneFacilityInDatabase(gDB.db);
            onlyFacility = !facilityId.empty();
        }
        if (_module == "chemicals") {
            if (facilityId.empty()) {
                AddAction(_actions, "pick-facility-for-new-chemical");
                return false;
            }
            _parentFacilityId = facilityId;
            return true;
        }
        if (!facilityId.empty()) {
            _facilitiesToLink.push_back(facilityId);
            if (onlyFacility)
                _autoAssociatedFacilityId = facilityId;
        }
        return true;
    }

    bool PlanChemicalForFacility()
    {
        _module = "chemicals";
        _parentFacilityId = _selectedRecordId;
        if (_parentFacilityId.empty())
            return Refuse("AddRecord no facility parent ID provided for new chemical");
        return true;
    }

    // The contact is linked to the facility shown, to the selected
    // facilities, or to every facility of the selected contacts.
    bool PlanContactForFacility()
    {
        _module = "contacts";
        if (!_useSelectedRecords) {
            _facilitiesToLink.push_back(_selectedRecordId);
            return true;
        }
        if (_activeModule != "contacts") {
            _app.GetSelectedRecordIds(_app._activeSearch.module, _facilitiesToLink);
            if (_facilitiesToLink.empty())
                return Refuse("No records are selected.", false);
            return true;
        }
        std::vector<std::string> contacts;
        _app.GetSelectedRecordIds(_app._activeSearch.module, contacts);
        // One link per facility however many of the contacts name it.
        RecordIdSet facilities;
        for (const std::string& contactId : contacts)
            if (const LinkedIds* linked = Cache::GetFacilitiesForContact(gDB.db, contactId))
                facilities.insert(linked->begin(), linked->end());
        if (facilities.empty())
            return Refuse("No facilities are associated with the selected contacts.", false);
        _facilitiesToLink.assign(facilities.begin(), facilities.end());
        _app.SetFoundSet("contacts", "facilities", _facilitiesToLink.front());
        return true;
    }

    bool PlanChemicalForParentFacility()
    {
        _module = "chemicals";
        _parentFacilityId = !_forcedParentRecordId.empty()
            ? _forcedParentRecordId
            : Cache::GetParentFacilityIdForChemical(gDB.db, _selectedRecordId);
        if (_parentFacilityId.empty())
            return Refuse("AddRecord could not get parent facility ID for chemical ID " + _selectedRecordId);
        return true;
    }

    // Every facility the new record hangs from must be stored: a chemical or
    // link under a missing facility would be invisible and never deleted.
    bool CheckOwnersExist()
    {
        std::vector<std::string> owners = _facilitiesToLink;
        if (!_parentFacilityId.empty())
            owners.push_back(_parentFacilityId);
        for (const std::string& facilityId : owners) {
            bool exists = false;
            const std::string status = RecordExists("facilities", facilityId, exists);
            if (status != "ok")
                return Refuse("AddRecord failed in RecordExists(): " + status);
            if (!exists)
                return Refuse("AddRecord: no facility has the recordId " + facilityId);
        }
        return true;
    }

    bool InsertRecord()
    {
        _today = GetCurrentDateStringForStorage();
        _newId = GenerateQuentaId(GetQuentaIdPrefixForModule(_module), _app.GetDataReportingYear());
        std::unique_ptr<DatabaseRecord> record = MakeNewRecord(_module, _parentFacilityId, _newId, _today);
        const std::string status = record->AddToDatabase(gDB.db);
        if (status != "ok")
            return Refuse("AddToDatabase() for table " + _module + " failed in AddRecord: " + status);
        Cache::ClearCachesRelatedToModule(_activeModule);
        Cache::ClearCachesRelatedToModule(_recordTypeToCreate);
        Cache::ClearCachesRelatedToModule(_module);
        return true;
    }

    // The record is stored already: a link that cannot be written is shown,
    // and the record is still answered as added.
    bool LinkFacilities()
    {
        if (_facilitiesToLink.empty())
            return true;
        WriteLinks();
        Cache::ClearCachesRelatedToModule("contacts");
        const std::string status = gDB.AssociatedRecordsWereModified(
            gDB.db, std::set<std::string>(_facilitiesToLink.begin(), _facilitiesToLink.end()), {_newId});
        if (status != "ok")
            return Refuse("AssociatedRecordsWereModified() failed in AddRecord: " + status);
        return true;
    }

    void WriteLinks()
    {
        DatabaseTransactionObject transaction(gDB.db, "associatedFacilityRecordIdsForContact");
        if (transaction.result != "ok") {
            Refuse("associatedFacilityRecordIdsForContact could not begin transaction: " + transaction.result);
            return;
        }
        for (const std::string& facilityId : _facilitiesToLink) {
            EpcraContactLink link;
            link.linkId = GenerateQuentaId("CKVR", _app.GetDataReportingYear());
            link.contactRecordId = _newId;
            link.facilityRecordId = facilityId;
            const std::string status = link.AddToDatabase(gDB.db);
            if (status != "ok") {
                Refuse("AddToDatabase() for table contactLinks failed in AddRecord: " + status);
                break;
            }
        }
        const std::string status = transaction.Commit();
        if (status != "ok")
            Refuse("associatedFacilityRecordIdsForContact could not commit transaction: " + status);
    }

    bool StampParentFacility()
    {
        if (_parentFacilityId.empty())
            return true;
        const std::string status = gDB.SetLastModifiedDate("facilities", {_parentFacilityId}, _today);
        if (status != "ok")
            return Refuse("SetLastModifiedDate() failed in AddRecord: " + status);
        return true;
    }

    // A new facility gets its required identifier and state-field rows; a
    // new chemical, the state-field rows of its facility.
    bool EnsureRequiredRows()
    {
        if (_module == "facilities") {
            std::string status = _app.EnsureRequiredFacilityIdChildRecords(gDB.db, _newId);
            if (status != "ok")
                return Refuse("EnsureRequiredFacilityIdChildRecords() failed in AddRecord: " + status);
            status = _app.EnsureRequiredStateFieldRecords(gDB.db, _newId);
            if (status != "ok")
                return Refuse("EnsureRequiredStateFieldRecords() failed in AddRecord: " + status);
        }
        if (_module == "chemicals") {
            const std::string status = _app.EnsureRequiredStateFieldRecords(gDB.db, _parentFacilityId);
            if (status != "ok")
                return Refuse("EnsureRequiredStateFieldRecords() failed when adding a chemical: " + status);
        }
        return true;
    }

    // A chemical added from a facility answers with the facility's fresh
    // problems and child order, and the list shows that facility's chemicals.
    bool Revalidate()
    {
        std::string status = RevalidateRecordAsJson(_module, _newId, _problems, _childOrder);
        if (status != "ok")
            return Refuse(status);
        if (_mode != "chemical-for-facility" && _mode != "chemical-for-parent-facility")
            return true;
        _problems = GenericTreeElement();
        _childOrder = GenericTreeElement();
        status = RevalidateRecordAsJson("facilities", _parentFacilityId, _problems, _childOrder);
        if (status != "ok")
            return Refuse(status);
        _app.SetFoundSet("chemicals", "facilities", _parentFacilityId);
        return true;
    }

    bool CountRecords()
    {
        Cache::InvalidateRecordCount("");
        const std::string status = _app.GetTotalRecordsAsJson(_totals);
        if (status != "ok")
            return Refuse("GetTotalRecordsAsJson() failed in UpdateOrAddToDatabase: " + status);
        _app.MarkRecordSelected(_module, _newId, true);
        return true;
    }

    bool Reply()
    {
        GenericTreeElement recordNode(GENERIC_TREE_OBJECT);
        recordNode.SetObjectPropertyS("module", _module);
        recordNode.SetObjectPropertyS("recordId", _newId);
        if (!_autoAssociatedFacilityId.empty())
            recordNode.SetObjectPropertyB("showAutoAssociationWarning", true);
        GenericTreeElement lastModified;
        lastModified.SetString(_today, true);
        AddAction(_actions, "record-added", "record", &recordNode, "validationProblems", &_problems,
                  "miniListRecordIdOrder", &_childOrder, "totalRecords", &_totals, "lastModified", &lastModified);
        return true;
    }

    InvoraApplication& _app;
    GenericTreeElement& _actions;

    std::string _activeModule;
    std::string _selectedRecordId;
    std::string _recordTypeToCreate;
    std::string _forcedParentRecordId;
    bool _useSelectedRecords = false;
    std::string _mode;
    long long _numDuplicates = 0;
    int _subRecordIndex = 0;

    // What the mode resolves to.
    std::string _module;
    std::string _parentFacilityId;
    std::vector<std::string> _facilitiesToLink;
    std::string _autoAssociatedFacilityId;

    std::string _today;
    std::string _newId;
    GenericTreeElement _problems;
    GenericTreeElement _childOrder;
    GenericTreeElement _totals;
};

}  // namespace

void InvoraApplication::HandleAjaxRequestAddRecord(GenericTreeElement& request, GenericTreeElement& actions)
{
    AddRecordRequest(*this, request, actions).Run();
}
