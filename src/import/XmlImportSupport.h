// XmlImportSupport.h
//
// What the records need of the XML import reader: the checks of the file's
// true/false and date texts, and the reporting of a bad value as an import
// problem of a numbered category.
#pragma once

#include <string>

#include "import/ImportProblemType.h"

namespace Poco {
namespace XML {
class Locator;
}
}  // namespace Poco

// Logs the message as an error and returns it unchanged. During an XML
// import it is also written to the import log with the names of the open
// records and the locator's line and column, and, unless type is the
// log-only kImportProblemLogOnly, filed under its category. `locator` may be null.
std::string SaxPrintError(std::string message, const Poco::XML::Locator* locator, ImportProblemType type);

// The empty text, "true", "1", "false" or "0", exact case.
bool IsXmlBooleanString(const std::string& text);
// The empty text or a date in storage form (dddd-dd-dd, ten characters).
bool IsXmlDateString(const std::string& text);
// "--" or "//" once trimmed and stripped of spaces: a date left blank by the writer.
bool IsXmlDateStringEquivalentToEmpty(const std::string& text);
