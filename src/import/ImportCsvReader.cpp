// ImportCsvReader.cpp
//
// The frame of the CSV and MER file-set reader: reads the nine kinds in
// parent-before-child order, finds each kind's file, maps its header to the
// processor's columns, splits and cleans every row, writes the records the
// processor fills and their state-specific fields into the staging database.
#include "import/ImportCsvReader.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "app/InvoraApplication.h"
#include "database/DatabaseManager.h"
#include "database/Transactions.h"
#include "import/ImportAttachmentSources.h"
#include "records/EpcraChemical.h"
#include "records/EpcraFacility.h"
#include "util/ApplicationServices.h"
#include "util/ChunkedFile.h"
#include "util/CsvLineSplit.h"
#include "util/FileTextEncoding.h"
#include "util/Files.h"
#include "util/NumberText.h"
#include "util/RecordIdentifiers.h"
#include "util/StepList.h"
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
    // Which accepted columns the header has named so far: a repeat is found
    // by one look-up, not by a walk over the columns before it.
    std::vector<bool> named(names.size(), false);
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
        const size_t column = static_cast<size_t>(match - names.begin());
        if (named[column])
            return CsvPrintError(
                run, "in file " + fileName + " <b>the column header " + cell + " appears more than once</b>", module, 0,
                kImportProblemInvalidHeader);
        named[column] = true;
        fieldTypes.push_back(processor.GetStartingField() + static_cast<int>(column));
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

// The reading of one kind's file: what its steps share, and the steps in
// their order. A step returns "ok" to go on or the problem text that stops
// the file; a step that ends the file early without a problem (a MER set
// without the kind, a cancel, the last row) calls Finish().
class CsvKindReading {
public:
    CsvKindReading(CsvImportState& run, ImportCsvFileProcessor& processor)
        : _run(run), _processor(processor), _module(processor.GetModuleName()),
          _displayName(GetQuentaDisplayNameForModule(_module))
    {}
    CsvKindReading(const CsvKindReading&) = delete;
    CsvKindReading& operator=(const CsvKindReading&) = delete;

    std::string Run();

private:
    std::string OpenFile();
    std::string ReadHeader();
    std::string ReadRows();
    // Checks, cleans and writes one row; `stored` tells whether it was written.
    std::string StoreRow(int rowLine, std::vector<std::string>& values, bool& stored);
    void CleanValues(std::vector<std::string>& values);

    std::string Finish(const std::string& status)
    {
        _finished = true;
        return status;
    }

    CsvImportState& _run;
    ImportCsvFileProcessor& _processor;
    const std::string _module;
    const std::string _displayName;
    bool _finished = false;
    ChunkedFile _file{"", kChunkSize};
    std::string _fileName;
    std::string _filePath;
    std::vector<CsvFieldType> _fieldTypes;
    // The encoding of the file's values of 8-bit text, decided once from all
    // of them when the first comes, so that a file without one is read only
    // once.
    std::optional<EightBitEncoding> _eightBitEncoding;
    int _lineNumber = 0;
};

std::string CsvKindReading::Run()
{
    GetApplicationServices().SetProgressMessage("Import", "Processing " + _displayName + " ...");
    return RunSteps(*this, {&CsvKindReading::OpenFile, &CsvKindReading::ReadHeader, &CsvKindReading::ReadRows},
                    &_finished);
}

std::string CsvKindReading::OpenFile()
{
    std::vector<std::string> fileNames;
    _processor.GetFileNames(fileNames);
    const Poco::Path& folder = _run.importFolderPath;
    bool anyFileExists = false;
    for (const std::string& name : fileNames) {
        Poco::Path candidate(name);
        candidate.setExtension(_run.fileType);
        // Sets copied from other systems come as "TIER2FACILITIES.CSV".
        const std::string entry = FindEntryIgnoringCase(folder.toString(), candidate.getFileName());
        if (entry.empty())
            continue;
        anyFileExists = true;
        const std::string path = Poco::Path(folder, entry).toString();
        if (!IsRegularFile(path))
            continue;
        _file.Open(path.c_str());
        if (_file.IsOpen()) {
            _fileName = candidate.getFileName();
            _filePath = path;
            return "ok";
        }
    }
    if (_run.fileType == "mer" && !anyFileExists)
        return Finish("ok");
    return CsvPrintError(_run, "unable to open the file <b>" + StringJoin(fileNames, " / ") + "</b>", _module, 0,
                         kImportProblemFileNotFound);
}

std::string CsvKindReading::ReadHeader()
{
    std::vector<std::string> header;
    SplitCsvLine(_file.ReadLine(), ',', _file, nullptr, -1, header, false);
    if (header.empty())
        return CsvPrintError(_run, "in file " + _fileName + " the <b>column headers could not be read</b>", _module, 0,
                             kImportProblemInvalidHeader);
    _lineNumber = 1;
    return MapHeader(_run, _processor, _fileName, header, _fieldTypes);
}

std::string CsvKindReading::ReadRows()
{
    ApplicationServices& services = GetApplicationServices();
    for (int rows = 0;; ++rows) {
        if (rows != 0 && rows % kRowsPerProgressMessage == 0)
            services.SetProgressMessage("Import",
                                        "Processed " + FormatNumberWithCommas(rows) + " " + _displayName + " ...");
        std::string line = _file.ReadLine();
        ++_lineNumber;
        if (!_file.IsEof() && StringIsEmptyOrWhitespace(line))
            continue;
        const int rowLine = _lineNumber;
        std::vector<std::string> values;
        values.reserve(_fieldTypes.size());
        SplitImportRow(line, _file, &_lineNumber, static_cast<int>(_fieldTypes.size()), values);
        if (services.IsOperationCanceled())
            return Finish("ok");
        if (values.empty() && _file.IsEof())
            return Finish("ok");
        bool stored = false;
        const std::string status = StoreRow(rowLine, values, stored);
        if (status != "ok")
            return status;
        if (stored && _file.IsEof())
            return Finish("ok");
    }
}

std::string CsvKindReading::StoreRow(int rowLine, std::vector<std::string>& values, bool& stored)
{
    if (values.size() != _fieldTypes.size()) {
        CsvPrintError(_run, "a row of " + _fileName + " had the <b>wrong number of data values</b>", _module, rowLine,
                      kImportProblemFieldCount);
        return "ok";
    }
    CleanValues(values);
    std::unique_ptr<DatabaseRecord> record = _processor.AllocateRecord();
    bool skipRecord = false;
    int recordLine = rowLine;
    _processor.FillRecordWithValues(_run, record.get(), _fieldTypes, values, recordLine, skipRecord);
    if (record->IsEmpty()) {
        CsvPrintError(_run, "skipping record because it is empty", _module, rowLine, kImportProblemLogOnly);
        if (_module == "Contacts" || _module == "Facilities")
            _run.skippedEmptyRecordIds.insert(record->GetRecordId());
        return "ok";
    }
    if (skipRecord)
        return "ok";
    if (record->AddToDatabase(_run.db) != "ok")
        return CsvPrintError(_run, "unable to save record", _module, rowLine, kImportProblemDatabaseWrite);
    const std::string status = WriteStateFieldsOf(_run, _module, *record, rowLine);
    if (status != "ok")
        return status;
    stored = true;
    return "ok";
}

void CsvKindReading::CleanValues(std::vector<std::string>& values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        // Well-formed UTF-8 stays as it is in a file of any encoding.
        if (StringIsNotAscii(values[i].c_str()) && !StringIsWellFormedUtf8(values[i])) {
            if (!_eightBitEncoding && StringIsEightBitText(values[i]))
                _eightBitEncoding = DetectEightBitEncodingOfCsvValues(_filePath);
            // UTF-8 cut off at its end only loses its broken last character,
            // whatever encoding is given.
            ConvertFileTextToUtf8(_eightBitEncoding.value_or(EightBitEncoding::kMacRoman), &values[i]);
        }
        InvoraApplication::CleanImportString(values[i], !KeepsLineStructure(_fieldTypes[i]));
    }
}

// Reads one kind. "ok" also when a MER set lacks the kind's file and when the
// user cancelled; otherwise the text of the problem that stopped the file.
std::string ProcessImportCsvFile(CsvImportState& run, ImportCsvFileProcessor* processor)
{
    CsvKindReading reading(run, *processor);
    return reading.Run();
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
    const ImportAttachmentSourceScope attachmentSources;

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
