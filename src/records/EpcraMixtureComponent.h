// EpcraMixtureComponent.h
//
// One component of a chemical that is a mixture (table "MixtureComponents"):
// name, CAS number, EHS answer, maximum-amount range code and its share of
// the mixture. A chemical holds its components by value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/DatabaseRecord.h"
#include "records/EpcraComponentPercentage.h"

class ExportFiles;

class EpcraMixtureComponent : public DatabaseRecord {
public:
    EpcraMixtureComponent() = default;
    EpcraMixtureComponent(const EpcraMixtureComponent&) = default;
    EpcraMixtureComponent& operator=(const EpcraMixtureComponent&) = default;
    EpcraMixtureComponent(EpcraMixtureComponent&&) = default;
    EpcraMixtureComponent& operator=(EpcraMixtureComponent&&) = default;
    ~EpcraMixtureComponent() override = default;

    void GetAsJson(GenericTreeElement& node) override;
    // Reads the keys GetAsJson writes; a missing key throws, leaving the
    // members read before it changed.
    void SetFromJson(GenericTreeElement& node) override;
    DatabaseRecord* Generate() override { return new EpcraMixtureComponent(); }
    void WriteCsvHeader(CsvExportFiles& files) override;
    void WriteToCsvFile(CsvExportFiles& files) override;
    void WriteToXmlFile(ExportFiles& files);

    std::string GetRecordId() const override { return recordId; }
    void SetRecordId(const std::string& id) override { recordId = id; }
    std::string GetParentRecordId() const override { return parentRecordId; }
    void SetParentRecordId(const std::string& id) override { parentRecordId = id; }
    // The component name, or the CAS number when there is no name.
    std::string GetName() const override;
    std::string GetTableName() const override { return "MixtureComponents"; }
    // No name, CAS number or amount code and no percentage (0 or unset); the
    // import readers skip such rows.
    bool IsEmpty() const override;
    const std::vector<std::string>& GetFieldNames() const override;
    bool IsBooleanField(const std::string& field) const override { return field == "ehs"; }
    // lastModified has no column: it is kept only as long as the object.
    void ExtractFromDatabaseColumns(SqliteStmtContainer& stmt) override;
    // False when parentRecordId or recordId is empty (the values are bound anyway).
    bool BindToDatabaseColumns(SqliteStmtContainer& stmt) override;
    // The component's two lines of the report (EpcraChemicalPdf.cpp).
    void WriteToPdfFile(ExportFiles& files);

    std::string parentRecordId;  // the owning chemical's recordId
    std::string recordId;
    std::string componentName;
    std::string casNumber;
    int8_t ehs = 0;  // 1 yes, 0 no, -1 (BOOLEAN_NO_VALUE) not answered
    std::string maxAmountCode;
    EpcraComponentPercentage componentPercentage;
    std::string lastModified;
    // The facility of the parent chemical, known during an XML import only;
    // never stored and never sent in JSON.
    std::string facilityRecordId;
};
