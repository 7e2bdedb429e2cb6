// ImportSaxReader.cpp
//
// The entry of the XML data-standard reader: sets up POCO's SAX parser with
// external entities off, runs one parse into the staging database and files
// what the parse itself found (parse errors, the root count, contacts that
// facilities name but the file lacks). Also the dataset start, attribute
// look-up, identifier registration and progress helpers of the handler.
#include "import/ImportSaxReader.h"

#include <algorithm>
#include <istream>
#include <vector>

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/SAX/InputSource.h>
#include <Poco/SAX/LocatorImpl.h>
#include <Poco/SAX/SAXException.h>
#include <Poco/SAX/SAXParser.h>
#include <Poco/SAX/XMLReader.h>

#include "app/InvoraApplication.h"
#include "database/DatabaseManager.h"
#include "database/Transactions.h"
#include "import/ImportSaxFeed.h"
#include "records/XmlValueChecks.h"
#include "records/DatabaseRecord.h"
#include "util/ApplicationServices.h"
#include "util/ChunkedFile.h"
#include "util/DataFolderPaths.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/NumberText.h"

void SaxReaderState::PushElement(SaxElement element, const std::string& name)
{
    if (depth == openElements.size())
        openElements.emplace_back();
    OpenElement& open = openElements[depth++];
    open.element = element;
    open.name.assign(name);
}

std::string SaxReaderState::AncestorName(size_t up) const
{
    return depth > up ? openElements[depth - 1 - up].name : std::string();
}

void SaxParseErrorRecorder::Record(const Poco::XML::SAXException& exception)
{
    if (seen)
        return;
    seen = true;
    text = exception.displayText();
    if (const auto* parse = dynamic_cast<const Poco::XML::SAXParseException*>(&exception)) {
        line = parse->getLineNumber();
        column = parse->getColumnNumber();
    }
}

namespace {

// Empties what one file (or one dataset after the first) registers.
void ForgetFileIdentifiers(SaxReaderState& run)
{
    gQVF.ClearImportUniqueIdSets();
    run.expectedContactRecordIds.clear();
    run.ZeroCounters();
}

// Forgets the file's identifiers however ProcessImportFileWithSax returns.
class SaxParseScope {
public:
    explicit SaxParseScope(SaxReaderState& run) : _run(run) { ForgetFileIdentifiers(_run); }
    ~SaxParseScope() { ForgetFileIdentifiers(_run); }
    SaxParseScope(const SaxParseScope&) = delete;
    SaxParseScope& operator=(const SaxParseScope&) = delete;

private:
    SaxReaderState& _run;
};

void ConfigureParser(Poco::XML::SAXParser& parser, SaxFeedHandler& handler, SaxParseErrorRecorder& errors)
{
    using Poco::XML::XMLReader;
    parser.setFeature(XMLReader::FEATURE_NAMESPACES, true);
    parser.setFeature(XMLReader::FEATURE_NAMESPACE_PREFIXES, true);
    // An import file must never make the reader open another file or URL:
    // no external entities and no entity resolver. Expat's limits on entity
    // amplification stay at their defaults.
    parser.setFeature(XMLReader::FEATURE_EXTERNAL_GENERAL_ENTITIES, false);
    parser.setFeature(XMLReader::FEATURE_EXTERNAL_PARAMETER_ENTITIES, false);
    parser.setContentHandler(&handler);
    parser.setErrorHandler(&errors);
    parser.setProperty(XMLReader::PROPERTY_LEXICAL_HANDLER,
                       static_cast<void*>(static_cast<Poco::XML::LexicalHandler*>(&handler)));
}

// Files a parse that stopped with an exception, unless the user cancelled it
// (the handler's own "canceled" exception ends the parse then).
void ReportParseFailure(const SaxReaderState& run, const std::string& text, const SaxParseErrorRecorder& errors)
{
    if (GetApplicationServices().IsOperationCanceled())
        return;
    if (!errors.seen) {
        SaxPrintError(run, text, nullptr, kImportProblemXmlStructure);
        return;
    }
    // The recorder saw where expat stopped: the problem carries that line.
    Poco::XML::LocatorImpl position;
    position.setLineNumber(errors.line);
    position.setColumnNumber(errors.column);
    SaxPrintError(run, text, &position, kImportProblemXmlStructure);
}

// Empties the problems and counts of the datasets read so far; the
// document's own problems are filed again.
void ResetDatasetProblems(const SaxReaderState& run)
{
    gQVF.ResetImportProblemsAndCounts();
    for (const ImportProblemCategory& category : run.documentProblems) {
        for (ImportProblem problem : category.problems)
            gQVF.AddImportProblem(static_cast<ImportProblemType>(category.type), problem);
    }
}

void ParseFeed(SaxReaderState& run, SaxFeedBuffer& feed)
{
    MySaxContentHandler handler(run);
    SaxFeedHandler front(handler, handler, feed);
    SaxParseErrorRecorder errors;
    Poco::XML::SAXParser parser;
    ConfigureParser(parser, front, errors);
    // The feed's refusal passes through the stream to here.
    std::istream stream(&feed);
    stream.exceptions(std::ios::badbit);
    Poco::XML::InputSource source(stream);
    run.numDocumentEpcraTier2Dataset = 0;
    try {
        parser.parse(&source);
    } catch (const SaxFeedStopped& stopped) {
        if (!GetApplicationServices().IsOperationCanceled())
            SaxPrintError(run, stopped.what(), handler.Locator(), kImportProblemXmlStructure);
    } catch (const Poco::Exception& exception) {
        ReportParseFailure(run, exception.displayText(), errors);
    } catch (...) {
        ReportParseFailure(run, "unknown exception during SAX parse", errors);
    }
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
    s.outputFile = log.file ? &log : nullptr;
    const SaxParseScope scope(s);

    SaxFeedBuffer feed(xmlPath);
    if (!feed.IsOpen())
        return SaxPrintError(s, "unable to open the file <b>" + xmlPath + "</b>", nullptr, kImportProblemFileNotFound);

    ParseFeed(s, feed);
    if (GetApplicationServices().IsOperationCanceled())
        return "ok";

    if (s.numDocumentEpcraTier2Dataset != 1)
        SaxPrintError(s, "the document did not contain exactly one epcraTier2Dataset element", nullptr,
                      kImportProblemMissingElement);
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
    return "ok";
}

void KeepDocumentProblems(SaxReaderState& run)
{
    run.documentProblems = gQVF._importProblemCategories;
}

std::string SaxStartDataset(SaxReaderState& s, int year)
{
    const bool laterDataset = s.counters[kSaxDatasets] > 0;
    if (year > s.bestDatasetYear) {
        s.bestDatasetYear = year;
        if (s.db) {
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
                PrintError("SaxStartDataset() unable to create " + staged.toString() + ": " + exception.displayText());
            }
        }
        if (laterDataset)
            ResetDatasetProblems(s);
    }
    if (laterDataset)
        ForgetFileIdentifiers(s);
    return "ok";
}

bool GetSaxAttribute(const SaxReaderState& run, const Poco::XML::Attributes& attributes, const char* elementName,
                     const char* attributeName, std::string& value, const Poco::XML::Locator* locator, bool required)
{
    const int count = attributes.getLength();
    for (int i = 0; i < count; ++i) {
        if (attributes.getLocalName(i) == attributeName) {
            value = attributes.getValue(i);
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
    ImportProblemType type = kImportProblemLogOnly;
    const std::string result = gQVF.AddImportUniqueId(prefix, id, type);
    if (result != "ok")
        SaxPrintError(run, result, locator, type);
}

void UpdateSaxProgress(SaxReaderState& run)
{
    const ImportRecordCounts& counts = gQVF._importRecordCounts;
    std::string message;
    if (counts.contacts >= 1 && counts.contacts % 100 == 0)
        message = "Processed " + FormatNumberWithCommas(counts.contacts) + " contacts ...";
    else if (counts.facilities % 100 == 0)
        message = "Processed " + FormatNumberWithCommas(counts.facilities) + " facilities, " +
            FormatNumberWithCommas(counts.chemicals) + " chemicals ...";
    if (message.empty() || message == run.lastProgressMessage)
        return;
    run.lastProgressMessage = message;
    GetApplicationServices().SetProgressMessage("Import", message);
    PrintMessage(message, 0);
}
