// ImportStaging.cpp
//
// The staging pass of an import: checks the chosen file again, unpacks an
// archive into tmp/unzip, reads the file into the disposable database
// tmp/import.db3, applies the clean-ups of an earlier reporting year, adds the
// required facility records and, when the file has no errors, compares its
// record identifiers with the user's database and validates a current file.
#include <map>
#include <string>
#include <vector>

#include <Poco/File.h>
#include <Poco/Path.h>

#include "app/InvoraApplication.h"
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteContainers.h"
#include "database/Transactions.h"
#include "util/ApplicationServices.h"
#include "util/ChunkedFile.h"
#include "util/DataFolderPaths.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/NumberText.h"
#include "util/TextCompare.h"
#include "util/TextHelpers.h"
#include "util/ZipArchives.h"
#include "validation/DatabaseValidationProblemCounts.h"

namespace {

const char kProgressTitle[] = "Import";
const char kArchiveXmlName[] = "epcra_tier2_data.xml";
const char kMacMetadataFolder[] = "__MACOSX";

// The modules whose identifiers are compared with the user's database, in
// the order of the comparison.
const char* const kIdentifierModules[] = {"facilities", "contacts",  "facilityIds",      "attachments",
                                          "phones",     "chemicals", "storageLocations", "mixtureComponents"};

// The clean-ups of a file of another reporting year: fields that belong to
// one year's submission, and identifiers some states no longer take.
struct YearFixUp {
    const char* sql;
    const char* description;
    const char* failure;
};
const YearFixUp kYearFixUps[] = {
    {"UPDATE facilities SET dateSigned = ''", "clear date signed for submitter import",
     "Could not clear the Date-Signed field."},
    {"UPDATE facilities SET nameAndTitleOfCertifier = '' WHERE streetAddressState = 'TX'",
     "clear nameAndTitleOfCertifier in TX for submitter import", "Could not clear the Submitted By field for TX."},
    {"UPDATE facilities SET feesTotal = -1000000 WHERE streetAddressState = 'ME'",
     "clear feesTotal in ME for submitter import", "Could not clear the feesTotal By field for ME."},
    {"DELETE FROM facilityIds WHERE type = 'SIC' AND parentRecordId IN ( SELECT FacilityIds.parentRecordId FROM "
     "Facilities, FacilityIds ON FacilityIds.parentRecordId = Facilities.recordId WHERE "
     "Facilities.streetAddressState IN ( 'CO', 'OK', 'ME', 'VT' ) )",
     "delete SIC in CO and OK for submitter import", "Could not delete SIC facility IDs."},
};

void ShowProgress(const std::string& message)
{
    GetApplicationServices().SetProgressMessage(kProgressTitle, message);
}

void LogAndShow(const std::string& message)
{
    PrintMessage(message, kPrintTimePrefix);
    ShowProgress(message);
}

std::string FileProblemMessage(const char* lead, const std::string& path, const std::string& detail)
{
    return lead + path + ". This may be due to a problem with the file. It can also be due to a full disk drive." +
        (detail.empty() ? "" : " (" + CopyAndTrimString(detail) + ")");
}

// The folder the archive's data is read from: the one folder at its top when
// it holds nothing else (macOS metadata aside), else the unpacked folder.
std::string ArchiveContentFolder(const std::string& unzipFolder)
{
    std::vector<std::string> files;
    std::vector<std::string> folders;
    EnumerateFilesInDirectory(Poco::Path::forDirectory(unzipFolder), files, folders);
    auto dropMetadata = [](std::vector<std::string>& names) {
        std::vector<std::string> kept;
        for (const std::string& name : names)
            if (name != kMacMetadataFolder)
                kept.push_back(name);
        names.swap(kept);
    };
    dropMetadata(files);
    dropMetadata(folders);
    if (folders.size() == 1 && files.empty())
        return unzipFolder + "/" + folders.front();
    return unzipFolder;
}

// A staging database for one pass: nothing in it outlives a failed pass, so
// it is written without a journal and without waiting for the disk.
std::string OpenStagingDatabase(const std::string& path, SqliteDatabaseContainer& staging)
{
    Poco::Path file(path);
    std::string status = gDB.OpenDatabase(file, &staging.db, DatabaseManager::RecordIdIndexes);
    if (status != "ok")
        return status;
    status = gDB.DoDatabaseExec("PRAGMA journal_mode = OFF", "", staging.db);
    if (status != "ok")
        return status;
    // A page cache large enough to keep the identifier indexes of a big file
    // in memory while its rows are written.
    status = gDB.DoDatabaseExec("PRAGMA cache_size = -65536", "", staging.db);
    if (status != "ok")
        return status;
    return gDB.DoDatabaseExec("PRAGMA synchronous = OFF", "", staging.db);
}

// "ok", or the message naming the first of the folders that cannot be
// written: a read-only data folder fails the import at once, before any
// deletion is retried.
std::string CheckFoldersWritable(const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        bool writable = false;
        try {
            writable = CanWriteToFolder(folder);
        } catch (const std::exception&) {
        }
        if (!writable)
            return "Import could not write to the folder " + folder +
                ". Check that the folder is not read-only and that the disk is not full.";
    }
    return "ok";
}

bool AnyErrorCategoryFailed(const std::vector<ImportProblemCategory>& categories)
{
    for (const ImportProblemCategory& category : categories)
        if (category.isError && !category.problems.empty())
            return true;
    return false;
}

}  // namespace

std::string InvoraApplication::ProcessImportFile(const std::string& path, TextFileObject& log, bool& noErrors,
                                                 int* fileReportYear, DatabaseValidationProblemCounts& counts)
{
    noErrors = true;
    // No pass is valid for integration until this one has finished.
    _lastImportStagingResult = ImportStagingResult();

    std::vector<std::string> paths = {path};
    std::vector<std::string> descriptions;
    std::vector<std::string> kinds;
    std::vector<bool> importable;
    const std::string checked = CheckImportFiles(paths, descriptions, kinds, importable);
    if (checked != "ok" || descriptions.size() != 1 || kinds.size() != 1 || importable.size() != 1 ||
        !importable.front()) {
        noErrors = false;
        return "The file is not valid.";
    }
    const std::string kind = kinds.front();

    ResetImportProblemsAndCounts();

    const std::string dataFolder = GetApplicationServices().DataFolderPath();
    if (dataFolder.empty())
        return "Import could not create the tmp directory.";
    const std::string tmpFolder = TmpFolderPath(dataFolder);
    const std::string writable = CheckFoldersWritable({dataFolder, tmpFolder});
    if (writable != "ok") {
        noErrors = false;
        return writable;
    }
    PrintMessage("starting delete tmp directory", kPrintTimePrefix);
    ShowProgress("Clearing temporary folder ...");
    my_remove(Poco::Path::forDirectory(tmpFolder));
    PrintMessage("finished delete tmp directory", kPrintTimePrefix);
    try {
        Poco::File(tmpFolder).createDirectories();
    } catch (...) {
    }
    if (!Poco::File(tmpFolder).exists())
        return "Import could not create the tmp directory.";

    const Poco::Path filePath(path);
    const std::string extension = CopyStringToLower(filePath.getExtension());
    const bool archive = extension == "zip" || extension == "qvf";

    // What to read: a file for XML, the folder of the file set otherwise.
    std::string readPath;
    Poco::Path attachmentsFolder;
    if (archive) {
        const std::string unzipFolder = ImportUnzipFolderPath(dataFolder);
        ShowProgress("Unzipping file ...");
        try {
            Poco::File(unzipFolder).createDirectories();
            UnzipZipArchiveToDirectory(path.c_str(), unzipFolder.c_str());
        } catch (const std::exception& e) {
            PrintError("ProcessImportFile() " + std::string(e.what()));
            return FileProblemMessage("Could not unzip file: ", path, e.what());
        } catch (...) {
            return FileProblemMessage("Could not unzip file: ", path, "");
        }
        std::string contentFolder;
        try {
            contentFolder = ArchiveContentFolder(unzipFolder);
        } catch (const std::exception& e) {
            return FileProblemMessage("Could not process file: ", path, e.what());
        }
        readPath = contentFolder;
        if (kind == "xml") {
            const std::string name = FindEntryIgnoringCase(contentFolder, kArchiveXmlName);
            readPath = contentFolder + "/" + (name.empty() ? kArchiveXmlName : name);
        }
        const std::string stagedAttachments = StagedAttachmentsFolderPath(dataFolder);
        try {
            Poco::File(stagedAttachments).createDirectories();
        } catch (const std::exception& e) {
            return FileProblemMessage("Could not process file: ", path, e.what());
        }
        attachmentsFolder = Poco::Path::forDirectory(stagedAttachments);
    } else {
        readPath = kind == "xml" ? path : Poco::Path(path).parent().toString();
    }

    ShowProgress("Processing " + filePath.getFileName() + " ...");
    PrintMessage("start create database", kPrintTimePrefix);
    const std::string stagingPath = StagingDatabasePath(dataFolder);
    SqliteDatabaseContainer staging;
    std::string status = OpenStagingDatabase(stagingPath, staging);
    PrintMessage("finished create database", kPrintTimePrefix);
    if (status != "ok") {
        PrintError("ProcessImportFile() " + status);
        return "Could not create import database.";
    }

    const long long started = MyGetTickCount();
    {
        DatabaseTransactionObject transaction(staging.db, "ProcessImportFile()");
        if (transaction.result != "ok")
            return transaction.result;
        PrintMessage("starting import processing ...", kPrintTimePrefix);
        if (log.file != nullptr)
            std::fprintf(log.file, "Import of %s file %s\n\n", CopyStringToUpper(kind).c_str(), path.c_str());
        // The reporting year is read once for the whole file.
        ImportReportingYearScope reportingYear;
        if (kind == "xml")
            status = ProcessImportFileWithSax(readPath, log, transaction, attachmentsFolder, fileReportYear);
        else if (kind == "csv" || kind == "mer")
            status = ProcessImportFileCsv(readPath, kind, log, transaction, attachmentsFolder, fileReportYear);
        else
            status = "Unrecognized import file type.";
        // What was read is kept even when the reader stopped early: its
        // problems say why, and the pass below decides what follows.
        const std::string committed = transaction.Commit();
        if (committed != "ok")
            return PrintError("ProcessImportFile() could not commit the staged records: " + committed);
    }
    if (GetApplicationServices().IsOperationCanceled())
        return status;
    if (status != "ok") {
        // A reader that stopped without filing an error problem would leave
        // a pass that looks clean; it fails here instead.
        noErrors = false;
        if (!AnyErrorCategoryFailed(_importProblemCategories))
            return status;
    }

    if (*fileReportYear != GetDataReportingYear()) {
        for (const YearFixUp& fixUp : kYearFixUps) {
            if (gDB.DoDatabaseExec(fixUp.sql, fixUp.description, staging.db) != "ok")
                return fixUp.failure;
        }
    }
    {
        DatabaseTransactionObject transaction(staging.db, "ProcessImportFile()");
        if (transaction.result != "ok")
            return transaction.result;
        LogAndShow("Checking facility IDs ...");
        status = EnsureImportRequiredFacilityIdChildRecords(staging.db);
        if (status != "ok")
            return "Error checking facility IDs: " + status;
        LogAndShow("Checking state fields ...");
        status = transaction.Commit();
        if (status != "ok")
            return "Error checking facility IDs: " + status;
    }
    staging.Close();
    PrintMessage("finished import processing in " +
                     DoubleToString(static_cast<double>(MyGetTickCount() - started) / 1000.0, false, false, -1, false) +
                     " seconds ...",
                 kPrintTimePrefix);

    if (AnyErrorCategoryFailed(_importProblemCategories))
        noErrors = false;
    if (!noErrors || GetApplicationServices().IsOperationCanceled())
        return "ok";

    LogAndShow("Reading record IDs ...");
    std::map<std::string, std::map<std::string, std::string>> existingIds;
    for (const char* module : kIdentifierModules) {
        status = ReadImportExistingRecordIds(gDB.db, module, existingIds);
        if (status != "ok")
            return "Error reading existing database record IDs: " + status;
    }
    LogAndShow("Comparing record IDs ...");
    if (OpenStagingDatabase(stagingPath, staging) != "ok")
        return "Could not re-open import database.";
    std::map<std::string, std::map<std::string, std::string>> changedIds;
    for (const char* module : kIdentifierModules) {
        if (GetApplicationServices().IsOperationCanceled())
            return "ok";
        status = CompareImportRecordIds(staging.db, module, existingIds, changedIds, log);
        if (status != "ok")
            return "Error comparing database record IDs: " + status;
    }
    FillImportRecordIdConflictDetails(staging.db, _matchingRecordIds, nullptr);
    FillImportRecordIdConflictDetails(staging.db, _unrelatedChildRecordIdMatches, &changedIds);
    if (GetApplicationServices().IsOperationCanceled())
        return "ok";
    status = FixImportContactLinkIdConflicts(staging.db);
    if (status != "ok")
        return "Error fixing contact link ID conflicts: " + status;

    if (GetApplicationServices().IsOperationCanceled() || *fileReportYear != GetDataReportingYear() ||
        extension != "qvf")
        return "ok";
    LogAndShow("Validating imported data ...");
    try {
        status = gDB.RevalidateDatabase(staging.db, tmpFolder, false, &counts);
    } catch (...) {
        status = "unknown error in RevalidateDatabase()";
    }
    if (status != "ok")
        return "Error validating imported data: " + status;
    PrintMessage("starting read of validation details...", kPrintTimePrefix);
    status = counts.ReadValidationDetails(staging.db, tmpFolder);
    Cache::ClearCachesRelatedToModule("contacts");
    if (status != "ok")
        return "Error validating imported data: " + status;
    PrintMessage("finished read of validation details", kPrintTimePrefix);
    return "ok";
}
