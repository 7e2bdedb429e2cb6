// DatabaseRevalidationFacilities.cpp
//
// The facility steps of the whole-database revalidation: identifiers (with
// the Utah State ID duplicate check), attachment summaries, state fields, and
// each facility's error and warning status from its own problems, its
// contacts' types and its chemicals' and contacts' results.
#include "validation/DatabaseRevalidation.h"

#include <Poco/File.h>
#include <Poco/Path.h>

#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "records/EpcraAttachment.h"
#include "records/EpcraFacility.h"
#include "records/EpcraFacilityId.h"
#include "util/DataFolderPaths.h"
#include "util/TextCompare.h"
#include "validation/DatabaseValidationProblemCounts.h"
#include "validation/FacilityRules.h"
#include "validation/StoredRowReader.h"

namespace {

// Contact-type bits as EpcraContact::GetCombinedContactTypes gives them.
constexpr int kEmergencyContactBit = 2;
constexpr int kFacEmergencyCoordinatorBit = 4;
constexpr int kOwnerOperatorBit = 16;
constexpr int kChemicalCarrierBit = 128;
constexpr int kTierIIInformationContactBit = 512;

bool AttachmentFileExists(const std::string& folder, const EpcraAttachment& attachment)
{
    const Poco::Path path(AttachmentFilePath(folder, attachment.parentRecordId, attachment.fileName));
    try {
        return Poco::File(path).exists();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::string DatabaseRevalidation::ReadFacilityIds()
{
    PrintMessage("(7a) Reading facility IDs ...", kPrintStopwatchSuffix);
    _facilityIdsByFacility.reserve(RowsOfTableAtMost(_db, "Facilities"));
    return ForEachStoredRecord<EpcraFacilityId>(
        _db, "facility ID", kUnreadChildColumns, [this](EpcraFacilityId& facilityId) {
            const std::string& owner = facilityId.parentRecordId;
            _facilityIdsByFacility[owner].push_back({facilityId.type, facilityId.id});
            if (!StringsAreEqualCaseInsensitive(facilityId.type, "State ID") ||
                Cache::GetFacilityState(_db, owner) != "UT")
                return;
            // Every facility that shares a value is flagged together with
            // the first one that carried it.
            const auto first = _utahStateIdOwners.find(facilityId.id);
            if (first == _utahStateIdOwners.end()) {
                _utahStateIdOwners[facilityId.id] = owner;
                return;
            }
            _facilitiesWithChildErrors.insert(owner);
            _facilitiesWithChildErrors.insert(first->second);
        });
}

std::string DatabaseRevalidation::ReadAttachments()
{
    PrintMessage("(7a2) Reading facility attachments ...", kPrintStopwatchSuffix);
    const std::string status = ForEachStoredRecord<EpcraAttachment>(
        _db, "attachment", kUnreadChildColumns, [this](EpcraAttachment& attachment) {
            FacilityAttachmentInfo& info = _attachmentInfoByFacility[attachment.parentRecordId];
            FacilityAttachmentInfo::Increment(info.numAttachments);
            if (!AttachmentFileExists(_folder, attachment))
                FacilityAttachmentInfo::Increment(info.numMissingFiles);
        });
    _utahStateIdOwners.clear();
    return status;
}

std::string DatabaseRevalidation::ReadFacilityStateFields()
{
    PrintMessage("(7b) Reading facility state fields ...", kPrintStopwatchSuffix);
    // A facility's read takes the first of its rows in row order: a later
    // one is left out here as well.
    return ForEachStoredRecord<EpcraStateFieldsFacilities>(
        _db, "facility state fields", kUnreadColumns, [this](EpcraStateFieldsFacilities& fields) {
            _facilityStateFields.try_emplace(fields.parentRecordId, fields);
        });
}

void DatabaseRevalidation::SummarizeContactsOfFacilities()
{
    // Walking each contact's facilities pairs the same contacts and
    // facilities as walking each facility's contacts would. An emergency
    // contact counts once for each spelling of the facility its links give.
    _contactsOfFacilities.reserve(RowsOfTableAtMost(_db, "Facilities"));
    for (const auto& entry : _contactLinks) {
        const ContactLinks& links = entry.second;
        if (!links.facilities)
            continue;
        links.facilities->ForEachSpelling([&](const std::string& facilityId) {
            FacilityContacts& contacts = _contactsOfFacilities[facilityId];
            contacts.combinedTypes |= links.types;
            if (links.types & kEmergencyContactBit)
                ++contacts.emergencyContacts;
        });
    }
    _contactLinks = RecordIdLookupMap<ContactLinks>();
    // Nothing after this asks for the links: the relationship cache lets
    // them go (and reads the facility states again if it is asked for them).
    Cache::ClearCachesRelatedToModule("contacts");
}

void DatabaseRevalidation::DecideFacilityStatus(const EpcraFacility& facility, uint32_t ownFlags,
                                                const FacilityChemicalInfo& chemicals, bool& error, bool& warning)
{
    const std::string& id = facility.recordId;
    // The state code the facility rules judge by: a state typed with spaces
    // around it is still that state's.
    const std::string state = FacilityRuleRun::StateCodeOf(facility);

    const auto contacts = _contactsOfFacilities.find(id);
    const int combined = contacts == _contactsOfFacilities.end() ? 0 : contacts->second.combinedTypes;
    const int emergencyContacts = contacts == _contactsOfFacilities.end() ? 0 : contacts->second.emergencyContacts;

    int required = kEmergencyContactBit | kOwnerOperatorBit | kTierIIInformationContactBit;
    if (facility.subjectToEmergencyPlanning302 == 1)
        required |= kFacEmergencyCoordinatorBit;
    if (state == "AK" || (state == "CT" && chemicals.numCarrierListed > 0) ||
        (state == "MA" && _facilitiesWithEhsChemical.count(id)))
        required |= kChemicalCarrierBit;

    error = (ownFlags & 0xFF00) != 0 || (combined & required) != required || (state == "IA" && emergencyContacts < 2) ||
        chemicals.numChemicals == 0 || _facilitiesWithChildErrors.count(id) != 0;
    const bool carrierRequested = state == "NH" || state == "RI" || state == "VT";
    warning = (ownFlags & 0x00FF) != 0 || (carrierRequested && !(combined & kChemicalCarrierBit)) ||
        _facilitiesWithChildWarnings.count(id) != 0;
}

std::string DatabaseRevalidation::ValidateFacilities()
{
    PrintMessage("(7c) Reading facilities ...", kPrintStopwatchSuffix);
    IdSet errors;
    IdSet warnings;
    const std::string status =
        ForEachStoredRecord<EpcraFacility>(_db, "facility", kUnreadColumns, [&](EpcraFacility& facility) {
            const std::string& id = facility.recordId;
            // The identifier and phone rules read only the values kept.
            const auto ids = _facilityIdsByFacility.find(id);
            if (ids != _facilityIdsByFacility.end()) {
                facility.facilityIds.resize(ids->second.size());
                for (size_t i = 0; i < ids->second.size(); ++i) {
                    facility.facilityIds[i].type = ids->second[i].type;
                    facility.facilityIds[i].id = ids->second[i].id;
                }
            }
            const auto fields = _facilityStateFields.find(id);
            if (fields != _facilityStateFields.end())
                facility.stateFieldsFacilities = fields->second;
            const auto phones = _phonesByOwner.find(id);
            if (phones != _phonesByOwner.end() && !phones->second.empty())
                facility.phone.phoneNumber = phones->second.front().number;

            const auto chemicalsFacility = _chemicalsFacilities.find(id);
            FacilityChemicalInfo chemicals = chemicalsFacility == _chemicalsFacilities.end()
                ? FacilityChemicalInfo()
                : chemicalsFacility->second.info;
            const auto attachmentInfo = _attachmentInfoByFacility.find(id);
            FacilityAttachmentInfo attachments =
                attachmentInfo == _attachmentInfoByFacility.end() ? FacilityAttachmentInfo() : attachmentInfo->second;

            std::vector<DatabaseRecord::ValidationProblem> problems;
            ChildRecordOrder order;
            const std::string state = CopyStringToUpper(facility.streetAddress.state);
            facility.Validate(_db, problems, order, state.c_str(), false, false, &attachments, &chemicals, _folder);
            bool error = false;
            bool warning = false;
            DecideFacilityStatus(facility, EpcraFacility::GetCombinedValidationFlags(problems), chemicals, error,
                                 warning);
            if (error) {
                errors.insert(id);
                if (_counts)
                    _counts->NoteFacility(_counts->errorFacilityIds, id);
            }
            if (warning) {
                warnings.insert(id);
                if (_counts)
                    _counts->NoteFacility(_counts->warningFacilityIds, id);
            }
        });
    if (status != "ok")
        return status;
    if (_counts) {
        _counts->facilitiesErrors += static_cast<int>(errors.size());
        _counts->facilitiesWarnings += static_cast<int>(warnings.size());
    }
    return MarkTable("facilities", errors, warnings);
}
