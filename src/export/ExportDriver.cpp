// ExportDriver.cpp
//
// InvoraApplication::ExportFile: checks the request, clears the export's
// build folder, reads the selected records in batches, hands each to its XML
// or CSV writer, whose files are entries of the archive being written beside
// the chosen file, writes the contacts of the exported facilities, closes
// every output with its errors reported, and hands the archive (or the
// report) to be completed and put in place unless the user canceled first;
// what that came to is the request's ExportOutcome.
// Nothing is read whole beforehand: each batch's child records, phones and
// contact links come with it, so memory does not grow with the database.
// The threads, connections and deflate pool come from the request's
// ExportWorkers, sized from the number of records the export selects.
#include "export/ExportDriver.h"

#include "app/InvoraApplication.h"

#include <malloc.h>

#include <algorithm>

#include <Poco/File.h>

#include "export/DataStandardNamespace.h"
#include "export/ExportArchive.h"
#include "export/ExportBatchReader.h"
#include "export/ExportBatchWriter.h"
#include "export/ExportContacts.h"
#include "export/ExportCsvTwins.h"
#include "export/ExportFiles.h"
#include "export/ExportOutcome.h"
#include "export/ExportPaths.h"
#include "export/ExportProgress.h"
#include "export/ExportQuery.h"
#include "export/ExportRecordRows.h"
#include "export/ExportWorkers.h"
#include "export/PdfExport.h"
#include "records/EpcraContact.h"
#include "records/EpcraContactLink.h"
#include "records/EpcraChemical.h"
#include "records/EpcraFacility.h"
#include "util/ApplicationServices.h"
#include "util/DataFolderPaths.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/NumberText.h"
#include "util/Utilities_linux.h"

namespace {

const char kCaller[] = "ExportFile()";
const char kXmlEntry[] = "epcra_tier2_data.xml";

// Everything one export call keeps beside its batches.
struct ExportRun {
    ExportRun(const std::string& op, const ExportOptions& request, const ExportGroup& file, ExportWorkers& kept,
              ExportOutcome& counts)
        : opName(op), options(request), group(file), workers(kept), outcome(counts)
    {}

    const std::string& opName;
    const ExportOptions& options;
    const ExportGroup& group;
    ExportWorkers& workers;
    // The request's outcome: the attachment files missing and the
    // confidential locations are counted in it as the records are written,
    // on the batch writer's thread, which has ended when the run returns.
    // What the file's completion came to reaches it through workers.
    ExportOutcome& outcome;
    std::string module;
    std::string dataFolder;
    std::string buildFolder;
    ExportArchive* archive = nullptr;  // the XML or CSV archive being written
    bool copyAttachments = false;      // the facilities' attachment files go into the archive
    // A report: every phone by owner, for the contacts beside each facility.
    PhonesByOwner phonesByParent;
    std::unique_ptr<std::set<std::string>> selection;  // null: "all"
    size_t recordCount = 0;                            // at most this many records are exported
    int contactIdCount = 0;
    // A CSV file set: the twins whose shared child rows are written.
    ExportCsvTwins csvTwins;
    int recordsWritten = 0;
    int batchesWritten = 0;
};

void Progress(const ExportRun& run, const std::string& message)
{
    ShowExportProgress(run.opName, message);
}

void Log(const std::string& message)
{
    PrintMessage(message, kPrintTimePrefix);
}

// The reading steps the user sees before the file is created. An archive
// reads its phones and contact links with each batch of records, and the
// caches of chemicals and contact links are filled only where a report or
// a sort asks them; a report still reads the phones here, for the contacts
// it prints beside each facility: every phone, or those of the contacts of a
// small selection.
std::string RunReadingSteps(ExportRun& run)
{
    for (const char* step : {"Reading chemicals ...", "Reading contacts ...", "Reading contact links ..."}) {
        if (GetApplicationServices().IsOperationCanceled())
            return "ok";
        Progress(run, step);
    }
    if (GetApplicationServices().IsOperationCanceled())
        return "ok";
    Progress(run, "Reading phone numbers ...");
    if (run.options.fileType != "pdf")
        return "ok";
    Log("starting export contactPhones read");
    std::set<std::string> owners;
    const bool someOwners = ReportPhoneOwners(run.module, run.selection.get(), owners);
    const std::string status = ReadPhonesByOwner(run.phonesByParent, someOwners ? &owners : nullptr);
    Log("finished export contactPhones read");
    return status;
}

void FillSelection(ExportRun& run)
{
    auto ids = std::make_unique<std::set<std::string>>();
    if (!GetExportSelection(run.options, run.module, *ids))
        run.selection = std::move(ids);
}

std::string CreatingFileMessage(const ExportOptions& options, const ExportGroup& group)
{
    if (options.groupByField.empty())
        return "Creating file ...";
    const std::string value = group.displayValue.empty() ? "(blank)" : "\"" + group.displayValue + "\"";
    return "Creating file for value " + value + "...";
}

// The chemical's row, then its storage locations and mixture components
// unless a twin of it wrote them.
void WriteChemicalCsv(ExportRun& run, CsvExportFiles& csv, const ExportBatch& batch, EpcraChemical& chemical)
{
    chemical.WriteToCsvFile(csv);
    if (!run.csvTwins.WritesChildrenOf("Chemicals", chemical.recordId, batch.twinned.count(&chemical) > 0))
        return;
    for (EpcraStorageLocation& location : chemical.storageLocations)
        location.WriteToCsvFile(csv);
    for (EpcraMixtureComponent& component : chemical.mixtureComponents)
        component.WriteToCsvFile(csv);
}

// The facility's row, then its child rows unless a twin of it wrote them.
void WriteFacilityCsv(ExportRun& run, CsvExportFiles& csv, const ExportBatch& batch, EpcraFacility& facility)
{
    csv.facilityState = facility.streetAddress.state;
    facility.WriteToCsvFile(csv);
    if (!run.csvTwins.WritesChildrenOf("Facilities", facility.recordId, batch.twinned.count(&facility) > 0))
        return;
    if (!facility.phone.phoneNumber.empty())
        facility.phone.WriteToCsvFile(csv);
    for (EpcraFacilityId& id : facility.facilityIds)
        id.WriteToCsvFile(csv);
    for (EpcraAttachment& attachment : facility.attachments)
        attachment.WriteToCsvFile(csv);
    for (EpcraChemical& chemical : facility.chemicals)
        WriteChemicalCsv(run, csv, batch, chemical);
}

void WriteRecord(ExportRun& run, ExportFiles& files, const ExportBatch& batch, size_t index)
{
    CsvExportFiles& csv = files.csvFiles;
    DatabaseRecord& record = *batch.records[index];
    if (run.module == "facilities") {
        auto& facility = static_cast<EpcraFacility&>(record);
        if (files.fileType == "xml") {
            facility.WriteToXmlFile(files, run.contactIdCount);
            if (facility.streetAddress.state != "TX")
                for (const EpcraChemical& chemical : facility.chemicals)
                    if (chemical.confidentialStorageLocs)
                        ++run.outcome.confidentialLocations;
            return;
        }
        WriteFacilityCsv(run, csv, batch, facility);
    } else if (run.module == "contacts") {
        auto& contact = static_cast<EpcraContact&>(record);
        WriteContactCsvRows(csv, contact,
                            run.csvTwins.WritesChildrenOf("Contacts", contact.recordId, batch.twinned.count(&record) > 0));
    } else {
        csv.facilityState =
            index < batch.chemicalFacilities.size() ? batch.chemicalFacilities[index].state : std::string();
        WriteChemicalCsv(run, csv, batch, static_cast<EpcraChemical&>(record));
    }
}

// Notes the batch's attachment files for the archive, in export order.
void AddAttachments(ExportRun& run, const ExportBatch& batch)
{
    for (const auto& record : batch.records)
        for (const EpcraAttachment& attachment : static_cast<const EpcraFacility&>(*record).attachments)
            run.archive->AddAttachment(attachment, run.dataFolder, run.outcome.missingAttachments);
}

// Runs on the batch writer's thread, so it reads nothing from the database.
void WriteBatch(ExportRun& run, ExportFiles& files, ExportBatch& batch)
{
    if (run.copyAttachments)
        AddAttachments(run, batch);
    Log("start write of " + std::to_string(batch.records.size()) + " records");
    for (size_t i = 0; i < batch.records.size(); ++i) {
        if (GetApplicationServices().IsOperationCanceled())
            break;
        WriteRecord(run, files, batch, i);
        ++run.recordsWritten;
    }
    Log("end write of " + std::to_string(batch.records.size()) + " records");
    Log("completed export batch " + std::to_string(run.batchesWritten++));
    Progress(run,
             "Processed " + FormatNumberWithCommas(run.recordsWritten) +
                 (run.recordsWritten == 1 ? " record ..." : " records ..."));
}

// Reads the batches' records on this thread, the one holding the database,
// and their child records on filler threads with connections of their own
// (or here too, where there are none or the export is one batch), while the
// batch writer writes the ones read before. Once the last batch is handed
// over, whileWriting runs here while the writer ends.
std::string RunBatches(ExportRun& run, ExportFiles& files, ExportBatchReader& reader,
                       const std::function<std::string()>& whileWriting)
{
    std::string status = reader.Start();
    if (status != "ok")
        return status;
    const std::vector<ExportChildReader*> fillers =
        run.workers.Fillers(run.options, run.module, gDB.db, run.recordCount);
    ExportBatchWriter writer([&](ExportBatch& batch) { WriteBatch(run, files, batch); }, fillers.size(),
                             [&](size_t filler, ExportBatch& batch) { return fillers[filler]->Fill(batch); });
    for (int batchNumber = 0; !GetApplicationServices().IsOperationCanceled(); ++batchNumber) {
        Log("%%%%%%%%%%%%%%%%%%%%%%%% starting export batch " + std::to_string(batchNumber));
        ExportBatch batch;
        status = fillers.empty() ? reader.ReadBatch(batchNumber, batch) : reader.ReadRecords(batchNumber, batch);
        if (status != "ok")
            return status;
        if (batch.records.empty()) {
            Log("finished export batch loop");
            break;
        }
        writer.Hand(std::move(batch));
    }
    const std::string meanwhile = whileWriting();
    status = writer.Finish();
    return status != "ok" ? status : meanwhile;
}

// The contacts of a small export, read while its last batches are written
// and written after them.
struct ContactsReadAhead {
    std::vector<EpcraContact> contacts;
    std::vector<EpcraContactLink> links;
};

std::string ReadContactsAhead(const ExportFiles& files, ContactsReadAhead& ahead)
{
    return ReadContactsOfExportedFacilities(
        files.fileType != "xml", true,
        [&ahead](EpcraContact& contact) {
            ahead.contacts.push_back(std::move(contact));
            return std::string("ok");
        },
        [&ahead](EpcraContactLink& link) {
            ahead.links.push_back(std::move(link));
            return std::string("ok");
        });
}

std::string WriteContactsReadAhead(ExportFiles& files, ContactsReadAhead& ahead)
{
    ExportCsvTwins csvTwins(gDB.db);
    for (EpcraContact& contact : ahead.contacts) {
        const std::string status = WriteExportedContact(files, contact, csvTwins);
        if (status != "ok")
            return status;
    }
    for (EpcraContactLink& link : ahead.links)
        link.WriteToCsvFile(files.csvFiles);
    return "ok";
}

std::string OpenOutputs(ExportRun& run, ExportFiles& files)
{
    if (files.fileType == "xml") {
        const std::string status = run.archive->OpenEntry(kXmlEntry, files.xmlFile);
        if (status != "ok")
            return status;
        UseLargeWriteBuffer(files.xmlFile);
        WriteExportLine(files.xmlFile, "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
        DatabaseRecord::AddExportXmlTaggedLineOpener(files, "epcraTier2Dataset", "xmlns", kDataStandardNamespaceUri,
                                                     "version", "1.0.0");
        DatabaseRecord::AddExportXmlTaggedLineOpener(files, "dataset", "reportyear",
                                                     std::to_string(gQVF.GetDataReportingYear()));
        DatabaseRecord::AddExportXmlTaggedLineOpener(files, "facilities");
        return "ok";
    }
    const std::string status = files.csvFiles.Open(*run.archive, run.module);
    if (status != "ok")
        return "Could not open the CSV export files: " + status;
    return "ok";
}

// oneChunk: the text is deflated by one thread, so the CSV files are closed
// one after another rather than each on a thread started for it.
std::string CloseOutputs(ExportFiles& files, bool oneChunk)
{
    if (files.fileType == "xml")
        return CloseExportFile(files.xmlFile, kXmlEntry);
    return files.csvFiles.Close(!oneChunk);
}

// Writes the export's records and contacts into its outputs, which are
// left open for CompleteArchive.
std::string WriteExport(ExportRun& run, ExportFiles& files)
{
    std::string status = OpenOutputs(run, files);
    if (status != "ok")
        return status;
    // The reader's list of the exported records also serves the contacts pass.
    run.copyAttachments = run.options.includeAttachments && run.module == "facilities";
    ExportBatchReader reader(run.options, run.group, run.module, run.selection.get(),
                             ExportBatchSizeFor(run.recordCount));
    // A small export's contacts are read while its last batches are written;
    // a large one's as they are written, so that memory does not grow with
    // the number of contacts.
    const bool fewFacilities = run.recordCount <= kMostRecordsReadByTheirIds;
    const bool readAhead = fewFacilities && run.module == "facilities";
    ContactsReadAhead ahead;
    status =
        RunBatches(run, files, reader, [&] { return readAhead ? ReadContactsAhead(files, ahead) : std::string("ok"); });
    if (status != "ok")
        return status;
    const bool xml = files.fileType == "xml";
    if (run.module == "facilities" && !GetApplicationServices().IsOperationCanceled()) {
        if (xml) {
            DatabaseRecord::AddExportXmlTaggedLineCloser(files, "facilities");
            if (run.contactIdCount > 0)
                DatabaseRecord::AddExportXmlTaggedLineOpener(files, "contacts");
        }
        Log("starting export contacts read/write");
        Progress(run, "Writing contacts ...");
        if (readAhead)
            status = WriteContactsReadAhead(files, ahead);
        else
            status = WriteContactsOfExportedFacilities(files, fewFacilities);
        Log("finished export contacts read/write");
        if (status != "ok")
            return status;
    }
    if (GetApplicationServices().IsOperationCanceled())
        return "ok";
    if (xml) {
        if (run.contactIdCount > 0)
            DatabaseRecord::AddExportXmlTaggedLineCloser(files, "contacts");
        DatabaseRecord::AddExportXmlTaggedLineCloser(files, "dataset");
        DatabaseRecord::AddExportXmlTaggedLineCloser(files, "epcraTier2Dataset");
    }
    Log("finished export files block");
    return "ok";
}

// The export's failure, or the archive's when a write into it failed: that
// one is the reason the outputs could not be written or closed.
std::string ArchiveFailureOr(const std::string& status, const ExportArchive& archive, const std::string& path)
{
    const std::string written = archive.Status();
    return written == "ok" ? status : PrintError("Could not save the export file " + path + ": " + written);
}

// Closes the outputs, which waits for their last chunks to be deflated, then
// completes the archive and puts it in place unless canceled says the user
// canceled first. Both are released here, the outputs first: their streams
// end into the archive's entries.
ExportCompletion CompleteArchive(std::shared_ptr<ExportArchive>& archive, std::shared_ptr<ExportFiles>& files,
                                 const std::string& path, bool oneChunk, const CancelCheck& canceled)
{
    const std::string status = CloseOutputs(*files, oneChunk);
    files.reset();
    if (status != "ok") {
        ExportCompletion failed{path, WriteOutcome::Failed(ArchiveFailureOr(status, *archive, path))};
        archive.reset();
        return failed;
    }
    if (IsCanceled(canceled)) {
        Log("finished export");
        archive.reset();
        return {path, WriteOutcome::Canceled()};
    }
    Log("starting export zip");
    ExportCompletion done{path, archive->Commit(canceled)};
    Log("finished export zip");
    archive.reset();
    if (!done.written.IsFailed())
        Log(done.written.IsDone() ? "finished export" : "export canceled while zipping, the previous file kept");
    return done;
}

// Refuses what this driver cannot write before anything is touched.
std::string CheckRequest(const ExportRun& run)
{
    const ExportOptions& options = run.options;
    if (options.fileType != "xml" && options.fileType != "csv" && options.fileType != "pdf")
        return "ExportFile() cannot export the file type \"" + options.fileType + "\"";
    if (ExportModuleTable(run.module).empty())
        return "ExportFile() cannot export the module \"" + options.exportModule + "\"";
    return CheckExportFilePath(run.group.filePath, run.dataFolder);
}

std::string ClearBuildFolder(const ExportRun& run)
{
    // A folder that cannot be written would only fail after the deletion's retries.
    const std::string writable = CheckExportBuildFolderWritable(run.dataFolder);
    if (writable != "ok")
        return PrintError(writable);
    Log("starting delete tmp directory");
    Progress(run, "Clearing temporary folder ...");
    my_remove(Poco::Path(run.buildFolder));
    Log("finished delete tmp directory");
    try {
        Poco::File(run.buildFolder).createDirectories();
    } catch (const Poco::Exception& e) {
        return PrintError(std::string(kCaller) + " could not create the folder " + run.buildFolder + ": " +
                          e.displayText());
    }
    return "ok";
}

// Gives the memory the export freed back to the system when it ends: its
// batches and lists would otherwise stay resident between exports, held by
// the allocator among the few blocks that live on. The trim walks the whole
// heap (tens of milliseconds beside a server's caches), so an export of a
// few records, which freed little, skips it (worthIt false).
class FreedMemoryRelease {
public:
    FreedMemoryRelease() = default;
    ~FreedMemoryRelease()
    {
        if (worthIt)
            malloc_trim(0);
    }
    FreedMemoryRelease(const FreedMemoryRelease&) = delete;
    FreedMemoryRelease& operator=(const FreedMemoryRelease&) = delete;

    bool worthIt = true;
};

}  // namespace

std::string InvoraApplication::ExportFile(const std::string& opName, const ExportOptions& options,
                                          ExportOutcome& outcome)
{
    ExportWorkers workers;
    const std::string status = ExportFileUsing(workers, opName, options, RequestedFile(options), outcome);
    // The file was completed here, before ExportFileUsing returned.
    const std::string completed = workers.TakeCompletions(true, outcome);
    return completed != "ok" ? completed : status;
}

std::string ExportFileUsing(ExportWorkers& workers, const std::string& opName, const ExportOptions& options,
                            const ExportGroup& group, ExportOutcome& outcome)
{
    FreedMemoryRelease release;
    ExportRun run(opName, options, group, workers, outcome);
    run.module = options.fileType == "xml" ? "facilities" : options.exportModule;
    run.dataFolder = GetApplicationServices().DataFolderPath();
    std::string status = CheckRequest(run);
    if (status != "ok")
        return PrintError(status);
    run.buildFolder = ExportBuildFolderPath(run.dataFolder);
    status = ClearBuildFolder(run);
    if (status != "ok")
        return status;
    gQVF.exportIndentLevel = 0;
    FillSelection(run);
    release.worthIt = !run.selection || run.selection->size() > kMostRecordsReadByTheirIds;
    status = RunReadingSteps(run);
    if (status != "ok")
        return status;
    // The report writer checks the facilities' validity, reads its own
    // batches and hands its report to be saved to the group's file; nothing
    // is zipped.
    if (options.fileType == "pdf")
        return GetApplicationServices().IsOperationCanceled()
            ? "ok"
            : ExportPdfRecords(workers, opName, options, group, run.module, run.selection.get(), run.phonesByParent);
    Progress(run, CreatingFileMessage(options, group));
    if (GetApplicationServices().IsOperationCanceled())
        return "ok";
    status = CountExportRecords(options, group, run.module, run.selection.get(), run.recordCount);
    if (status != "ok")
        return PrintError(status);
    release.worthIt = run.recordCount > kMostRecordsReadByTheirIds;
    auto archive = std::make_shared<ExportArchive>(workers.Pool(run.recordCount));
    status = archive->Open(group.filePath, run.buildFolder);
    if (status != "ok")
        return status;
    // Declared after the archive, so destroyed before it: the outputs'
    // streams end into the archive's entries.
    auto files = std::make_shared<ExportFiles>(options.fileType, options.exportModule);
    run.archive = archive.get();
    status = WriteExport(run, *files);
    if (status != "ok") {
        files.reset();
        return ArchiveFailureOr(status, *archive, group.filePath);
    }
    if (GetApplicationServices().IsOperationCanceled()) {
        Log("finished export");
        return "ok";
    }
    Progress(run, "Zipping files ...");
    workers.Complete([archive, files, path = group.filePath,
                      oneChunk = IsOneDeflateChunk(run.recordCount)](const CancelCheck& canceled) mutable {
        return CompleteArchive(archive, files, path, oneChunk, canceled);
    });
    return "ok";
}
