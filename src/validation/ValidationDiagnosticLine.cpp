// ValidationDiagnosticLine.cpp
//
// Formatting one problem as a line of the detailed validation diagnostic.
#include "validation/ValidationDiagnosticLine.h"

#include <utility>

#include "util/ChunkedFile.h"
#include "validation/ValidationProblemTypes.h"

std::string ValidationFlagNames(DatabaseRecord::ValidationFlags flags)
{
    // The order of this table is the order of the joined names: warnings first, then errors. Bits
    // that are not in the table add no name.
    static const std::pair<DatabaseRecord::ValidationFlags, const char*> kNames[] = {
        {DatabaseRecord::MISSING_VALUE_WARNING, "MISSING_VALUE_WARNING"},
        {DatabaseRecord::MALFORMED_VALUE_WARNING, "MALFORMED_VALUE_WARNING"},
        {DatabaseRecord::INVALID_VALUE_WARNING, "INVALID_VALUE_WARNING"},
        {DatabaseRecord::ORPHAN_CONTACT_WARNING, "ORPHAN_CONTACT_WARNING"},
        {DatabaseRecord::MISSING_VALUE_ERROR, "MISSING_VALUE_ERROR"},
        {DatabaseRecord::MALFORMED_VALUE_ERROR, "MALFORMED_VALUE_ERROR"},
        {DatabaseRecord::INVALID_VALUE_ERROR, "INVALID_VALUE_ERROR"},
    };
    std::string names;
    for (const auto& entry : kNames) {
        if (!(flags & entry.first))
            continue;
        if (!names.empty())
            names += "+";
        names += entry.second;
    }
    // Flags with none of the seven bits, including 0, give "VALID".
    return names.empty() ? "VALID" : names;
}

std::string FormatValidationProblemLine(const std::string& recordId, const DatabaseRecord::ValidationProblem& problem)
{
    // A special type with no registered name is written as its number, followed by a note, so the
    // line is still produced.
    const char* typeName = GetValidationSpecialProblemTypeName(static_cast<int32_t>(problem.specialType));
    const std::string specialType = typeName ? typeName
                                             : std::to_string(problem.specialType) +
            " (could not find id string for this validation special problem type value)";
    // These fields are in the same order as the header written by
    // ValidateDatabaseDetailedDiagnostic.
    const std::string fields[] = {
        recordId,
        problem.module,
        std::to_string(problem.moduleItemIndex),
        problem.moduleItemName,
        problem.submodule,
        std::to_string(problem.submoduleItemIndex),
        problem.submoduleItemName,
        problem.fieldName,
        ValidationFlagNames(problem.flags),
        specialType,
    };
    std::string joined;
    for (const std::string& field : fields) {
        // Comparing addresses rather than text puts a comma before every field but the first, even
        // when a later field has the same text as the first.
        if (&field != &fields[0])
            joined += ",";
        joined += field;
    }
    // Each problem stays on one line of the file.
    std::string line;
    // Each line feed becomes two characters, so the line can grow past this reserve.
    line.reserve(joined.size() + 1);
    // For example, "a\r\nb" becomes the text a, backslash, n, b: the carriage return is dropped
    // and the line feed is escaped.
    for (const char ch : joined) {
        if (ch == '\r')
            continue;
        if (ch == '\n')
            line += "\\n";
        else
            line += ch;
    }
    line += '\n';
    return line;
}

std::string DumpValidationProblem(TextFileObject& file, const std::string& recordId,
                                  const DatabaseRecord::ValidationProblem& problem)
{
    std::string line = FormatValidationProblemLine(recordId, problem);
    return file.WriteEntireFile(line);
}
