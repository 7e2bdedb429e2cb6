// PdfReport.cpp
//
// Runs a PDF export: counts the validated facilities for the banner, prints
// each selected record in the export's order with its child rows, and saves
// the document only when all went well, through the export's ExportWorkers
// like every export's file. The records come in batches from the
// export's batch reader, all reads inside one read transaction. The export
// driver calls it with its checked request; ExportPdfReport runs it alone.

#include "export/PdfReport.h"

#include <memory>

#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteRows.h"
#include "database/Transactions.h"
#include "export/ExportBatch.h"
#include "export/ExportBatchReader.h"
#include "export/ExportFiles.h"
#include "export/ExportPaths.h"
#include "export/ExportProgress.h"
#include "export/ExportQuery.h"
#include "export/ExportRecordRows.h"
#include "export/ExportWorkers.h"
#include "export/PdfExport.h"
#include "records/EpcraChemical.h"
#include "records/EpcraContact.h"
#include "records/EpcraFacility.h"
#include "util/ApplicationServices.h"
#include "util/CancelCheck.h"
#include "util/Log.h"
#include "util/NumberText.h"
#include "util/TextCompare.h"

namespace {

constexpr const char* kCaller = "ExportPdfReport()";
// The title of the progress display, that of the "ExportFile" operation.
constexpr const char* kProgressTitle = "Export";
// Records printed per batch: each batch reads every child table once, and
// only one batch of records with their children is held while printing.
constexpr size_t kPdfBatchSize = 1000;

bool IsSelected(const std::set<std::string>* selectedIds, const std::string& id)
{
    return !selectedIds || selectedIds->count(id) > 0;
}

// The contacts linked to at least one facility of the report: a link ties
// its contact to every facility its facility id names. A small selection
// reads only the contacts its facilities' links name, in the same order;
// each is then tested as every contact is otherwise.
std::string ReadContactsOfFacilities(const std::set<std::string>* selectedIds, ContactsById& contactsById)
{
    std::vector<std::string> parameters;
    const std::string linked = SelectedIdsCondition("facilityRecordId", selectedIds, parameters);
    const std::string sql = linked.empty()
        ? std::string("SELECT rowid, * FROM Contacts")
        : "SELECT rowid, * FROM Contacts WHERE recordId IN (SELECT contactRecordId FROM ContactLinks WHERE " + linked +
            ") ORDER BY rowid";
    RecordIdSet selected;
    if (selectedIds)
        selected.insert(selectedIds->begin(), selectedIds->end());
    return ReadExportRecordsUntilCanceled<EpcraContact>(
        sql, parameters, kCaller, "contact", [&](EpcraContact& contact) {
            const LinkedIds* facilities = Cache::GetFacilitiesForContact(gDB.db, contact.recordId);
            if (!facilities)
                return std::string("ok");
            for (const std::string& facilityId : *facilities) {
                if (!selectedIds || selected.count(facilityId) > 0) {
                    std::string id = contact.recordId;
                    contactsById.emplace(std::move(id), std::move(contact));
                    break;
                }
            }
            return std::string("ok");
        });
}

}  // namespace

std::string CountFacilityValidity(const std::set<std::string>* selectedIds, PdfReportValidity& counts)
{
    counts = PdfReportValidity();
    // A small selection reads its own facilities' flags, not every one's.
    std::vector<std::string> parameters;
    const std::string selected = SelectedIdsCondition("recordId", selectedIds, parameters);
    const std::string sql =
        "SELECT recordId, validationFlags FROM Facilities" + (selected.empty() ? "" : " WHERE " + selected);
    return ReadSelectedRows(sql, parameters, kCaller, [&](const StatementRow& row) {
        if (!IsSelected(selectedIds, row.Text(0)))
            return;
        if ((row.Int64(1) & 0xFF00) == 0)
            ++counts.validated;
        else
            ++counts.notValidated;
    });
}

std::string OpenPdfReport(ExportFiles& files, const std::string& filePath, const PdfReportValidity& counts)
{
    const PdfReportKind kind =
        files.exportModule == "facilities" ? PdfReportKind::Facilities : PdfReportKind::ContactsOrChemicals;
    std::string status = files.pdfFile.CreateDocument(filePath, kind, counts.validated, counts.notValidated);
    return status == "ok" ? status : PrintError(status);
}

bool WritePdfReportBatch(ExportFiles& files, const ExportBatch& batch, const ContactsById& contactsById,
                         const PhonesByOwner& phonesByContact)
{
    for (size_t index = 0; index < batch.records.size(); ++index) {
        if (GetApplicationServices().IsOperationCanceled())
            return false;
        DatabaseRecord& record = *batch.records[index];
        if (auto* facility = dynamic_cast<EpcraFacility*>(&record)) {
            facility->WriteToPdfFile(files, contactsById, phonesByContact);
        } else if (auto* contact = dynamic_cast<EpcraContact*>(&record)) {
            contact->WriteToPdfFile(files, &phonesByContact);
            files.pdfFile.PrintLine("", 0);
        } else if (auto* chemical = dynamic_cast<EpcraChemical*>(&record)) {
            const ExportChemicalFacility& facility = batch.chemicalFacilities.at(index);
            chemical->WriteToPdfFile(files, facility.state, facility.name);
            files.pdfFile.PrintLine("", 0);
        }
    }
    return true;
}

std::string ReadPhonesByOwner(PhonesByOwner& phonesByOwner,
                              const std::set<std::string>* owners)
{
    std::vector<std::string> parameters;
    const std::string owned = SelectedIdsCondition("parentRecordId", owners, parameters);
    // In the order the rows were stored, which picks a facility's phone.
    const std::string sql =
        "SELECT rowid, * FROM Phones" + (owned.empty() ? "" : " WHERE " + owned) + " ORDER BY rowid";
    return ReadExportRecordsUntilCanceled<EpcraPhone>(sql, parameters, kCaller, "phone", [&](EpcraPhone& phone) {
        std::string owner;
        owner.swap(phone.parentRecordId);
        phone.lastModified.clear();
        phonesByOwner[owner].push_back(std::move(phone));
        return std::string("ok");
    });
}

bool ReportPhoneOwners(const std::string& module, const std::set<std::string>* selection, std::set<std::string>& owners)
{
    owners.clear();
    if (!selection || selection->size() > kMostRecordsReadByTheirIds)
        return false;
    if (module == "contacts")
        owners = *selection;
    if (module != "facilities")
        return true;
    for (const std::string& facility : *selection)
        if (const LinkedIds* contacts = Cache::GetContactsForFacility(gDB.db, facility))
            owners.insert(contacts->begin(), contacts->end());
    return true;
}

std::string ExportPdfRecords(ExportWorkers& workers, const std::string& opName, const ExportOptions& options,
                             const ExportGroup& group, const std::string& module,
                             const std::set<std::string>* selectedIds,
                             const PhonesByOwner& phonesByContact)
{
    if (!NewModuleRecord(module))
        return PrintError(std::string(kCaller) + " cannot export the module \"" + module + "\"");
    // One read transaction: every read sees the same rows, and the database
    // is locked once rather than around every statement.
    DatabaseTransactionObject reading(gDB.db, kCaller);
    if (reading.result != "ok")
        return PrintError(std::string(kCaller) + " could not begin the read transaction: " + reading.result);
    // A facility's contacts and phones are found through the link maps: a
    // report written after a failed fill would leave them out.
    std::string status;
    if ((status = Cache::FillLinkMapsIfEmpty(gDB.db)) != "ok")
        return PrintError(std::string(kCaller) + " could not read the chemicals and contact links: " + status);
    PdfReportValidity counts;
    if (module == "facilities") {
        ShowExportProgress(opName, "Checking facility validity ...");
        if ((status = CountFacilityValidity(selectedIds, counts)) != "ok")
            return status;
    }
    ContactsById contactsById;
    if (module == "facilities" && (status = ReadContactsOfFacilities(selectedIds, contactsById)) != "ok")
        return status;
    ExportBatchReader reader(options, group, module, selectedIds, kPdfBatchSize);
    if ((status = reader.Start()) != "ok")
        return status;

    ShowExportProgress(opName, "Creating file ...");
    auto report = std::make_shared<ExportFiles>("pdf", module);
    ExportFiles& files = *report;
    if ((status = OpenPdfReport(files, group.filePath, counts)) != "ok")
        return status;
    size_t written = 0;
    for (int batchNumber = 1; !files.pdfFile.Failed(); ++batchNumber) {
        ExportBatch batch;
        if ((status = reader.ReadBatch(batchNumber, batch)) != "ok")
            return status;
        if (GetApplicationServices().IsOperationCanceled())
            return "ok";
        if (batch.records.empty())
            break;
        if (!WritePdfReportBatch(files, batch, contactsById, phonesByContact))
            return "ok";
        written += batch.records.size();
        ShowExportProgress(opName, "Processed " + FormatNumberWithCommas(static_cast<int>(written)) +
                                       (written == 1 ? " record ..." : " records ..."));
    }
    if (GetApplicationServices().IsOperationCanceled())
        return "ok";
    if ((status = reading.Commit()) != "ok")
        return PrintError(std::string(kCaller) + " could not end the read transaction: " + status);
    // A report without records still gets its page, so the file opens.
    if (files.pdfFile.PageCount() == 0)
        files.pdfFile.StartNewPage();
    // The save reads no database and draws nothing more: it writes the
    // spooled pages' tables and copies the document into place.
    workers.Complete([report, path = group.filePath](const CancelCheck& canceled) mutable {
        ExportCompletion done{path, report->pdfFile.Save(path, canceled)};
        report.reset();
        return done;
    });
    return "ok";
}

std::string ExportPdfReport(const ExportOptions& options)
{
    const std::string& module = options.exportModule;
    if (!NewModuleRecord(module))
        return PrintError(std::string(kCaller) + " cannot export the module \"" + module + "\"");
    std::string status = CheckExportFilePath(options.filePath, GetApplicationServices().DataFolderPath());
    if (status != "ok")
        return status;
    std::set<std::string> ids;
    const bool all = GetExportSelection(options, module, ids);
    PhonesByOwner phonesByContact;
    std::set<std::string> owners;
    const bool someOwners = ReportPhoneOwners(module, all ? nullptr : &ids, owners);
    if (module != "chemicals" && (status = ReadPhonesByOwner(phonesByContact, someOwners ? &owners : nullptr)) != "ok")
        return status;
    // Saved at once, on this thread.
    ExportWorkers workers;
    ExportOutcome outcome;
    status = ExportPdfRecords(workers, kProgressTitle, options, RequestedFile(options), module, all ? nullptr : &ids,
                              phonesByContact);
    const std::string saved = workers.TakeCompletions(true, outcome);
    return status != "ok" ? status : saved;
}
