// ExportXmlLines.cpp
//
// The line writers of the XML submission file: every line is one opening
// tag, one closing tag or one leaf element, indented with tabs by the export
// depth. Values from users and imports are made UTF-8 and escaped here, so no
// record writer touches the file directly.
#include "records/DatabaseRecord.h"

#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "export/ExportFiles.h"
#include "util/Escaping.h"
#include "util/Log.h"
#include "util/TextEncodings.h"

int gExportIndentLevel = 0;

namespace {

bool WritesXml(const ExportFiles& files)
{
    return files.fileType == "xml" && files.xmlFile.file != nullptr;
}

// Writes the indentation, the parts and a line feed in one write. The buffer
// is reused from line to line: a large export writes millions of lines, and
// one allocation per line would cost more than the writing. The file is
// written by one thread at a time, so the write skips the stream's lock.
void EmitLine(ExportFiles& files, std::initializer_list<std::string_view> parts)
{
    static std::string line;
    line.assign(static_cast<size_t>(std::max(gExportIndentLevel, 0)), '\t');
    for (std::string_view part : parts)
        line.append(part.data(), part.size());
    line += '\n';
    fwrite_unlocked(line.data(), 1, line.size(), files.xmlFile.file);
}

bool NeedsEscaping(const std::string& value)
{
    for (unsigned char c : value)
        if (c == '&' || c == '<' || c >= 128 || (c < 32 && c != '\t' && c != '\n' && c != '\r'))
            return true;
    return false;
}

void ConvertAndEscape(std::string& value)
{
    // Most values are plain text that neither step would change.
    if (!NeedsEscaping(value))
        return;
    ConvertToUtf8(&value, false);
    XmlEncodeTextString(value);
}

// The parts of an attribute, ` name="value"`, for EmitLine; none when made
// without a name.
struct AttributeParts {
    AttributeParts() = default;
    AttributeParts(std::string_view attributeName, std::string_view attributeValue)
        : space(" "), name(attributeName), open("=\""), value(attributeValue), close("\"")
    {}
    std::string_view space, name, open, value, close;
};

AttributeParts OptionalAttribute(const char* name, const char* value)
{
    return name && value ? AttributeParts(name, value) : AttributeParts();
}

}  // namespace

std::string DatabaseRecord::EscapeXmlAttributeValue(std::string value, bool convert)
{
    // Plain text, the most common value, is its own escaped form.
    if (!NeedsEscaping(value) && value.find('"') == std::string::npos)
        return value;
    if (convert)
        ConvertToUtf8(&value, false);
    XmlEncodeTextString(value);
    // A double quote would end the attribute early and leave the file
    // malformed; element text keeps its quotes as they are.
    std::string escaped;
    escaped.reserve(value.size());
    for (char c : value) {
        if (c == '"')
            escaped += "&quot;";
        else
            escaped += c;
    }
    return escaped;
}

void DatabaseRecord::AddExportXmlTaggedLineOpenerP(ExportFiles& files, const char* tag, const char* name1,
                                                   const char* value1, const char* name2, const char* value2)
{
    if (!WritesXml(files)) {
        ++gExportIndentLevel;
        return;
    }
    const AttributeParts first = OptionalAttribute(name1, value1);
    const AttributeParts second = OptionalAttribute(name2, value2);
    EmitLine(files, {"<", tag ? tag : "", first.space, first.name, first.open, first.value, first.close, second.space,
                     second.name, second.open, second.value, second.close, ">"});
    ++gExportIndentLevel;
}

void DatabaseRecord::AddExportXmlTaggedLineOpener(ExportFiles& files, const std::string& tag)
{
    AddExportXmlTaggedLineOpenerP(files, tag.c_str(), nullptr, nullptr, nullptr, nullptr);
}

void DatabaseRecord::AddExportXmlTaggedLineOpener(ExportFiles& files, const std::string& tag, const std::string& name,
                                                  const std::string& value)
{
    const std::string escaped = EscapeXmlAttributeValue(value, true);
    AddExportXmlTaggedLineOpenerP(files, tag.c_str(), name.c_str(), escaped.c_str(), nullptr, nullptr);
}

void DatabaseRecord::AddExportXmlTaggedLineOpener(ExportFiles& files, const std::string& tag, const std::string& name1,
                                                  const std::string& value1, const std::string& name2,
                                                  const std::string& value2)
{
    const std::string escaped1 = EscapeXmlAttributeValue(value1, true);
    const std::string escaped2 = EscapeXmlAttributeValue(value2, true);
    AddExportXmlTaggedLineOpenerP(files, tag.c_str(), name1.c_str(), escaped1.c_str(), name2.c_str(), escaped2.c_str());
}

void DatabaseRecord::AddExportXmlTaggedLineCloser(ExportFiles& files, const std::string& tag)
{
    if (gExportIndentLevel <= 0)
        PrintError("bad XML indent");
    else
        --gExportIndentLevel;
    if (!WritesXml(files))
        return;
    EmitLine(files, {"</", tag, ">"});
}

void DatabaseRecord::AddExportXmlTaggedLine(ExportFiles& files, const std::string& tag, std::string& value)
{
    if (!WritesXml(files))
        return;
    ConvertAndEscape(value);
    EmitLine(files, {"<", tag, ">", value, "</", tag, ">"});
}

void DatabaseRecord::AddExportXmlTaggedLine(ExportFiles& files, const std::string& tag, const std::string& name,
                                            const std::string& attribute, std::string& value)
{
    if (!WritesXml(files))
        return;
    ConvertAndEscape(value);
    const std::string escaped = EscapeXmlAttributeValue(attribute, true);
    const AttributeParts parts(name, escaped);
    EmitLine(files, {"<", tag, parts.space, parts.name, parts.open, parts.value, parts.close, ">", value, "</", tag,
                     ">"});
}

void DatabaseRecord::AddExportXmlTaggedLineCopy(ExportFiles& files, const std::string& tag, const std::string& value)
{
    std::string copy = value;
    AddExportXmlTaggedLine(files, tag, copy);
}

void DatabaseRecord::AddExportXmlTaggedLineCopy(ExportFiles& files, const std::string& tag, const std::string& name,
                                                const std::string& attribute, const std::string& value)
{
    std::string copy = value;
    AddExportXmlTaggedLine(files, tag, name, attribute, copy);
}

void DatabaseRecord::AddExportXmlTaggedLineNC(ExportFiles& files, const std::string& tag, const std::string& value)
{
    if (!WritesXml(files))
        return;
    EmitLine(files, {"<", tag, ">", value, "</", tag, ">"});
}
