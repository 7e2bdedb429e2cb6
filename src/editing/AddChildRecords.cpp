// AddChildRecords.cpp
//
// Adding one empty child row from the record page (a facility identifier, a
// phone, a storage location, a mixture component): the row is stored under
// a new id, the owners are stamped, the parent is revalidated and the page
// gets the row's id with the parent's problems and child order. The parent
// must be a stored record of its module.
#include "app/InvoraApplication.h"

#include "app/AjaxActions.h"
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "editing/EditingSupport.h"
#include "records/EpcraFacilityId.h"
#include "records/EpcraMixtureComponent.h"
#include "records/EpcraPhone.h"
#include "records/EpcraStorageLocation.h"
#include "util/Dates.h"
#include "util/RecordIdentifiers.h"

namespace {

// One kind of child row: its parent's module, the reply action and the
// names used in its messages.
struct ChildKind {
    // Module name passed to RecordExists and SetLastModifiedDate for the parent; "chemicals" also
    // picks the chemical revalidation path in FinishChild.
    const char* parentModule;
    // Prefix passed to GenerateQuentaId, with the data reporting year, to form the new child's id.
    const char* prefix;
    // Name of the reply action added when the child was stored.
    const char* action;
    // Operation name that starts every error message for this kind.
    const char* operation;
    const char* parentWord;
};

// Storage locations and mixture components both hang from chemicals, so they share the chemical
// stamping and revalidation in FinishChild.
const ChildKind kFacilityId{"facilities", "FDVR", "facility-id-added", "AddIDToFacility", "facility"};
const ChildKind kPhone{"contacts", "PHVR", "contact-phone-added", "AddPhoneToContact", "contact"};
const ChildKind kStorageLocation{"chemicals", "CLVR", "chemical-storagelocation-added", "AddStorageLocation",
                                 "chemical"};
const ChildKind kMixtureComponent{"chemicals", "CMVR", "chemical-mixturecomponent-added", "AddMixtureComponent",
                                  "chemical"};

// The parent is checked before anything is written, so a missing parent or a failed lookup stores
// no row and leaves newId as the caller passed it; otherwise it returns AddToDatabase's status.
template <class Child>
std::string InsertChild(const ChildKind& kind, const std::string& parentId, const std::string& today,
                        std::string& newId)
{
    bool exists = false;
    std::string status = RecordExists(kind.parentModule, parentId, exists);
    if (status != "ok")
        return status;
    if (!exists)
        return std::string("no ") + kind.parentWord + " has this recordId";
    Child child;
    // The id is generated before the insert, so a failed AddToDatabase leaves newId holding an id
    // that was never stored; AddChild discards it.
    newId = GenerateQuentaId(kind.prefix, gQVF.GetDataReportingYear());
    child.recordId = newId;
    child.parentRecordId = parentId;
    child.lastModified = today;
    return child.AddToDatabase(gDB.db);
}

// The steps after the insert, shared by the four kinds.
void FinishChild(const ChildKind& kind, const std::string& parentId, const std::string& newId, const std::string& today,
                 const int* subRecordIndex, GenericTreeElement& actions)
{
    GenericTreeElement lastModified;
    lastModified.SetString(today, true);
    const bool chemicalChild = std::string(kind.parentModule) == "chemicals";
    // The parent, then each facility linked to a contact or the facility owning a chemical, are
    // all stamped with the same date that the reply carries.
    gDB.SetLastModifiedDate(kind.parentModule, {parentId}, today);
    if (std::string(kind.parentModule) == "contacts")
        SetLastModifiedOfFacilitiesAssociatedWithContact(parentId, today);
    if (chemicalChild) {
        const std::string facilityId = Cache::GetParentFacilityIdForChemical(gDB.db, parentId);
        // A chemical whose owning facility cannot be found stamps only the chemical.
        if (!facilityId.empty())
            gDB.SetLastModifiedDate("facilities", {facilityId}, today);
    }

    GenericTreeElement record(GENERIC_TREE_OBJECT);
    record.SetObjectPropertyS("module", kind.parentModule);
    record.SetObjectPropertyS("recordId", newId);
    record.SetObjectPropertyS("parentRecordId", parentId);
    // Only AddIDToFacility passes an index, so only facility-id replies carry subRecordIndex.
    if (subRecordIndex)
        record.SetObjectPropertyI("subRecordIndex", *subRecordIndex);

    GenericTreeElement problems;
    GenericTreeElement childOrder;
    if (chemicalChild) {
        // A chemical child revalidates the owning facility as well as the chemical.
        const std::string status = gQVF.RevalidateForAddedChemicalChildRecord(parentId, problems, childOrder);
        if (status != "ok")
            AddShowErrorAction(actions,
                               std::string("RevalidateForAddedChemicalChildRecord failed in ") + kind.operation +
                                   "(): " + status,
                               nullptr, true);
    } else {
        const std::string status = RevalidateRecordAsJson(kind.parentModule, parentId, problems, childOrder);
        if (status != "ok")
            AddShowErrorAction(actions,
                               std::string("RevalidateModuleRecord failed in ") + kind.operation + "(): " + status,
                               nullptr, true);
    }
    // The reply is added even after a revalidation error; problems and childOrder are then left as
    // they were before the failed call.
    AddAction(actions, kind.action, "record", &record, "validationProblems", &problems, "miniListRecordIdOrder",
              &childOrder, "lastModified", &lastModified);
}

template <class Child>
void AddChild(const ChildKind& kind, const std::string& parentId, const int* subRecordIndex,
              GenericTreeElement& actions)
{
    // Taken once, so the child's lastModified, every stamp and the reply share one date.
    const std::string today = GetCurrentDateStringForStorage();
    std::string newId;
    const std::string status = InsertChild<Child>(kind, parentId, today, newId);
    // A failed insert ends with one show-error: nothing is stamped and no success action is added.
    if (status != "ok") {
        AddShowErrorAction(actions,
                           std::string(kind.operation) + "() for " + kind.parentWord + " recordId " + parentId +
                               " failed: " + status,
                           nullptr, true);
        return;
    }
    FinishChild(kind, parentId, newId, today, subRecordIndex, actions);
}

}  // namespace

void InvoraApplication::AddIDToFacility(const std::string& facilityRecordId, int subRecordIndex,
                                        GenericTreeElement& actions)
{
    // The address of the local parameter is safe to pass because AddChild finishes before this
    // function returns.
    AddChild<EpcraFacilityId>(kFacilityId, facilityRecordId, &subRecordIndex, actions);
}

void InvoraApplication::AddPhoneToContact(const std::string& contactRecordId, GenericTreeElement& actions)
{
    AddChild<EpcraPhone>(kPhone, contactRecordId, nullptr, actions);
}

void InvoraApplication::AddStorageLocation(const std::string& chemicalRecordId, GenericTreeElement& actions)
{
    AddChild<EpcraStorageLocation>(kStorageLocation, chemicalRecordId, nullptr, actions);
}

void InvoraApplication::AddMixtureComponent(const std::string& chemicalRecordId, GenericTreeElement& actions)
{
    AddChild<EpcraMixtureComponent>(kMixtureComponent, chemicalRecordId, nullptr, actions);
}

// Called through gQVF from FinishChild for storage locations and mixture components.
std::string InvoraApplication::RevalidateForAddedChemicalChildRecord(const std::string& chemicalRecordId,
                                                                     GenericTreeElement& validationProblems,
                                                                     GenericTreeElement& miniListRecordIdOrder)
{
    const std::string facilityId = Cache::GetParentFacilityIdForChemical(gDB.db, chemicalRecordId);
    // A chemical with no owning facility is refused before either revalidation runs.
    if (facilityId.empty())
        return "RevalidateForAddedChemicalChildRecord() could not find facility for chemical: " + chemicalRecordId;
    GenericTreeElement facilityProblems;
    GenericTreeElement facilityOrder;
    // The facility's problems and order are computed and then dropped; only a failure status from
    // this call reaches the caller.
    std::string status = RevalidateRecordAsJson("facilities", facilityId, facilityProblems, facilityOrder);
    if (status != "ok")
        return "RevalidateForAddedChemicalChildRecord() failed in RevalidateModuleRecord() of facility: " + status;
    GenericTreeElement problems;
    GenericTreeElement childOrder;
    status = RevalidateRecordAsJson("chemicals", chemicalRecordId, problems, childOrder);
    if (status != "ok")
        return "RevalidateForAddedChemicalChildRecord() failed in RevalidateModuleRecord() of chemical: " + status;
    // The outputs are assigned only after both revalidations succeed, so on any failure the
    // caller's elements are left unchanged.
    validationProblems = problems;
    miniListRecordIdOrder = childOrder;
    return "ok";
}
