// ValidationFieldChecks.h
//
// The shared field checks of the validation rules and the helpers that append,
// combine and write validation problems. They depend on no record, so they are
// static; DatabaseValidatedRecord inherits them, and the rules of the facility,
// chemical and contact classes call them unqualified.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "records/DatabaseRecord.h"
#include "validation/ValidationProblemTypes.h"

class GenericTreeElement;

class ValidationFieldChecks {
public:
    using ValidationProblem = DatabaseRecord::ValidationProblem;
    using ValidationFlags = DatabaseRecord::ValidationFlags;

    // Bits passed to the checks: kRequired reports an empty value as missing;
    // kWarningLevel reports 1/2/4 instead of 256/512/1024.
    using RequirementFlags = uint32_t;
    static constexpr RequirementFlags kOptional = 0;
    static constexpr RequirementFlags kRequired = 1;
    static constexpr RequirementFlags kWarningLevel = 2;

    // Sets problem.flags, inserts a copy at the front or appends it, then
    // resets the template's specialType to 0 and empties its customText.
    static void AddValidationProblem(std::vector<ValidationProblem>& problems, ValidationProblem& problem,
                                     ValidationFlags flags, bool atFront = false);
    // Bitwise OR of every problem's flags; 0 for an empty list.
    static ValidationFlags GetCombinedValidationFlags(const std::vector<ValidationProblem>& problems);
    // The value stored in a row's "validationFlags" for combined flags: 4 for
    // any bit of 0x7, plus 1024 for any bit of 0xFF00.
    static uint32_t StoredValidationFlags(ValidationFlags combined);

    static void GetValidationProblemsAsJson(const std::vector<ValidationProblem>& problems, GenericTreeElement& out);
    static void GetMiniListRecordIdOrderAsJson(const ChildRecordOrder& childOrder, GenericTreeElement& out);

    // Each check appends at most one problem (a copy of the template) and,
    // found or not, leaves the template with specialType 0 and customText "".
    static void AddValidationProblemsForString(std::vector<ValidationProblem>& problems, RequirementFlags req,
                                               ValidationProblem& problem, const std::string& value);
    static void AddValidationProblemsForEmailString(std::vector<ValidationProblem>& problems, RequirementFlags req,
                                                    ValidationProblem& problem, const std::string& value);
    static void AddValidationProblemsForPhoneNumberString(std::vector<ValidationProblem>& problems,
                                                          RequirementFlags req, ValidationProblem& problem,
                                                          const std::string& value, const char* country);
    // Allowed values are compared ignoring ASCII letter case.
    static void AddValidationProblemsForStringValues(std::vector<ValidationProblem>& problems, RequirementFlags req,
                                                     ValidationProblem& problem, const std::string& value,
                                                     const std::vector<std::string>& allowed);
    static void AddValidationProblemsForNumericString(std::vector<ValidationProblem>& problems, RequirementFlags req,
                                                      ValidationProblem& problem, const std::string& value, double min,
                                                      double max, bool allowDecimal);
    // -1000000.0 is the empty number.
    static void AddValidationProblemsForNumber(std::vector<ValidationProblem>& problems, RequirementFlags req,
                                               ValidationProblem& problem, double value, double min, double max,
                                               bool allowDecimal);
    static void AddValidationProblemsForDate(std::vector<ValidationProblem>& problems, RequirementFlags req,
                                             ValidationProblem& problem, const std::string& value,
                                             bool notAfterReportingYear);
    // Always error level (512) with special type 201-204; empty is too short.
    static void AddValidationProblemForCasNumber(std::vector<ValidationProblem>& problems, ValidationProblem& problem,
                                                 const std::string& value);

    // Checks one value typed for many records at once; `normalized` is the
    // value, or its rewritten coordinate or date form when that is valid.
    static bool IsMultiEditFieldValueValid(const std::string& module, const std::string& field,
                                           const std::string& state, const std::string& value, std::string& normalized);
};
