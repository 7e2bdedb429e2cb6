// ValidationDiagnosticLine.h
//
// One line of the detailed validation diagnostic: a problem's place, its
// flag names joined by "+" ("VALID" for none) and its special-type name.
#pragma once

#include <string>

#include "records/DatabaseRecord.h"

class TextFileObject;

// "MISSING_VALUE_WARNING+MISSING_VALUE_ERROR" for 257; "VALID" for none of
// the seven named bits.
std::string ValidationFlagNames(DatabaseRecord::ValidationFlags flags);

// The ten comma-joined fields, carriage returns removed and line feeds
// written as "\n", ended by a line feed.
std::string FormatValidationProblemLine(const std::string& recordId, const DatabaseRecord::ValidationProblem& problem);

// Appends the problem's line to the file; "ok" or why it could not be written.
std::string DumpValidationProblem(TextFileObject& file, const std::string& recordId,
                                  const DatabaseRecord::ValidationProblem& problem);
