// EpcraContactLink.h
//
// The tie between one contact and one facility, stored in "ContactLinks" and
// keyed by its own linkId.
#pragma once

#include "records/DatabaseRecord.h"

class EpcraContactLink : public DatabaseRecord {
public:
    EpcraContactLink() = default;

    void GetAsJson(GenericTreeElement& node) override;
    void SetFromJson(GenericTreeElement& node) override;
    DatabaseRecord* Generate() override { return new EpcraContactLink(); }
    void WriteCsvHeader(CsvExportFiles& files) override;
    void WriteToCsvFile(CsvExportFiles& files) override;
    std::string GetTableName() const override { return "ContactLinks"; }
    const std::vector<std::string>& GetFieldNames() const override;
    void ExtractFromDatabaseColumns(SqliteStmtContainer& stmt) override;
    // False unless all three identifiers are set.
    bool BindToDatabaseColumns(SqliteStmtContainer& stmt) override;

    std::string linkId;
    std::string contactRecordId;
    std::string facilityRecordId;
};
