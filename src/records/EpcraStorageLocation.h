// EpcraStorageLocation.h
//
// One place where a chemical is stored (table "StorageLocations"): location,
// storage type, pressure and temperature, and the amount held there. A
// chemical holds its storage locations by value.
#pragma once

#include <string>
#include <vector>

#include "records/DatabaseRecord.h"
#include "records/EpcraAmount.h"

class ExportFiles;

class EpcraStorageLocation : public DatabaseRecord {
public:
    EpcraStorageLocation() = default;
    EpcraStorageLocation(const EpcraStorageLocation&) = default;
    EpcraStorageLocation& operator=(const EpcraStorageLocation&) = default;
    EpcraStorageLocation(EpcraStorageLocation&&) = default;
    EpcraStorageLocation& operator=(EpcraStorageLocation&&) = default;
    ~EpcraStorageLocation() override = default;

    void GetAsJson(GenericTreeElement& node) override;
    // Reads the keys GetAsJson writes; a missing key throws, leaving the
    // members read before it changed.
    void SetFromJson(GenericTreeElement& node) override;
    DatabaseRecord* Generate() override { return new EpcraStorageLocation(); }
    void WriteCsvHeader(CsvExportFiles& files) override;
    void WriteToCsvFile(CsvExportFiles& files) override;
    void WriteToXmlFile(ExportFiles& files);

    std::string GetRecordId() const override { return recordId; }
    void SetRecordId(const std::string& id) override { recordId = id; }
    std::string GetParentRecordId() const override { return parentRecordId; }
    void SetParentRecordId(const std::string& id) override { parentRecordId = id; }
    // The description, or the storage type when there is no description.
    std::string GetName() const override;
    std::string GetTableName() const override { return "StorageLocations"; }
    // No description, type, pressure or temperature and no amount (0 or unset);
    // the import readers skip such rows.
    bool IsEmpty() const override;
    const std::vector<std::string>& GetFieldNames() const override;
    void ExtractFromDatabaseColumns(SqliteStmtContainer& stmt) override;
    // False when parentRecordId or recordId is empty (the values are bound anyway).
    bool BindToDatabaseColumns(SqliteStmtContainer& stmt) override;

    // The storage type as the XML submission file spells it.
    std::string GetStorageTypeForXmlExport() const;
    // The location's three lines of the report (EpcraChemicalPdf.cpp).
    void WriteToPdfFile(ExportFiles& files);

    std::string parentRecordId;  // the owning chemical's recordId
    std::string recordId;
    std::string locationDescription;
    std::string storageType;
    std::string pressure;
    std::string temperature;
    EpcraAmount amount;
    std::string lastModified;
    // The facility of the parent chemical, known during an XML import only;
    // never stored and never sent in JSON.
    std::string facilityRecordId;
};
