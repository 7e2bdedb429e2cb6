// ExportContacts.cpp
//
// The contacts pass of a facilities export. Which contacts and links belong
// to the export is asked of SQLite against the export order table, and each
// contact's phones come from a query stepped beside the contacts, so memory
// does not grow with the number of contacts, links or phones. Ids match as
// the id columns compare them, without regard to ASCII case: a link ties its
// contact to every exported facility its facility id names so, and a phone
// belongs to every contact its owner id names so.
#include "export/ExportContacts.h"

#include <map>
#include <vector>

#include "database/DatabaseManager.h"
#include "export/ExportBatchReader.h"
#include "export/ExportChildCursor.h"
#include "export/ExportCsvTwins.h"
#include "export/ExportFiles.h"
#include "export/ExportRecordRows.h"
#include "records/EpcraContact.h"
#include "records/EpcraContactLink.h"
#include "records/EpcraPhone.h"
#include "util/TextCompare.h"

namespace {

const char kContactsCaller[] = "ExportFile()";

std::string ExportedFacilities()
{
    return std::string("(SELECT recordId FROM ") + kExportOrderTable + ")";
}

// The condition on Contacts that keeps the contacts linked to an exported
// facility. For a few facilities their links and contacts are found through
// the id columns' indexes, starting from the exported ids; for more, every
// contact is read in rowid order and tested against the links of the
// exported facilities: the unary + keeps the column's comparison but not its
// index, whose order would have to be sorted back, every contact in memory.
std::string ContactIsExported(bool fewFacilities)
{
    if (!fewFacilities)
        return "+Contacts.recordId IN (SELECT contactRecordId FROM ContactLinks WHERE facilityRecordId IN " +
            ExportedFacilities() + ")";
    return std::string("Contacts.recordId IN (SELECT l.contactRecordId FROM ") + kExportOrderTable +
        " o JOIN ContactLinks l ON l.facilityRecordId = o.recordId)";
}

// Each exported contact's phones in Phones order, the contact's rowid last.
std::string ContactPhonesQuery(bool fewFacilities)
{
    return "SELECT p.rowid, p.*, Contacts.rowid FROM Contacts JOIN Phones p ON p.parentRecordId = "
           "Contacts.recordId WHERE " +
        ContactIsExported(fewFacilities) + " ORDER BY Contacts.rowid, p.rowid";
}

// The links of the exported facilities, in ContactLinks order: found
// through the index for a few facilities, else by reading every link as
// ContactIsExported reads every contact.
std::string ContactLinksQuery(bool fewFacilities)
{
    return std::string("SELECT rowid, * FROM ContactLinks WHERE ") + (fewFacilities ? "" : "+") +
        "facilityRecordId IN " + ExportedFacilities() + " ORDER BY rowid";
}

}  // namespace

void WriteContactCsvRows(CsvExportFiles& csv, EpcraContact& contact, bool withPhones)
{
    contact.WriteToCsvFile(csv);
    if (!withPhones)
        return;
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
                    if (!RecordIdsAreEqual(contact.recordId, ownerId))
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

std::string WriteExportedContact(ExportFiles& files, EpcraContact& contact, ExportCsvTwins& csvTwins)
{
    if (files.fileType != "xml") {
        bool twinned = false;
        if (!contact.phones.empty()) {
            const std::string status = csvTwins.HasTwin("Contacts", contact.recordId, twinned);
            if (status != "ok")
                return status;
        }
        WriteContactCsvRows(files.csvFiles, contact, csvTwins.WritesChildrenOf("Contacts", contact.recordId, twinned));
        return "ok";
    }
    PhonesByOwner phonesByContact;
    if (!contact.phones.empty())
        phonesByContact[contact.recordId] = std::move(contact.phones);
    contact.WriteToXmlFile(files, &phonesByContact);
    return "ok";
}

std::string WriteContactsOfExportedFacilities(ExportFiles& files, bool fewFacilities)
{
    ExportCsvTwins csvTwins(gDB.db);
    return ReadContactsOfExportedFacilities(
        files.fileType != "xml", fewFacilities,
        [&files, &csvTwins](EpcraContact& contact) { return WriteExportedContact(files, contact, csvTwins); },
        [&files](EpcraContactLink& link) {
            link.WriteToCsvFile(files.csvFiles);
            return std::string("ok");
        });
}
