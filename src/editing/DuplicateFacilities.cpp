// DuplicateFacilities.cpp
//
// "duplicate-facility": copies of a facility with its phone, state fields,
// contact links, chemicals (with their state fields, storage locations and
// mixture components) and identifiers under new record ids, each copy in a
// transaction of its own. The source is read once for all copies, and every
// insert reuses its table's prepared statement.
#include "app/InvoraApplication.h"

#include "app/AjaxActions.h"
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/Transactions.h"
#include "editing/EditingSupport.h"
#include "records/DatabaseRecordHolder.h"
#include "records/EpcraFacility.h"
#include "util/Dates.h"
#include "util/NumberText.h"
#include "util/RecordIdentifiers.h"

namespace {

// The copied row is inserted as a new one, never matched to the source's.
template <class Record>
void MarkNew(Record& record, const std::string& importDateTime = "")
{
    record.ClearKeys();
    record.rowid = -1;
    record.importDateTime = importDateTime;
}

// Writes one copy of the read source in its own transaction.
std::string WriteFacilityCopy(const EpcraFacility& source, std::string& newFacilityRecordId,
                              const std::string& duplicateNumber)
{
    const int year = gQVF.GetDataReportingYear();
    DatabaseTransactionObject transaction(gDB.db, "InvoraApplication::DuplicateFacility()");
    if (transaction.result != "ok")
        return "DuplicateFacility() could not begin transaction: " + transaction.result;
    newFacilityRecordId = GenerateQuentaId("FAVR", year);
    const std::string& newId = newFacilityRecordId;
    const std::string today = GetCurrentDateStringForStorage();

    EpcraFacility copy = source;
    MarkNew(copy);
    copy.recordId = newId;
    copy.facilityName += duplicateNumber.empty() ? " (Duplicate)" : " (Duplicate #" + duplicateNumber + ")";
    copy.sitePlanAttached = false;
    copy.siteCoordAbbrevAttached = false;
    copy.dikeDescriptionAttached = false;
    copy.lastModified = today;
    std::string status = copy.AddToDatabase(gDB.db);
    if (status != "ok")
        return "AddToDatabase() for facility failed in DuplicateFacility(): " + status;

    if (!source.phone.recordId.empty()) {
        status = AddCopyUnderNewOwner(source.phone, "PHVR", year, newId, today);
        if (status != "ok")
            return "AddToDatabase() for phone failed in DuplicateFacility(): " + status;
    }
    if (!source.stateFieldsFacilities.parentRecordId.empty()) {
        EpcraStateFieldsFacilities stateFields = source.stateFieldsFacilities;
        MarkNew(stateFields, source.stateFieldsFacilities.importDateTime);
        stateFields.parentRecordId = newId;
        status = stateFields.UpdateOrAddToDatabase(gDB.db);
        if (status != "ok")
            return "UpdateOrAddToDatabase() for stateFieldsFacilities failed in DuplicateFacility(): " + status;
    }
    for (size_t i = 0; i < source.contactLinks.size(); ++i) {
        EpcraContactLink link = source.contactLinks[i];
        MarkNew(link, link.importDateTime);
        link.linkId = GenerateQuentaId("CKVR", year);
        link.facilityRecordId = newId;
        status = link.AddToDatabase(gDB.db);
        if (status != "ok")
            return "AddToDatabase() for contactLink " + IntToString(static_cast<long>(i)) +
                " failed in DuplicateFacility(): " + status;
    }
    for (size_t i = 0; i < source.chemicals.size(); ++i) {
        const EpcraChemical& sourceChemical = source.chemicals[i];
        EpcraChemical chemical = sourceChemical;
        MarkNew(chemical);
        chemical.recordId = GenerateQuentaId("CVVR", year);
        chemical.parentRecordId = newId;
        chemical.lastModified = today;
        status = chemical.AddToDatabase(gDB.db);
        if (status != "ok")
            return "AddToDatabase() for chemical " + IntToString(static_cast<long>(i)) +
                " failed in DuplicateFacility(): " + status;
        if (!sourceChemical.stateFieldsChemicals.parentRecordId.empty()) {
            EpcraStateFieldsChemicals stateFields = sourceChemical.stateFieldsChemicals;
            MarkNew(stateFields, sourceChemical.stateFieldsChemicals.importDateTime);
            stateFields.parentRecordId = chemical.recordId;
            status = stateFields.UpdateOrAddToDatabase(gDB.db);
            if (status != "ok")
                return "UpdateOrAddToDatabase() for stateFieldsChemicals of chemical " +
                    IntToString(static_cast<long>(i)) + " failed in DuplicateFacility(): " + status;
        }
        for (size_t j = 0; j < sourceChemical.storageLocations.size(); ++j) {
            status = AddCopyUnderNewOwner(sourceChemical.storageLocations[j], "CLVR", year, chemical.recordId, today);
            if (status != "ok")
                return "AddToDatabase() for storageLocation " + IntToString(static_cast<long>(j)) + " of chemical " +
                    IntToString(static_cast<long>(i)) + " failed in DuplicateFacility(): " + status;
        }
        for (size_t j = 0; j < sourceChemical.mixtureComponents.size(); ++j) {
            status = AddCopyUnderNewOwner(sourceChemical.mixtureComponents[j], "CMVR", year, chemical.recordId, today);
            if (status != "ok")
                return "AddToDatabase() for mixtureComponent " + IntToString(static_cast<long>(j)) + " of chemical " +
                    IntToString(static_cast<long>(i)) + " failed in DuplicateFacility(): " + status;
        }
    }
    // A State ID belongs to one Utah facility only: the copy goes without it.
    const bool utah = source.streetAddress.state == "UT";
    for (size_t k = 0; k < source.facilityIds.size(); ++k) {
        if (utah && source.facilityIds[k].type == "State ID")
            continue;
        status = AddCopyUnderNewOwner(source.facilityIds[k], "FDVR", year, newId, today);
        if (status != "ok")
            return "AddToDatabase() for facilityId " + IntToString(static_cast<long>(k)) +
                " failed in DuplicateFacility(): " + status;
    }
    status = transaction.Commit();
    if (status != "ok")
        return "DuplicateFacility() could not complete transaction: " + status;

    // The flags of the copy and of each of its chemicals are written in one
    // transaction of their own, not one commit per row.
    DatabaseTransactionObject revalidation(gDB.db, "DuplicateFacility() revalidation");
    std::vector<DatabaseRecord::ValidationProblem> problems;
    ChildRecordOrder childOrder;
    if (revalidation.result == "ok")
        status = gDB.RevalidateModuleRecord(gDB.db, "facilities", newId, problems, childOrder, true);
    else
        status = revalidation.result;
    if (status == "ok")
        status = revalidation.Commit();
    if (status != "ok")
        return "DuplicateFacility() failed in RevalidateModuleRecord(): " + status;
    return "ok";
}

// The stored facility with every child row, or the reader's message.
std::string ReadSourceFacility(const std::string& facilityRecordId, DatabaseRecordHolder& holder,
                               const EpcraFacility*& source)
{
    holder.SetModule("facilities");
    holder.listedRecord = ListedRecord(facilityRecordId);
    // One read transaction: the thousands of child reads of a large facility
    // take the file lock once instead of once each.
    DatabaseTransactionObject transaction(gDB.db, "DuplicateFacility() read");
    std::string status = transaction.result;
    if (status == "ok")
        status = holder.Read(gDB.db, true);
    if (status == "ok")
        status = transaction.Commit();
    source = dynamic_cast<const EpcraFacility*>(holder.GetRecord());
    if (status == "ok" && !source)
        status = "no facility was read";
    if (status != "ok")
        return "DuplicateFacility() could not read facility " + facilityRecordId + ": " + status;
    return "ok";
}

}  // namespace

std::string InvoraApplication::DuplicateFacility(const std::string& facilityRecordId, std::string& newRecordId,
                                                 const std::string& suffix)
{
    DatabaseRecordHolder holder;
    const EpcraFacility* source = nullptr;
    const std::string status = ReadSourceFacility(facilityRecordId, holder, source);
    if (status != "ok")
        return status;
    return WriteFacilityCopy(*source, newRecordId, suffix);
}

void InvoraApplication::DuplicateFacilities(const std::string& facilityRecordId, long long numDuplicates,
                                            GenericTreeElement& actions)
{
    if (numDuplicates > kMaxDuplicates)
        return AddShowErrorAction(
            actions, "At most " + IntToString(kMaxDuplicates) + " copies of a facility can be made at once.", nullptr,
            false);
    bool exists = false;
    std::string status = RecordExists("facilities", facilityRecordId, exists);
    if (status == "ok" && !exists)
        status = "no facility has this recordId";
    if (status != "ok")
        return AddShowErrorAction(
            actions, "DuplicateFacility() could not read facility " + facilityRecordId + ": " + status, nullptr, true);
    status = EnsureRequiredFacilityIdChildRecords(gDB.db, facilityRecordId);
    if (status != "ok")
        return AddShowErrorAction(
            actions, "EnsureRequiredFacilityIdChildRecords() failed in duplicate-facility: " + status, nullptr, true);
    status = EnsureRequiredStateFieldRecords(gDB.db, facilityRecordId);
    if (status != "ok")
        return AddShowErrorAction(actions, "EnsureRequiredStateFieldRecords() failed in duplicate-facility: " + status,
                                  nullptr, true);
    Cache::ClearCachesRelatedToModule("facilities");

    std::set<std::string> newIds;
    std::string newId;
    if (numDuplicates > 0) {
        DatabaseRecordHolder holder;
        const EpcraFacility* source = nullptr;
        status = ReadSourceFacility(facilityRecordId, holder, source);
        if (status != "ok")
            return AddShowErrorAction(actions, status, nullptr, true);
        // The width is that of the count's own digits: 100 copies are 001 to 100.
        const size_t width = std::to_string(numDuplicates).size();
        for (long long i = 1; i <= numDuplicates; ++i) {
            std::string suffix;
            if (numDuplicates > 1) {
                suffix = std::to_string(i);
                suffix.insert(0, width - suffix.size(), '0');
            }
            status = WriteFacilityCopy(*source, newId, suffix);
            if (status != "ok")
                return AddShowErrorAction(actions, status, nullptr, true);
            newIds.insert(newId);
        }
    }
    MarkRecordsSelected("facilities", newIds, true);
    if (numDuplicates == 1) {
        GenericTreeElement record(GENERIC_TREE_OBJECT);
        record.SetObjectPropertyS("module", "facilities");
        record.SetObjectPropertyS("recordId", newId);
        AddAction(actions, "record-added", "record", &record);
        return;
    }
    Cache::InvalidateRecordCount("");
    GenericTreeElement totals;
    status = GetTotalRecordsAsJson(totals);
    if (status != "ok")
        return AddShowErrorAction(actions, "GetTotalRecordsAsJson() failed in UpdateOrAddToDatabase: " + status,
                                  nullptr, true);
    AddAction(actions, "duplicate-records-added", "totalRecords", &totals);
}
