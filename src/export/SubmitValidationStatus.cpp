// SubmitValidationStatus.cpp
//
// InvoraApplication::GetSubmitValidationStatus: revalidates the database and
// counts the facilities about to be submitted as valid, warning or error. In
// diagnostic mode it instead validates the selection facility by facility and
// writes "validation_comparison.txt", listing where the two checks disagree.
#include "app/InvoraApplication.h"

#include <Poco/File.h>
#include <Poco/Path.h>

#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteRows.h"
#include "export/ExportFiles.h"
#include "export/ExportQuery.h"
#include "util/ApplicationServices.h"
#include "util/ChunkedFile.h"
#include "util/Log.h"
#include "util/TextHelpers.h"

namespace {

// The details and summary files are read from the data folder after the diagnostic validation; the
// comparison file is written beside them.
const char kDetailsFile[] = "validation_issues_details.txt";
const char kSummaryFile[] = "validation_issues_summary.txt";
const char kComparisonFile[] = "validation_comparison.txt";

using StatusById = std::map<std::string, std::string>;

// makeDirectory makes Poco treat the whole data folder path as a folder, so setFileName appends
// the name instead of replacing the folder's last component.
std::string DataFolderFile(const char* name)
{
    Poco::Path path(GetApplicationServices().DataFolderPath());
    path.makeDirectory();
    path.setFileName(name);
    return path.toString();
}

// An ERROR is never lowered to a WARNING, whichever line comes later.
void Raise(StatusById& statuses, const std::string& id, const std::string& status)
{
    // emplace adds "VALID" only for an id not yet seen and otherwise keeps its status; a "VALID"
    // call never changes an existing one. For example, WARNING then ERROR gives ERROR, and ERROR
    // then WARNING stays ERROR.
    std::string& current = statuses.emplace(id, "VALID").first->second;
    if (status == "ERROR" || (status == "WARNING" && current != "ERROR"))
        current = status;
}

void ReadDetails(StatusById& statuses)
{
    ChunkedFile file(DataFolderFile(kDetailsFile).c_str(), 4096);
    // The first line is a header and is skipped.
    file.ReadLine();  // header
    while (!file.IsEof()) {
        const std::string line = file.ReadLine();
        std::vector<std::string> pieces;
        StringSplit(line, pieces, ",");
        // Every line enters its facility id, the first comma field, so a facility whose lines
        // carry no issue still shows up as VALID.
        Raise(statuses, pieces[0], "VALID");
        // The markers are found anywhere in the line, not in a particular field.
        if (StringContainsString(line, "_WARNING"))
            Raise(statuses, pieces[0], "WARNING");
        if (StringContainsString(line, "_ERROR"))
            Raise(statuses, pieces[0], "ERROR");
    }
}

void ReadSummary(StatusById& statuses)
{
    ChunkedFile file(DataFolderFile(kSummaryFile).c_str(), 4096);
    file.ReadLine();  // header
    while (!file.IsEof()) {
        std::vector<std::string> pieces;
        StringSplit(file.ReadLine(), pieces, ",");
        // Only lines whose first field is "facilities" count: the second field is the id and the
        // third the status, and a line without a status counts as VALID.
        if (pieces.size() < 2 || pieces[0] != "facilities")
            continue;
        Raise(statuses, pieces[1], pieces.size() > 2 ? pieces[2] : "VALID");
    }
}

std::string CompareValidationFiles()
{
    // When either file is missing, nothing is compared or written and the result is still "ok".
    if (!Poco::File(DataFolderFile(kDetailsFile)).exists() || !Poco::File(DataFolderFile(kSummaryFile)).exists())
        return "ok";
    StatusById details;
    StatusById summary;
    ReadDetails(details);
    ReadSummary(summary);
    const std::string path = DataFolderFile(kComparisonFile);
    TextFileObject out(Poco::Path(path), "w");
    if (out.file == nullptr)
        return PrintError("GetSubmitValidationStatus() could not create the file " + path);
    WriteExportLine(out, "--------------- stepping through details records\n");
    // Both maps are ordered by id, so each pass lists its ids in ascending text order. Two passes
    // are needed because each one reports only the ids missing from the other side.
    for (const auto& [id, status] : details) {
        auto other = summary.find(id);
        if (other == summary.end())
            WriteExportLine(out,
                            "details has facility record id " + id + " = " + status +
                                " but the id does not appear in summary");
        else if (other->second != status)
            WriteExportLine(out, "facility record id " + id + ": details = " + status + ", summary = " + other->second);
    }
    WriteExportLine(out, "\n--------------- stepping through summary records\n");
    for (const auto& [id, status] : summary) {
        auto other = details.find(id);
        if (other == details.end())
            WriteExportLine(out,
                            "summary has facility record id " + id + " = " + status +
                                " but the id does not appear in details");
        else if (other->second != status)
            WriteExportLine(out, "facility record id " + id + ": summary = " + status + ", details = " + other->second);
    }
    // The result of closing the file is the result of the comparison.
    return CloseExportFile(out, path);
}

}  // namespace

std::string InvoraApplication::GetSubmitValidationStatus(const std::string& selection, int& numValid, int& numWarnings,
                                                         int& numInvalid,
                                                         std::string& firstFacilityRecordIdWithValidationIssues,
                                                         bool diagnosticMode)
{
    Cache::ClearCachesRelatedToModule("");
    // Diagnostic mode runs the detailed validation, then the revalidation, and returns the
    // comparison's result without setting any of the counts.
    if (diagnosticMode) {
        GetApplicationServices().SetProgressMessage("Submit", "Validating the database for diagnostic purposes ...");
        const std::string status = gDB.ValidateDatabaseDetailedDiagnostic(nullptr, selection);
        if (status != "ok")
            return status;
    }
    GetApplicationServices().SetProgressMessage("Submit", "Checking the database ...");
    std::string status = gDB.RevalidateDatabase(nullptr, GetApplicationServices().DataFolderPath(), diagnosticMode, nullptr);
    if (status != "ok")
        return status;
    if (diagnosticMode)
        return CompareValidationFiles();

    // The counts are reset, but the first id with issues is not; an id passed in already filled
    // stays as it is.
    numValid = numWarnings = numInvalid = 0;
    std::set<std::string> ids;
    // "all" keeps every row; "selected" keeps only listed facilities marked selected; any other
    // value keeps every listed facility.
    if (selection != "all")
        for (const ListedRecord& listed : GetListedRecords("facilities"))
            if (selection != "selected" || listed.recordIsSelected)
                ids.insert(listed.recordId);
    GetApplicationServices().SetProgressMessage("Submit", "Reading record validation status ...");
    // Errors first, then warnings, each in the list order: the first facility
    // with issues is the first one in error when there is one.
    const std::string sql = "SELECT recordId, validationFlags FROM Facilities " +
        Search::GetOrderByFieldsClause("facilities", "validation", "ascending", nullptr);
    return ReadRows(gDB.db, sql, {}, "GetSubmitValidationStatus()", [&](const StatementRow& row) {
        const std::string id = row.Text(0);
        if (selection != "all" && ids.count(id) == 0)
            return;
        const uint32_t flags = static_cast<uint32_t>(row.Int64(1));
        // The bits under 0xFF00 mark errors and those under 0xFF warnings. For example, flags
        // 0x0102 count as invalid and 0x0004 as a warning; both have issues.
        const bool issues = (flags & 0xFFFF) != 0;
        if (flags & 0xFF00)
            ++numInvalid;
        else if (flags & 0xFF)
            ++numWarnings;
        else
            ++numValid;
        // Only the first row with issues in the query's order is kept.
        if (issues && firstFacilityRecordIdWithValidationIssues.empty())
            firstFacilityRecordIdWithValidationIssues = id;
    });
}
