// ValidationDiagnostic.cpp
//
// The detailed validation diagnostic: every problem of the chosen facilities
// and their child records, one line each with its flag and special-type
// names, in "validation_issues_details.txt" of the data folder.
#include <map>

#include <Poco/Path.h>

#include "database/DatabaseManager.h"
#include "database/SqliteRows.h"
#include "records/DatabaseRecordHolder.h"
#include "records/EpcraFacility.h"
#include "records/ListedRecord.h"
#include "search/ListingState.h"
#include "util/ApplicationServices.h"
#include "util/ChunkedFile.h"
#include "util/Log.h"
#include "validation/ValidationDiagnosticLine.h"

namespace {

// Reads the id of every facility row; which of them are kept is decided in C++ by the chooseRow
// callback below, not in SQL.
const char kFacilityIdQuery[] = "SELECT recordId FROM facilities";

}  // namespace

std::string DatabaseManager::ValidateDatabaseDetailedDiagnostic(sqlite3* db, const std::string& selection)
{
    sqlite3* c = Connection(db);
    Poco::Path path(GetApplicationServices().DataFolderPath());
    // makeDirectory makes Poco treat the whole data folder path as a directory, so setFileName
    // adds the file inside it instead of replacing the folder's last segment.
    path.makeDirectory();
    path.setFileName("validation_issues_details.txt");
    TextFileObject file;
    file.Open(path, "w");
    if (!file.file)
        return PrintError("ValidateDatabaseDetailedDiagnostic() could not open output file");
    std::string header = "RecordId,Module,ModuleItemIndex,ModuleItemName,Submodule,"
                         "SubmoduleItemIndex,SubmoduleItemName,FieldName,Flag,SpecialType\n";
    // The same WriteEntireFile call writes each problem line later, so the header is the first
    // line of the output and every later write follows it.
    std::string written = file.WriteEntireFile(header);
    if (written != "ok")
        return PrintError("ValidateDatabaseDetailedDiagnostic() could not write output file: " + written);

    // Maps each listed facility's recordId to whether it is selected in the listing; it stays
    // empty when every facility is wanted.
    std::map<std::string, bool> listed;
    if (selection != "all")
        for (const ListedRecord& record : GetListingState().GetListedRecords("facilities"))
            listed[record.recordId] = record.recordIsSelected;

    std::vector<std::string> ids;
    {
        auto chooseRow = [&](const StatementRow& row) {
            const std::string id = row.Text(0);
            const auto found = listed.find(id);
            // With selection "all", every id is kept. With "selected", only ids listed with
            // recordIsSelected true are kept. With any other value, every listed id is kept
            // whether selected or not. An id in the table but absent from the listing is dropped
            // unless selection is "all".
            if (selection == "all" || (found != listed.end() && (selection != "selected" || found->second)))
                ids.push_back(id);
        };
        // A failing read returns its status unchanged, without PrintError.
        std::string status = ReadRows(c, kFacilityIdQuery, {}, "ValidateDatabaseDetailedDiagnostic()", chooseRow);
        if (status != "ok")
            return status;
    }

    for (size_t i = 0; i < ids.size(); ++i) {
        // Reports progress every tenth record. For 25 ids the messages are "10 of 25" and "20 of
        // 25", and none is sent for the first record.
        if (i != 0 && i % 10 == 0)
            GetApplicationServices().SetProgressMessage("DiagnosticValidation",
                                                        "Completed detailed diagnostic validation of " +
                                                            std::to_string(i) + " of " + std::to_string(ids.size()) +
                                                            " records ...");
        DatabaseRecordHolder holder("facilities", ListedRecord(ids[i]));
        // The first facility that cannot be read stops the whole diagnostic, and the lines already
        // written stay in the file.
        const std::string status = holder.Read(c, true);
        if (status != "ok")
            return PrintError("ValidateDatabaseDetailedDiagnostic() could not read facility " + ids[i] + ", " + status);
        DatabaseRecord* facility = holder.GetRecord();
        const std::string state = facility->GetStateAbbreviation(c);
        std::vector<DatabaseRecord::ValidationProblem> problems;
        ChildRecordOrder order;
        // Each facility gets a fresh problem list, so every line written next carries that
        // facility's id. The child order it fills is not used here.
        facility->Validate(c, problems, order, state.c_str(), true, true);
        for (const DatabaseRecord::ValidationProblem& problem : problems) {
            written = DumpValidationProblem(file, ids[i], problem);
            if (written != "ok")
                return PrintError("ValidateDatabaseDetailedDiagnostic() could not write output file: " + written);
        }
    }
    // The status of closing is checked in the same way as each write.
    written = file.Close();
    if (written != "ok")
        return PrintError("ValidateDatabaseDetailedDiagnostic() could not write output file: " + written);
    return "ok";
}
