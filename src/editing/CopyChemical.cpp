// CopyChemical.cpp
//
// "CopyChemical": a copy of one chemical, in the groups of information the
// user chose, added to a stored facility in one transaction; then the
// facility is re-evaluated and its chemicals become the found set with the
// copy selected. A failed copy leaves nothing written and nothing selected.
#include "app/InvoraApplication.h"

#include <algorithm>
#include <memory>

#include "app/AjaxActions.h"
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/Transactions.h"
#include "editing/EditingSupport.h"
#include "records/DatabaseRecordHolder.h"
#include "records/EpcraChemical.h"
#include "util/Dates.h"
#include "util/NumberText.h"
#include "util/RecordIdentifiers.h"
#include "util/TextHelpers.h"

namespace {

// A group is chosen only when its name appears in the list exactly as written, because the match
// is case-sensitive. Any name that is not recognised is ignored.
bool HasFlag(const std::vector<std::string>& flags, const char* name)
{
    return std::find(flags.begin(), flags.end(), name) != flags.end();
}

// The chemical's own fields of each chosen group.
void CopyChosenFields(const EpcraChemical& source, const std::vector<std::string>& flags, EpcraChemical& copy)
{
    // Fields of groups that were not chosen keep the values of a newly constructed EpcraChemical.
    // The copy therefore holds only the chosen groups and its own ids and date.
    if (HasFlag(flags, "CHEMICAL_INFORMATION")) {
        copy.chemName = source.chemName;
        copy.casNumber = source.casNumber;
        copy.ehs = source.ehs;
        copy.pure = source.pure;
        copy.mixture = source.mixture;
    }
    if (HasFlag(flags, "PHYSICAL_STATE_AND_AMOUNTS")) {
        copy.solid = source.solid;
        copy.liquid = source.liquid;
        copy.gas = source.gas;
        copy.sameAsLastYear = source.sameAsLastYear;
        copy.belowReportingThresholds = source.belowReportingThresholds;
        copy.tradeSecret = source.tradeSecret;
        copy.aveAmount = source.aveAmount;
        copy.aveAmountCode = source.aveAmountCode;
        copy.maxAmount = source.maxAmount;
        copy.maxAmountCode = source.maxAmountCode;
        copy.maxAmtLargestContainer = source.maxAmtLargestContainer;
        copy.daysOnSite = source.daysOnSite;
    }
    // The same flag also copies the location rows in CopyChosenChildren, so the confidentiality
    // marker travels with the locations it covers.
    if (HasFlag(flags, "STORAGE_LOCATIONS"))
        copy.confidentialStorageLocs = source.confidentialStorageLocs;
    if (HasFlag(flags, "HAZARDS"))
        copy.hazards = source.hazards;
}

// The chosen child rows of the source, as new rows of the copy.
std::string CopyChosenChildren(EpcraChemical& source, const std::vector<std::string>& flags, const std::string& newId,
                               const std::string& today)
{
    // The reporting year is read once and used for every id generated for the copied child rows.
    const int year = gQVF.GetDataReportingYear();
    if (HasFlag(flags, "STATE_FIELDS")) {
        // The state fields are copied into a new record. Their keys are cleared and the parent is
        // set to the new chemical, so the row that is written belongs to the copy and not to the
        // source.
        EpcraStateFieldsChemicals stateFields = source.stateFieldsChemicals;
        stateFields.ClearKeys();
        stateFields.parentRecordId = newId;
        const std::string status = stateFields.UpdateOrAddToDatabase(gDB.db);
        if (status != "ok")
            return "CopyChemical() could not write state fields: " + status;
    }
    if (HasFlag(flags, "STORAGE_LOCATIONS"))
        for (size_t i = 0; i < source.storageLocations.size(); ++i) {
            const std::string status =
                AddCopyUnderNewOwner(source.storageLocations[i], "CLVR", year, newId, today);
            if (status != "ok")
                return "CopyChemical() could not write storage location " + IntToString(static_cast<long>(i)) + ": " +
                    status;
        }
    if (HasFlag(flags, "MIXTURE_COMPONENTS"))
        for (size_t i = 0; i < source.mixtureComponents.size(); ++i) {
            const std::string status =
                AddCopyUnderNewOwner(source.mixtureComponents[i], "CMVR", year, newId, today);
            if (status != "ok")
                return "CopyChemical() could not write mixture component " + IntToString(static_cast<long>(i)) + ": " +
                    status;
        }
    return "ok";
}

}  // namespace

// The facility and the source chemical are both checked before the transaction begins. A bad id
// therefore fails without writing anything.
std::string InvoraApplication::CopyChemical(const std::string& sourceChemicalId,
                                            const std::string& destinationFacilityId,
                                            const std::vector<std::string>& flags, std::string& newChemicalId)
{
    bool exists = false;
    // A lookup that succeeds but finds no facility is turned into an error, so both cases give the
    // caller the same kind of message.
    std::string status = RecordExists("facilities", destinationFacilityId, exists);
    if (status == "ok" && !exists)
        status = "no facility has this recordId";
    if (status != "ok")
        return "CopyChemical() could not read facility " + destinationFacilityId + ": " + status;
    // This read supplies the state fields, storage locations and mixture components that
    // CopyChosenChildren copies.
    DatabaseRecordHolder holder("chemicals", ListedRecord(sourceChemicalId));
    status = holder.Read(gDB.db, true);
    // The cast yields null when the holder holds no chemical, and the next line treats that as a
    // failed read.
    auto* source = dynamic_cast<EpcraChemical*>(holder.GetRecord());
    if (status == "ok" && !source)
        status = "no chemical was read";
    if (status != "ok")
        return "CopyChemical() could not read chemical " + sourceChemicalId + ": " + status;

    // Every write of the copy, including its child rows, happens inside this one transaction.
    DatabaseTransactionObject transaction(gDB.db, "InvoraApplication::CopyChemical()");
    if (transaction.result != "ok")
        return "CopyChemical() could not begin transaction: " + transaction.result;
    // The new id is written to the out parameter even if a later step fails. The request handler
    // clears it in that case.
    newChemicalId = GenerateQuentaId("CVVR", GetDataReportingYear());
    const std::string today = GetCurrentDateStringForStorage();
    EpcraChemical copy;
    copy.recordId = newChemicalId;
    copy.parentRecordId = destinationFacilityId;
    // The copy and each of its copied child rows carry the same date.
    copy.lastModified = today;
    CopyChosenFields(*source, flags, copy);
    status = copy.AddToDatabase(gDB.db);
    if (status != "ok")
        return "CopyChemical() could not add chemical " + sourceChemicalId + ": " + status;
    status = CopyChosenChildren(*source, flags, newChemicalId, today);
    if (status != "ok")
        return status;
    status = transaction.Commit();
    if (status != "ok")
        return "CopyChemical() could not complete transaction: " + status;
    return "ok";
}

void InvoraApplication::HandleAjaxRequestCopyChemical(GenericTreeElement& request, GenericTreeElement& actions)
{
    const std::string sourceChemicalId = request.O("sourceChemicalId").GetAsString(true);
    const std::string destinationFacilityId = request.O("destinationFacilityId").GetAsString(true);
    const std::string copyFlags = request.O("copyFlags").GetAsString(true);
    std::vector<std::string> flags;
    // The "copyFlags" text is split on commas into group names. For example,
    // "HAZARDS,STORAGE_LOCATIONS" copies the hazards, the confidentiality marker and the location
    // rows.
    StringSplit(copyFlags, flags, ",");

    std::string newChemicalId;
    std::string result = CopyChemical(sourceChemicalId, destinationFacilityId, flags, newChemicalId);
    const bool copied = result == "ok";
    // The destination facility is re-evaluated only after the copy has been committed. If that
    // evaluation fails, the handler answers with the error alone, and the found set is left as it
    // was.
    if (copied) {
        result = "SUCCESS";
        std::string status = gDB.EvaluateFacilityDeepValidity(gDB.db, destinationFacilityId, true);
        if (status != "ok")
            return AddShowErrorAction(
                actions, "EvaluateFacilityDeepValidity() failed when copying a chemical: " + status, nullptr, true);
        status = EnsureRequiredStateFieldRecords(gDB.db, destinationFacilityId);
        if (status != "ok")
            return AddShowErrorAction(
                actions, "EnsureRequiredStateFieldRecords() failed when copying a chemical: " + status, nullptr, true);
    } else {
        // The rolled-back copy names no record: nothing is selected.
        newChemicalId.clear();
    }
    GenericTreeElement resultNode(GENERIC_TREE_OBJECT);
    resultNode.SetObjectPropertyS("result", result);
    resultNode.SetObjectPropertyS("sourceChemicalId", sourceChemicalId);
    resultNode.SetObjectPropertyS("destinationFacilityId", destinationFacilityId);
    resultNode.SetObjectPropertyS("newChemicalId", newChemicalId);
    // The caches are cleared before the totals are read, so the reported counts include the new
    // chemical.
    Cache::ClearCachesRelatedToModule("");
    GenericTreeElement totals;
    const std::string status = GetTotalRecordsAsJson(totals);
    if (status != "ok")
        return AddShowErrorAction(actions, "GetTotalRecordsAsJson() failed in CopyChemical: " + status, nullptr, true);
    // The found set and the selection change only when a copy exists to select.
    if (copied) {
        SetFoundSet("chemicals", "facilities", destinationFacilityId);
        MarkRecordSelected("chemicals", newChemicalId, true);
    }
    AddAction(actions, "copied-chemical", "result", &resultNode, "totalRecords", &totals);
}
