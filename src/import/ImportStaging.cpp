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
#include "util/StepList.h"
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
// it is written without a journal and without waiting for the disk. A new
// file is created with the indexes of the option.
std::string OpenStagingDatabase(const std::string& path, SqliteDatabaseContainer& staging,
                                DatabaseManager::IndexingOption option)
{
    Poco::Path file(path);
    std::string status = gDB.OpenDatabase(file, &staging.db, option);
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

// One staging pass: what its steps share, and the steps in their order. A
// step returns "ok" to go on or the message the pass ends with; a step that
// ends the pass early without a failure (a cancel, a file with errors, a file
// that needs no more checks) calls Finish().
class ImportStagingRun {
public:
    ImportStagingRun(InvoraApplication& app, const std::string& path, TextFileObject& log, bool& noErrors,
                     int* fileReportYear, DatabaseValidationProblemCounts& counts)
        : _app(app), _path(path), _log(log), _noErrors(noErrors), _fileReportYear(fileReportYear), _counts(counts)
    {}
    ImportStagingRun(const ImportStagingRun&) = delete;
    ImportStagingRun& operator=(const ImportStagingRun&) = delete;

    std::string Run();

private:
    std::string CheckFile();
    std::string ClearTmpFolder();
    std::string ChooseWhatToRead();
    std::string UnpackArchive();
    std::string CreateStagingDatabase();
    std::string ReadIntoStaging();
    std::string ReadWithReader(DatabaseTransactionObject& transaction);
    std::string JudgeReading();
    std::string ApplyYearFixUps();
    std::string AddRequiredFacilityIds();
    std::string CloseStaging();
    std::string ReadExistingRecordIds();
    std::string CompareRecordIds();
    std::string ValidateCurrentFile();

    std::string Finish(const std::string& status)
    {
        _finished = true;
        return status;
    }
    bool Canceled() const { return GetApplicationServices().IsOperationCanceled(); }
    bool OtherReportingYear() const { return *_fileReportYear != _app.GetDataReportingYear(); }

    InvoraApplication& _app;
    const std::string& _path;
    TextFileObject& _log;
    bool& _noErrors;
    int* _fileReportYear;
    DatabaseValidationProblemCounts& _counts;
    bool _finished = false;

    std::string _kind;
    std::string _dataFolder;
    std::string _tmpFolder;
    std::string _extension;
    // What to read: a file for XML, the folder of the file set otherwise.
    std::string _readPath;
    Poco::Path _attachmentsFolder;
    std::string _stagingPath;
    SqliteDatabaseContainer _staging;
    long long _started = 0;
    // The reader's own result, judged once what it read has been kept.
    std::string _readStatus;
    std::map<std::string, RecordIdMap> _existingIds;
};

std::string ImportStagingRun::Run()
{
    return RunSteps(*this,
                    {
                        &ImportStagingRun::CheckFile,
                        &ImportStagingRun::ClearTmpFolder,
                        &ImportStagingRun::ChooseWhatToRead,
                        &ImportStagingRun::CreateStagingDatabase,
                        &ImportStagingRun::ReadIntoStaging,
                        &ImportStagingRun::JudgeReading,
                        &ImportStagingRun::ApplyYearFixUps,
                        &ImportStagingRun::AddRequiredFacilityIds,
                        &ImportStagingRun::CloseStaging,
                        &ImportStagingRun::ReadExistingRecordIds,
                        &ImportStagingRun::CompareRecordIds,
                        &ImportStagingRun::ValidateCurrentFile,
                    },
                    &_finished);
}

std::string ImportStagingRun::CheckFile()
{
    std::vector<std::string> paths = {_path};
    std::vector<std::string> descriptions;
    std::vector<std::string> kinds;
    std::vector<bool> importable;
    const std::string checked = InvoraApplication::CheckImportFiles(paths, descriptions, kinds, importable);
    if (checked != "ok" || descriptions.size() != 1 || kinds.size() != 1 || importable.size() != 1 ||
        !importable.front()) {
        _noErrors = false;
        return "The file is not valid.";
    }
    _kind = kinds.front();
    _app.ResetImportProblemsAndCounts();
    return "ok";
}

std::string ImportStagingRun::ClearTmpFolder()
{
    _dataFolder = GetApplicationServices().DataFolderPath();
    if (_dataFolder.empty())
        return "Import could not create the tmp directory.";
    _tmpFolder = TmpFolderPath(_dataFolder);
    const std::string writable = CheckFoldersWritable({_dataFolder, _tmpFolder});
    if (writable != "ok") {
        _noErrors = false;
        return writable;
    }
    PrintMessage("starting delete tmp directory", kPrintTimePrefix);
    ShowProgress("Clearing temporary folder ...");
    my_remove(Poco::Path::forDirectory(_tmpFolder));
    PrintMessage("finished delete tmp directory", kPrintTimePrefix);
    try {
        Poco::File(_tmpFolder).createDirectories();
    } catch (...) {
    }
    if (!Poco::File(_tmpFolder).exists())
        return "Import could not create the tmp directory.";
    return "ok";
}

std::string ImportStagingRun::ChooseWhatToRead()
{
    _extension = CopyStringToLower(Poco::Path(_path).getExtension());
    if (_extension == "zip" || _extension == "qvf")
        return UnpackArchive();
    _readPath = _kind == "xml" ? _path : Poco::Path(_path).parent().toString();
    return "ok";
}

std::string ImportStagingRun::UnpackArchive()
{
    const std::string unzipFolder = ImportUnzipFolderPath(_dataFolder);
    ShowProgress("Unzipping file ...");
    try {
        Poco::File(unzipFolder).createDirectories();
        UnzipZipArchiveToDirectory(_path.c_str(), unzipFolder.c_str());
    } catch (const std::exception& e) {
        PrintError("ProcessImportFile() " + std::string(e.what()));
        return FileProblemMessage("Could not unzip file: ", _path, e.what());
    } catch (...) {
        return FileProblemMessage("Could not unzip file: ", _path, "");
    }
    std::string contentFolder;
    try {
        contentFolder = ArchiveContentFolder(unzipFolder);
    } catch (const std::exception& e) {
        return FileProblemMessage("Could not process file: ", _path, e.what());
    }
    _readPath = contentFolder;
    if (_kind == "xml") {
        const std::string name = FindEntryIgnoringCase(contentFolder, kArchiveXmlName);
        _readPath = contentFolder + "/" + (name.empty() ? kArchiveXmlName : name);
    }
    const std::string stagedAttachments = StagedAttachmentsFolderPath(_dataFolder);
    try {
        Poco::File(stagedAttachments).createDirectories();
    } catch (const std::exception& e) {
        return FileProblemMessage("Could not process file: ", _path, e.what());
    }
    _attachmentsFolder = Poco::Path::forDirectory(stagedAttachments);
    return "ok";
}

std::string ImportStagingRun::CreateStagingDatabase()
{
    ShowProgress("Processing " + Poco::Path(_path).getFileName() + " ...");
    PrintMessage("start create database", kPrintTimePrefix);
    _stagingPath = StagingDatabasePath(_dataFolder);
    // The reader only appends rows: the record-id indexes are built once it
    // has finished (ReadIntoStaging), which is far cheaper than keeping them
    // up to date row by row.
    const std::string status = OpenStagingDatabase(_stagingPath, _staging, DatabaseManager::NoIndexes);
    PrintMessage("finished create database", kPrintTimePrefix);
    if (status != "ok") {
        PrintError("ProcessImportFile() " + status);
        return "Could not create import database.";
    }
    return "ok";
}

std::string ImportStagingRun::ReadIntoStaging()
{
    _started = MyGetTickCount();
    DatabaseTransactionObject transaction(_staging.db, "ProcessImportFile()");
    if (transaction.result != "ok")
        return transaction.result;
    PrintMessage("starting import processing ...", kPrintTimePrefix);
    if (_log.file != nullptr)
        std::fprintf(_log.file, "Import of %s file %s\n\n", CopyStringToUpper(_kind).c_str(), _path.c_str());
    // The reporting year is read once for the whole file.
    ImportReportingYearScope reportingYear;
    _readStatus = ReadWithReader(transaction);
    // What was read is kept even when the reader stopped early: its problems
    // say why, and the steps after this one decide what follows.
    if (!Canceled()) {
        const std::string indexed = gDB.CreateRecordIdIndexes(_staging.db);
        if (indexed != "ok")
            return PrintError("ProcessImportFile() could not index the staged records: " + indexed);
    }
    const std::string committed = transaction.Commit();
    if (committed != "ok")
        return PrintError("ProcessImportFile() could not commit the staged records: " + committed);
    return "ok";
}

std::string ImportStagingRun::ReadWithReader(DatabaseTransactionObject& transaction)
{
    if (_kind == "xml")
        return _app.ProcessImportFileWithSax(_readPath, _log, transaction, _attachmentsFolder, _fileReportYear);
    if (_kind == "csv" || _kind == "mer")
        return _app.ProcessImportFileCsv(_readPath, _kind, _log, transaction, _attachmentsFolder, _fileReportYear);
    return "Unrecognized import file type.";
}

std::string ImportStagingRun::JudgeReading()
{
    if (Canceled())
        return Finish(_readStatus);
    if (_readStatus == "ok")
        return "ok";
    // A reader that stopped without filing an error problem would leave a
    // pass that looks clean; it fails here instead.
    _noErrors = false;
    if (!AnyErrorCategoryFailed(_app._importProblemCategories))
        return _readStatus;
    return "ok";
}

std::string ImportStagingRun::ApplyYearFixUps()
{
    if (!OtherReportingYear())
        return "ok";
    for (const YearFixUp& fixUp : kYearFixUps) {
        if (gDB.DoDatabaseExec(fixUp.sql, fixUp.description, _staging.db) != "ok")
            return fixUp.failure;
    }
    return "ok";
}

std::string ImportStagingRun::AddRequiredFacilityIds()
{
    DatabaseTransactionObject transaction(_staging.db, "ProcessImportFile()");
    if (transaction.result != "ok")
        return transaction.result;
    LogAndShow("Checking facility IDs ...");
    std::string status = _app.EnsureImportRequiredFacilityIdChildRecords(_staging.db);
    if (status != "ok")
        return "Error checking facility IDs: " + status;
    LogAndShow("Checking state fields ...");
    status = transaction.Commit();
    if (status != "ok")
        return "Error checking facility IDs: " + status;
    return "ok";
}

std::string ImportStagingRun::CloseStaging()
{
    _staging.Close();
    PrintMessage(
        "finished import processing in " +
            DoubleToString(static_cast<double>(MyGetTickCount() - _started) / 1000.0, false, false, -1, false) +
            " seconds ...",
        kPrintTimePrefix);
    if (AnyErrorCategoryFailed(_app._importProblemCategories))
        _noErrors = false;
    // Identifiers are compared only for a file that can be integrated.
    if (!_noErrors || Canceled())
        return Finish("ok");
    return "ok";
}

std::string ImportStagingRun::ReadExistingRecordIds()
{
    LogAndShow("Reading record IDs ...");
    for (const char* module : kIdentifierModules) {
        const std::string status = _app.ReadImportExistingRecordIds(gDB.db, module, _existingIds);
        if (status != "ok")
            return "Error reading existing database record IDs: " + status;
    }
    return "ok";
}

std::string ImportStagingRun::CompareRecordIds()
{
    LogAndShow("Comparing record IDs ...");
    if (OpenStagingDatabase(_stagingPath, _staging, DatabaseManager::RecordIdIndexes) != "ok")
        return "Could not re-open import database.";
    std::map<std::string, RecordIdMap> changedIds;
    for (const char* module : kIdentifierModules) {
        if (Canceled())
            return Finish("ok");
        const std::string status = _app.CompareImportRecordIds(_staging.db, module, _existingIds, changedIds, _log);
        if (status != "ok")
            return "Error comparing database record IDs: " + status;
    }
    _app.FillImportRecordIdConflictDetails(_staging.db, _app._matchingRecordIds, nullptr);
    _app.FillImportRecordIdConflictDetails(_staging.db, _app._unrelatedChildRecordIdMatches, &changedIds);
    if (Canceled())
        return Finish("ok");
    const std::string status = _app.FixImportContactLinkIdConflicts(_staging.db);
    if (status != "ok")
        return "Error fixing contact link ID conflicts: " + status;
    return "ok";
}

// Only an archive in this program's own format and of the current reporting
// year is validated while it is staged.
std::string ImportStagingRun::ValidateCurrentFile()
{
    if (Canceled() || OtherReportingYear() || _extension != "qvf")
        return Finish("ok");
    LogAndShow("Validating imported data ...");
    std::string status;
    try {
        status = gDB.RevalidateDatabase(_staging.db, _tmpFolder, false, &_counts);
    } catch (...) {
        status = "unknown error in RevalidateDatabase()";
    }
    if (status != "ok")
        return "Error validating imported data: " + status;
    PrintMessage("starting read of validation details...", kPrintTimePrefix);
    status = _counts.ReadValidationDetails(_staging.db, _tmpFolder);
    Cache::ClearCachesRelatedToModule("contacts");
    if (status != "ok")
        return "Error validating imported data: " + status;
    PrintMessage("finished read of validation details", kPrintTimePrefix);
    return "ok";
}

}  // namespace

std::string InvoraApplication::ProcessImportFile(const std::string& path, TextFileObject& log, bool& noErrors,
                                                 int* fileReportYear, DatabaseValidationProblemCounts& counts)
{
    noErrors = true;
    // No pass is valid for integration until this one has finished.
    _lastImportStagingResult = ImportStagingResult();
    ImportStagingRun run(*this, path, log, noErrors, fileReportYear, counts);
    return run.Run();
}
