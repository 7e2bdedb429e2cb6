// ModuleRegistry.cpp
//
// The prototypes of the twelve stored record classes, in the order the
// schema creates their tables. They describe classes and schema only and are
// never handed out for ownership.
#include "records/DatabaseRecord.h"
#include "records/DatabaseSettingsRecord.h"
#include "records/EpcraAttachment.h"
#include "records/EpcraChemical.h"
#include "records/EpcraContact.h"
#include "records/EpcraContactLink.h"
#include "records/EpcraFacility.h"
#include "records/EpcraFacilityId.h"
#include "records/EpcraMixtureComponent.h"
#include "records/EpcraPhone.h"
#include "records/EpcraStorageLocation.h"
#include "records/StateFields.h"

namespace {

struct Prototypes {
    DatabaseSettingsRecord settings;
    EpcraFacility facility;
    EpcraContact contact;
    EpcraContactLink contactLink;
    EpcraAttachment attachment;
    EpcraFacilityId facilityId;
    EpcraChemical chemical;
    EpcraMixtureComponent mixtureComponent;
    EpcraStorageLocation storageLocation;
    EpcraPhone phone;
    EpcraStateFieldsFacilities stateFieldsFacilities;
    EpcraStateFieldsChemicals stateFieldsChemicals;
    std::vector<DatabaseRecord*> all = {
        &settings,
        &facility,
        &contact,
        &contactLink,
        &attachment,
        &facilityId,
        &chemical,
        &mixtureComponent,
        &storageLocation,
        &phone,
        &stateFieldsFacilities,
        &stateFieldsChemicals,
    };
};

}  // namespace

std::vector<DatabaseRecord*>& DatabaseRecord::AllModuleClasses()
{
    // Made on first use, so that no other file's static initialisation can
    // see the registry before it is filled.
    static Prototypes prototypes;
    return prototypes.all;
}
