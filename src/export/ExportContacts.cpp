// ExportContacts.cpp
//
// The contacts pass of a facilities export. Which contacts and links belong
// to the export is asked of SQLite against the export order table, and each
// contact's phones come from a query stepped beside the contacts, so memory
// does not grow with the number of contacts, links or phones. Ids match
// exactly (COLLATE BINARY), as the records' own ids do.
#include "export/ExportContacts.h"

#include <map>
#include <vector>

#include "database/DatabaseManager.h"
#include "export/ExportBatchReader.h"
#include "export/ExportChildCursor.h"
#include "export/ExportFiles.h"
#include "export/ExportRecordRows.h"
#include "records/EpcraContact.h"
#include "records/EpcraContactLink.h"
#include "records/EpcraPhone.h"

namespace {

const char kContactsCaller[] = "ExportFile()";

std::string ExportedFacilities()
{
    return std::string("(SELECT recordId FROM ") + kExportOrderTable + ")";
}

// The condition on Contacts that keeps the contacts linked to an exported
// facility. Its exact comparisons cannot use the id columns' indexes, which
// compare without regard to case, so every link and contact is read; for a
// few facilities their links and contacts are first found through those
// indexes, the exact test then made on the candidates alone.
std::string ContactIsExported(bool fewFacilities)
{
    if (!fewFacilities)
        return "Contacts.recordId COLLATE BINARY IN (SELECT contactRecordId FROM ContactLinks WHERE facilityRecordId "
               "COLLATE BINARY IN " +
            ExportedFacilities() + ")";
    return std::string("Contacts.recordId IN (SELECT l.contactRecordId FROM ") + kExportOrderTable +
        " o JOIN ContactLinks l ON l.facilityRecordId = o.recordId) AND EXISTS (SELECT 1 FROM ContactLinks l WHERE "
        "l.contactRecordId = Contacts.recordId AND l.contactRecordId COLLATE BINARY = Contacts.recordId AND "
        "l.facilityRecordId COLLATE BINARY IN " +
        ExportedFacilities() + ")";
}

// Each exported contact's phones in Phones order, the contact's rowid last.
std::string ContactPhonesQuery(bool fewFacilities)
{
    return "SELECT p.rowid, p.*, Contacts.rowid FROM Contacts JOIN Phones p ON p.parentRecordId = "
           "Contacts.recordId WHERE " +
        ContactIsExported(fewFacilities) + " ORDER BY Contacts.rowid, p.rowid";
}

// The links of the exported facilities, in ContactLinks order.
std::string ContactLinksQuery(bool fewFacilities)
{
    const std::string exact = "facilityRecordId COLLATE BINARY IN " + ExportedFacilities();
    const std::string found = fewFacilities ? "facilityRecordId IN " + ExportedFacilities() + " AND " : "";
    return "SELECT rowid, * FROM ContactLinks WHERE " + found + exact + " ORDER BY rowid";
}

}  // namespace

void WriteContactCsvRows(CsvExportFiles& csv, EpcraContact& contact)
{
    contact.WriteToCsvFile(csv);
    for (const EpcraPhone& phone : contact.phones) {
        EpcraPhone copy = phone;
        copy.parentRecordId = contact.recordId;
        copy.lastModified.clear();
        copy.WriteToCsvFile(csv);
    }
}

std::string ReadContactsOfExportedFacilities(bool withLinks, bool fewFacilities,
                                             const std::function<std::string(EpcraContact&)>& onContact,
                                             const std::function<std::string(EpcraContactLink&)>& onLink)
{
    ExportChildCursor phones;
    std::string status = phones.Prepare(gDB.db, ContactPhonesQuery(fewFacilities), "parentRecordId", kContactsCaller);
    if (status != "ok")
        return status;
    status = ReadExportRecordsUntilCanceled<EpcraContact>(
        "SELECT rowid, * FROM Contacts WHERE " + ContactIsExported(fewFacilities) + " ORDER BY rowid", kContactsCaller,
        "contact", [&](EpcraContact& contact) {
            const std::string read =
                phones.ReadUpTo(contact.rowid, [&contact](SqliteStmtContainer& row, std::string_view ownerId) {
                    if (contact.recordId != ownerId)
                        return std::string("ok");
                    EpcraPhone phone;
                    const std::string extracted = phone.ExtractFromDatabaseStatement(gDB.db, row);
                    if (extracted != "ok")
                        return PrintError(std::string(kContactsCaller) +
                                          " failed in ExtractFromDatabaseStatement() of phone: " + extracted);
                    contact.phones.push_back(std::move(phone));
                    return std::string("ok");
                });
            return read != "ok" ? read : onContact(contact);
        });
    if (status != "ok" || !withLinks || GetApplicationServices().IsOperationCanceled())
        return status;
    return ReadExportRecordsUntilCanceled<EpcraContactLink>(ContactLinksQuery(fewFacilities), kContactsCaller,
                                                            "contactLink", onLink);
}

void WriteExportedContact(ExportFiles& files, EpcraContact& contact)
{
    if (files.fileType != "xml") {
        WriteContactCsvRows(files.csvFiles, contact);
        return;
    }
    std::map<std::string, std::vector<EpcraPhone>> phonesByContact;
    if (!contact.phones.empty())
        phonesByContact[contact.recordId] = std::move(contact.phones);
    contact.WriteToXmlFile(files, &phonesByContact);
}

std::string WriteContactsOfExportedFacilities(ExportFiles& files, bool fewFacilities)
{
    return ReadContactsOfExportedFacilities(
        files.fileType != "xml", fewFacilities,
        [&files](EpcraContact& contact) {
            WriteExportedContact(files, contact);
            return std::string("ok");
        },
        [&files](EpcraContactLink& link) {
            link.WriteToCsvFile(files.csvFiles);
            return std::string("ok");
        });
}
