// StateFields.h
//
// The record of a facility's or a chemical's state-specific fields: ten text,
// ten check-box, ten number and ten date columns whose meaning depends on the
// state, plus the per-state tables (labels, required rules, display order and
// pick lists) that give them that meaning.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "records/DatabaseRecord.h"
#include "records/StateFieldsChemicalsTable.h"
#include "records/StateFieldsFacilitiesTable.h"

class XmlProblemSink;

class EpcraStateFields : public DatabaseRecord {
public:
    static constexpr int kValueCount = 10;

    EpcraStateFields();
    EpcraStateFields(const EpcraStateFields&) = default;
    EpcraStateFields& operator=(const EpcraStateFields&) = default;
    EpcraStateFields(EpcraStateFields&&) = default;
    EpcraStateFields& operator=(EpcraStateFields&&) = default;
    ~EpcraStateFields() override = default;

    void GetAsJson(GenericTreeElement& node) override;
    void SetFromJson(GenericTreeElement& node) override;
    // The plain class has no table: no record (null). The two subclasses make one.
    DatabaseRecord* Generate() override;
    std::string GetParentRecordId() const override { return parentRecordId; }
    void SetParentRecordId(const std::string& id) override { parentRecordId = id; }
    bool IsEmpty() const override;
    const std::vector<std::string>& GetFieldNames() const override;
    bool IsBooleanField(const std::string& field) const override;
    bool IsDateField(const std::string& field) const override;
    void ExtractFromDatabaseColumns(SqliteStmtContainer& stmt) override;
    // False when parentRecordId is empty: the row could never be found again.
    bool BindToDatabaseColumns(SqliteStmtContainer& stmt) override;

    // Empties identifiers, texts and dates, unchecks every box (0, not -1)
    // and unsets every number.
    void Clear();

    // Sets one column from a state field of the XML data-standard file
    // ("State01Text", "State7Checkbox", "State10Number", "State02Date").
    // True when the name names a state field (also when the value was bad and
    // reported to `problems`), false when it does not; then nothing changes.
    bool SetFromXmlFieldNameAndValue(const std::string& fieldName, std::string& value, XmlProblemSink* problems);

    std::string parentRecordId;
    std::string state;
    std::array<std::string, kValueCount> textValues;
    std::array<int8_t, kValueCount> boolValues{};  // 1 checked, 0 not, -1 no answer
    std::array<double, kValueCount> numberValues{};
    std::array<std::string, kValueCount> dateValues;  // "%04d-%02d-%02d" or empty
};

// The state fields of one kind of owner, whose columns mean in each state
// what its table says; the facility's and the chemical's classes differ only
// in their table and their database table.
template <const StateFieldsTable& (*Table)()>
class EpcraStateFieldsOf : public EpcraStateFields {
public:
    // Whether owners in the state have state fields (ASCII case ignored).
    static bool StateHasStateFields(const std::string& state) { return Table().HasState(state); }
    // Replaces `columns` by the state's columns in display order; leaves it
    // as it was for a state without an entry (compared exactly).
    static void GetStateFieldOrder(const std::string& state, std::vector<std::string>& columns)
    {
        Table().GetOrder(state, columns);
    }
    // Replaces `choices` by a copy of the column's pick list; leaves it as it
    // was when the state or the column has none (both compared exactly).
    static void GetStateFieldChoices(const std::string& state, const std::string& column,
                                     std::vector<std::string>& choices)
    {
        Table().GetChoices(state, column, choices);
    }

    // Labels and required rules by 0-based index within the kind (text01 is
    // text index 0); only upper-case two-letter codes match.
    bool IsBoolRequired(int index, const std::string& state) const { return Required(Kind::Bool, index, state); }
    bool IsTextRequired(int index, const std::string& state) const { return Required(Kind::Text, index, state); }
    bool IsNumberRequired(int index, const std::string& state) const { return Required(Kind::Number, index, state); }
    bool IsDateRequired(int index, const std::string& state) const { return Required(Kind::Date, index, state); }
    std::string GetBoolLabel(int index, const std::string& state) const { return Label(Kind::Bool, index, state); }
    std::string GetTextLabel(int index, const std::string& state) const { return Label(Kind::Text, index, state); }
    std::string GetNumberLabel(int index, const std::string& state) const { return Label(Kind::Number, index, state); }
    std::string GetDateLabel(int index, const std::string& state) const { return Label(Kind::Date, index, state); }

private:
    using Kind = StateFieldKind;
    static bool Required(Kind kind, int index, const std::string& state)
    {
        return Table().IsRequired(kind, index, state);
    }
    static std::string Label(Kind kind, int index, const std::string& state)
    {
        return Table().GetLabel(kind, index, state);
    }
};

// The state fields of a facility (table "StateFieldsFacilities").
class EpcraStateFieldsFacilities : public EpcraStateFieldsOf<FacilityStateFieldsTable> {
public:
    using EpcraStateFields::operator=;

    DatabaseRecord* Generate() override;
    std::string GetTableName() const override { return "StateFieldsFacilities"; }
};

// The state fields of a chemical (table "StateFieldsChemicals"); the state is
// that of the chemical's facility.
class EpcraStateFieldsChemicals : public EpcraStateFieldsOf<ChemicalStateFieldsTable> {
public:
    using EpcraStateFields::operator=;

    DatabaseRecord* Generate() override;
    std::string GetTableName() const override { return "StateFieldsChemicals"; }
};
