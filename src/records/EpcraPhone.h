// EpcraPhone.h
//
// One telephone number of a facility (its emergency phone) or of a contact,
// stored in "Phones" and tied to its owner by parentRecordId.
#pragma once

#include <string>
#include <vector>

#include "records/DatabaseRecord.h"
#include "util/TextCompare.h"

class EpcraPhone : public DatabaseRecord {
public:
    EpcraPhone() = default;

    void GetAsJson(GenericTreeElement& node) override;
    // Reads the type from "phoneTypeCode" (written as "phoneType").
    void SetFromJson(GenericTreeElement& node) override;
    DatabaseRecord* Generate() override { return new EpcraPhone(); }
    void WriteCsvHeader(CsvExportFiles& files) override;
    void WriteToCsvFile(CsvExportFiles& files) override;
    std::string GetRecordId() const override { return recordId; }
    void SetRecordId(const std::string& id) override { recordId = id; }
    std::string GetParentRecordId() const override { return parentRecordId; }
    void SetParentRecordId(const std::string& id) override { parentRecordId = id; }
    // "Business 555-0100"; only the non-blank parts.
    std::string GetName() const override;
    std::string GetTableName() const override { return "Phones"; }
    // Type and number blank; the identifiers do not count.
    bool IsEmpty() const override;
    const std::vector<std::string>& GetFieldNames() const override;
    void ExtractFromDatabaseColumns(SqliteStmtContainer& stmt) override;
    // False unless both parentRecordId and recordId are set.
    bool BindToDatabaseColumns(SqliteStmtContainer& stmt) override;

    std::string parentRecordId;
    std::string recordId;
    std::string phoneNumber;
    std::string phoneType;
    std::string lastModified;
};

// Phones by the id of their owner, in Phones order within an owner: a
// contact finds every phone whose parentRecordId names it.
using PhonesByOwner = RecordIdMapOf<std::vector<EpcraPhone>>;
