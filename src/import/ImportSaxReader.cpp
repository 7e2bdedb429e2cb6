// ImportSaxReader.cpp
//
// The entry of the XML data-standard reader: runs one parse of the file into
// the staging database and files what the parse itself found (parse errors,
// the root count, contacts that facilities name but the file lacks). Also
// the dataset start, name splitting, attribute look-up, identifier
// registration and progress helpers of the handler.
#include "import/ImportSaxReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <vector>

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/SAX/LocatorImpl.h>

#include "app/InvoraApplication.h"
#include "database/DatabaseManager.h"
#include "database/Transactions.h"
#include "import/ImportAttachmentSources.h"
#include "import/ImportSaxFeed.h"
#include "records/XmlValueChecks.h"
#include "records/DatabaseRecord.h"
#include "util/ApplicationServices.h"
#include "util/ChunkedFile.h"
#include "util/DataFolderPaths.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/NumberText.h"

// Each call to PushElement fills the slot at `depth` and then raises the depth; the matching
// PopElement only lowers it, so the slot stays filled until a sibling reuses it.
void SaxReaderState::PushElement(SaxElement element, std::string_view otherName)
{
    // The vector grows only when the stack is deeper than it has ever been. A slot left by a
    // closed element is overwritten in place, so its otherName keeps its capacity for the next
    // unknown element.
    if (depth == openElements.size())
        openElements.emplace_back();
    OpenElement& open = openElements[depth++];
    open.element = element;
    // A known element leaves the slot's old otherName as it was; AncestorName never reads it for
    // such an element.
    if (element == SaxElement::other)
        open.otherName.assign(otherName);
}

std::string SaxReaderState::AncestorName(size_t up) const
{
    // With depth 2, up 0 and up 1 name the open elements, while up 2 gives an empty name rather
    // than reading outside the stack.
    if (depth <= up)
        return std::string();
    // The stack is counted from the top. With depth 3 and up 1, this reads openElements[1], the
    // parent of the top element.
    const OpenElement& open = openElements[depth - 1 - up];
    return open.element == SaxElement::other ? open.otherName : SaxElementName(open.element);
}

namespace {

// Empties what one file (or one dataset after the first) registers.
void ForgetFileIdentifiers(SaxReaderState& run)
{
    // This empties the global unique-id sets, the contact ids that facilities named and every
    // structural counter, so nothing carries over into the next file or dataset.
    gQVF.ClearImportUniqueIdSets();
    run.expectedContactRecordIds.clear();
    run.ZeroCounters();
}

// Forgets the file's identifiers however ProcessImportFileWithSax returns.
class SaxParseScope {
public:
    // The identifiers are cleared on entry so leftovers from an earlier file cannot clash. They
    // are cleared again in the destructor, so every return path, including the early error
    // returns, leaves nothing behind.
    explicit SaxParseScope(SaxReaderState& run) : _run(run) { ForgetFileIdentifiers(_run); }
    ~SaxParseScope() { ForgetFileIdentifiers(_run); }
    SaxParseScope(const SaxParseScope&) = delete;
    SaxParseScope& operator=(const SaxParseScope&) = delete;

private:
    SaxReaderState& _run;
};

// Empties the problems and counts of the datasets read so far; the
// document's own problems are filed again.
void ResetDatasetProblems(const SaxReaderState& run)
{
    // Everything filed for earlier datasets is dropped along with the counts. Only the categories
    // KeepDocumentProblems captured at the root element are filed again.
    gQVF.ResetImportProblemsAndCounts();
    for (const ImportProblemCategory& category : run.documentProblems) {
        for (ImportProblem problem : category.problems)
            gQVF.AddImportProblem(static_cast<ImportProblemType>(category.type), problem);
    }
}

void ParseFeed(SaxReaderState& run, SaxFeed& feed)
{
    MySaxContentHandler handler(run);
    // The handler counts the root dataset elements into this field; ProcessImportFileWithSax then
    // checks that the count is exactly 1.
    run.numDocumentEpcraTier2Dataset = 0;
    // Parse returns only when the feed has stopped, so the structural checks that follow see every
    // event of the file.
    const SaxFeedStop stop = feed.Parse(handler);
    // A cancelled parse reports nothing.
    if (stop.problem.empty() || GetApplicationServices().IsOperationCanceled())
        return;
    if (!stop.hasPlace) {
        SaxPrintError(run, stop.problem, nullptr, kImportProblemXmlStructure);
        return;
    }
    // SaxPrintError reads a place only through a Locator, so the stop's saved line and column are
    // wrapped in one.
    Poco::XML::LocatorImpl place;
    place.setLineNumber(stop.line);
    place.setColumnNumber(stop.column);
    SaxPrintError(run, stop.problem, &place, kImportProblemXmlStructure);
}

}  // namespace

std::string InvoraApplication::ProcessImportFileWithSax(const std::string& xmlPath, TextFileObject& log,
                                                        DatabaseTransactionObject& transaction,
                                                        const Poco::Path& attachmentCopyFolder, int* fileReportYear)
{
    // Records go only to the staging database: without its connection the
    // null would mean the user's own database.
    if (transaction.db == nullptr)
        return PrintError("InvoraApplication::ProcessImportFileWithSax() was given no staging database connection");

    SaxReaderState s;
    s.filePath = xmlPath;
    s.db = transaction.db;
    s.attachmentCopyFolderPath = attachmentCopyFolder;
    // The log is used only when its file is open; otherwise SaxPrintError gets a null output file.
    s.outputFile = log.file ? &log : nullptr;
    // The scope is declared after `s` and is destroyed before it, so its final clearing still has
    // a live state to work on.
    const SaxParseScope scope(s);
    const ImportAttachmentSourceScope attachmentSources;

    SaxFeed feed(xmlPath);
    // A file that cannot be opened is filed under the file-not-found category, and its message is
    // returned in place of "ok".
    if (!feed.IsOpen())
        return SaxPrintError(s, "unable to open the file <b>" + xmlPath + "</b>", nullptr, kImportProblemFileNotFound);

    ParseFeed(s, feed);
    // After a cancel, no structural or missing-contact problems are filed for the part of the file
    // that was read.
    if (GetApplicationServices().IsOperationCanceled())
        return "ok";

    if (s.numDocumentEpcraTier2Dataset != 1)
        SaxPrintError(s, "the document did not contain exactly one epcraTier2Dataset element", nullptr,
                      kImportProblemMissingElement);
    // The caller's year changes only for a plausible report year. When the file held no dataset,
    // bestDatasetYear stays 0 and the caller's value is left as it was.
    if (fileReportYear && s.bestDatasetYear >= 2001 && s.bestDatasetYear <= 2099)
        *fileReportYear = s.bestDatasetYear;
    // Reported in identifier order, whatever order the set keeps.
    std::vector<std::string> missing(s.expectedContactRecordIds.begin(), s.expectedContactRecordIds.end());
    std::sort(missing.begin(), missing.end());
    for (const std::string& id : missing)
        SaxPrintError(s,
                      "<b>contact with record ID " + id +
                          " is referenced by a facility but there is no such contact in the file</b>",
                      nullptr, kImportProblemMissingContact);
    // The result is "ok" even when problems were filed, because the problems reach the application
    // through gQVF rather than through the return value.
    return "ok";
}

void KeepDocumentProblems(SaxReaderState& run)
{
    // This copies every category filed so far, so ResetDatasetProblems can file them again after a
    // newer dataset discards the rest.
    run.documentProblems = gQVF._importProblemCategories;
}

std::string SaxStartDataset(SaxReaderState& s, int year)
{
    // This is true when the dataset counter is already above 0 at the moment the dataset starts.
    const bool laterDataset = s.counters[kSaxDatasets] > 0;
    // Only a strictly newer year discards anything. For example, with 2022 staged, a 2023 dataset
    // empties every module table and the staged attachments. A later 2022 dataset discards
    // nothing, and BestYearHolds then keeps it from writing, because 2022 < 2023.
    if (year > s.bestDatasetYear) {
        s.bestDatasetYear = year;
        if (s.db) {
            // Each module table is emptied in turn. A failed DELETE is filed, but the loop goes on
            // to the remaining tables.
            for (DatabaseRecord* prototype : DatabaseRecord::AllModuleClasses()) {
                const std::string table = prototype->GetTableName();
                const std::string result =
                    gDB.DoDatabaseExec("DELETE FROM " + table, "SaxStartDataset() DELETE FROM " + table, s.db);
                if (result != "ok")
                    SaxPrintError(s, "error in SaxStartDataset() DELETE from " + table + ": " + result, nullptr,
                                  kImportProblemDatabaseWrite);
            }
        }
        const std::string dataFolder = GetApplicationServices().DataFolderPath();
        const Poco::Path staged = Poco::Path::forDirectory(StagedAttachmentsFolderPath(dataFolder));
        Poco::File folder(staged);
        // Without a data folder the relative path would name the working directory's.
        if (!dataFolder.empty() && folder.exists()) {
            my_remove(staged);
            try {
                if (!folder.exists())
                    folder.createDirectories();
            } catch (const Poco::Exception& exception) {
                // A failure to create the folder is only logged; it is not filed as an import
                // problem.
                PrintError("SaxStartDataset() unable to create " + staged.toString() + ": " + exception.displayText());
            }
        }
        if (laterDataset)
            ResetDatasetProblems(s);
    }
    // The identifiers are forgotten for every dataset after the first, even an older one, so ids
    // repeated across datasets are not reported as duplicates.
    if (laterDataset)
        ForgetFileIdentifiers(s);
    return "ok";
}

SaxName SplitSaxName(const char* name)
{
    // For example, "ns\tfacility\tp" gives uri "ns" and local "facility", while "facility" alone
    // gives an empty uri. Both views point into `name` and are valid only while that string lives.
    const char* tab = std::strchr(name, '\t');
    if (tab == nullptr)
        return {std::string_view(), std::string_view(name)};
    const char* local = tab + 1;
    const char* end = std::strchr(local, '\t');
    return {std::string_view(name, static_cast<size_t>(tab - name)),
            end ? std::string_view(local, static_cast<size_t>(end - local)) : std::string_view(local)};
}

bool GetSaxAttribute(const SaxReaderState& run, const SaxAttributes& attributes, const char* elementName,
                     const char* attributeName, std::string& value, const Poco::XML::Locator* locator, bool required)
{
    // The list ends at a null name. The first attribute whose local name matches wins, and its
    // namespace is ignored.
    for (const char* const* pair = attributes.pairs; *pair != nullptr; pair += 2) {
        if (SplitSaxName(pair[0]).local == attributeName) {
            value = pair[1];
            return true;
        }
    }
    if (required)
        SaxPrintError(run,
                      std::string("<b>required attribute ") + attributeName + " of element " + elementName +
                          " was not found</b>",
                      locator, kImportProblemMissingAttribute);
    return false;
}

void AddSaxUniqueId(const SaxReaderState& run, const char* prefix, std::string& id, const Poco::XML::Locator* locator)
{
    // The type starts as log-only; AddImportUniqueId sets the category that a rejected id is filed
    // under.
    ImportProblemType type = kImportProblemLogOnly;
    const std::string result = gQVF.AddImportUniqueId(prefix, id, type);
    if (result != "ok")
        SaxPrintError(run, result, locator, type);
}

void UpdateSaxProgress(SaxReaderState& run)
{
    const ImportRecordCounts& counts = gQVF._importRecordCounts;
    std::string message;
    // A multiple of 100 contacts takes precedence. Otherwise the facility count decides. With 0
    // facilities the test also passes, so the message changes with every new chemical count.
    if (counts.contacts >= 1 && counts.contacts % 100 == 0)
        message = "Processed " + FormatNumberWithCommas(counts.contacts) + " contacts ...";
    else if (counts.facilities % 100 == 0)
        message = "Processed " + FormatNumberWithCommas(counts.facilities) + " facilities, " +
            FormatNumberWithCommas(counts.chemicals) + " chemicals ...";
    // The same text is not sent twice. For example, while the contacts stay at 200, repeated calls
    // produce no new progress message.
    if (message.empty() || message == run.lastProgressMessage)
        return;
    run.lastProgressMessage = message;
    GetApplicationServices().SetProgressMessage("Import", message);
    PrintMessage(message, 0);
}
