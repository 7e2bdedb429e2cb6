// ValidationFieldChecks.cpp
//
// What missing, malformed and invalid mean for texts, e-mail addresses, phone
// numbers, pick-list values, numbers, dates and CAS registry numbers, and the
// appending of findings to a problem list.
#include "validation/ValidationFieldChecks.h"

#include <cmath>
#include <cstdlib>

#include "util/ApplicationState.h"
#include "util/Dates.h"
#include "util/DomainChecks.h"
#include "util/GenericTreeElement.h"
#include "util/NumberText.h"
#include "util/TextCompare.h"
#include "util/TextHelpers.h"

namespace {

enum class Finding { kMissing, kMalformed, kInvalid };

// For a malformed finding, req 3 (kRequired|kWarningLevel) gives MALFORMED_VALUE_WARNING and req 1
// gives MALFORMED_VALUE_ERROR.
DatabaseRecord::ValidationFlags FlagsFor(Finding finding, ValidationFieldChecks::RequirementFlags req)
{
    const bool warning = (req & ValidationFieldChecks::kWarningLevel) != 0;
    switch (finding) {
    case Finding::kMissing:
        return warning ? DatabaseRecord::MISSING_VALUE_WARNING : DatabaseRecord::MISSING_VALUE_ERROR;
    case Finding::kMalformed:
        return warning ? DatabaseRecord::MALFORMED_VALUE_WARNING : DatabaseRecord::MALFORMED_VALUE_ERROR;
    case Finding::kInvalid:
        // Breaks to the return below, which also handles any value not named in the switch.
        break;
    }
    return warning ? DatabaseRecord::INVALID_VALUE_WARNING : DatabaseRecord::INVALID_VALUE_ERROR;
}

// Every check ends by clearing what the rule set on the template for this
// one finding, so that it never leaks into the next check.
void ResetTemplate(DatabaseRecord::ValidationProblem& problem)
{
    problem.specialType = VPST_NONE;
    problem.customText.clear();
}

void Report(std::vector<DatabaseRecord::ValidationProblem>& problems, ValidationFieldChecks::RequirementFlags req,
            DatabaseRecord::ValidationProblem& problem, Finding finding)
{
    // Findings from these helpers are always appended at the back of the list.
    ValidationFieldChecks::AddValidationProblem(problems, problem, FlagsFor(finding, req), false);
}

bool IsRequired(ValidationFieldChecks::RequirementFlags req)
{
    return (req & ValidationFieldChecks::kRequired) != 0;
}

// Shared opening of the text checks: an empty value is missing when required
// and otherwise accepted. Returns true when the caller should go on.
bool ValueIsPresent(std::vector<DatabaseRecord::ValidationProblem>& problems,
                    ValidationFieldChecks::RequirementFlags req, DatabaseRecord::ValidationProblem& problem,
                    const std::string& value)
{
    // A value that is only whitespace counts as empty.
    if (!StringIsEmptyOrWhitespace(value))
        return true;
    if (IsRequired(req))
        Report(problems, req, problem, Finding::kMissing);
    // The template is reset even when an optional value is empty and nothing was reported, so what
    // the rule set on it does not carry over to the next check.
    ResetTemplate(problem);
    return false;
}

}  // namespace

void ValidationFieldChecks::AddValidationProblem(std::vector<ValidationProblem>& problems, ValidationProblem& problem,
                                                 ValidationFlags flags, bool atFront)
{
    // The flags are set before the copy so that the copy carries them. The template keeps these
    // flags afterwards, because ResetTemplate clears only specialType and customText.
    problem.flags = flags;
    if (atFront)
        problems.insert(problems.begin(), problem);
    else
        problems.push_back(problem);
    ResetTemplate(problem);
}

DatabaseRecord::ValidationFlags
ValidationFieldChecks::GetCombinedValidationFlags(const std::vector<ValidationProblem>& problems)
{
    ValidationFlags combined = 0;
    for (const ValidationProblem& problem : problems)
        combined |= problem.flags;
    return combined;
}

uint32_t ValidationFieldChecks::StoredValidationFlags(ValidationFlags combined)
{
    uint32_t stored = 0;
    // Only the three warning kinds count: the orphan-contact bit is not a
    // finding of its own.
    if (combined & 0x7)
        stored |= DatabaseRecord::INVALID_VALUE_WARNING;
    if (combined & 0xFF00)
        stored |= DatabaseRecord::INVALID_VALUE_ERROR;
    return stored;
}

void ValidationFieldChecks::GetValidationProblemsAsJson(const std::vector<ValidationProblem>& problems,
                                                        GenericTreeElement& out)
{
    // Replaces whatever out held. An empty list gives an empty array.
    out = GenericTreeElement(GENERIC_TREE_ARRAY);
    for (const ValidationProblem& problem : problems) {
        GenericTreeElement item;
        problem.GetAsJson(item);
        out.PushArrayElement(item);
    }
}

void ValidationFieldChecks::GetMiniListRecordIdOrderAsJson(const ChildRecordOrder& childOrder, GenericTreeElement& out)
{
    out = GenericTreeElement(GENERIC_TREE_OBJECT);
    // Each key of the child order becomes a property whose array lists that entry's record ids.
    for (const auto& entry : childOrder) {
        GenericTreeElement ids(GENERIC_TREE_ARRAY);
        ids.SetFromStringArray(entry.second);
        out.SetObjectPropertyE(entry.first, ids);
    }
}

void ValidationFieldChecks::AddValidationProblemsForString(std::vector<ValidationProblem>& problems,
                                                           RequirementFlags req, ValidationProblem& problem,
                                                           const std::string& value)
{
    // Plain text is checked only for emptiness.
    if (ValueIsPresent(problems, req, problem, value))
        ResetTemplate(problem);
}

void ValidationFieldChecks::AddValidationProblemsForEmailString(std::vector<ValidationProblem>& problems,
                                                                RequirementFlags req, ValidationProblem& problem,
                                                                const std::string& value)
{
    if (!ValueIsPresent(problems, req, problem, value))
        return;
    if (!StringLooksLikeEmailAddress(value))
        Report(problems, req, problem, Finding::kMalformed);
    ResetTemplate(problem);
}

void ValidationFieldChecks::AddValidationProblemsForPhoneNumberString(std::vector<ValidationProblem>& problems,
                                                                      RequirementFlags req, ValidationProblem& problem,
                                                                      const std::string& value, const char* country)
{
    if (!ValueIsPresent(problems, req, problem, value))
        return;
    // A null country, or any country other than exactly "USA", is checked with the international
    // rule.
    const bool usa = country && std::string(country) == "USA";
    const bool wellFormed = usa ? StringLooksLikeUsPhoneNumber(value) : StringLooksLikeInternationalPhoneNumber(value);
    if (!wellFormed)
        Report(problems, req, problem, Finding::kMalformed);
    ResetTemplate(problem);
}

void ValidationFieldChecks::AddValidationProblemsForStringValues(std::vector<ValidationProblem>& problems,
                                                                 RequirementFlags req, ValidationProblem& problem,
                                                                 const std::string& value,
                                                                 const std::vector<std::string>& allowed)
{
    if (!ValueIsPresent(problems, req, problem, value))
        return;
    if (!VectorContainsStringFast(&allowed, &value, false))
        Report(problems, req, problem, Finding::kInvalid);
    ResetTemplate(problem);
}

void ValidationFieldChecks::AddValidationProblemsForNumericString(std::vector<ValidationProblem>& problems,
                                                                  RequirementFlags req, ValidationProblem& problem,
                                                                  const std::string& value, double min, double max,
                                                                  bool allowDecimal)
{
    if (!ValueIsPresent(problems, req, problem, value))
        return;
    // Malformed and invalid findings exclude each other: the range is tested only on text that
    // parses as a number.
    const bool numeric = allowDecimal ? IsDecimalString(value, true) : IsIntegerString(value, true, false, 19);
    if (!numeric) {
        Report(problems, req, problem, Finding::kMalformed);
    } else {
        const double number = std::strtod(value.c_str(), nullptr);
        // The bounds are inclusive. With min 0 and max 100, "150" is invalid, "100" passes, and
        // "12a" is malformed.
        if (number < min || number > max)
            Report(problems, req, problem, Finding::kInvalid);
    }
    ResetTemplate(problem);
}

void ValidationFieldChecks::AddValidationProblemsForNumber(std::vector<ValidationProblem>& problems,
                                                           RequirementFlags req, ValidationProblem& problem,
                                                           double value, double min, double max, bool allowDecimal)
{
    // The non-integer test comes first. The empty value -1000000.0 is a whole number, so when
    // decimals are not allowed it still reaches the missing branch below.
    if (!allowDecimal && !(std::floor(value) == value)) {
        Report(problems, req, problem, Finding::kMalformed);
    } else if (value == EMPTY_NUMERIC_VALUE) {
        if (IsRequired(req))
            Report(problems, req, problem, Finding::kMissing);
    } else if (value < min || value > max) {
        // The custom text is set before Report so that the appended copy carries it;
        // AddValidationProblem then clears it from the template.
        if (problem.fieldName == "latitude")
            problem.customText = "<b>Latitude</b> values must be between -90 and 90.";
        else if (problem.fieldName == "longitude")
            problem.customText = "<b>Longitude</b> values must be between -180 and 180.";
        Report(problems, req, problem, Finding::kInvalid);
    }
    ResetTemplate(problem);
}

void ValidationFieldChecks::AddValidationProblemsForDate(std::vector<ValidationProblem>& problems, RequirementFlags req,
                                                         ValidationProblem& problem, const std::string& value,
                                                         bool notAfterReportingYear)
{
    if (!ValueIsPresent(problems, req, problem, value))
        return;
    // After the format check, dates are compared as text with "1900-01-01". The year test reads
    // the leading number of the value, so "2031-05-01" is compared as 2031 against the reporting
    // year.
    if (!IsDateInStorageFormat(value, nullptr))
        Report(problems, req, problem, Finding::kMalformed);
    else if (value.compare("1900-01-01") < 0)
        Report(problems, req, problem, Finding::kInvalid);
    else if (notAfterReportingYear && my_atoi(value.c_str()) > GetApplicationState().DataReportingYear())
        Report(problems, req, problem, Finding::kInvalid);
    ResetTemplate(problem);
}

void ValidationFieldChecks::AddValidationProblemForCasNumber(std::vector<ValidationProblem>& problems,
                                                             ValidationProblem& problem, const std::string& value)
{
    // Hyphens are skipped wherever they appear and only digits are counted. Any other character,
    // including a space, reports invalid characters and returns at once; the template is already
    // reset by AddValidationProblem.
    int digits = 0;
    for (const char c : value) {
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c != '-') {
            problem.specialType = VPST_CAS_NUMBER_HAS_INVALID_CHARACTERS;
            AddValidationProblem(problems, problem, DatabaseRecord::MALFORMED_VALUE_ERROR, false);
            return;
        }
    }
    uint32_t finding = VPST_NONE;
    // Only 5 to 10 digits go on to the checksum test. For example, "50-00-0" has 5 digits and is
    // checksummed, while an empty value has 0 digits and is too short.
    if (digits <= 4)
        finding = VPST_CAS_NUMBER_HAS_TOO_FEW_DIGITS;
    else if (digits >= 11)
        finding = VPST_CAS_NUMBER_HAS_TOO_MANY_DIGITS;
    else if (!CasNumberChecksumIsCorrect(value))
        finding = VPST_CAS_NUMBER_CHECKSUM_INCORRECT;
    if (finding != VPST_NONE) {
        problem.specialType = finding;
        AddValidationProblem(problems, problem, DatabaseRecord::MALFORMED_VALUE_ERROR, false);
    }
    // Resets the template even when no finding was added, as every check does.
    ResetTemplate(problem);
}
