// ImportCsvReader.cpp
//
// The frame of the CSV and MER file-set reader: reads the nine kinds in
// parent-before-child order, finds each kind's file, maps its header to the
// processor's columns, splits and cleans every row, writes the records the
// processor fills and their state-specific fields into the staging database.
#include "import/ImportCsvReader.h"

#include <algorithm>
#include <functional>

#include "app/InvoraApplication.h"
#include "database/DatabaseManager.h"
#include "database/Transactions.h"
#include "records/EpcraChemical.h"
#include "records/EpcraFacility.h"
#include "util/ApplicationServices.h"
#include "util/ChunkedFile.h"
#include "util/CsvLineSplit.h"
#include "util/Files.h"
#include "util/NumberText.h"
#include "util/RecordIdentifiers.h"
#include "util/TextEncodings.h"
#include "util/TextHelpers.h"

namespace {

constexpr int kChunkSize = 4096;
constexpr int kRowsPerProgressMessage = 100;

// Columns whose line breaks and spacing are part of the value: the facility
// notes and the attachment file name.
bool KeepsLineStructure(CsvFieldType type)
{
    return type == 9 || type == 10 || type == 153;
}

// Forgets the identifiers the import registers, at its start and however it ends.
class CsvImportIdentifiersReset {
public:
    CsvImportIdentifiersReset() { gQVF.ClearImportUniqueIdSets(); }
    ~CsvImportIdentifiersReset() { gQVF.ClearImportUniqueIdSets(); }
    CsvImportIdentifiersReset(const CsvImportIdentifiersReset&) = delete;
    CsvImportIdentifiersReset& operator=(const CsvImportIdentifiersReset&) = delete;
};

// Splits one row. A row continues on the next lines only while one of its
// quoted values is still open; a row that is merely short stays one row, so
// it is reported alone instead of swallowing the row after it.
void SplitImportRow(const std::string& line, ChunkedFile& file, int* lineCounter, int expectedCount,
                    std::vector<std::string>& values)
{
    const bool quoteOpen = std::count(line.begin(), line.end(), '"') % 2 != 0;
    SplitCsvLine(line, ',', file, lineCounter, quoteOpen ? expectedCount : -1, values, false);
}

// How the state-specific fields of a written facility or chemical are kept.
struct StateFieldWriting {
    const char* noun;           // " facility state field "
    const char* saveFailure;    // "unable to save facility state fields"
    const char* ignoredPrefix;  // "<b>Ignoring facility state fields for "
    bool (*stateHasStateFields)(const std::string& state);
};

const StateFieldWriting kFacilityStateFields = {" facility state field ", "unable to save facility state fields",
                                                "<b>Ignoring facility state fields for ",
                                                &EpcraStateFieldsFacilities::StateHasStateFields};
const StateFieldWriting kChemicalStateFields = {" chemical state field ", "unable to save chemical state fields",
                                                "<b>Ignoring chemical state fields for ",
                                                &EpcraStateFieldsChemicals::StateHasStateFields};

// Writes the record's state fields when its state asks for them (corrected
// first, every cleared value reported), or reports values the state does
// not use. "ok" or the text of the failed write.
std::string WriteImportedStateFields(const CsvImportState& run, const StateFieldWriting& kind, EpcraStateFields& fields,
                                     const std::string& state, const std::string& ownerId,
                                     const std::function<void(std::vector<std::string>&)>& correct,
                                     const std::string& module, int lineNumber)
{
    if (!kind.stateHasStateFields(state)) {
        if (!fields.IsEmpty())
            CsvPrintError(run, kind.ignoredPrefix + state + ".</b>", module, lineNumber,
                          kImportProblemUnsupportedStateFields);
        return "ok";
    }
    fields.parentRecordId = ownerId;
    fields.state = state;
    std::vector<std::string> messages;
    correct(messages);
    for (const std::string& message : messages)
        CsvPrintError(run, "<b>" + state + kind.noun + message + " had an invalid value and was cleared</b>", module,
                      lineNumber, kImportProblemStateFieldValue);
    if (fields.AddToDatabase(run.db) != "ok")
        return CsvPrintError(run, kind.saveFailure, module, lineNumber, kImportProblemDatabaseWrite);
    return "ok";
}

std::string WriteStateFieldsOf(const CsvImportState& run, const std::string& module, DatabaseRecord& record,
                               int lineNumber)
{
    const int reportYear = run.reportYear ? *run.reportYear : 0;
    if (module == "Facilities") {
        auto& facility = static_cast<EpcraFacility&>(record);
        return WriteImportedStateFields(
            run, kFacilityStateFields, facility.stateFieldsFacilities, facility.streetAddress.state, facility.recordId,
            [&](std::vector<std::string>& messages) {
                gQVF.ImportAutoCorrectStateFieldsFacilities(facility.stateFieldsFacilities, reportYear, facility,
                                                            messages);
            },
            module, lineNumber);
    }
    if (module == "Chemicals") {
        auto& chemical = static_cast<EpcraChemical&>(record);
        const auto state = run.facilityStates.find(chemical.parentRecordId);
        // A chemical whose facility gave no state has nothing to check its
        // state fields against: they are dropped without a problem.
        if (state == run.facilityStates.end())
            return "ok";
        return WriteImportedStateFields(
            run, kChemicalStateFields, chemical.stateFieldsChemicals, state->second, chemical.recordId,
            [&](std::vector<std::string>& messages) {
                gQVF.ImportAutoCorrectStateFieldsChemicals(chemical.stateFieldsChemicals, reportYear, chemical,
                                                           messages);
            },
            module, lineNumber);
    }
    return "ok";
}

// The header's column types, or the problem text that stops the kind.
std::string MapHeader(const CsvImportState& run, ImportCsvFileProcessor& processor, const std::string& fileName,
                      const std::vector<std::string>& header, std::vector<CsvFieldType>& fieldTypes)
{
    const std::string module = processor.GetModuleName();
    const std::vector<std::string>& names = processor.GetFieldNames();
    const bool mer = run.fileType == "mer";
    bool anyRecognized = false;
    for (const std::string& cell : header) {
        auto match = std::find_if(names.begin(), names.end(),
                                  [&](const std::string& name) { return StringsAreEqualCaseInsensitive(name, cell); });
        if (match == names.end()) {
            if (mer)
                return CsvPrintError(run,
                                     "in file " + fileName + " <b>the column header " + cell + " is not recognized</b>",
                                     module, 0, kImportProblemInvalidHeader);
            CsvPrintError(run,
                          "in file " + fileName + " <b>the column header " + cell +
                              " is not recognized and will be ignored</b>",
                          module, 1, kImportProblemUnrecognizedField);
            fieldTypes.push_back(kCsvIgnoredField);
            continue;
        }
        const CsvFieldType type = processor.GetStartingField() + static_cast<int>(match - names.begin());
        if (std::find(fieldTypes.begin(), fieldTypes.end(), type) != fieldTypes.end())
            return CsvPrintError(
                run, "in file " + fileName + " <b>the column header " + cell + " appears more than once</b>", module, 0,
                kImportProblemInvalidHeader);
        fieldTypes.push_back(type);
        anyRecognized = true;
    }
    if (!anyRecognized)
        return CsvPrintError(run, "the file " + fileName + " has <b>no recognized column headers</b>", module, 1,
                             kImportProblemInvalidHeader);
    const std::vector<CsvFieldType>& required =
        mer ? processor.GetRequiredFieldsMer() : processor.GetRequiredFieldsCsv();
    for (CsvFieldType type : required) {
        if (std::find(fieldTypes.begin(), fieldTypes.end(), type) == fieldTypes.end())
            return CsvPrintError(run,
                                 "the file " + fileName + " does not contain the required field \"" +
                                     names[type - processor.GetStartingField()] + "\"",
                                 module, 0, kImportProblemFileNotFound);
    }
    return "ok";
}

// Reads one kind. "ok" also when a MER set lacks the kind's file and when the
// user cancelled; otherwise the text of the problem that stopped the file.
std::string ProcessImportCsvFile(CsvImportState& run, ImportCsvFileProcessor* processor)
{
    ApplicationServices& services = GetApplicationServices();
    const std::string module = processor->GetModuleName();
    const std::string displayName = GetQuentaDisplayNameForModule(module);
    services.SetProgressMessage("Import", "Processing " + displayName + " ...");

    std::vector<std::string> fileNames;
    processor->GetFileNames(fileNames);
    const Poco::Path& folder = run.importFolderPath;
    ChunkedFile file("", kChunkSize);
    std::string fileName;
    std::string filePath;
    bool anyFileExists = false;
    for (const std::string& name : fileNames) {
        Poco::Path candidate(name);
        candidate.setExtension(run.fileType);
        // Sets copied from other systems come as "TIER2FACILITIES.CSV".
        const std::string entry = FindEntryIgnoringCase(folder.toString(), candidate.getFileName());
        if (entry.empty())
            continue;
        anyFileExists = true;
        const std::string path = Poco::Path(folder, entry).toString();
        if (!IsRegularFile(path))
            continue;
        file.Open(path.c_str());
        if (file.IsOpen()) {
            fileName = candidate.getFileName();
            filePath = path;
            break;
        }
    }
    if (!file.IsOpen()) {
        if (run.fileType == "mer" && !anyFileExists)
            return "ok";
        return CsvPrintError(run, "unable to open the file <b>" + StringJoin(fileNames, " / ") + "</b>", module, 0,
                             kImportProblemFileNotFound);
    }

    // A spreadsheet saves its text in one encoding per file: decided once
    // from all of the file's bytes, when the first value that is not ASCII
    // comes, so that a plain file is read only once.
    std::string fileEncoding;
    int lineNumber = 0;
    std::vector<std::string> header;
    SplitCsvLine(file.ReadLine(), ',', file, nullptr, -1, header, false);
    if (header.empty())
        return CsvPrintError(run, "in file " + fileName + " the <b>column headers could not be read</b>", module, 0,
                             kImportProblemInvalidHeader);
    lineNumber = 1;
    std::vector<CsvFieldType> fieldTypes;
    std::string status = MapHeader(run, *processor, fileName, header, fieldTypes);
    if (status != "ok")
        return status;

    for (int rows = 0;; ++rows) {
        if (rows != 0 && rows % kRowsPerProgressMessage == 0)
            services.SetProgressMessage("Import",
                                        "Processed " + FormatNumberWithCommas(rows) + " " + displayName + " ...");
        std::string line = file.ReadLine();
        ++lineNumber;
        if (!file.IsEof() && StringIsEmptyOrWhitespace(line))
            continue;
        const int rowLine = lineNumber;
        std::vector<std::string> values;
        SplitImportRow(line, file, &lineNumber, static_cast<int>(fieldTypes.size()), values);
        if (services.IsOperationCanceled())
            return "ok";
        if (values.empty() && file.IsEof())
            return "ok";
        if (values.size() != fieldTypes.size()) {
            CsvPrintError(run, "a row of " + fileName + " had the <b>wrong number of data values</b>", module, rowLine,
                          kImportProblemFieldCount);
            continue;
        }
        for (size_t i = 0; i < values.size(); ++i) {
            if (StringIsNotAscii(values[i].c_str())) {
                if (fileEncoding.empty())
                    fileEncoding = DetectEightBitEncodingOfFile(filePath);
                ConvertFileTextToUtf8(fileEncoding, &values[i]);
            }
            InvoraApplication::CleanImportString(values[i], !KeepsLineStructure(fieldTypes[i]));
        }

        std::unique_ptr<DatabaseRecord> record = processor->AllocateRecord();
        bool skipRecord = false;
        int recordLine = rowLine;
        processor->FillRecordWithValues(run, record.get(), fieldTypes, values, recordLine, skipRecord);
        if (record->IsEmpty()) {
            CsvPrintError(run, "skipping record because it is empty", module, rowLine, kImportProblemLogOnly);
            if (module == "Contacts" || module == "Facilities")
                run.skippedEmptyRecordIds.insert(record->GetRecordId());
            continue;
        }
        if (skipRecord)
            continue;
        if (record->AddToDatabase(run.db) != "ok")
            return CsvPrintError(run, "unable to save record", module, rowLine, kImportProblemDatabaseWrite);
        status = WriteStateFieldsOf(run, module, *record, rowLine);
        if (status != "ok")
            return status;
        if (file.IsEof())
            return "ok";
    }
}

}  // namespace

std::string InvoraApplication::ProcessImportFileCsv(const std::string& importFolder, const std::string& fileType,
                                                    TextFileObject& log, DatabaseTransactionObject& transaction,
                                                    const Poco::Path& attachmentsFolder, int* fileReportYear)
{
    CsvImportState run;
    run.db = gDB.Connection(transaction.db);
    run.reportYear = fileReportYear;
    run.fileType = fileType;
    run.importFolderPath = Poco::Path(importFolder).makeDirectory();
    run.attachmentCopyFolderPath = attachmentsFolder;
    run.outputFile = log.file != nullptr ? &log : nullptr;
    for (const char* module : {"facilities", "chemicals", "contacts"})
        run.recordIds[module];
    const CsvImportIdentifiersReset reset;

    std::string status = "ok";
    for (std::unique_ptr<ImportCsvFileProcessor>& processor : MakeImportCsvFileProcessors()) {
        status = ProcessImportCsvFile(run, processor.get());
        processor.reset();
        if (status != "ok" || GetApplicationServices().IsOperationCanceled())
            break;
    }
    return status;
}

std::vector<std::unique_ptr<ImportCsvFileProcessor>> MakeImportCsvFileProcessors()
{
    std::vector<std::unique_ptr<ImportCsvFileProcessor>> processors;
    processors.push_back(MakeImportCsvFacilitiesFileProcessor());
    processors.push_back(MakeImportCsvFacilityIdsFileProcessor());
    processors.push_back(MakeImportCsvAttachmentsFileProcessor());
    processors.push_back(MakeImportCsvChemicalsFileProcessor());
    processors.push_back(MakeImportCsvStorageLocationsFileProcessor());
    processors.push_back(MakeImportCsvMixtureComponentsFileProcessor());
    processors.push_back(MakeImportCsvContactsFileProcessor());
    processors.push_back(MakeImportCsvContactsLinkFileProcessor());
    processors.push_back(MakeImportCsvPhonesFileProcessor());
    return processors;
}
