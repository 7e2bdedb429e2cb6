// ExportDriver.cpp
//
// InvoraApplication::ExportFile: checks the request, clears the export's
// build folder, reads the selected records in batches, hands each to its XML
// or CSV writer, whose files are entries of the archive being written beside
// the chosen file, writes the contacts of the exported facilities, closes
// every output with its errors reported, and puts the archive in place
// unless the user canceled first (options.fileInPlace tells).
// Nothing is read whole beforehand: each batch's child records, phones and
// contact links come with it, so memory does not grow with the database.
#include "app/InvoraApplication.h"

#include <malloc.h>

#include <algorithm>

#include <Poco/File.h>

#include "export/DataStandardNamespace.h"
#include "export/ExportArchive.h"
#include "export/ExportBatchReader.h"
#include "export/ExportBatchWriter.h"
#include "export/ExportContacts.h"
#include "export/ExportFiles.h"
#include "export/ExportPaths.h"
#include "export/ExportProgress.h"
#include "export/ExportQuery.h"
#include "export/ExportRecordRows.h"
#include "export/PdfExport.h"
#include "records/EpcraContact.h"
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
    ExportRun(const std::string& op, ExportOptions& request) : opName(op), options(request) {}

    const std::string& opName;
    ExportOptions& options;
    std::string module;
    std::string dataFolder;
    std::string buildFolder;
    ExportArchive* archive = nullptr;  // the XML or CSV archive being written
    bool copyAttachments = false;      // the facilities' attachment files go into the archive
    int* missingAttachments = nullptr;
    // A report: every phone by owner, for the contacts beside each facility.
    std::map<std::string, std::vector<EpcraPhone>> phonesByParent;
    std::unique_ptr<std::set<std::string>> selection;  // null: "all"
    int contactIdCount = 0;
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
// a sort asks them; a report still reads every phone here, for the contacts
// it prints beside each facility.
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
    const std::string status = ReadPhonesByOwner(run.phonesByParent);
    Log("finished export contactPhones read");
    return status;
}

void FillSelection(ExportRun& run)
{
    auto ids = std::make_unique<std::set<std::string>>();
    if (!GetExportSelection(run.options, run.module, *ids))
        run.selection = std::move(ids);
}

std::string CreatingFileMessage(const ExportOptions& options)
{
    if (options.groupByField.empty())
        return "Creating file ...";
    const std::string value =
        options.groupByDisplayValue.empty() ? "(blank)" : "\"" + options.groupByDisplayValue + "\"";
    return "Creating file for value " + value + "...";
}

void WriteChemicalCsv(CsvExportFiles& csv, EpcraChemical& chemical)
{
    chemical.WriteToCsvFile(csv);
    for (EpcraStorageLocation& location : chemical.storageLocations)
        location.WriteToCsvFile(csv);
    for (EpcraMixtureComponent& component : chemical.mixtureComponents)
        component.WriteToCsvFile(csv);
}

void WriteRecord(ExportRun& run, ExportFiles& files, const ExportBatch& batch, size_t index, int* confidential)
{
    CsvExportFiles& csv = files.csvFiles;
    DatabaseRecord& record = *batch.records[index];
    if (run.module == "facilities") {
        auto& facility = static_cast<EpcraFacility&>(record);
        if (files.fileType == "xml") {
            facility.WriteToXmlFile(files, batch.contactLinks, run.contactIdCount);
            if (confidential && facility.streetAddress.state != "TX")
                for (const EpcraChemical& chemical : facility.chemicals)
                    if (chemical.confidentialStorageLocs)
                        ++*confidential;
            return;
        }
        csv.facilityState = facility.streetAddress.state;
        facility.WriteToCsvFile(csv);
        if (!facility.phone.phoneNumber.empty())
            facility.phone.WriteToCsvFile(csv);
        for (EpcraFacilityId& id : facility.facilityIds)
            id.WriteToCsvFile(csv);
        for (EpcraAttachment& attachment : facility.attachments)
            attachment.WriteToCsvFile(csv);
        for (EpcraChemical& chemical : facility.chemicals)
            WriteChemicalCsv(csv, chemical);
    } else if (run.module == "contacts") {
        WriteContactCsvRows(csv, static_cast<EpcraContact&>(record));
    } else {
        csv.facilityState = index < batch.facilityStates.size() ? batch.facilityStates[index] : std::string();
        WriteChemicalCsv(csv, static_cast<EpcraChemical&>(record));
    }
}

// Notes the batch's attachment files for the archive, in export order.
void AddAttachments(ExportRun& run, const ExportBatch& batch)
{
    for (const auto& record : batch.records)
        for (const EpcraAttachment& attachment : static_cast<const EpcraFacility&>(*record).attachments)
            run.archive->AddAttachment(attachment, run.dataFolder, run.missingAttachments);
}

// Runs on the batch writer's thread, so it reads nothing from the database.
void WriteBatch(ExportRun& run, ExportFiles& files, ExportBatch& batch, int* confidential)
{
    if (run.copyAttachments)
        AddAttachments(run, batch);
    Log("start write of " + std::to_string(batch.records.size()) + " records");
    for (size_t i = 0; i < batch.records.size(); ++i) {
        if (GetApplicationServices().IsOperationCanceled())
            break;
        WriteRecord(run, files, batch, i, confidential);
        ++run.recordsWritten;
    }
    Log("end write of " + std::to_string(batch.records.size()) + " records");
    Log("completed export batch " + std::to_string(run.batchesWritten++));
    Progress(run,
             "Processed " + FormatNumberWithCommas(run.recordsWritten) +
                 (run.recordsWritten == 1 ? " record ..." : " records ..."));
}

// The threads that read the batches' child records beside the one reading
// their records: half the processors, at most three (more gained nothing
// beside the writer and the archive's deflate); none on one processor, where
// the operation's thread reads them all itself.
size_t FillerThreads()
{
    return std::min<size_t>(3, ProcessorsAvailable() / 2);
}

// Reads the batches' records on this thread, the one holding the database,
// and their child records on filler threads with connections of their own
// (or here too, where there are none), while the batch writer writes the
// ones read before.
std::string RunBatches(ExportRun& run, ExportFiles& files, ExportBatchReader& reader, int* confidential)
{
    std::string status = reader.Start();
    if (status != "ok")
        return status;
    const std::vector<std::unique_ptr<ExportOwnChildReader>> fillers =
        OpenOwnChildReaders(run.options, run.module, gDB.db, FillerThreads());
    ExportBatchWriter writer([&](ExportBatch& batch) { WriteBatch(run, files, batch, confidential); }, fillers.size(),
                             [&](size_t filler, ExportBatch& batch) { return fillers[filler]->reader->Fill(batch); });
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
    return writer.Finish();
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

std::string CloseOutputs(ExportRun& run, ExportFiles& files)
{
    if (files.fileType == "xml")
        return CloseExportFile(files.xmlFile, kXmlEntry);
    return files.csvFiles.Close();
}

std::string WriteExport(ExportRun& run, int* missing, int* confidential)
{
    ExportFiles files(run.options.fileType, run.options.exportModule);
    std::string status = OpenOutputs(run, files);
    if (status != "ok")
        return status;
    // The reader's list of the exported records also serves the contacts pass.
    run.copyAttachments = run.options.includeAttachments && run.module == "facilities";
    run.missingAttachments = missing;
    ExportBatchReader reader(run.options, run.module, run.selection.get());
    status = RunBatches(run, files, reader, confidential);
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
        status = WriteContactsOfExportedFacilities(files);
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
    return CloseOutputs(run, files);
}

// Refuses what this driver cannot write before anything is touched.
std::string CheckRequest(const ExportOptions& options, const std::string& module, const std::string& dataFolder)
{
    if (options.fileType != "xml" && options.fileType != "csv" && options.fileType != "pdf")
        return "ExportFile() cannot export the file type \"" + options.fileType + "\"";
    if (ExportModuleTable(module).empty())
        return "ExportFile() cannot export the module \"" + options.exportModule + "\"";
    return CheckExportFilePath(options.filePath, dataFolder);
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
// the allocator among the few blocks that live on.
class FreedMemoryRelease {
public:
    FreedMemoryRelease() = default;
    ~FreedMemoryRelease() { malloc_trim(0); }
    FreedMemoryRelease(const FreedMemoryRelease&) = delete;
    FreedMemoryRelease& operator=(const FreedMemoryRelease&) = delete;
};

}  // namespace

std::string InvoraApplication::ExportFile(const std::string& opName, ExportOptions& options,
                                          int* missingAttachmentFiles, int* confidentialLocationChemicals)
{
    const FreedMemoryRelease release;
    options.fileInPlace = false;
    ExportRun run(opName, options);
    run.module = options.fileType == "xml" ? "facilities" : options.exportModule;
    run.dataFolder = GetApplicationServices().DataFolderPath();
    std::string status = CheckRequest(options, run.module, run.dataFolder);
    if (status != "ok")
        return PrintError(status);
    run.buildFolder = ExportBuildFolderPath(run.dataFolder);
    status = ClearBuildFolder(run);
    if (status != "ok")
        return status;
    exportIndentLevel = 0;
    status = RunReadingSteps(run);
    if (status != "ok")
        return status;
    FillSelection(run);
    // The report writer checks the facilities' validity, reads its own
    // batches and saves straight to the chosen file; nothing is zipped.
    if (options.fileType == "pdf")
        return GetApplicationServices().IsOperationCanceled()
            ? "ok"
            : ExportPdfRecords(opName, options, run.module, run.selection.get(), run.phonesByParent);
    Progress(run, CreatingFileMessage(options));
    if (GetApplicationServices().IsOperationCanceled())
        return "ok";
    ExportArchive archive;
    status = archive.Open(options.filePath, run.buildFolder);
    if (status != "ok")
        return status;
    run.archive = &archive;
    status = WriteExport(run, missingAttachmentFiles, confidentialLocationChemicals);
    if (status != "ok") {
        // A write into the archive that failed is the reason the files could not be closed.
        const std::string written = archive.Status();
        return written == "ok" ? status
                               : PrintError("Could not save the export file " + options.filePath + ": " + written);
    }
    if (GetApplicationServices().IsOperationCanceled()) {
        Log("finished export");
        return "ok";
    }
    Progress(run, "Zipping files ...");
    Log("starting export zip");
    status = archive.Commit(ExportCancelCheck());
    Log("finished export zip");
    if (status != "ok")
        return status;
    options.fileInPlace = archive.IsInPlace();
    Log(options.fileInPlace ? "finished export" : "export canceled while zipping, the previous file kept");
    return "ok";
}
