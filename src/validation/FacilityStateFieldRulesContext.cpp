// FacilityStateFieldRulesContext.cpp
//
// The facts and finding reports shared by the per-state rules of a
// facility's state fields.
#include "validation/FacilityStateFieldRulesContext.h"

#include "records/EpcraFacility.h"
#include "util/TextCompare.h"

// The context keeps references to the facility, problem list, template and facts rather than
// copies, so all four must outlive it; the column readers come from the facility's
// stateFieldsFacilities record.
FacilityStateFieldRulesContext::FacilityStateFieldRulesContext(const EpcraFacility& facility,
                                                               std::vector<ValidationProblem>& problems,
                                                               ValidationProblem& problem,
                                                               const FacilityStateFieldFacts& facts)
    : StateFieldColumns(facility.stateFieldsFacilities), _facility(facility), _problems(problems), _problem(problem),
      _facts(facts)
{}

// Compares the numbered text column with `value` ignoring case, so a stored "yes" matches "YES".
bool FacilityStateFieldRulesContext::TextEquals(int number, const char* value) const
{
    return StringsAreEqualCaseInsensitive(Text(number), value);
}

// Every report goes through here first and overwrites both fields on the caller's shared template,
// so no problem carries the previous rule's field name or special type; the last field name stays
// set on the template after the run.
void FacilityStateFieldRulesContext::PrepareTemplate(const std::string& fieldName, uint32_t specialType)
{
    _problem.fieldName = fieldName;
    _problem.specialType = specialType;
}

void FacilityStateFieldRulesContext::AddProblem(const std::string& fieldName, DatabaseRecord::ValidationFlags flags,
                                                uint32_t specialType)
{
    PrepareTemplate(fieldName, specialType);
    ValidationFieldChecks::AddValidationProblem(_problems, _problem, flags, false);
}

// An empty special type here clears any preset left by an earlier pick-list or date check.
void FacilityStateFieldRulesContext::CheckText(int number, RequirementFlags req)
{
    PrepareTemplate(ColumnName("text", number), 0);
    ValidationFieldChecks::AddValidationProblemsForString(_problems, req, _problem, Text(number));
}

// Email columns are stored as text columns, so they share the "text" column name.
void FacilityStateFieldRulesContext::CheckEmail(int number, RequirementFlags req)
{
    PrepareTemplate(ColumnName("text", number), 0);
    ValidationFieldChecks::AddValidationProblemsForEmailString(_problems, req, _problem, Text(number));
}

void FacilityStateFieldRulesContext::CheckPickList(int number, RequirementFlags req,
                                                   const std::vector<std::string>& allowed, uint32_t preset)
{
    // The preset is set before the check runs so every problem the check appends carries it.
    PrepareTemplate(ColumnName("text", number), preset);
    ValidationFieldChecks::AddValidationProblemsForStringValues(_problems, req, _problem, Text(number), allowed);
}

void FacilityStateFieldRulesContext::CheckBoolAsNumber(int number, RequirementFlags req)
{
    PrepareTemplate(ColumnName("bool", number), 0);
    // The yes/no column is checked as a number in the range 0 to 1, so an unanswered value fails
    // the range rather than being treated as "no".
    ValidationFieldChecks::AddValidationProblemsForNumber(_problems, req, _problem, Bool(number), 0, 1, false);
}

void FacilityStateFieldRulesContext::CheckNumber(int number, RequirementFlags req, double min, double max)
{
    PrepareTemplate(ColumnName("number", number), 0);
    ValidationFieldChecks::AddValidationProblemsForNumber(_problems, req, _problem, Number(number), min, max, false);
}

void FacilityStateFieldRulesContext::CheckDate(int number, RequirementFlags req, bool notAfterReportingYear,
                                               uint32_t preset)
{
    PrepareTemplate(ColumnName("date", number), preset);
    ValidationFieldChecks::AddValidationProblemsForDate(_problems, req, _problem, Date(number), notAfterReportingYear);
}
