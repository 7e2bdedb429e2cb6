// ChemicalStateFieldRulesContext.h
//
// What one run of a chemical's state-field rules works on: the chemical, its
// state-field columns by their number, the state it is reported in, and the
// two ways a rule reports a finding (a field check or a problem of its own).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/DatabaseRecord.h"
#include "validation/StateFieldColumns.h"
#include "validation/ValidationFieldChecks.h"

class EpcraChemical;

class ChemicalStateFieldRulesContext : public StateFieldColumns {
public:
    using ValidationProblem = DatabaseRecord::ValidationProblem;
    using RequirementFlags = ValidationFieldChecks::RequirementFlags;

    ChemicalStateFieldRulesContext(const EpcraChemical& chemical, std::vector<ValidationProblem>& problems,
                                   ValidationProblem& problem, const std::string& state);

    // True when any yes/no column from 1 to `last` is checked (1).
    bool AnyBoolChecked(int last) const;

    const EpcraChemical& Chemical() const { return _chemical; }
    // The state as the caller gave it; the NEC rules compare it as is.
    const std::string& State() const { return _state; }

    // Appends a copy of the template with this field name, special type and
    // flags. The template keeps the field name and special type afterwards,
    // so a later field check carries them as it always has.
    void Report(const std::string& fieldName, uint32_t specialType, DatabaseRecord::ValidationFlags flags);

    // Field checks on one column, under the column's name.
    void CheckText(int number, RequirementFlags req);
    void CheckPickList(int number, RequirementFlags req, const std::vector<std::string>& allowed);
    void CheckBoolAsNumber(int number, RequirementFlags req);
    void CheckNumber(int number, RequirementFlags req, double min, double max, bool allowDecimal);
    void CheckDate(int number, RequirementFlags req, bool notAfterReportingYear);

private:
    const EpcraChemical& _chemical;
    std::vector<ValidationProblem>& _problems;
    ValidationProblem& _problem;
    const std::string& _state;
};
