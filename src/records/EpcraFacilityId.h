// EpcraFacilityId.h
//
// One identification number of a facility (Dun & Bradstreet, NAICS, a state
// identifier...), stored in "FacilityIds" with the kind of number in `type`.
#pragma once

#include "records/DatabaseRecord.h"

class EpcraFacilityId : public DatabaseRecord {
public:
    EpcraFacilityId() = default;

    void GetAsJson(GenericTreeElement& node) override;
    void SetFromJson(GenericTreeElement& node) override;
    DatabaseRecord* Generate() override { return new EpcraFacilityId(); }
    void WriteCsvHeader(CsvExportFiles& files) override;
    void WriteToCsvFile(CsvExportFiles& files) override;
    std::string GetRecordId() const override { return recordId; }
    void SetRecordId(const std::string& id) override { recordId = id; }
    std::string GetParentRecordId() const override { return parentRecordId; }
    void SetParentRecordId(const std::string& id) override { parentRecordId = id; }
    // "NAICS 325188"; the description when type and id are both blank.
    std::string GetName() const override;
    std::string GetTableName() const override { return "FacilityIds"; }
    // Type, id and description blank.
    bool IsEmpty() const override;
    const std::vector<std::string>& GetFieldNames() const override;
    void ExtractFromDatabaseColumns(SqliteStmtContainer& stmt) override;
    // False unless both parentRecordId and recordId are set.
    bool BindToDatabaseColumns(SqliteStmtContainer& stmt) override;

    // Stores the kind; "D-U-N-S" (any case) becomes "Dun & Bradstreet".
    void SetType(const std::string& kind);

    std::string parentRecordId;
    std::string recordId;
    std::string type;
    std::string id;
    std::string description;
    std::string lastModified;
};
