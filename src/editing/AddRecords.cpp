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

namespace {

// What a new-record request asks for once its mode is resolved.
struct NewRecordPlan {
    std::string module;
    std::string parentFacilityId;
    std::vector<std::string> facilitiesToLink;
    std::string autoAssociatedFacilityId;
};

// The empty record of a top-level module with its id, owner and stamp.
std::unique_ptr<DatabaseRecord> MakeNewRecord(const NewRecordPlan& plan, const std::string& id,
                                              const std::string& today)
{
    if (plan.module == "facilities") {
        auto facility = std::make_unique<EpcraFacility>();
        facility->recordId = id;
        facility->lastModified = today;
        return facility;
    }
    if (plan.module == "contacts") {
        auto contact = std::make_unique<EpcraContact>();
        contact->recordId = id;
        contact->lastModified = today;
        return contact;
    }
    if (plan.module == "chemicals") {
        auto chemical = std::make_unique<EpcraChemical>();
        chemical->parentRecordId = plan.parentFacilityId;
        chemical->recordId = id;
        chemical->lastModified = today;
        return chemical;
    }
    return nullptr;
}

// A refusal that ends the request before anything is written.
void Refuse(GenericTreeElement& actions, const std::string& message, bool internal = true)
{
    AddShowErrorAction(actions, message, nullptr, internal);
}

// The facility whose contacts or chemicals the active search lists; empty
// when the search is tied to no facility.
std::string FacilityOfActiveSearch(const Search& search)
{
    if (search.associatedOriginatingModule == "facilities")
        return search.associatedOriginatingRecordId;
    return "";
}

}  // namespace

void InvoraApplication::HandleAjaxRequestAddRecord(GenericTreeElement& request, GenericTreeElement& actions)
{
    const std::string activeModule = request.O("activeModule").GetAsString(true);
    const std::string selectedRecordId = request.O("selectedRecordId").GetAsString(true);
    const std::string recordTypeToCreate = request.O("recordTypeToCreate").GetAsString(true);
    const std::string forcedParentRecordId = request.O("forcedParentRecordId").GetAsString(true);
    const bool useSelectedRecords = request.O("useSelectedRecords").GetAsBoolean();
    const std::string mode = request.O("mode").GetAsString(true);
    const long long numDuplicates = request.O("numDuplicates").GetAsInteger();
    const int subRecordIndex = static_cast<int>(request.O("subRecordIndex").GetAsInteger());

    if (mode == "add-id-facility")
        return AddIDToFacility(selectedRecordId, subRecordIndex, actions);
    if (mode == "add-phone-contact")
        return AddPhoneToContact(selectedRecordId, actions);
    if (mode == "add-storagelocation")
        return AddStorageLocation(selectedRecordId, actions);
    if (mode == "add-mixturecomponent")
        return AddMixtureComponent(selectedRecordId, actions);
    if (mode == "duplicate-facility")
        return DuplicateFacilities(selectedRecordId, numDuplicates, actions);

    NewRecordPlan plan;
    if (mode == "direct") {
        plan.module = recordTypeToCreate;
        if (plan.module != "facilities" && plan.module != "contacts" && plan.module != "chemicals")
            return Refuse(actions, "AddRecord cannot create a record of type " + recordTypeToCreate);
        if (plan.module != "facilities") {
            std::string facilityId = FacilityOfActiveSearch(_activeSearch);
            bool onlyFacility = false;
            if (facilityId.empty()) {
                facilityId = gDB.GetIdForTheOneFacilityInDatabase(gDB.db);
                onlyFacility = !facilityId.empty();
            }
            if (plan.module == "chemicals") {
                if (facilityId.empty()) {
                    AddAction(actions, "pick-facility-for-new-chemical");
                    return;
                }
                plan.parentFacilityId = facilityId;
            } else if (!facilityId.empty()) {
                plan.facilitiesToLink.push_back(facilityId);
                if (onlyFacility)
                    plan.autoAssociatedFacilityId = facilityId;
            }
        }
    } else if (mode == "chemical-for-facility") {
        plan.module = "chemicals";
        plan.parentFacilityId = selectedRecordId;
        if (plan.parentFacilityId.empty())
            return Refuse(actions, "AddRecord no facility parent ID provided for new chemical");
    } else if (mode == "contact-for-facility") {
        plan.module = "contacts";
        if (!useSelectedRecords) {
            plan.facilitiesToLink.push_back(selectedRecordId);
        } else if (activeModule != "contacts") {
            GetSelectedRecordIds(_activeSearch.module, plan.facilitiesToLink);
            if (plan.facilitiesToLink.empty())
                return Refuse(actions, "No records are selected.", false);
        } else {
            std::vector<std::string> contacts;
            GetSelectedRecordIds(_activeSearch.module, contacts);
            std::set<std::string> facilities;
            for (const std::string& contactId : contacts)
                if (const std::set<std::string>* linked = Cache::GetFacilitiesForContact(gDB.db, contactId))
                    facilities.insert(linked->begin(), linked->end());
            if (facilities.empty())
                return Refuse(actions, "No facilities are associated with the selected contacts.", false);
            plan.facilitiesToLink.assign(facilities.begin(), facilities.end());
            SetFoundSet("contacts", "facilities", plan.facilitiesToLink.front());
        }
    } else if (mode == "chemical-for-parent-facility") {
        plan.module = "chemicals";
        plan.parentFacilityId = !forcedParentRecordId.empty()
            ? forcedParentRecordId
            : Cache::GetParentFacilityIdForChemical(gDB.db, selectedRecordId);
        if (plan.parentFacilityId.empty())
            return Refuse(actions, "AddRecord could not get parent facility ID for chemical ID " + selectedRecordId);
    } else {
        return Refuse(actions, "AddRecord unknown mode " + mode);
    }

    // Every facility the new record hangs from must be stored: a chemical or
    // link under a missing facility would be invisible and never deleted.
    std::vector<std::string> owners = plan.facilitiesToLink;
    if (!plan.parentFacilityId.empty())
        owners.push_back(plan.parentFacilityId);
    for (const std::string& facilityId : owners) {
        bool exists = false;
        const std::string status = RecordExists("facilities", facilityId, exists);
        if (status != "ok")
            return Refuse(actions, "AddRecord failed in RecordExists(): " + status);
        if (!exists)
            return Refuse(actions, "AddRecord: no facility has the recordId " + facilityId);
    }

    const std::string today = GetCurrentDateStringForStorage();
    const std::string newId = GenerateQuentaId(GetQuentaIdPrefixForModule(plan.module), GetDataReportingYear());
    std::unique_ptr<DatabaseRecord> record = MakeNewRecord(plan, newId, today);
    std::string status = record->AddToDatabase(gDB.db);
    if (status != "ok")
        return Refuse(actions, "AddToDatabase() for table " + plan.module + " failed in AddRecord: " + status);
    Cache::ClearCachesRelatedToModule(activeModule);
    Cache::ClearCachesRelatedToModule(recordTypeToCreate);
    Cache::ClearCachesRelatedToModule(plan.module);

    if (!plan.facilitiesToLink.empty()) {
        DatabaseTransactionObject transaction(gDB.db, "associatedFacilityRecordIdsForContact");
        if (transaction.result != "ok") {
            Refuse(actions, "associatedFacilityRecordIdsForContact could not begin transaction: " + transaction.result);
        } else {
            for (const std::string& facilityId : plan.facilitiesToLink) {
                EpcraContactLink link;
                link.linkId = GenerateQuentaId("CKVR", GetDataReportingYear());
                link.contactRecordId = newId;
                link.facilityRecordId = facilityId;
                status = link.AddToDatabase(gDB.db);
                if (status != "ok") {
                    Refuse(actions, "AddToDatabase() for table contactLinks failed in AddRecord: " + status);
                    break;
                }
            }
            status = transaction.Commit();
            if (status != "ok")
                Refuse(actions, "associatedFacilityRecordIdsForContact could not commit transaction: " + status);
        }
        Cache::ClearCachesRelatedToModule("contacts");
        status = gDB.AssociatedRecordsWereModified(
            gDB.db, std::set<std::string>(plan.facilitiesToLink.begin(), plan.facilitiesToLink.end()), {newId});
        if (status != "ok")
            return Refuse(actions, "AssociatedRecordsWereModified() failed in AddRecord: " + status);
    }
    if (!plan.parentFacilityId.empty()) {
        status = gDB.SetLastModifiedDate("facilities", {plan.parentFacilityId}, today);
        if (status != "ok")
            return Refuse(actions, "SetLastModifiedDate() failed in AddRecord: " + status);
    }
    if (plan.module == "facilities") {
        status = EnsureRequiredFacilityIdChildRecords(gDB.db, newId);
        if (status != "ok")
            return Refuse(actions, "EnsureRequiredFacilityIdChildRecords() failed in AddRecord: " + status);
        status = EnsureRequiredStateFieldRecords(gDB.db, newId);
        if (status != "ok")
            return Refuse(actions, "EnsureRequiredStateFieldRecords() failed in AddRecord: " + status);
    }
    if (plan.module == "chemicals") {
        status = EnsureRequiredStateFieldRecords(gDB.db, plan.parentFacilityId);
        if (status != "ok")
            return Refuse(actions, "EnsureRequiredStateFieldRecords() failed when adding a chemical: " + status);
    }

    GenericTreeElement problems;
    GenericTreeElement childOrder;
    status = RevalidateRecordAsJson(plan.module, newId, problems, childOrder);
    if (status != "ok")
        return Refuse(actions, status);
    const bool chemicalForFacility = mode == "chemical-for-facility" || mode == "chemical-for-parent-facility";
    if (chemicalForFacility) {
        problems = GenericTreeElement();
        childOrder = GenericTreeElement();
        status = RevalidateRecordAsJson("facilities", plan.parentFacilityId, problems, childOrder);
        if (status != "ok")
            return Refuse(actions, status);
        SetFoundSet("chemicals", "facilities", plan.parentFacilityId);
    }

    Cache::InvalidateRecordCount("");
    GenericTreeElement totals;
    status = GetTotalRecordsAsJson(totals);
    if (status != "ok")
        return Refuse(actions, "GetTotalRecordsAsJson() failed in UpdateOrAddToDatabase: " + status);
    MarkRecordSelected(plan.module, newId, true);

    GenericTreeElement recordNode(GENERIC_TREE_OBJECT);
    recordNode.SetObjectPropertyS("module", plan.module);
    recordNode.SetObjectPropertyS("recordId", newId);
    if (!plan.autoAssociatedFacilityId.empty())
        recordNode.SetObjectPropertyB("showAutoAssociationWarning", true);
    GenericTreeElement lastModified;
    lastModified.SetString(today, true);
    AddAction(actions, "record-added", "record", &recordNode, "validationProblems", &problems, "miniListRecordIdOrder",
              &childOrder, "totalRecords", &totals, "lastModified", &lastModified);
}
