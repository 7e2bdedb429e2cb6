// ImportCsvFacilityChildren.cpp
//
// The two kinds that hang under a facility, read right after the facilities
// file: facility identifiers (with retired NAICS codes of older report years
// replaced) and attachments, whose named files are copied into the staging
// folder. Both check that their facility came from the facilities file.
#include "import/ImportCsvReader.h"

#include "app/InvoraApplication.h"
#include "records/EpcraAttachment.h"
#include "records/EpcraFacilityId.h"
#include "util/Files.h"
#include "util/TextHelpers.h"

namespace {

// The parent rule of both kinds: the facility id, moved to the reporting
// year as the facility's own id was, must name a facility read before.
bool FacilityIsPresent(CsvImportState& run, const std::string& facilityId)
{
    return facilityId.empty() || run.recordIds["facilities"].count(facilityId) != 0;
}

// ---- facility identifiers ---------------------------------------------------

using FacilityIdProcessor = ImportCsvTableProcessor<EpcraFacilityId>;

class ImportCsvFacilityIdsFileProcessor : public FacilityIdProcessor {
public:
    std::string GetModuleName() override { return "FacilityIDs"; }
    void GetFileNames(std::vector<std::string>& names) override { names = {"Tier2FacilityIDs.csv"}; }
    CsvFieldType GetStartingField() override { return 143; }

protected:
    std::vector<std::string> RequiredNames(bool mer) override
    {
        return {mer ? "RecordKey" : "RecordId", "FacilityRecordId"};
    }
    void EndRow(EpcraFacilityId& facilityId, CsvRowContext& row) override
    {
        // NAICS codes retired after 2023 are replaced only in a file that says
        // it reports such a year; a file of mixed (-1) or no (0) year keeps them.
        const int fileYear = row.run.reportYear ? *row.run.reportYear : 0;
        if (facilityId.type == "NAICS" && fileYear >= 1 && fileYear <= 2023)
            InvoraApplication::ImportAutoCorrectNaicsCode(facilityId.id, facilityId.description);
        SkipCsvRowWithoutIds(facilityId, row, "facility ID");
    }

private:
    std::vector<Column> MakeColumns() const override
    {
        const Action recordId = [](EpcraFacilityId& record, std::string& value, CsvRowContext& row) {
            record.recordId = ReadCsvRecordId(row.run, row.moduleName, "FDVR", value, row.lineNumber);
        };
        const Action facility = [](EpcraFacilityId& record, std::string& value, CsvRowContext& row) {
            record.parentRecordId = ReadCsvReferenceId(value);
            if (FacilityIsPresent(row.run, record.parentRecordId))
                return;
            CsvPrintError(row.run,
                          "facility ID " + record.recordId +
                              " references a <b>facility that is not present: " + record.parentRecordId + "</b>",
                          row.moduleName, row.lineNumber, kImportProblemMissingReferencedRecord);
            row.skipRecord = true;
        };
        return {
            {"RecordId", recordId},
            {"RecordKey", recordId},
            {"FacilityRecordId", facility},
            {"Id", [](EpcraFacilityId& record, std::string& value, CsvRowContext&) { record.id = value; }},
            {"Type",
             [](EpcraFacilityId& record, std::string& value, CsvRowContext&) {
                 record.type = InvoraApplication::ImportAutoCorrectFacilityIdType(value);
             }},
            {"Description",
             [](EpcraFacilityId& record, std::string& value, CsvRowContext&) { record.description = value; }},
            {"LastModified",
             [](EpcraFacilityId& record, std::string& value, CsvRowContext& row) {
                 SetCsvLastModified(row.run, record.lastModified, value, row.moduleName, row.lineNumber);
             }},
        };
    }
};

// ---- attachments --------------------------------------------------------------

// An attachment row: the record and the facility id as the file wrote it,
// which names the facility's folder of attachment files in the import.
struct ImportedAttachment : public EpcraAttachment {
    std::string facilityIdInFile;
};

using AttachmentProcessor = ImportCsvTableProcessor<ImportedAttachment>;

// The stored name keeps only what follows the first separator, the folder
// part being the facility's own folder in the import.
std::string StoredAttachmentName(const std::string& fileName)
{
    for (char separator : {'/', '\\'}) {
        const size_t at = fileName.find(separator);
        if (at != std::string::npos)
            return fileName.substr(at + 1);
    }
    return fileName;
}

class ImportCsvAttachmentsFileProcessor : public AttachmentProcessor {
public:
    std::string GetModuleName() override { return "Attachments"; }
    void GetFileNames(std::vector<std::string>& names) override
    {
        names = {"Tier2SitePlanLink.csv", "Tier2Attachments.csv"};
    }
    CsvFieldType GetStartingField() override { return 150; }

protected:
    std::vector<std::string> RequiredNames(bool mer) override
    {
        return {mer ? "RecordKey" : "RecordId", "FacilityRecordId"};
    }
    void EndRow(ImportedAttachment& attachment, CsvRowContext& row) override
    {
        SkipCsvRowWithoutIds(attachment, row, "attachment");
        // A row that is not written brings no file along, and the facility ids
        // become folder names only as one plain component each.
        if (!row.skipRecord && !StringIsEmptyOrWhitespace(attachment.fileName) &&
            !StringIsEmptyOrWhitespace(attachment.facilityIdInFile) &&
            !StringIsEmptyOrWhitespace(attachment.parentRecordId) &&
            IsPlainPathComponent(attachment.facilityIdInFile) && IsPlainPathComponent(attachment.parentRecordId))
            gQVF.CopyImportAttachment(row.run.importFolderPath.toString(), attachment.fileName,
                                      attachment.facilityIdInFile, attachment.parentRecordId, "",
                                      row.run.attachmentCopyFolderPath, row.lineNumber, 0, row.run.outputFile);
        attachment.fileName = StoredAttachmentName(attachment.fileName);
    }

private:
    std::vector<Column> MakeColumns() const override
    {
        const Action recordId = [](ImportedAttachment& record, std::string& value, CsvRowContext& row) {
            record.recordId =
                ReadCsvRecordId(row.run, row.moduleName, "SKVR", CopyAndTrimString(value), row.lineNumber);
        };
        const Action facility = [](ImportedAttachment& record, std::string& value, CsvRowContext& row) {
            record.facilityIdInFile = CopyAndTrimString(value);
            record.parentRecordId = ReadCsvReferenceId(record.facilityIdInFile);
            if (FacilityIsPresent(row.run, record.parentRecordId))
                return;
            CsvPrintError(row.run,
                          "attchment references a <b>facility that is not present: " + record.parentRecordId + "</b>",
                          row.moduleName, row.lineNumber, kImportProblemMissingReferencedRecord);
            row.skipRecord = true;
        };
        return {
            {"RecordId", recordId},
            {"RecordKey", recordId},
            {"FacilityRecordId", facility},
            {"FileName",
             [](ImportedAttachment& record, std::string& value, CsvRowContext&) {
                 record.fileName = CopyAndTrimString(value);
             }},
        };
    }
};

}  // namespace

std::unique_ptr<ImportCsvFileProcessor> MakeImportCsvFacilityIdsFileProcessor()
{
    return std::make_unique<ImportCsvFacilityIdsFileProcessor>();
}

std::unique_ptr<ImportCsvFileProcessor> MakeImportCsvAttachmentsFileProcessor()
{
    return std::make_unique<ImportCsvAttachmentsFileProcessor>();
}
