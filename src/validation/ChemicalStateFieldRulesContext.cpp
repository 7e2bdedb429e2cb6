// ChemicalStateFieldRulesContext.cpp
//
// The facts and finding reports shared by the per-state rules of a
// chemical's state fields.
#include "validation/ChemicalStateFieldRulesContext.h"

#include "records/EpcraChemical.h"

// Every member is a reference to the caller's objects, so the chemical, the problem list, the
// template and the state must outlive this context. The column reader is built over the chemical's
// stateFieldsChemicals.
ChemicalStateFieldRulesContext::ChemicalStateFieldRulesContext(const EpcraChemical& chemical,
                                                               std::vector<ValidationProblem>& problems,
                                                               ValidationProblem& problem, const std::string& state)
    : StateFieldColumns(chemical.stateFieldsChemicals), _chemical(chemical), _problems(problems), _problem(problem),
      _state(state)
{}

bool ChemicalStateFieldRulesContext::AnyBoolChecked(int last) const
{
    // Columns are numbered from 1, and `last` is included. A `last` of 0 or less never enters the
    // loop and returns false. Only a value of exactly 1 counts as checked.
    for (int number = 1; number <= last; ++number)
        if (Bool(number) == 1)
            return true;
    return false;
}

void ChemicalStateFieldRulesContext::Report(const std::string& fieldName, uint32_t specialType,
                                            DatabaseRecord::ValidationFlags flags)
{
    _problem.fieldName = fieldName;
    _problem.specialType = specialType;
    // The flags go only to this appended problem. The field name and special type set above stay
    // on the template.
    ValidationFieldChecks::AddValidationProblem(_problems, _problem, flags);
}

void ChemicalStateFieldRulesContext::CheckText(int number, RequirementFlags req)
{
    // Each check sets only the field name. The special type stays as the most recent Report left
    // it, so a check after Report(…, X, …) carries X.
    _problem.fieldName = ColumnName("text", number);
    ValidationFieldChecks::AddValidationProblemsForString(_problems, req, _problem, Text(number));
}

void ChemicalStateFieldRulesContext::CheckPickList(int number, RequirementFlags req,
                                                   const std::vector<std::string>& allowed)
{
    _problem.fieldName = ColumnName("text", number);
    ValidationFieldChecks::AddValidationProblemsForStringValues(_problems, req, _problem, Text(number), allowed);
}

void ChemicalStateFieldRulesContext::CheckBoolAsNumber(int number, RequirementFlags req)
{
    _problem.fieldName = ColumnName("bool", number);
    // A yes/no column is checked as a whole number from 0 to 1, because decimals are disallowed.
    ValidationFieldChecks::AddValidationProblemsForNumber(_problems, req, _problem, Bool(number), 0, 1, false);
}

void ChemicalStateFieldRulesContext::CheckNumber(int number, RequirementFlags req, double min, double max,
                                                 bool allowDecimal)
{
    _problem.fieldName = ColumnName("number", number);
    ValidationFieldChecks::AddValidationProblemsForNumber(_problems, req, _problem, Number(number), min, max,
                                                          allowDecimal);
}

void ChemicalStateFieldRulesContext::CheckDate(int number, RequirementFlags req, bool notAfterReportingYear)
{
    _problem.fieldName = ColumnName("date", number);
    // The reporting-year limit is passed through as the caller gave it. The date rule itself sits
    // in ValidationFieldChecks.
    ValidationFieldChecks::AddValidationProblemsForDate(_problems, req, _problem, Date(number),
                                                        notAfterReportingYear);
}
