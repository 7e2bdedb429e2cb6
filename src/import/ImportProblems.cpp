// ImportProblems.cpp
//
// The import's problem categories and record counts: building the 28 empty
// categories, filing a problem under its category with the cap of 100 kept
// problems, logging the first 100 of each kind, and the JSON the
// "ProcessImportFile" reply carries.
#include <cstdio>
#include <string>

#include "app/InvoraApplication.h"
#include "import/ImportIdConflict.h"
#include "import/ImportProblemCategory.h"
#include "import/ImportRecordCounts.h"
#include "util/ChunkedFile.h"
#include "util/GenericTreeElement.h"
#include "util/Log.h"
#include "util/ProductConstants.h"

namespace {

// A category keeps its first 100 problems, and AddImportProblem only counts the rest: with 250
// problems of one category, 100 are kept and overflowCount ends at 150.
constexpr size_t kMaxKeptProblemsPerCategory = 100;
// As many problems of one type are logged as a category keeps.
constexpr int kMaxLoggedProblemsPerType = static_cast<int>(kMaxKeptProblemsPerCategory);

// Where the two links of the non-standard identifier category point.
constexpr const char* kDataStandardPageUrl = "https://invora.example/epcra_tier2/data_standard/v1";
constexpr const char* kQuentaSoftwarePageUrl = "https://www.invora.example/quenta";

// One row of kCategories: whether problems of the category are errors, and the description text
// with its markers.
struct CategoryRule {
    bool isError;
    const char* description;  // null: composed at run time (categories 9 and 11)
};

// One row per category, in number order. The upper-case markers (NN, SN, HH,
// AI, WW, SV, TTC) are filled in by the user interface, never here.
const CategoryRule kCategories[kImportProblemCategoryCount] = {
    {true, "NN fileSN could not be found/opened"},
    {true, "NN fileSN HH an invalid header row"},
    {false, "NN data lineSN HH an incorrect number of fields"},
    {true, "NN errorSN WW encountered writing to the database"},
    {true, "There is a problem with the XML namespace attribute"},
    {true, "There AI NN structural problemSN with the XML"},
    {true, "NN required XML attributeSN AI missing"},
    {true, "NN required XML elementSN AI missing"},
    {true, "The report year is not within the past two years"},
    {false, nullptr},
    {false, "There AI NN unrecognized fieldSN"},
    {false, nullptr},
    {true, "NN record IDSN HH an invalid format"},
    {true, "NN record IDSN appearSV earlier in this import file (duplicate record IDs)"},
    {false, "NN recordSN referenced by one or more other records AI not present in the import files"},
    {false, "NN recordSN HH an empty record ID or parent record ID and WW skipped"},
    {false, "NN contact recordSN referenced by a facility AI not present in the file"},
    {false, "NN contact recordSN AI not referenced by any facility in the file"},
    {false, "NN instanceSN of illegal XML characters WW skipped"},
    {false, "NN unrecognized constantSN WW skipped"},
    {false, "NN date valueSN did not have a recognized format and WW skipped"},
    {false, "NN date valueSN did not have a valid value and WW skipped"},
    {false, "NN numeric valueSN WW improperly formatted and WW skipped"},
    {false, "NN numeric valueSN WW outside of the allowed range and should be checked for correctness"},
    {false, "NN true/false valueSN did not have a recognized form and WW skipped"},
    {false, "NN state field valueSN WW problematic as indicated"},
    {false, "NN file attachmentSN WW not present in the import file"},
    {false, "NN file attachmentSN could not be copied and WW skipped"},
};

// Builds an HTML anchor that opens its target in a new window. The URL and link text are joined in
// as given, so the description becomes an HTML fragment.
std::string Anchor(const char* url, const char* text)
{
    return std::string("<a href=\"") + url + "\" target=\"_blank\">" + text + "</a>";
}

// Only reached for rows whose description is null. kImportProblemUnsupportedStateFields gets the
// state-fields text, and any other type gets the non-standard record ID text with its two links.
std::string ComposedDescription(int type)
{
    if (type == kImportProblemUnsupportedStateFields)
        return std::string("NN instanceSN of state fields not supported by ") + PRODUCT_NAME() +
            " WW skipped. (These are state-specific fields for states that no longer use Invora and/or fields from "
            "records in a state with state-specific fields that may have been mistakenly copied to another state "
            "sometime in the past.)";
    return "NN record IDSN HH a " + Anchor(kDataStandardPageUrl, "non-standard format") + ". TTC IDSN will work in " +
        PRODUCT_NAME() + " but AI incompatible with the " + Anchor(kQuentaSoftwarePageUrl, "Quentabase software") + ".";
}

}  // namespace

// Must run before an import's problems are filed, since AddImportProblem drops any problem whose
// index is past the vector's current size. It also zeroes the record counts, the per-type log
// counters and both match lists.
void InvoraApplication::ResetImportProblemsAndCounts()
{
    _importProblemCategories.clear();
    // Clearing before resizing gives every category a fresh default state, so problems and
    // overflow counts from a previous import do not carry over.
    _importProblemCategories.resize(kImportProblemCategoryCount);
    for (int type = 0; type < kImportProblemCategoryCount; ++type) {
        ImportProblemCategory& category = _importProblemCategories[type];
        category.type = type;
        category.isError = kCategories[type].isError;
        // After this loop each category's type equals its index, which the JSON reports and the UI
        // relies on.
        category.description =
            kCategories[type].description != nullptr ? kCategories[type].description : ComposedDescription(type);
    }
    _importRecordCounts = ImportRecordCounts();
    _importProblemsLogged.fill(0);
    _matchingRecordIds.clear();
    _unrelatedChildRecordIdMatches.clear();
}

// Out-of-range types and a category vector that was never reset are silently ignored. In that case
// the problem is neither kept nor counted.
void InvoraApplication::AddImportProblem(ImportProblemType type, ImportProblem& problem)
{
    const int index = static_cast<int>(type);
    if (index < 0 || index >= kImportProblemCategoryCount ||
        static_cast<size_t>(index) >= _importProblemCategories.size())
        return;
    ImportProblemCategory& category = _importProblemCategories[index];
    // Past the cap only the count grows: a file with a million bad rows costs
    // no memory and no log line per row.
    if (category.problems.size() < kMaxKeptProblemsPerCategory)
        category.problems.push_back(problem);
    else
        ++category.overflowCount;
}

// Keeps one counter per type. Calls 1 to 100 print `printed` and write `logged`, call 101 prints
// and writes a single notice instead, and every later call returns at once. For example, count 101
// gives the notice and count 102 returns.
void InvoraApplication::LogImportProblem(ImportProblemType type, const std::string& printed, const std::string& logged,
                                         TextFileObject* importLog)
{
    const int index = static_cast<int>(type);
    if (index < 0 || static_cast<size_t>(index) >= _importProblemsLogged.size())
        return;
    // The counter keeps growing past the cap, so only the first call beyond 100 writes the notice.
    const int count = ++_importProblemsLogged[index];
    if (count > kMaxLoggedProblemsPerType + 1)
        return;
    // The log file gets `logged`, while the console gets `printed`. The two texts may differ, for
    // example in detail or markup.
    std::string line = logged;
    if (count > kMaxLoggedProblemsPerType) {
        line = "... further problems of this kind are counted in the import report but not logged";
        PrintError(line);
    } else {
        PrintError(printed);
    }
    // Writes only when a log object with an open file is given. The two newlines leave a blank
    // line between entries.
    if (importLog != nullptr && importLog->file != nullptr) {
        line += "\n\n";
        std::fwrite(line.data(), 1, line.size(), importLog->file);
    }
}

void ImportProblemCategory::GetAsJson(GenericTreeElement& out) const
{
    // Replaces whatever `out` held with a fresh object, so the caller's element is overwritten,
    // not merged.
    out = GenericTreeElement(GENERIC_TREE_OBJECT);
    out.SetObjectPropertyI("type", type);
    out.SetObjectPropertyS("description", description);
    out.SetObjectPropertyB("isError", isError);
    // Problems are listed in the order they were filed, up to the kept cap. Any beyond it show
    // only through overflowCount.
    GenericTreeElement list(GENERIC_TREE_ARRAY);
    for (const ImportProblem& problem : problems) {
        GenericTreeElement item(GENERIC_TREE_OBJECT);
        item.SetObjectPropertyS("text", problem.text);
        item.SetObjectPropertyI("lineNumber", problem.lineNumber);
        item.SetObjectPropertyI("columnNumber", problem.columnNumber);
        list.PushArrayElement(item);
    }
    out.SetObjectPropertyE("problems", list);
    out.SetObjectPropertyI("overflowCount", overflowCount);
}

void ImportRecordCounts::GetAsJson(GenericTreeElement& out) const
{
    // Each count is written as it stands, with no check or derivation.
    out = GenericTreeElement(GENERIC_TREE_OBJECT);
    out.SetObjectPropertyI("facilities", facilities);
    out.SetObjectPropertyI("chemicals", chemicals);
    out.SetObjectPropertyI("contacts", contacts);
    out.SetObjectPropertyI("totalMatchingRecordIds", totalMatchingRecordIds);
    out.SetObjectPropertyI("totalUnrelatedChildRecordIdMatches", totalUnrelatedChildRecordIdMatches);
}

void ImportIdConflict::GetAsJson(GenericTreeElement& out) const
{
    // All seven fields are written as strings even when empty, so the reply always carries every
    // key.
    out = GenericTreeElement(GENERIC_TREE_OBJECT);
    out.SetObjectPropertyS("conflictingRecordId", conflictingRecordId);
    out.SetObjectPropertyS("existingRecordDescription", existingRecordDescription);
    out.SetObjectPropertyS("incomingRecordDescription", incomingRecordDescription);
    out.SetObjectPropertyS("existingParentRecordId", existingParentRecordId);
    out.SetObjectPropertyS("incomingParentRecordId", incomingParentRecordId);
    out.SetObjectPropertyS("existingLastModifiedDate", existingLastModifiedDate);
    out.SetObjectPropertyS("incomingLastModifiedDate", incomingLastModifiedDate);
}
