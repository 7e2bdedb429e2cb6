// EpcraFacilityXml.cpp
//
// The facility element of the XML submission file: own fields, emergency
// phone, state fields, the ids of linked contacts, chemicals, facility ids
// and attachments, in the order and with the omissions the import expects.
#include "records/EpcraFacility.h"

#include "export/ExportFiles.h"
#include "records/StateFieldsXml.h"
#include "util/TextCompare.h"
#include "util/TextHelpers.h"

namespace {

// The data standard names two id types differently from the stored names.
std::string FacilityIdTypeForXml(const std::string& type)
{
    // Any type starting with "Dun " (in any case) goes out as "D-U-N-S", which undoes the rename
    // made by SetType. "EIN" goes out as "EIN #", and every other type is written unchanged.
    if (strncmpnocase(type.c_str(), "Dun ", 4) == 0)
        return "D-U-N-S";
    if (strcmpnocase(type.c_str(), "EIN", false) == 0)
        return "EIN #";
    return type;
}

void WriteAddress(ExportFiles& files, const char* tag, EpcraStreetAddress& address, std::string* country)
{
    DatabaseRecord::AddExportXmlTaggedLineOpener(files, tag);
    DatabaseRecord::AddExportXmlTaggedLine(files, "street", address.street);
    DatabaseRecord::AddExportXmlTaggedLine(files, "city", address.city);
    DatabaseRecord::AddExportXmlTaggedLine(files, "state", address.state);
    DatabaseRecord::AddExportXmlTaggedLine(files, "zipcode", address.zipcode);
    // Only a non-null country pointer writes the country element. The street address passes null,
    // so it never has one.
    if (country)
        DatabaseRecord::AddExportXmlTaggedLine(files, "country", *country);
    DatabaseRecord::AddExportXmlTaggedLineCloser(files, tag);
}

}  // namespace

void EpcraFacility::WriteToXmlFile(ExportFiles& files, int& contactIdCount)
{
    // The upper-cased state is used both for the state-field test and for every chemical's XML.
    const std::string state = CopyStringToUpper(streetAddress.state);
    AddExportXmlTaggedLineOpener(files, "facility", "recordid", recordId);
    AddExportXmlTaggedLine(files, "facilityName", facilityName);
    WriteAddress(files, "streetAddress", streetAddress, nullptr);
    WriteAddress(files, "mailingAddress", mailingAddress, &mailingAddress.country);
    AddExportXmlTaggedLine(files, "county", county);
    AddExportXmlTaggedLine(files, "fireDistrict", fireDistrict);
    AddExportXmlTaggedLineOpener(files, "latLong");
    AddExportXmlTaggedLineNC(files, "latitude", GetCsvDoubleString(latLong.latitude, false));
    AddExportXmlTaggedLineNC(files, "longitude", GetCsvDoubleString(latLong.longitude, false));
    AddExportXmlTaggedLineCloser(files, "latLong");
    AddExportXmlTaggedLine(files, "department", department);
    // The element is written only when some bit in 0xFF00 is set, the opposite of the flag passed
    // to StartFacility in the PDF.
    if ((validationFlags & 0xFF00) != 0)
        AddExportXmlTaggedLineNC(files, "failedInvoraValidation", "true");
    AddExportXmlTaggedLine(files, "notes", notes);
    AddExportXmlTaggedLineNC(files, "sitePlanAttached", GetCsvBooleanString(sitePlanAttached));
    AddExportXmlTaggedLineNC(files, "siteCoordAbbrevAttached", GetCsvBooleanString(siteCoordAbbrevAttached));
    AddExportXmlTaggedLineNC(files, "dikeDescriptionAttached", GetCsvBooleanString(dikeDescriptionAttached));
    AddExportXmlTaggedLineNC(files, "facilityInfoSameAsLastYear", GetCsvBooleanString(facilityInfoSameAsLastYear));
    AddExportXmlTaggedLine(files, "nameAndTitleOfCertifier", nameAndTitleOfCertifier);
    // An empty signing date leaves out the element instead of writing an empty one.
    if (!dateSigned.empty())
        AddExportXmlTaggedLineCopy(files, "dateSigned", GetCsvDateString(dateSigned));
    AddExportXmlTaggedLineNC(files, "feesTotal", GetCsvDoubleString(feesTotal, true));
    // The phone element, with the phone's own recordId as its attribute, is written only when
    // there is a number.
    if (!phone.phoneNumber.empty()) {
        AddExportXmlTaggedLineOpener(files, "phone", "recordid", phone.recordId);
        AddExportXmlTaggedLine(files, "phoneNumber", phone.phoneNumber);
        AddExportXmlTaggedLine(files, "phoneType", phone.phoneType);
        AddExportXmlTaggedLineCloser(files, "phone");
    }
    // Unanswered yes/no questions (BOOLEAN_NO_VALUE) are left out, while maxNumOccupants is always
    // written. The element for subjectToEmergencyPlanning302 drops the "302".
    if (manned != BOOLEAN_NO_VALUE)
        AddExportXmlTaggedLineNC(files, "manned", GetCsvBooleanString(manned));
    AddExportXmlTaggedLineNC(files, "maxNumOccupants", GetCsvIntegerString(maxNumOccupants));
    if (subjectToChemAccidentPrevention != BOOLEAN_NO_VALUE)
        AddExportXmlTaggedLineNC(files, "subjectToChemAccidentPrevention",
                                 GetCsvBooleanString(subjectToChemAccidentPrevention));
    if (subjectToEmergencyPlanning302 != BOOLEAN_NO_VALUE)
        AddExportXmlTaggedLineNC(files, "subjectToEmergencyPlanning",
                                 GetCsvBooleanString(subjectToEmergencyPlanning302));
    // States without their own fields get no state-fields element at all.
    if (EpcraStateFieldsFacilities::StateHasStateFields(state))
        WriteStateFieldsXml(files, stateFieldsFacilities, state);
    if (!lastModified.empty())
        AddExportXmlTaggedLineCopy(files, "lastModified", GetCsvDateString(lastModified));

    // Each container element (contactIds, chemicals, facilityIds, attachments) is written only
    // when its list is non-empty.
    if (!contactLinks.empty()) {
        AddExportXmlTaggedLineOpener(files, "contactIds");
        for (const EpcraContactLink& link : contactLinks) {
            AddExportXmlTaggedLineCopy(files, "contactId", "linkId", link.linkId, link.contactRecordId);
            // contactIdCount is only incremented, never reset, so across calls it adds up the
            // links written for every facility.
            ++contactIdCount;
        }
        AddExportXmlTaggedLineCloser(files, "contactIds");
    }
    if (!chemicals.empty()) {
        AddExportXmlTaggedLineOpener(files, "chemicals");
        for (EpcraChemical& chemical : chemicals)
            chemical.WriteToXmlFile(files, state);
        AddExportXmlTaggedLineCloser(files, "chemicals");
    }
    if (!facilityIds.empty()) {
        AddExportXmlTaggedLineOpener(files, "facilityIds");
        for (EpcraFacilityId& id : facilityIds) {
            AddExportXmlTaggedLineOpener(files, "facilityId", "recordid", id.recordId, "type",
                                         FacilityIdTypeForXml(id.type));
            AddExportXmlTaggedLine(files, "id", id.id);
            // The description element is left out when empty, while id is always written.
            if (!id.description.empty())
                AddExportXmlTaggedLine(files, "description", id.description);
            AddExportXmlTaggedLineCloser(files, "facilityId");
        }
        AddExportXmlTaggedLineCloser(files, "facilityIds");
    }
    if (!attachments.empty()) {
        AddExportXmlTaggedLineOpener(files, "attachments");
        for (EpcraAttachment& attachment : attachments) {
            AddExportXmlTaggedLineOpener(files, "attachment", "recordid", attachment.recordId);
            AddExportXmlTaggedLine(files, "fileName", attachment.fileName);
            AddExportXmlTaggedLineCloser(files, "attachment");
        }
        AddExportXmlTaggedLineCloser(files, "attachments");
    }
    // The facility element is closed only after all its children, so any new child element must be
    // written above this line.
    AddExportXmlTaggedLineCloser(files, "facility");
}
