// EpcraChemical.h
//
// One chemical of a facility's Tier II inventory (table "Chemicals"): its
// identity, EHS answer, nine properties, 23 hazard flags, amounts and days on
// site, with its state fields, storage locations and mixture components held
// by value. Also the translations between hazard names, columns and flags.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "records/EpcraChemicalTables.h"
#include "records/EpcraMixtureComponent.h"
#include "records/EpcraStorageLocation.h"
#include "records/StateFields.h"
#include "validation/DatabaseValidatedRecord.h"

class EpcraFacility;
class ExportFiles;

class EpcraChemical : public DatabaseValidatedRecord {
public:
    EpcraChemical() = default;
    // Member-wise: every base member, the state fields and every child.
    EpcraChemical(const EpcraChemical&) = default;
    EpcraChemical& operator=(const EpcraChemical&) = default;
    EpcraChemical(EpcraChemical&&) = default;
    EpcraChemical& operator=(EpcraChemical&&) = default;
    ~EpcraChemical() override = default;

    // The chemical with its state fields and children as one object; unset
    // numbers are sent as held (-1000000), validationFlags and facilityNotes
    // are not sent.
    void GetAsJson(GenericTreeElement& node) override;
    // Chemicals are never filled from JSON; the page edits them field by field.
    void SetFromJson(GenericTreeElement& node) override {}
    DatabaseRecord* Generate() override { return new EpcraChemical(); }
    void WriteCsvHeader(CsvExportFiles& files) override;
    void WriteToCsvFile(CsvExportFiles& files) override;
    // One chemical element; state is the facility's upper-cased state code.
    void WriteToXmlFile(ExportFiles& files, const std::string& state);

    std::string GetRecordId() const override { return recordId; }
    void SetRecordId(const std::string& id) override { recordId = id; }
    std::string GetParentRecordId() const override { return parentRecordId; }
    void SetParentRecordId(const std::string& id) override { parentRecordId = id; }
    // The chemical name, or the CAS number when there is no name.
    std::string GetName() const override;
    std::string GetTableName() const override { return "Chemicals"; }
    const std::vector<std::string>& GetFieldNames() const override;
    bool IsBooleanField(const std::string& field) const override { return IsBooleanFieldStatic(field); }
    // Exactly "lastModified" and "importDateTime" (case counts).
    bool IsDateField(const std::string& field) const override;
    void ExtractFromDatabaseColumns(SqliteStmtContainer& stmt) override;
    // False when parentRecordId or recordId is empty (the values are bound anyway).
    bool BindToDatabaseColumns(SqliteStmtContainer& stmt) override;
    // Reads the state fields, storage locations, mixture components and the
    // parent facility's name and notes from the chemical's own database.
    std::string ReadChildRecords(sqlite3* db) override;
    // The same for every chemical of the facility (all read from the
    // facility's database), with one statement per child table. A table that
    // cannot be read leaves those children empty and its message is returned,
    // as the facility's read must fail rather than show or copy chemicals
    // without their locations or components.
    static std::string ReadChildRecordsOfChemicals(sqlite3* db, const EpcraFacility& facility,
                                                   std::vector<EpcraChemical>& chemicals);
    // Sorts storageLocations and mixtureComponents into display order and
    // records their recordIds under "storageLocations" and "mixtureComponents".
    void SortChildRecords(ChildRecordOrder& childOrder) override;
    // Validates the chemical as one record; the summary of its components
    // comes from its own children.
    void Validate(sqlite3* db, std::vector<ValidationProblem>& problems, ChildRecordOrder& childOrder,
                  const char* state, bool validateChildren, bool sortChildren) override;
    // The full form: sortChildren validates the storage locations and mixture
    // components here, validateChildren names them in their problems. A
    // caller that validates the components itself (the whole-database
    // revalidation) passes whether one is EHS and how many there are.
    void Validate(sqlite3* db, std::vector<ValidationProblem>& problems, ChildRecordOrder& childOrder,
                  const char* state, bool validateChildren, bool sortChildren, bool hasEhsComponent,
                  int componentCount);
    // The parent facility's state, upper-cased, from the relationship cache.
    std::string GetStateAbbreviation(sqlite3* db) override;
    // The rules of one child row, appended through the caller's template
    // problem (module and child list already set).
    void ValidateStorageLocation(EpcraStorageLocation& location, std::vector<ValidationProblem>& problems,
                                 ValidationProblem& problem, const char* state);
    void ValidateMixtureComponent(EpcraMixtureComponent& component, std::vector<ValidationProblem>& problems,
                                  ValidationProblem& problem, const char* state);

    // Prints the chemical's block of the report (EpcraChemicalPdf.cpp);
    // `state` is its facility's upper-cased state. A block of a chemicals
    // export starts with its facility's name, as the export's query joined
    // it; in a facility's section, which the facility heads, facilityName is
    // empty and no such line is printed.
    void WriteToPdfFile(ExportFiles& files, const std::string& state, const std::string& facilityName);

    // ---- hazards ------------------------------------------------------------
    bool AreAnyHazardsSet() const;
    // False for an index outside 0 to 22.
    bool GetHazard(int index) const;
    // An index outside 0 to 22 is ignored.
    void SetHazard(int index, bool value);
    // Index of a hazard category name, current or older wording, ASCII case
    // ignored; -1 when it names none (column names are not category names).
    static int GetHazardIndex(const char* name);
    // Entry `index` of HazardCategories / HazardFieldNames; empty outside 0 to 22.
    static std::string GetHazardCategory(int index);
    static std::string GetHazardFieldName(int index);
    // Index of a hazard column name, ASCII case ignored; -1 when absent.
    static int GetHazardFieldNameIndex(const char* name);
    // A property tag, a hazard category name or a hazard column name.
    static bool IsBooleanFieldStatic(const std::string& name);

    std::string parentRecordId;  // the owning facility's recordId
    std::string recordId;
    std::string chemName;
    std::string casNumber;
    int8_t ehs = BOOLEAN_NO_VALUE;  // 1 yes, 0 no, -1 not answered
    bool pure = false;
    bool mixture = false;
    bool solid = false;
    bool liquid = false;
    bool gas = false;
    bool sameAsLastYear = false;
    bool belowReportingThresholds = false;
    bool confidentialStorageLocs = false;
    bool tradeSecret = false;
    std::array<bool, kHazardCount> hazards{};  // indexed as HazardCategories
    double aveAmount = EMPTY_NUMERIC_VALUE;
    std::string aveAmountCode;
    double maxAmount = EMPTY_NUMERIC_VALUE;
    std::string maxAmountCode;
    int32_t daysOnSite = EMPTY_NUMERIC_VALUE;
    double maxAmtLargestContainer = EMPTY_NUMERIC_VALUE;
    EpcraStateFieldsChemicals stateFieldsChemicals;
    std::string lastModified;
    std::vector<EpcraStorageLocation> storageLocations;
    std::vector<EpcraMixtureComponent> mixtureComponents;
    // Copied from the parent facility by ReadChildRecords; never stored.
    std::string facilityName;
    std::string facilityNotes;

private:
    // Groups of the chemical's rules, in the order Validate runs them.
    void ValidateIdentity(std::vector<ValidationProblem>& problems, ValidationProblem& problem,
                          const std::string& state);
    void ValidateProperties(std::vector<ValidationProblem>& problems, ValidationProblem& problem,
                            const std::string& state);
    void ValidateAmounts(std::vector<ValidationProblem>& problems, ValidationProblem& problem,
                         const std::string& state);
    void ValidateChildren(std::vector<ValidationProblem>& problems, ValidationProblem& problem,
                          const std::string& state, bool validateChildren, bool& hasEhsComponent, int& componentCount);
    void ValidateAgainstComponents(std::vector<ValidationProblem>& problems, ValidationProblem& problem,
                                   bool hasEhsComponent, int componentCount);
    void ValidateStateFields(std::vector<ValidationProblem>& problems, ValidationProblem& problem,
                             const std::string& state);
};

// The nine yes/no properties in column order, the order of the entries of
// ChemicalPropertyTags after "ehs".
extern const std::array<bool EpcraChemical::*, 9> kChemicalPropertyMembers;
