// RevalidationSeed.h
//
// Small builders that store facilities, contacts, links, phones, chemicals
// and facility identifiers through the record classes, for the tests of the
// whole-database revalidation.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "records/EpcraChemical.h"
#include "records/EpcraContact.h"
#include "records/EpcraContactLink.h"
#include "records/EpcraFacility.h"
#include "records/EpcraFacilityId.h"
#include "records/EpcraPhone.h"
#include "records/EpcraStorageLocation.h"

namespace seed {

// Stores one record and asserts that AddToDatabase answered "ok", naming the table and record id
// on failure. Because ASSERT_EQ returns only from this void function, a failed store does not stop
// the builder that called it.
inline void Store(sqlite3* db, DatabaseRecord& record)
{
    ASSERT_EQ(record.AddToDatabase(db), "ok") << record.GetTableName() << " " << record.GetRecordId();
}

// Stores a facility named after its id, at a fixed street address, with the state taken from the
// caller.
inline void Facility(sqlite3* db, const std::string& id, const std::string& state,
                     int8_t emergencyPlanning302 = 0)
{
    // Only the state and the 302 flag vary between calls, so any difference in stored flags
    // between two facilities comes from those two values.
    EpcraFacility facility;
    facility.recordId = id;
    facility.facilityName = "Facility " + id;
    facility.streetAddress.street = "1 Main Street";
    facility.streetAddress.city = "Springfield";
    facility.streetAddress.state = state;
    facility.streetAddress.zipcode = "12345";
    facility.subjectToEmergencyPlanning302 = emergencyPlanning302;
    facility.subjectToChemAccidentPrevention = 0;
    facility.manned = 1;
    Store(db, facility);
}

// Stores a contact with the given contact types. When complete, it also gets a name, title, email,
// a mailing address and two phones; otherwise only the id and types are stored.
inline void Contact(sqlite3* db, const std::string& id, const std::vector<std::string>& types,
                    bool complete = true)
{
    EpcraContact contact;
    contact.recordId = id;
    contact.contactTypes = types;
    if (complete) {
        contact.firstName = "Ann";
        contact.lastName = "Lee";
        contact.title = "Manager";
        contact.email = "ann@example.com";
        contact.mailingAddress.street = "2 Side Street";
        contact.mailingAddress.city = "Springfield";
        contact.mailingAddress.state = "TX";
        contact.mailingAddress.zipcode = "12345";
        contact.mailingAddress.country = "USA";
    }
    Store(db, contact);
    // An incomplete contact gets no phone records.
    if (!complete)
        return;
    const char* phoneTypes[] = {"24-Hour", "Business"};
    for (int i = 0; i < 2; ++i) {
        EpcraPhone phone;
        phone.parentRecordId = id;
        // Phone ids and numbers come from the loop index: for contact "C1" this gives "C1-phone0"
        // with "555-0100" and "C1-phone1" with "555-0101".
        phone.recordId = id + "-phone" + std::to_string(i);
        phone.phoneType = phoneTypes[i];
        phone.phoneNumber = "555-010" + std::to_string(i);
        Store(db, phone);
    }
}

inline void Link(sqlite3* db, const std::string& contactId, const std::string& facilityId)
{
    EpcraContactLink link;
    // The link id joins both ends, so "F-AK-owner" linked to "F-AK" gets "F-AK-owner->F-AK".
    // Linking the same pair twice would reuse that id.
    link.linkId = contactId + "->" + facilityId;
    link.contactRecordId = contactId;
    link.facilityRecordId = facilityId;
    Store(db, link);
}

// A chemical without storage locations is in error unless it is marked
// below the reporting thresholds.
inline void Chemical(sqlite3* db, const std::string& facilityId, const std::string& id,
                     bool withLocation)
{
    EpcraChemical chemical;
    chemical.parentRecordId = facilityId;
    chemical.recordId = id;
    chemical.chemName = "Water";
    chemical.casNumber = "7732-18-5";
    chemical.ehs = 0;
    chemical.pure = true;
    chemical.liquid = true;
    chemical.maxAmount = 1000;
    chemical.maxAmountCode = "02";
    chemical.aveAmount = 500;
    chemical.aveAmountCode = "02";
    chemical.daysOnSite = 365;
    chemical.maxAmtLargestContainer = 500;
    // Only the first hazard entry is set; the others keep their default values.
    chemical.hazards[0] = true;
    Store(db, chemical);
    if (!withLocation)
        return;
    EpcraStorageLocation location;
    // The location hangs off the chemical, not the facility, so "CHEM-AK" gets "CHEM-AK-location".
    location.parentRecordId = id;
    location.recordId = id + "-location";
    location.locationDescription = "Tank farm";
    location.storageType = "Above ground tank";
    location.pressure = "Ambient pressure";
    location.temperature = "Ambient temperature";
    Store(db, location);
}

inline void FacilityIdentifier(sqlite3* db, const std::string& facilityId, const std::string& type,
                               const std::string& value)
{
    EpcraFacilityId identifier;
    identifier.parentRecordId = facilityId;
    // The facility id is part of the record id, as in "F-UT-1-State ID-4242". Two facilities can
    // therefore store the same identifier value without a record id clash.
    identifier.recordId = facilityId + "-" + type + "-" + value;
    identifier.type = type;
    identifier.id = value;
    Store(db, identifier);
}

// Contacts of every type a facility needs, linked to it.
inline void RequiredContacts(sqlite3* db, const std::string& facilityId)
{
    // Each contact carries a single type, and its id is the facility id plus a role suffix, such
    // as "F-AK-owner".
    Contact(db, facilityId + "-owner", {"Owner / Operator"});
    Contact(db, facilityId + "-emergency", {"Emergency Contact"});
    Contact(db, facilityId + "-info", {"Tier II Information Contact"});
    // The suffixes must match the ones above, or the links would point at contacts that do not
    // exist.
    for (const char* role : {"-owner", "-emergency", "-info"})
        Link(db, facilityId + role, facilityId);
}

}  // namespace seed
