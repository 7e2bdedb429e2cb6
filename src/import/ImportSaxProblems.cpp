// ImportSaxProblems.cpp
//
// The XML import reader's problem reporter: a problem names the facility,
// chemical and contact being read and where in the file it was met.
#include "import/ImportSaxReader.h"

#include <Poco/SAX/Locator.h>

#include "app/InvoraApplication.h"
#include "util/ChunkedFile.h"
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
