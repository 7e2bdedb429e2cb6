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
#include "util/StepList.h"

namespace {

// The copied row is inserted as a new one, never matched to the source's.
template <class Record>
void MarkNew(Record& record, const std::string& importDateTime = "")
{
    record.ClearKeys();
    record.rowid = -1;
    record.importDateTime = importDateTime;
}

// One copy of the read source as a list of steps inside one transaction;
// the flags of the copy are written once it has committed. A step returns
// "ok" or the message that ends the copy.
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
                            &FacilityCopyWriter::Commit,
                            &FacilityCopyWriter::Revalidate,
                        });
    }

private:
    std::string InsertFacility()
    {
        EpcraFacility copy = _source;
        MarkNew(copy);
        copy.recordId = _newId;
        copy.facilityName += _duplicateNumber.empty() ? " (Duplicate)" : " (Duplicate #" + _duplicateNumber + ")";
        copy.sitePlanAttached = false;
        copy.siteCoordAbbrevAttached = false;
        copy.dikeDescriptionAttached = false;
        copy.lastModified = _today;
        const std::string status = copy.AddToDatabase(gDB.db);
        if (status != "ok")
            return "AddToDatabase() for facility failed in DuplicateFacility(): " + status;
        return "ok";
    }

    std::string InsertPhone()
    {
        if (_source.phone.recordId.empty())
            return "ok";
        const std::string status = AddCopyUnderNewOwner(_source.phone, "PHVR", _year, _newId, _today);
        if (status != "ok")
            return "AddToDatabase() for phone failed in DuplicateFacility(): " + status;
        return "ok";
    }

    std::string InsertStateFields()
    {
        if (_source.stateFieldsFacilities.parentRecordId.empty())
            return "ok";
        EpcraStateFieldsFacilities stateFields = _source.stateFieldsFacilities;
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
        }
        return "ok";
    }

    std::string InsertChemicals()
    {
        for (size_t i = 0; i < _source.chemicals.size(); ++i) {
            const EpcraChemical& sourceChemical = _source.chemicals[i];
            EpcraChemical chemical = sourceChemical;
            MarkNew(chemical);
            chemical.recordId = GenerateQuentaId("CVVR", _year);
            chemical.parentRecordId = _newId;
            chemical.lastModified = _today;
            std::string status = chemical.AddToDatabase(gDB.db);
            if (status != "ok")
                return "AddToDatabase() for chemical " + IntToString(static_cast<long>(i)) +
                    " failed in DuplicateFacility(): " + status;
            status = InsertChemicalChildren(sourceChemical, chemical.recordId, i);
            if (status != "ok")
                return status;
        }
        return "ok";
    }

    // The state fields, storage locations and mixture components of chemical
    // number i, under the copy of that chemical.
    std::string InsertChemicalChildren(const EpcraChemical& sourceChemical, const std::string& chemicalId, size_t i)
    {
        const std::string ofChemical = " of chemical " + IntToString(static_cast<long>(i));
        std::string status;
        if (!sourceChemical.stateFieldsChemicals.parentRecordId.empty()) {
            EpcraStateFieldsChemicals stateFields = sourceChemical.stateFieldsChemicals;
            MarkNew(stateFields, sourceChemical.stateFieldsChemicals.importDateTime);
            stateFields.parentRecordId = chemicalId;
            status = stateFields.UpdateOrAddToDatabase(gDB.db);
            if (status != "ok")
                return "UpdateOrAddToDatabase() for stateFieldsChemicals" + ofChemical +
                    " failed in DuplicateFacility(): " + status;
        }
        for (size_t j = 0; j < sourceChemical.storageLocations.size(); ++j) {
            status = AddCopyUnderNewOwner(sourceChemical.storageLocations[j], "CLVR", _year, chemicalId, _today);
            if (status != "ok")
                return "AddToDatabase() for storageLocation " + IntToString(static_cast<long>(j)) + ofChemical +
                    " failed in DuplicateFacility(): " + status;
        }
        for (size_t j = 0; j < sourceChemical.mixtureComponents.size(); ++j) {
            status = AddCopyUnderNewOwner(sourceChemical.mixtureComponents[j], "CMVR", _year, chemicalId, _today);
            if (status != "ok")
                return "AddToDatabase() for mixtureComponent " + IntToString(static_cast<long>(j)) + ofChemical +
                    " failed in DuplicateFacility(): " + status;
        }
        return "ok";
    }

    std::string InsertFacilityIds()
    {
        // A State ID belongs to one Utah facility only: the copy goes without it.
        const bool utah = _source.streetAddress.state == "UT";
        for (size_t k = 0; k < _source.facilityIds.size(); ++k) {
            if (utah && _source.facilityIds[k].type == "State ID")
                continue;
            const std::string status = AddCopyUnderNewOwner(_source.facilityIds[k], "FDVR", _year, _newId, _today);
            if (status != "ok")
                return "AddToDatabase() for facilityId " + IntToString(static_cast<long>(k)) +
                    " failed in DuplicateFacility(): " + status;
        }
        return "ok";
    }

    std::string Commit()
    {
        const std::string status = _transaction.Commit();
        if (status != "ok")
            return "DuplicateFacility() could not complete transaction: " + status;
        return "ok";
    }

    // The flags of the copy and of each of its chemicals are written in one
    // transaction of their own, not one commit per row.
    std::string Revalidate()
    {
        DatabaseTransactionObject revalidation(gDB.db, "DuplicateFacility() revalidation");
        std::vector<DatabaseRecord::ValidationProblem> problems;
        ChildRecordOrder childOrder;
        std::string status = revalidation.result;
        if (status == "ok")
            status = gDB.RevalidateModuleRecord(gDB.db, "facilities", _newId, problems, childOrder, true);
        if (status == "ok")
            status = revalidation.Commit();
        if (status != "ok")
            return "DuplicateFacility() failed in RevalidateModuleRecord(): " + status;
        return "ok";
    }

    const EpcraFacility& _source;
    const std::string& _duplicateNumber;
    const int _year;
    DatabaseTransactionObject _transaction;
    std::string _newId;
    std::string _today;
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
