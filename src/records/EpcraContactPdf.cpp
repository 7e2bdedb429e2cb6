// EpcraContactPdf.cpp
//
// A contact's block of the printed report: name, title, types, address,
// phones and e-mail; in a contact export also the facilities it serves.

#include "records/EpcraContact.h"

#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteRows.h"
#include "export/ExportFiles.h"
#include "records/RecordPdfLines.h"
#include "util/TextCompare.h"
#include "util/TextHelpers.h"

namespace {

// The names of the facilities the id names (twins each have their line), in
// the order stored; "(untitled)" for one without a name. None when they cannot
// be read (the lines are then left out). One cached statement serves every
// contact of the report.
std::vector<std::string> LinkedFacilityNames(const std::string& facilityId)
{
    std::vector<std::string> names;
    const std::string status =
        ReadRows(gDB.db, "SELECT facilityName FROM Facilities WHERE recordId = ? ORDER BY rowid", {facilityId},
                 "EpcraContact::WriteToPdfFile()", [&](const StatementRow& row) {
                     const std::string name = row.Text(0);
                     names.push_back(name.empty() ? "(untitled)" : name);
                 });
    if (status != "ok")
        names.clear();
    return names;
}

}  // namespace

void EpcraContact::WriteToPdfFile(ExportFiles& files,
                                  const PhonesByOwner* phonesByContact)
{
    PdfExportFile& pdf = files.pdfFile;
    if (!pdf.HasDocument())
        return;
    const bool unnamed = firstName.empty() && lastName.empty();
    pdf.AddTextLine(1, unnamed ? std::string("(Unnamed Contact)") : lastName + ", " + firstName, PDF_LINE_BOLD);
    pdf.AddTextLine(1, "Job Title: " + title, 0);
    pdf.AddTextLine(1, "Contact Type(s): " + StringJoin(contactTypes, ", "), 0);
    if (!StringIsEmptyOrWhitespace(parentCompanyDunAndBradstreet))
        pdf.AddTextLine(1, "Parent Company Dun & Bradstreet Number: " + parentCompanyDunAndBradstreet, 0);

    const std::string& street = mailingAddress.street;
    const std::string& city = mailingAddress.city;
    pdf.AddTextLine(1,
                    "Address: " + street + (street.empty() ? "" : ", ") + city + (city.empty() ? "" : ", ") +
                        CopyStringToUpper(GetPdfStateText(mailingAddress.state)) + "  " + mailingAddress.zipcode +
                        "   " + mailingAddress.country,
                    0);

    std::string phoneText = "Phones: ";
    if (phonesByContact) {
        auto found = phonesByContact->find(recordId);
        if (found != phonesByContact->end()) {
            for (size_t i = 0; i < found->second.size(); ++i) {
                const EpcraPhone& phone = found->second[i];
                phoneText += (i ? "    " : "") + phone.phoneType + ": " + phone.phoneNumber;
            }
        }
    }
    pdf.AddTextLine(1, phoneText, 0);
    pdf.AddTextLine(1, "Email: " + email, 0);

    if (files.exportModule != "contacts")
        return;
    const LinkedIds* facilityIds = Cache::GetFacilitiesForContact(gDB.db, recordId);
    if (!facilityIds || facilityIds->empty())
        return;
    pdf.AddTextLine(1, "Associated facilities:", 0);
    for (const std::string& facilityId : facilityIds->InByteOrder())
        for (const std::string& name : LinkedFacilityNames(facilityId))
            pdf.AddTextLine(2, name, 0);
}
