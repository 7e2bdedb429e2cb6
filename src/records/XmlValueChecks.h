// XmlValueChecks.h
//
// What a record needs while it reads itself from an XML import file: the
// checks of the file's true/false and date texts, and the reporting of a bad
// value as an import problem of a numbered category to the running reader.
#pragma once

#include <string>

#include "records/ImportProblemType.h"

// Where a bad value met while an XML file is read is filed: the running
// reader, which adds the place in the file.
class XmlProblemSink {
public:
    virtual void File(const std::string& message, ImportProblemType type) = 0;

protected:
    ~XmlProblemSink() = default;
};

// Files the problem in the sink; with no sink (outside a running import) it
// is only logged as an error.
void ReportXmlValueProblem(XmlProblemSink* sink, const std::string& message, ImportProblemType type);

// The empty text, "true", "1", "false" or "0", exact case.
bool IsXmlBooleanString(const std::string& text);
// The empty text or a date in storage form (dddd-dd-dd, ten characters).
bool IsXmlDateString(const std::string& text);
// "--" or "//" once trimmed and stripped of spaces: a date left blank by the writer.
bool IsXmlDateStringEquivalentToEmpty(const std::string& text);
