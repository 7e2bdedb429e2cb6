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

// The condition on Contacts that keeps the contacts linked to an exported facility.
std::string ContactIsExported()
{
    return "Contacts.recordId COLLATE BINARY IN (SELECT contactRecordId FROM ContactLinks WHERE facilityRecordId "
           "COLLATE BINARY IN " +
        ExportedFacilities() + ")";
}

// Each exported contact's phones in Phones order, the contact's rowid last.
std::string ContactPhonesQuery()
{
    return "SELECT p.rowid, p.*, Contacts.rowid FROM Contacts JOIN Phones p ON p.parentRecordId = "
           "Contacts.recordId WHERE " +
        ContactIsExported() + " ORDER BY Contacts.rowid, p.rowid";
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

std::string WriteContactsOfExportedFacilities(ExportFiles& files)
{
    ExportChildCursor phones;
    std::string status = phones.Prepare(gDB.db, ContactPhonesQuery(), "parentRecordId", kContactsCaller);
    if (status != "ok")
        return status;
    const bool xml = files.fileType == "xml";
    status = ReadExportRecordsUntilCanceled<EpcraContact>(
        "SELECT rowid, * FROM Contacts WHERE " + ContactIsExported() + " ORDER BY rowid", kContactsCaller, "contact",
        [&](EpcraContact& contact) {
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
            if (read != "ok")
                return read;
            if (xml) {
                std::map<std::string, std::vector<EpcraPhone>> phonesByContact;
                if (!contact.phones.empty())
                    phonesByContact[contact.recordId] = std::move(contact.phones);
                contact.WriteToXmlFile(files, &phonesByContact);
            } else {
                WriteContactCsvRows(files.csvFiles, contact);
            }
            return std::string("ok");
        });
    if (status != "ok" || xml || GetApplicationServices().IsOperationCanceled())
        return status;
    return ReadExportRecordsUntilCanceled<EpcraContactLink>(
        "SELECT rowid, * FROM ContactLinks WHERE facilityRecordId COLLATE BINARY IN " + ExportedFacilities() +
            " ORDER BY rowid",
        kContactsCaller, "contactLink", [&files](EpcraContactLink& link) {
            link.WriteToCsvFile(files.csvFiles);
            return std::string("ok");
        });
}
