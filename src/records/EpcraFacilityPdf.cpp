// EpcraFacilityPdf.cpp
//
// A facility's section of the printed Tier II report: identification,
// addresses, numbers, staffing and regulatory answers, state fields,
// contacts, chemicals, fees, attachment statements, notes and certification.

#include "records/EpcraFacility.h"

#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "export/ExportFiles.h"
#include "records/EpcraContact.h"
#include "records/RecordPdfLines.h"
#include "util/NumberText.h"
#include "util/TextCompare.h"

namespace {

// Coordinates as the CSV file writes them: up to 14 significant digits, no
// commas, empty when unset.
std::string CoordinateText(double value)
{
    // Only the exact unset value gives an empty text. The label ("Latitude: ") is still printed,
    // with nothing after it.
    return value == EMPTY_NUMERIC_VALUE ? "" : DoubleToString(value, false, false, -1, false);
}

std::string CityLine(const std::string& city, const std::string& state, const std::string& zipcode,
                     const std::string& country)
{
    // The comma appears only after a non-empty city, so an empty city starts the line with the
    // state text. Two spaces come before the zip code and three before the country.
    return city + (city.empty() ? "" : ", ") + GetPdfStateText(state) + "  " + zipcode + "   " + country;
}

// A yes/no question with one box for each answer; an unanswered question
// (-1) shows two empty boxes.
std::string YesNoLine(const std::string& question, int answer, const char* yes, const char* no)
{
    // An answer of 1 checks the first box and 0 checks the second. For example, manned = 0 gives
    // an empty "Manned" box and a checked "Unmanned" box.
    return question + "  " + PdfBox(answer == 1) + " " + yes + "    " + PdfBox(answer == 0) + " " + no;
}

// Name, department, street address, emergency phone, county, fire district,
// coordinates and mailing address.
void WriteFacilityLocationToPdf(PdfExportFile& pdf, const EpcraFacility& facility)
{
    const EpcraStreetAddress& street = facility.streetAddress;
    const EpcraMailingAddress& mailing = facility.mailingAddress;
    pdf.AddTextLine(0, "FACILITY NAME AND LOCATION:", 0);
    pdf.AddTextLine(1, facility.facilityName, 0);
    pdf.AddTextLine(1, "Dept: " + facility.department, 0);
    pdf.AddTextLine(1, street.street, 0);
    // The street address line always ends in "USA". The mailing line below uses the stored
    // country.
    pdf.AddTextLine(1, CityLine(street.city, street.state, street.zipcode, "USA"), 0);
    // The phone line is left out entirely when there is no number. County and fire district, by
    // contrast, always print their labels, even when they are empty.
    if (!facility.phone.phoneNumber.empty())
        pdf.AddTextLine(1, "Emergency 24-Hour Phone Number: " + facility.phone.phoneNumber, 0);
    pdf.AddTextLine(1, "County: " + facility.county, 0);
    pdf.AddTextLine(1, "Fire District: " + facility.fireDistrict, 0);
    pdf.AddTextLine(1, "Latitude: " + CoordinateText(facility.latLong.latitude), 0);
    pdf.AddTextLine(1, "Longitude: " + CoordinateText(facility.latLong.longitude), 0);
    pdf.AddTextLine(1, "MAILING ADDRESS: " + mailing.street, 0);
    pdf.AddTextLine(1, CityLine(mailing.city, mailing.state, mailing.zipcode, mailing.country), 0);
    pdf.AddTextLine(1, "", 0);
    pdf.AddTextLine(
        1,
        std::string(PdfBox(facility.facilityInfoSameAsLastYear)) +
            " All facility information (not including chemical information) is identical to last year's submission",
        0);
}

// Identification numbers, staffing, the regulatory questions and the state's
// own facility fields.
void WriteFacilityRegulatoryToPdf(PdfExportFile& pdf, const EpcraFacility& facility, const std::string& stateCode)
{
    pdf.AddTextLine(0, "", 0);
    pdf.AddTextLine(0, "IDENTIFICATION NUMBERS:", 0);
    // Each id is printed as "type: id", with the description in parentheses only when it has text,
    // e.g. "NAICS: 325188 (Plastics)". The type is printed as stored, so it reads "Dun &
    // Bradstreet", not the XML's "D-U-N-S".
    for (const EpcraFacilityId& id : facility.facilityIds)
        pdf.AddTextLine(1, id.type + ": " + id.id + (id.description.empty() ? "" : " (" + id.description + ")"), 0);
    pdf.AddTextLine(1, "", 0);
    pdf.AddTextLine(1, YesNoLine("Is the facility manned?", facility.manned, "Manned", "Unmanned"), 0);
    pdf.AddTextLine(1, "Maximum No. of Occupants: " + DatabaseRecord::GetPdfIntegerString(facility.maxNumOccupants), 0);
    pdf.AddTextLine(0, "", 0);
    pdf.AddTextLine(0, "REGULATORY INFORMATION:", 0);
    pdf.AddTextLine(1,
                    YesNoLine("Subject to Emergency Planning under Section 302 of EPCRA (40 CFR part 355)?",
                              facility.subjectToEmergencyPlanning302, "Yes", "No"),
                    0);
    pdf.AddTextLine(
        1,
        YesNoLine("Subject to Chem. Accident Prevention under Section 112(r) of CAA (40 CFR part 68, Risk Mgmt. Pgm.)?",
                  facility.subjectToChemAccidentPrevention, "Yes", "No"),
        0);
    // The state fields are looked up with the upper-cased code passed in. The heading shows the
    // street address state through GetPdfStateText, also in upper case.
    AddStateFieldsToPdf(pdf, facility.stateFieldsFacilities, stateCode,
                        "STATE-SPECIFIC FACILITY DATA FIELDS FOR " +
                            CopyStringToUpper(GetPdfStateText(facility.streetAddress.state)) + ":");
}

// The facility's contacts in the report's contact order, each with its phones.
void WriteFacilityContactsToPdf(ExportFiles& files, const std::string& facilityRecordId,
                                const ContactsById& contactsById,
                                const PhonesByOwner& phonesByContact)
{
    PdfExportFile& pdf = files.pdfFile;
    pdf.AddTextLine(0, "", 0);
    pdf.AddTextLine(0, "CONTACT INFORMATION:", 0);
    // Each contact the facility's links name, once however many of them
    // name it.
    std::vector<EpcraContact> contacts;
    // When the cache has no links for the facility, the heading stays and no contacts follow it.
    if (const LinkedIds* contactIds = Cache::GetContactsForFacility(gDB.db, facilityRecordId)) {
        for (const std::string& contactId : contactIds->InByteOrder()) {
            // The lookup copies every entry stored under the id, and an id that contactsById lacks
            // adds nothing.
            const auto [first, last] = contactsById.equal_range(contactId);
            for (auto found = first; found != last; ++found)
                contacts.push_back(found->second);
        }
    }
    // Sorting after collection makes the printed order come from SortContactRecords, not from the
    // byte order in which the ids were visited.
    EpcraFacility::SortContactRecords(contacts);
    for (EpcraContact& contact : contacts) {
        pdf.AddTextLine(1, "", 0);
        // The contacts in the vector are copies, so whatever WriteToPdfFile does to them does not
        // reach contactsById.
        contact.WriteToPdfFile(files, &phonesByContact);
    }
}

// Each chemical in full, a rule between one and the next.
void WriteFacilityChemicalsToPdf(ExportFiles& files, std::vector<EpcraChemical>& chemicals,
                                 const std::string& stateCode)
{
    PdfExportFile& pdf = files.pdfFile;
    pdf.AddTextLine(0, "", 0);
    pdf.AddTextLine(0, "CHEMICAL INVENTORY INFORMATION:", 0);
    pdf.AddTextLine(0, "", 0);
    // The rule is printed only between two chemicals (k + 1 < size), while a blank line follows
    // every chemical, the last included. An empty list leaves just the heading and a blank line.
    for (size_t k = 0; k < chemicals.size(); ++k) {
        chemicals[k].WriteToPdfFile(files, stateCode, "");
        if (k + 1 < chemicals.size()) {
            pdf.AddTextLine(0, "", 0);
            pdf.AddTextLine(0, "---------------------", 0);
        }
        pdf.AddTextLine(0, "", 0);
    }
}

// Fees, the attachment statements, the notes and the certification box.
void WriteFacilityClosingToPdf(PdfExportFile& pdf, const EpcraFacility& facility)
{
    pdf.AddTextLine(0, "", 0);
    // When the formatter gives no text for the total, the line reads "None". Otherwise the text
    // gets a "$" in front.
    const std::string fee = DatabaseRecord::GetPdfDoubleString(facility.feesTotal, true, false);
    pdf.AddTextLine(0, "State/local fees: " + (fee.empty() ? std::string("None") : "$" + fee), 0);
    pdf.AddTextLine(0, "", 0);
    pdf.AddTextLine(0, std::string(PdfBox(facility.sitePlanAttached)) + " I have attached a site plan", 0);
    pdf.AddTextLine(0,
                    std::string(PdfBox(facility.siteCoordAbbrevAttached)) +
                        " I have attached a list of site coordinate abbreviations",
                    0);
    pdf.AddTextLine(0,
                    std::string(PdfBox(facility.dikeDescriptionAttached)) +
                        " I have attached a description of dikes and other safeguard measures",
                    0);
    // The notes block and its two blank lines appear only when there are notes.
    if (!facility.notes.empty()) {
        pdf.AddTextLine(0, "", 0);
        pdf.AddTextLine(0, "", 0);
        pdf.AddTextLine(0, "FACILITY NOTES:", 0);
        pdf.AddTextLine(1, facility.notes, 0);
    }
    pdf.AddTextLine(0, "", 0);
    pdf.AddTextLine(0, "", 0);
    pdf.AddSignatureBox(facility.nameAndTitleOfCertifier, DatabaseRecord::GetPdfSignatureDateString(facility.dateSigned));
}

}  // namespace

void EpcraFacility::WriteToPdfFile(ExportFiles& files, const ContactsById& contactsById,
                                   const PhonesByOwner& phonesByContact)
{
    PdfExportFile& pdf = files.pdfFile;
    // Without an open document, nothing is written and the child records are not sorted either.
    if (!pdf.HasDocument())
        return;
    // The second argument is true only when none of the bits in 0xFF00 of validationFlags is set.
    // This is the same test that makes the XML writer emit failedInvoraValidation.
    pdf.StartFacility(facilityName, (validationFlags & 0xFF00) == 0);
    WriteFacilityLocationToPdf(pdf, *this);
    // SortChildRecords is called for its effect on this facility's children, and the order it
    // fills is not used. It has to run before the sections that list identification numbers and
    // chemicals.
    ChildRecordOrder ignoredOrder;
    SortChildRecords(ignoredOrder);
    // The state is upper-cased once, so the state fields and every chemical get the same code,
    // e.g. "tx" becomes "TX".
    const std::string stateCode = CopyStringToUpper(streetAddress.state);
    WriteFacilityRegulatoryToPdf(pdf, *this, stateCode);
    WriteFacilityContactsToPdf(files, recordId, contactsById, phonesByContact);
    WriteFacilityChemicalsToPdf(files, chemicals, stateCode);
    WriteFacilityClosingToPdf(pdf, *this);
}
