// StateRuleFaults.h
//
// Faults drawn from the state rules themselves, for tests that must cover
// every state with rules of its own without naming them: values a state's
// rules accept, found by trying each column's pick-list choices and common
// answer shapes against the rules, and single changes from those values
// sorted by what the rules then report (errors only, warnings only, both).
// A state added to the rule tables, or a new rule, is covered as it comes.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "records/EpcraFacility.h"
#include "util/TextHelpers.h"
#include "validation/FacilityStateFieldRules.h"

namespace state_rule_faults {

using Problem = DatabaseRecord::ValidationProblem;

enum class Finding { kNone, kErrors, kWarnings, kBoth };

inline Finding FindingOf(uint32_t combinedFlags)
{
    const bool error = (combinedFlags & 0xFF00) != 0;
    const bool warning = (combinedFlags & 0x00FF) != 0;
    if (error && warning)
        return Finding::kBoth;
    if (error)
        return Finding::kErrors;
    return warning ? Finding::kWarnings : Finding::kNone;
}

inline const char* NameOf(Finding finding)
{
    switch (finding) {
    case Finding::kNone:
        return "none";
    case Finding::kErrors:
        return "errors";
    case Finding::kWarnings:
        return "warnings";
    case Finding::kBoth:
        return "both";
    }
    return "?";
}

inline uint32_t CombinedFlags(const std::vector<Problem>& problems)
{
    uint32_t flags = 0;
    for (const Problem& problem : problems)
        flags |= problem.flags;
    return flags;
}

// One value given to a record: a state-field column ("text05", "bool01",
// "number02", "date01", in the text form of its kind; "" is the unset
// number) or one of the record's own fields that the state rules read.
struct ValueChange {
    std::string column;
    std::string value;
};
using Changes = std::vector<ValueChange>;

inline std::string Describe(const Changes& changes)
{
    std::string text;
    for (const ValueChange& change : changes)
        text += (text.empty() ? "" : ", ") + change.column + "='" + change.value + "'";
    return text.empty() ? "(no change)" : text;
}

// Sets one state-field column from its text form; false for no such column.
inline bool SetStateField(EpcraStateFields& fields, const std::string& column, const std::string& value)
{
    const struct {
        const char* kind;
    } kinds[] = {{"text"}, {"bool"}, {"number"}, {"date"}};
    for (const auto& kind : kinds) {
        const std::string prefix = kind.kind;
        if (column.compare(0, prefix.size(), prefix) != 0)
            continue;
        const int index = std::stoi(column.substr(prefix.size())) - 1;
        if (index < 0 || index >= EpcraStateFields::kValueCount)
            return false;
        if (prefix == "text")
            fields.textValues[index] = value;
        else if (prefix == "date")
            fields.dateValues[index] = value;
        else if (prefix == "bool")
            fields.boolValues[index] = static_cast<int8_t>(std::stoi(value));
        else
            fields.numberValues[index] = value.empty() ? EMPTY_NUMERIC_VALUE : std::stod(value);
        return true;
    }
    return false;
}

// The values tried in a column of a kind: the shapes of answers that forms
// ask for (and a few that no form accepts), then a text column's own choices
// (a number column's choices stand for the numbers tried).
inline std::vector<std::string> CandidateValues(const std::string& column, const std::vector<std::string>& choices)
{
    std::vector<std::string> values;
    if (column.compare(0, 4, "text") == 0) {
        values = {"",     "Yes",     "No",          "Acme",        "ann@example.com",    "ann@", "12345", "123456",
                  "0123", "1234567", "RN123456789", "CN123456789", "not a listed answer"};
        values.insert(values.end(), choices.begin(), choices.end());
    } else if (column.compare(0, 4, "bool") == 0)
        values = {"0", "1", "-1", "2"};
    else if (column.compare(0, 6, "number") == 0)
        values = {"", "0", "1", "2", "3", "-1", "200"};
    else if (column.compare(0, 4, "date") == 0)
        values = {"", "2024-03-01", "2020-01-01", "2099-12-31", "2024-02-30"};
    return values;
}

// The forty state-field columns, text01 to date10.
inline const std::vector<std::string>& StateFieldColumns()
{
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> names;
        for (const char* kind : {"text", "bool", "number", "date"})
            for (int i = 1; i <= EpcraStateFields::kValueCount; ++i)
                names.push_back(std::string(kind) + (i < 10 ? "0" : "") + std::to_string(i));
        return names;
    }();
    return columns;
}

// A column and the values tried in it for one state; `asked` when the
// state's form shows it (or it is one of the record's own fields).
struct Column {
    std::string name;
    std::vector<std::string> values;
    bool asked = true;
};

// The forty columns with the values tried in each, marked as the state's
// form (`order`) shows them.
template <class StateFields>
std::vector<Column> StateFieldColumnsOf(const std::string& state)
{
    std::vector<std::string> order;
    StateFields::GetStateFieldOrder(state, order);
    std::vector<Column> columns;
    for (const std::string& name : StateFieldColumns()) {
        std::vector<std::string> choices;
        StateFields::GetStateFieldChoices(state, name, choices);
        const bool asked = std::find(order.begin(), order.end(), name) != order.end();
        columns.push_back({name, CandidateValues(name, choices), asked});
    }
    return columns;
}

// What the facility's state-field rules read: the facility (its state
// fields, fee and section 302 answer) and how many attachments it has.
struct FacilitySubject {
    EpcraFacility facility;
    int attachments = 3;

    // Warnings that take two changes are looked for (the rules are quick).
    static constexpr bool kPairsForWarnings = true;

    static std::vector<Column> Columns(const std::string& state)
    {
        std::vector<Column> columns = StateFieldColumnsOf<EpcraStateFieldsFacilities>(state);
        columns.push_back({"feesTotal", {"", "-1", "0", "200", "150"}});
        columns.push_back({"attachments", {"3", "0"}});
        columns.push_back({"subjectToEmergencyPlanning302", {"1", "0"}});
        return columns;
    }

    void Apply(const ValueChange& change)
    {
        if (change.column == "feesTotal")
            facility.feesTotal = change.value.empty() ? EMPTY_NUMERIC_VALUE : std::stod(change.value);
        else if (change.column == "attachments")
            attachments = std::stoi(change.value);
        else if (change.column == "subjectToEmergencyPlanning302")
            facility.subjectToEmergencyPlanning302 = static_cast<int8_t>(std::stoi(change.value));
        else
            SetStateField(facility.stateFieldsFacilities, change.column, change.value);
    }

    std::vector<Problem> StateRuleProblems(const std::string& state) const { return Problems(state); }

    // The problems of the state's facility state-field rules alone.
    std::vector<Problem> Problems(const std::string& state) const
    {
        FacilityStateFieldFacts facts;
        facts.attachmentCount = attachments;
        std::vector<Problem> problems;
        Problem problem("facilities", "");
        ValidateFacilityStateFields(facility, problems, problem, state, facts);
        return problems;
    }
};

// What a chemical's rules read, its state fields included; its EHS and
// threshold answers change which state rules apply.
struct ChemicalSubject {
    EpcraChemical chemical;

    // A chemical's state rules give warnings from one change or not at all;
    // two changes are not tried (every try validates the whole chemical).
    static constexpr bool kPairsForWarnings = false;

    static std::vector<Column> Columns(const std::string& state)
    {
        std::vector<Column> columns = StateFieldColumnsOf<EpcraStateFieldsChemicals>(state);
        columns.push_back({"ehs", {"0", "1"}});
        columns.push_back({"belowReportingThresholds", {"0", "1"}});
        return columns;
    }

    void Apply(const ValueChange& change)
    {
        if (change.column == "ehs")
            chemical.ehs = static_cast<int8_t>(std::stoi(change.value));
        else if (change.column == "belowReportingThresholds")
            chemical.belowReportingThresholds = change.value == "1";
        else
            SetStateField(chemical.stateFieldsChemicals, change.column, change.value);
    }

    // Every problem of the chemical validated as one record, in the state.
    std::vector<Problem> Problems(const std::string& state) const
    {
        EpcraChemical validated = chemical;
        std::vector<Problem> problems;
        ChildRecordOrder order;
        validated.Validate(nullptr, problems, order, state.c_str(), true, true);
        return problems;
    }

    // Those of the state's chemical state-field rules.
    std::vector<Problem> StateRuleProblems(const std::string& state) const
    {
        std::vector<Problem> problems = Problems(state);
        problems.erase(std::remove_if(problems.begin(), problems.end(),
                                      [](const Problem& p) { return p.submodule != "stateFieldsChemicals"; }),
                       problems.end());
        return problems;
    }
};

// Changes the subject, column by column, to the tried value with the fewest
// problems until no single change lowers their number; returns the changes
// made. The caller checks that no problem is left.
template <class Subject>
Changes FindPassingValues(Subject& subject, const std::string& state)
{
    Changes made;
    size_t fewest = subject.Problems(state).size();
    const std::vector<Column> columns = Subject::Columns(state);
    for (int pass = 0; pass < 3 && fewest > 0; ++pass) {
        const size_t before = fewest;
        for (const Column& column : columns) {
            for (const std::string& value : column.values) {
                Subject trial = subject;
                trial.Apply({column.name, value});
                const size_t problems = trial.Problems(state).size();
                if (problems >= fewest)
                    continue;
                fewest = problems;
                subject = trial;
                made.push_back({column.name, value});
            }
        }
        if (fewest == before)
            break;
    }
    return made;
}

// A set of changes to a passing subject and what the rules report for it.
struct Fault {
    Changes changes;
    Finding finding = Finding::kNone;
};

// For a subject that passes the state's rules: the first change found for
// each finding (errors only, warnings only, both) of the state's own rules
// among the single changes;
// a finding no single change gives is looked for among two changes (two
// that find nothing alone in columns the form shows, or an error change and
// a warning change).
template <class Subject>
std::map<Finding, Fault> FaultsByFinding(const Subject& passing, const std::string& state)
{
    std::map<Finding, Fault> found;
    std::vector<Fault> silent;
    auto findingOf = [&](const Changes& changes) {
        Subject trial = passing;
        for (const ValueChange& change : changes)
            trial.Apply(change);
        return FindingOf(CombinedFlags(trial.StateRuleProblems(state)));
    };
    for (const Column& column : Subject::Columns(state)) {
        for (const std::string& value : column.values) {
            const Changes changes = {{column.name, value}};
            const Finding finding = findingOf(changes);
            if (finding == Finding::kNone) {
                if (column.asked)
                    silent.push_back({changes, finding});
            } else if (!found.count(finding)) {
                found[finding] = {changes, finding};
            }
        }
    }
    auto tryPair = [&](const Fault& a, const Fault& b) {
        if (a.changes.front().column == b.changes.front().column)
            return;
        Changes changes = a.changes;
        changes.insert(changes.end(), b.changes.begin(), b.changes.end());
        const Finding finding = findingOf(changes);
        if (finding != Finding::kNone && !found.count(finding))
            found[finding] = {changes, finding};
    };
    if (Subject::kPairsForWarnings && !found.count(Finding::kWarnings))
        for (size_t i = 0; i < silent.size() && !found.count(Finding::kWarnings); ++i)
            for (size_t j = i + 1; j < silent.size() && !found.count(Finding::kWarnings); ++j)
                tryPair(silent[i], silent[j]);
    if (!found.count(Finding::kBoth) && found.count(Finding::kErrors) && found.count(Finding::kWarnings))
        tryPair(found[Finding::kErrors], found[Finding::kWarnings]);
    return found;
}

}  // namespace state_rule_faults
