// DuplicateFacilities.cpp
//
// "duplicate-facility": copies of a facility with its phone, state fields,
// contact links, chemicals (with their state fields, storage locations and
// mixture components) and identifiers under new record ids, each copy with
// its validation flags in a transaction of its own. The source facility is
// read once for all copies, without its chemicals: those are copied table by
// table in SQL and keep their stored flags, as their values and their state
// are the source's.
#include "app/InvoraApplication.h"

#include "app/AjaxActions.h"
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/Transactions.h"
#include "editing/EditingSupport.h"
#include "editing/FacilityChemicalCopy.h"
#include "records/DatabaseRecordHolder.h"
#include "records/EpcraFacility.h"
#include "util/ApplicationServices.h"
#include "util/Dates.h"
#include "util/NumberText.h"
#include "util/RecordIdentifiers.h"
#include "util/StepList.h"
#include "validation/StoredChemicalsSummary.h"

namespace {

// The copied row is inserted as a new one, never matched to the source's.
template <class Record>
void MarkNew(Record& record, const std::string& importDateTime = "")
{
    record.ClearKeys();
    record.rowid = -1;
    record.importDateTime = importDateTime;
}

// One copy of the read source as a list of steps inside one transaction. The
// copy is also kept as the facility would read back (without its chemicals,
// which are summarized), so that its flags come from the same rules as a
// revalidation after reading it. A step returns "ok" or the message that
// ends the copy.
class FacilityCopyWriter {
public:
    FacilityCopyWriter(const EpcraFacility& source, const std::string& duplicateNumber)
        : _source(source),
          _duplicateNumber(duplicateNumber),
          _year(gQVF.GetDataReportingYear()),
          _transaction(gDB.db, "InvoraApplication::DuplicateFacility()")
    {
    }
    FacilityCopyWriter(const FacilityCopyWriter&) = delete;
    FacilityCopyWriter& operator=(const FacilityCopyWriter&) = delete;

    std::string Run(std::string& newFacilityRecordId)
    {
        if (_transaction.result != "ok")
            return "DuplicateFacility() could not begin transaction: " + _transaction.result;
        newFacilityRecordId = GenerateQuentaId("FAVR", _year);
        _newId = newFacilityRecordId;
        _today = GetCurrentDateStringForStorage();
        return RunSteps(*this,
                        {
                            &FacilityCopyWriter::InsertFacility,
                            &FacilityCopyWriter::InsertPhone,
                            &FacilityCopyWriter::InsertStateFields,
                            &FacilityCopyWriter::InsertContactLinks,
                            &FacilityCopyWriter::InsertChemicals,
                            &FacilityCopyWriter::InsertFacilityIds,
                            &FacilityCopyWriter::StoreFlags,
                            &FacilityCopyWriter::Commit,
                        });
    }

private:
    std::string InsertFacility()
    {
        _copy = _source;
        MarkNew(_copy);
        _copy.recordId = _newId;
        _copy.facilityName += _duplicateNumber.empty() ? " (Duplicate)" : " (Duplicate #" + _duplicateNumber + ")";
        _copy.sitePlanAttached = false;
        _copy.siteCoordAbbrevAttached = false;
        _copy.dikeDescriptionAttached = false;
        _copy.lastModified = _today;
        // Attachments are not copied; the child lists are refilled as their
        // rows are written.
        _copy.attachments.clear();
        _copy.contactLinks.clear();
        _copy.facilityIds.clear();
        const std::string status = _copy.AddToDatabase(gDB.db);
        if (status != "ok")
            return "AddToDatabase() for facility failed in DuplicateFacility(): " + status;
        // As the row was written.
        _copy.validationFlags = 0;
        return "ok";
    }

    std::string InsertPhone()
    {
        if (_source.phone.recordId.empty())
            return "ok";
        MakeCopyUnderNewOwner(_copy.phone, "PHVR", _year, _newId, _today);
        const std::string status = _copy.phone.AddToDatabase(gDB.db);
        if (status != "ok")
            return "AddToDatabase() for phone failed in DuplicateFacility(): " + status;
        return "ok";
    }

    std::string InsertStateFields()
    {
        if (_source.stateFieldsFacilities.parentRecordId.empty())
            return "ok";
        EpcraStateFieldsFacilities& stateFields = _copy.stateFieldsFacilities;
        MarkNew(stateFields, _source.stateFieldsFacilities.importDateTime);
        stateFields.parentRecordId = _newId;
        const std::string status = stateFields.UpdateOrAddToDatabase(gDB.db);
        if (status != "ok")
            return "UpdateOrAddToDatabase() for stateFieldsFacilities failed in DuplicateFacility(): " + status;
        return "ok";
    }

    std::string InsertContactLinks()
    {
        for (size_t i = 0; i < _source.contactLinks.size(); ++i) {
            EpcraContactLink link = _source.contactLinks[i];
            MarkNew(link, link.importDateTime);
            link.linkId = GenerateQuentaId("CKVR", _year);
            link.facilityRecordId = _newId;
            const std::string status = link.AddToDatabase(gDB.db);
            if (status != "ok")
                return "AddToDatabase() for contactLink " + IntToString(static_cast<long>(i)) +
                    " failed in DuplicateFacility(): " + status;
            _copy.contactLinks.push_back(std::move(link));
        }
        return "ok";
    }

    std::string InsertChemicals()
    {
        const std::string status =
            CopyFacilityChemicals(gDB.db, _source.recordId, _newId, _year, _today);
        if (status != "ok")
            return "DuplicateFacility() could not copy the chemicals: " + status;
        return "ok";
    }

    std::string InsertFacilityIds()
    {
        // A State ID belongs to one Utah facility only: the copy goes without it.
        const bool utah = _source.streetAddress.state == "UT";
        for (size_t k = 0; k < _source.facilityIds.size(); ++k) {
            if (utah && _source.facilityIds[k].type == "State ID")
                continue;
            EpcraFacilityId identifier = _source.facilityIds[k];
            MakeCopyUnderNewOwner(identifier, "FDVR", _year, _newId, _today);
            const std::string status = identifier.AddToDatabase(gDB.db);
            if (status != "ok")
                return "AddToDatabase() for facilityId " + IntToString(static_cast<long>(k)) +
                    " failed in DuplicateFacility(): " + status;
            _copy.facilityIds.push_back(std::move(identifier));
        }
        return "ok";
    }

    // The facility rules run on the copy as written, with its copied
    // chemicals as their summary and their flags, the source's, combined in.
    // The copy's contacts and its Utah State ID are looked up as for any
    // facility.
    std::string StoreFlags()
    {
        const std::string status = StoreFacilityFlagsOverStoredChemicals(gDB.db, _copy);
        if (status != "ok")
            return "DuplicateFacility() could not store the validation flags of the copy: " + status;
        return "ok";
    }

    std::string Commit()
    {
        const std::string status = _transaction.Commit();
        if (status != "ok")
            return "DuplicateFacility() could not complete transaction: " + status;
        return "ok";
    }

    const EpcraFacility& _source;
    const std::string& _duplicateNumber;
    const int _year;
    DatabaseTransactionObject _transaction;
    std::string _newId;
    std::string _today;
    EpcraFacility _copy;
};

// Writes one copy of the read source in its own transaction.
std::string WriteFacilityCopy(const EpcraFacility& source, std::string& newFacilityRecordId,
                              const std::string& duplicateNumber)
{
    FacilityCopyWriter writer(source, duplicateNumber);
    return writer.Run(newFacilityRecordId);
}

// The stored facility with every child row, or the reader's message.
std::string ReadSourceFacility(const std::string& facilityRecordId, DatabaseRecordHolder& holder,
                               const EpcraFacility*& source)
{
    holder.SetModule("facilities");
    holder.listedRecord = ListedRecord(facilityRecordId);
    // One read transaction: the child reads take the file lock once.
    DatabaseTransactionObject transaction(gDB.db, "DuplicateFacility() read");
    std::string status = transaction.result;
    if (status == "ok")
        status = holder.Read(gDB.db, false);
    auto* facility = dynamic_cast<EpcraFacility*>(holder.GetRecord());
    if (status == "ok" && !facility)
        status = "no facility was read";
    // The chemicals are copied in SQL, not from records.
    if (status == "ok")
        status = facility->ReadChildRecordsExceptChemicals(gDB.db);
    if (status == "ok")
        status = transaction.Commit();
    source = facility;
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
