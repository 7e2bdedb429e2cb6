// EpcraContactCsv.cpp
//
// The contact side of the CSV file set: "Tier2Contacts.csv" (16 columns, four
// contact type slots), "Tier2ContactsLink.csv" and "Tier2Phones.csv".
#include "records/EpcraContact.h"

#include "export/ExportFiles.h"
#include "records/CsvExportLine.h"
#include "records/EpcraContactLink.h"
#include "records/EpcraPhone.h"

namespace {

// The number of ContactType columns: types past the fourth are not written, and a contact with
// fewer types gets empty columns.
constexpr size_t kCsvContactTypeSlots = 4;

}  // namespace

void EpcraContact::WriteCsvHeader(CsvExportFiles& files)
{
    // Each writer here does nothing when its file isn't open, so a file set without that output
    // skips both the header and the rows.
    if (files.contactsFile.file != nullptr)
        WriteExportLine(files.contactsFile,
                        "RecordId,FirstName,LastName,Title,Email,MailingAddress,MailingCity,MailingState,"
                        "MailingZip,MailingCountry,ContactType1,ContactType2,ContactType3,ContactType4,"
                        "ParentCompanyDunAndBradstreet,LastModified");
}

void EpcraContact::WriteToCsvFile(CsvExportFiles& files)
{
    if (files.contactsFile.file == nullptr)
        return;
    CsvExportLine line;
    line.Text(recordId)
        .Text(firstName)
        .Text(lastName)
        .Text(title)
        .Text(email)
        .Text(mailingAddress.street)
        .Text(mailingAddress.city)
        .Text(mailingAddress.state)
        .Text(mailingAddress.zipcode)
        .Text(mailingAddress.country);
    // With the types Billing and Other, the four columns read Billing, Other, empty, empty.
    for (size_t slot = 0; slot < kCsvContactTypeSlots; ++slot)
        line.Text(slot < contactTypes.size() ? contactTypes[slot] : "");
    // LastModified goes through the Date formatter, unlike the text columns.
    line.Text(parentCompanyDunAndBradstreet).Date(lastModified).WriteTo(files.contactsFile);
}

void EpcraContactLink::WriteCsvHeader(CsvExportFiles& files)
{
    if (files.contactLinksFile.file != nullptr)
        WriteExportLine(files.contactLinksFile, "ContactRecordId,FacilityRecordId,LinkID");
}

void EpcraContactLink::WriteToCsvFile(CsvExportFiles& files)
{
    if (files.contactLinksFile.file == nullptr)
        return;
    // One row ties a contact to a facility, with the columns in the order of the header above.
    CsvExportLine().Text(contactRecordId).Text(facilityRecordId).Text(linkId).WriteTo(files.contactLinksFile);
}

void EpcraPhone::WriteCsvHeader(CsvExportFiles& files)
{
    if (files.phonesFile.file != nullptr)
        WriteExportLine(files.phonesFile, "RecordId,ParentRecordId,PhoneNumber,PhoneType,LastModified");
}

void EpcraPhone::WriteToCsvFile(CsvExportFiles& files)
{
    if (files.phonesFile.file == nullptr)
        return;
    // parentRecordId holds the owning contact's recordId, which joins each phone row to its row in
    // Tier2Contacts.csv.
    CsvExportLine()
        .Text(recordId)
        .Text(parentRecordId)
        .Text(phoneNumber)
        .Text(phoneType)
        .Date(lastModified)
        .WriteTo(files.phonesFile);
}
