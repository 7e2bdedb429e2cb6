// PdfReport.cpp
//
// Runs a PDF export: counts the validated facilities for the banner, prints
// each selected record in the export's order with its child rows, and saves
// the document only when all went well. The export driver calls it with its
// checked request; ExportPdfReport runs it alone.

#include "export/PdfReport.h"

#include <memory>

#include "app/HttpServer.h"
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteRows.h"
#include "export/ExportBatchReader.h"
#include "export/ExportFiles.h"
#include "export/ExportOutputPath.h"
#include "export/ExportQuery.h"
#include "export/ExportRecordRows.h"
#include "export/PdfExport.h"
#include "records/EpcraChemical.h"
#include "records/EpcraContact.h"
#include "records/EpcraFacility.h"
#include "util/Log.h"
#include "util/NumberText.h"

namespace {

constexpr const char* kCaller = "ExportPdfReport()";
// The title of the progress display, that of the "ExportFile" operation.
constexpr const char* kProgressTitle = "Export";
constexpr size_t kProgressInterval = 100;

bool IsSelected(const std::set<std::string>* selectedIds, const std::string& id)
{
    return !selectedIds || selectedIds->count(id) > 0;
}

// The ids of the module's selected records in the export's order (the list's
// sort order; a grouped export's group only). Only the ids are held: each
// record is read with its children when its turn comes, so the memory of a
// report does not grow with the number of records.
std::string ReadSelectedIds(const ExportOptions& options, const std::string& module,
                            const std::set<std::string>* selectedIds, std::vector<std::string>& ids)
{
    std::string sql;
    std::vector<std::string> parameters;
    std::string status = BuildExportQuery(options, module, sql, parameters);
    if (status != "ok")
        return PrintError(status);
    int idColumn = -1;
    return ReadRows(gDB.db, sql, parameters, kCaller, [&](sqlite3_stmt* stmt) {
        if (idColumn < 0)
            idColumn = FindResultColumn(stmt, "recordId");
        const unsigned char* text = sqlite3_column_text(stmt, idColumn);
        std::string id = text ? reinterpret_cast<const char*>(text) : "";
        if (IsSelected(selectedIds, id))
            ids.push_back(id);
    });
}

// The contacts linked to at least one facility of the report.
std::string ReadContactsOfFacilities(const std::set<std::string>* selectedIds,
                                     std::map<std::string, EpcraContact>& contactsById)
{
    return ReadExportRecords<EpcraContact>(
        "SELECT rowid, * FROM Contacts", kCaller, "contact", [&](EpcraContact& contact) {
            const std::set<std::string>* facilities = Cache::GetFacilitiesForContact(gDB.db, contact.recordId);
            if (!facilities)
                return std::string("ok");
            for (const std::string& facilityId : *facilities) {
                if (IsSelected(selectedIds, facilityId)) {
                    contactsById[contact.recordId] = std::move(contact);
                    break;
                }
            }
            return std::string("ok");
        });
}

std::string ReadRecordWithChildren(DatabaseRecord& record, const std::string& id, const std::string& module)
{
    record.keyField1 = "recordId";
    record.keyValue1 = id;
    std::string status = record.ReadFromDatabase(gDB.db, true);
    if (status != "ok")
        return PrintError(std::string(kCaller) + " failed to read record " + id + ": " + status);
    // A contact's phones come from the report's phone map.
    if (module == "contacts")
        return "ok";
    status = record.ReadChildRecords(gDB.db);
    if (status != "ok")
        return PrintError(std::string(kCaller) + " failed to read the child records of " + id + ": " + status);
    return "ok";
}

}  // namespace

std::string CountFacilityValidity(const std::set<std::string>* selectedIds, PdfReportValidity& counts)
{
    counts = PdfReportValidity();
    return ReadRows(gDB.db, "SELECT recordId, validationFlags FROM Facilities", {}, kCaller, [&](sqlite3_stmt* stmt) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        if (!IsSelected(selectedIds, text ? reinterpret_cast<const char*>(text) : ""))
            return;
        if ((sqlite3_column_int64(stmt, 1) & 0xFF00) == 0)
            ++counts.validated;
        else
            ++counts.notValidated;
    });
}

std::string OpenPdfReport(ExportFiles& files, const std::string& filePath, const PdfReportValidity& counts)
{
    std::string status = files.pdfFile.CreateDocument(filePath, counts.validated, counts.notValidated);
    return status == "ok" ? status : PrintError(status);
}

void WritePdfReportRecord(ExportFiles& files, DatabaseRecord& record,
                          const std::map<std::string, EpcraContact>& contactsById,
                          const std::map<std::string, std::vector<EpcraPhone>>& phonesByContact)
{
    if (auto* facility = dynamic_cast<EpcraFacility*>(&record)) {
        facility->WriteToPdfFile(files, contactsById, phonesByContact);
    } else if (auto* contact = dynamic_cast<EpcraContact*>(&record)) {
        contact->WriteToPdfFile(files, &phonesByContact);
        files.pdfFile.PrintLine("", 0);
    } else if (auto* chemical = dynamic_cast<EpcraChemical*>(&record)) {
        chemical->WriteToPdfFile(files, Cache::GetFacilityState(gDB.db, chemical->parentRecordId), true);
        files.pdfFile.PrintLine("", 0);
    }
}

std::string ReadPhonesByOwner(std::map<std::string, std::vector<EpcraPhone>>& phonesByOwner)
{
    return ReadExportRecords<EpcraPhone>("SELECT rowid, * FROM Phones", kCaller, "phone", [&](EpcraPhone& phone) {
        std::string owner;
        owner.swap(phone.parentRecordId);
        phone.lastModified.clear();
        phonesByOwner[owner].push_back(std::move(phone));
        return std::string("ok");
    });
}

std::string ExportPdfRecords(const std::string& opName, ExportOptions& options, const std::string& module,
                             const std::set<std::string>* selectedIds,
                             const std::map<std::string, std::vector<EpcraPhone>>& phonesByContact)
{
    if (!NewModuleRecord(module))
        return PrintError(std::string(kCaller) + " cannot export the module \"" + module + "\"");
    Cache::GetChemicalsForFacility(gDB.db, "");
    Cache::GetContactsForFacility(gDB.db, "");
    std::string status;
    PdfReportValidity counts;
    if (module == "facilities" && (status = CountFacilityValidity(selectedIds, counts)) != "ok")
        return status;
    std::map<std::string, EpcraContact> contactsById;
    if (module == "facilities" && (status = ReadContactsOfFacilities(selectedIds, contactsById)) != "ok")
        return status;
    std::vector<std::string> recordIds;
    if ((status = ReadSelectedIds(options, module, selectedIds, recordIds)) != "ok")
        return status;

    gHttpServer.SetModalProgressMessage(opName, "Creating file ...");
    ExportFiles files("pdf", module);
    if ((status = OpenPdfReport(files, options.filePath, counts)) != "ok")
        return status;
    size_t written = 0;
    for (const std::string& id : recordIds) {
        if (IsOperationCanceled())
            return "ok";
        if (++written % kProgressInterval == 0)
            gHttpServer.SetModalProgressMessage(
                opName, "Processed " + FormatNumberWithCommas(static_cast<int>(written)) + " records ...");
        std::unique_ptr<DatabaseRecord> record = NewModuleRecord(module);
        if ((status = ReadRecordWithChildren(*record, id, module)) != "ok")
            return status;
        if (auto* facility = dynamic_cast<EpcraFacility*>(record.get())) {
            auto phones = phonesByContact.find(id);
            facility->TakeEmergencyPhone(phones == phonesByContact.end() ? std::vector<EpcraPhone>() : phones->second);
        }
        WritePdfReportRecord(files, *record, contactsById, phonesByContact);
        if (files.pdfFile.Failed())
            break;
    }
    if (IsOperationCanceled())
        return "ok";
    // A report without records still gets its page, so the file opens.
    if (files.pdfFile.PageCount() == 0)
        files.pdfFile.StartNewPage();
    return files.pdfFile.Save(options.filePath);
}

std::string ExportPdfReport(ExportOptions& options)
{
    const std::string& module = options.exportModule;
    if (!NewModuleRecord(module))
        return PrintError(std::string(kCaller) + " cannot export the module \"" + module + "\"");
    std::string status = CheckExportOutputPath(options.filePath);
    if (status != "ok")
        return status;
    std::set<std::string> ids;
    const bool all = GetExportSelection(options, module, ids);
    std::map<std::string, std::vector<EpcraPhone>> phonesByContact;
    if (module != "chemicals" && (status = ReadPhonesByOwner(phonesByContact)) != "ok")
        return status;
    return ExportPdfRecords(kProgressTitle, options, module, all ? nullptr : &ids, phonesByContact);
}
