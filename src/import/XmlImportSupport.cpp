// XmlImportSupport.cpp
//
// The value checks of the XML import reader and its problem reporter. A
// problem names the facility, chemical and contact being read and where in
// the file it was met; outside a running import it is only logged.
#include "import/XmlImportSupport.h"

#include <Poco/SAX/Locator.h>

#include "app/InvoraApplication.h"
#include "import/ImportSaxReader.h"
#include "util/ChunkedFile.h"
#include "util/Dates.h"
#include "util/Log.h"
#include "util/TextHelpers.h"

namespace {

// ", facility, chemical, first last" for the records still open.
std::string OpenRecordNames(const SaxReaderState& s)
{
    std::string context;
    if (!s.facility.facilityName.empty())
        context += ", " + s.facility.facilityName;
    if (!s.chemical.chemName.empty())
        context += ", " + s.chemical.chemName;
    if (!s.contact.lastName.empty())
        context += ", " + s.contact.firstName + " " + s.contact.lastName;
    return context;
}

}  // namespace

std::string SaxPrintError(const SaxReaderState& s, std::string message, const Poco::XML::Locator* locator,
                          ImportProblemType type)
{
    const std::string context = OpenRecordNames(s);
    std::string line = CopyReplaceInString(CopyReplaceInString(message, "<b>", ""), "</b>", "") + context;
    if (locator)
        line += " -- line " + std::to_string(locator->getLineNumber()) + " column " +
            std::to_string(locator->getColumnNumber());
    gQVF.LogImportProblem(type, message, line, s.outputFile);
    if (type != kImportProblemLogOnly) {
        ImportProblem problem;
        problem.text = message + context;
        problem.lineNumber = locator ? locator->getLineNumber() : 0;
        problem.columnNumber = locator ? locator->getColumnNumber() : 0;
        gQVF.AddImportProblem(type, problem);
    }
    return message;
}

void ReportXmlValueProblem(XmlProblemSink* sink, const std::string& message, ImportProblemType type)
{
    if (sink)
        sink->File(message, type);
    else
        PrintError(message);
}

bool IsXmlBooleanString(const std::string& text)
{
    return text.empty() || text == "true" || text == "1" || text == "false" || text == "0";
}

bool IsXmlDateString(const std::string& text)
{
    return text.empty() || IsDateInStorageFormat(text);
}

bool IsXmlDateStringEquivalentToEmpty(const std::string& text)
{
    std::string compact;
    for (char c : CopyAndTrimString(text))
        if (c != ' ')
            compact += c;
    return compact == "--" || compact == "//";
}
