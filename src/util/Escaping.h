// Escaping.h
//
// Turns a text value into the form one output format needs: XML markup and
// element text, the body of a JSON string, one CSV field, one MER field;
// and tells whether a name may stand unquoted in SQL text.
// All work on bytes (normally UTF-8) and never fail.
#pragma once

#include <string>

// Escapes & " ' < > for values placed in XML or HTML markup (in place).
void XmlEncodeString(std::string& text);
// Element text of an XML file: characters XML 1.0 forbids become ".", then & and < are escaped (in place).
void XmlEncodeTextString(std::string& text);
// The body of a JSON string value, without the surrounding quotes.
std::string JsonEncodeString(const std::string& text);
// One CSV field: quoted (quotes doubled) only when it holds a quote, comma, CR or LF.
std::string GetEscapedCsvString(const std::string& text);
// One MER field: always quoted, CR dropped and LF turned into a vertical tab.
std::string GetEscapedMerString(const std::string& text);
// True for a non-empty run of ASCII letters, digits and underscores: a name
// (of a column or an attached database) that may stand unquoted in SQL text.
bool IsPlainIdentifier(const std::string& name);
