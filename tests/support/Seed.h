// Seed.h
//
// The one way tests fill a database: small builders that store facilities,
// contacts, links, phones, chemicals, mixture components and facility
// identifiers through the record classes, and File, which opens a data file
// for them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <Poco/File.h>
#include <Poco/Path.h>

#include "database/DatabaseManager.h"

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

namespace seed {

inline void Store(sqlite3* db, DatabaseRecord& record)
{
    ASSERT_EQ(record.AddToDatabase(db), "ok") << record.GetTableName() << " " << record.GetRecordId();
}

// Opens the data file (made when it does not exist with every index the
// server gives a new data file, so that the server reads it by the query
// plans a user's file gets), lets the builders store their records, and
// closes it.
inline void File(const std::string& path, const std::function<void(sqlite3*)>& storeRecords)
{
    sqlite3* db = nullptr;
    Poco::Path file(path);
    ASSERT_EQ(gDB.OpenDatabase(file, &db, DatabaseManager::ContactLinkIndexes), "ok") << path;
    storeRecords(db);
    gDB.CloseDatabase(&db);
}

// A point inside a real county of the state, so that the location rules
// find nothing to say.
struct CountyPoint {
    const char* state;
    const char* county;
    double latitude;
    double longitude;
};

inline CountyPoint PointIn(const std::string& state)
{
    static const CountyPoint points[] = {
        {"TX", "Travis", 30.2672, -97.7431},     {"AK", "Anchorage Municipality", 61.2181, -149.9003},
        {"NH", "Merrimack", 43.2081, -71.5376},  {"IA", "Polk", 41.5868, -93.6250},
        {"UT", "Salt Lake", 40.7608, -111.8910}, {"CO", "Denver", 39.7392, -104.9903},
    };
    for (const CountyPoint& point : points)
        if (state == point.state)
            return point;
    return {"", "", -1000000, -1000000};
}

inline void Facility(sqlite3* db, const std::string& id, const std::string& state, int8_t emergencyPlanning302 = 0)
{
    EpcraFacility facility;
    facility.recordId = id;
    facility.facilityName = "Facility " + id;
    facility.streetAddress.street = "1 Main Street";
    facility.streetAddress.city = "Springfield";
    facility.streetAddress.state = state;
    facility.streetAddress.zipcode = "12345";
    const CountyPoint point = PointIn(state);
    facility.county = point.county;
    facility.latLong.latitude = point.latitude;
    facility.latLong.longitude = point.longitude;
    facility.maxNumOccupants = 10;
    facility.nameAndTitleOfCertifier = "Ann Lee, Manager";
    facility.dateSigned = "2024-02-01";
    facility.subjectToEmergencyPlanning302 = emergencyPlanning302;
    facility.subjectToChemAccidentPrevention = 0;
    facility.manned = 1;
    Store(db, facility);
}

inline void Contact(sqlite3* db, const std::string& id, const std::vector<std::string>& types, bool complete = true)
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
    if (!complete)
        return;
    const char* phoneTypes[] = {"24-Hour", "Business"};
    for (int i = 0; i < 2; ++i) {
        EpcraPhone phone;
        phone.parentRecordId = id;
        phone.recordId = id + "-phone" + std::to_string(i);
        phone.phoneType = phoneTypes[i];
        phone.phoneNumber = "555-010" + std::to_string(i);
        Store(db, phone);
    }
}

// The link's id is "contact->facility" unless one is given.
inline void Link(sqlite3* db, const std::string& contactId, const std::string& facilityId,
                 const std::string& linkId = "")
{
    EpcraContactLink link;
    link.linkId = linkId.empty() ? contactId + "->" + facilityId : linkId;
    link.contactRecordId = contactId;
    link.facilityRecordId = facilityId;
    Store(db, link);
}

// A contact of type "Other" with only its name.
inline void NamedContact(sqlite3* db, const std::string& id, const std::string& lastName, const std::string& firstName)
{
    EpcraContact contact;
    contact.recordId = id;
    contact.lastName = lastName;
    contact.firstName = firstName;
    contact.contactTypes = {"Other"};
    Store(db, contact);
}

// A chemical without storage locations is in error unless it is marked
// below the reporting thresholds.
inline void Chemical(sqlite3* db, const std::string& facilityId, const std::string& id, bool withLocation,
                     const std::string& name = "Water")
{
    EpcraChemical chemical;
    chemical.parentRecordId = facilityId;
    chemical.recordId = id;
    chemical.chemName = name;
    chemical.casNumber = "7732-18-5";
    chemical.ehs = 0;
    chemical.pure = true;
    chemical.liquid = true;
    chemical.maxAmount = 1000;
    chemical.maxAmountCode = "04";
    chemical.aveAmount = 500;
    chemical.aveAmountCode = "03";
    chemical.daysOnSite = 365;
    chemical.maxAmtLargestContainer = 500;
    chemical.hazards[0] = true;
    Store(db, chemical);
    if (!withLocation)
        return;
    EpcraStorageLocation location;
    location.parentRecordId = id;
    location.recordId = id + "-location";
    location.locationDescription = "Tank farm";
    location.storageType = "Above ground tank";
    location.pressure = "Ambient pressure";
    location.temperature = "Ambient temperature";
    Store(db, location);
}

// A non-EHS mixture component of the chemical, named, with water's CAS
// number.
inline void MixtureComponent(sqlite3* db, const std::string& chemicalId, const std::string& id)
{
    EpcraMixtureComponent component;
    component.parentRecordId = chemicalId;
    component.recordId = id;
    component.componentName = "Part " + id;
    component.casNumber = "7732-18-5";
    Store(db, component);
}

// The chemical's state-field row naming a carrier (text08, the "Carrier"
// field of the states that have one).
inline void ChemicalCarrier(sqlite3* db, const std::string& chemicalId, const std::string& state,
                            const std::string& carrier)
{
    EpcraStateFieldsChemicals fields;
    fields.parentRecordId = chemicalId;
    fields.state = state;
    fields.textValues[7] = carrier;
    Store(db, fields);
}

inline void FacilityIdentifier(sqlite3* db, const std::string& facilityId, const std::string& type,
                               const std::string& value)
{
    EpcraFacilityId identifier;
    identifier.parentRecordId = facilityId;
    identifier.recordId = facilityId + "-" + type + "-" + value;
    identifier.type = type;
    identifier.id = value;
    Store(db, identifier);
}

// A New Hampshire facility "F-NH" with a linked clean contact "C-clean", an
// unlinked "C-orphan" and a linked incomplete "C-error": one contact for
// each outcome of the contact rules.
inline void ContactFlagCases(sqlite3* db)
{
    Facility(db, "F-NH", "NH");
    Contact(db, "C-clean", {"Other"});
    Link(db, "C-clean", "F-NH");
    Contact(db, "C-orphan", {"Other"});
    Contact(db, "C-error", {"Emergency Contact"}, false);
    Link(db, "C-error", "F-NH");
}

// Contacts of every type a facility needs, linked to it.
inline void RequiredContacts(sqlite3* db, const std::string& facilityId)
{
    Contact(db, facilityId + "-owner", {"Owner / Operator"});
    Contact(db, facilityId + "-emergency", {"Emergency Contact"});
    Contact(db, facilityId + "-info", {"Tier II Information Contact"});
    for (const char* role : {"-owner", "-emergency", "-info"})
        Link(db, facilityId + role, facilityId);
}

// A facility that its own rules accept: identifiers, the contacts every
// facility needs, one stored chemical with its storage location, and what
// Alaska and New Hampshire ask beyond that (a site plan whose file exists
// under attachmentFolder, and New Hampshire's state fields).
inline void CompleteFacility(sqlite3* db, const std::string& id, const std::string& state,
                             const std::string& attachmentFolder, int8_t emergencyPlanning302 = 0)
{
    Facility(db, id, state, emergencyPlanning302);
    FacilityIdentifier(db, id, "Dun & Bradstreet", "123456789");
    FacilityIdentifier(db, id, "NAICS", "111110");
    RequiredContacts(db, id);
    Chemical(db, id, id + "-chem", true);
    if (state != "AK" && state != "NH")
        return;
    char* error = nullptr;
    const std::string sql = "UPDATE facilities SET sitePlanAttached = 1 WHERE recordId = '" + id + "'";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK);
    EpcraAttachment attachment;
    attachment.parentRecordId = id;
    attachment.recordId = id + "-site-plan";
    attachment.fileName = "site-plan.pdf";
    Store(db, attachment);
    Poco::File(attachmentFolder + "/attachments/" + id).createDirectories();
    Poco::File(attachmentFolder + "/attachments/" + id + "/site-plan.pdf").createFile();
    if (state != "NH")
        return;
    EpcraStateFieldsFacilities fields;
    fields.parentRecordId = id;
    fields.state = "NH";
    fields.textValues[0] = "ann@example.com";
    fields.boolValues[0] = 1;
    Store(db, fields);
}

}  // namespace seed
