// FacilityStateFieldRulesContext.cpp
//
// Column access and finding reports shared by the per-state rules of a
// facility's state fields.
#include "validation/FacilityStateFieldRulesContext.h"

#include <cstdio>

#include "records/EpcraFacility.h"
#include "util/TextCompare.h"
#include "util/TextHelpers.h"

FacilityStateFieldRulesContext::FacilityStateFieldRulesContext(const EpcraFacility& facility,
                                                               std::vector<ValidationProblem>& problems,
                                                               ValidationProblem& problem,
                                                               const FacilityStateFieldFacts& facts)
    : _facility(facility), _fields(facility.stateFieldsFacilities), _problems(problems), _problem(problem),
      _facts(facts)
{}

const std::string& FacilityStateFieldRulesContext::Text(int number) const
{
    return _fields.textValues.at(number - 1);
}

int8_t FacilityStateFieldRulesContext::Bool(int number) const
{
    return _fields.boolValues.at(number - 1);
}

double FacilityStateFieldRulesContext::Number(int number) const
{
    return _fields.numberValues.at(number - 1);
}

const std::string& FacilityStateFieldRulesContext::Date(int number) const
{
    return _fields.dateValues.at(number - 1);
}

bool FacilityStateFieldRulesContext::TextIsEmpty(int number) const
{
    return StringIsEmptyOrWhitespace(Text(number));
}

bool FacilityStateFieldRulesContext::TextEquals(int number, const char* value) const
{
    return StringsAreEqualCaseInsensitive(Text(number), value);
}

std::string FacilityStateFieldRulesContext::ColumnName(const char* kind, int number)
{
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%02d", number);
    return std::string(kind) + suffix;
}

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

void FacilityStateFieldRulesContext::CheckText(int number, RequirementFlags req)
{
    PrepareTemplate(ColumnName("text", number), 0);
    ValidationFieldChecks::AddValidationProblemsForString(_problems, req, _problem, Text(number));
}

void FacilityStateFieldRulesContext::CheckEmail(int number, RequirementFlags req)
{
    PrepareTemplate(ColumnName("text", number), 0);
    ValidationFieldChecks::AddValidationProblemsForEmailString(_problems, req, _problem, Text(number));
}

void FacilityStateFieldRulesContext::CheckPickList(int number, RequirementFlags req,
                                                   const std::vector<std::string>& allowed, uint32_t preset)
{
    PrepareTemplate(ColumnName("text", number), preset);
    ValidationFieldChecks::AddValidationProblemsForStringValues(_problems, req, _problem, Text(number), allowed);
}

void FacilityStateFieldRulesContext::CheckBoolAsNumber(int number, RequirementFlags req)
{
    PrepareTemplate(ColumnName("bool", number), 0);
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
