// EpcraAttachment.h
//
// One file attached to a facility, stored in "Attachments"; the file lives
// in the data folder under attachments/<parentRecordId>/<fileName>.
#pragma once

#include "records/DatabaseRecord.h"

class EpcraAttachment : public DatabaseRecord {
public:
    EpcraAttachment() = default;

    // Includes "fileExists", asked of the file system on every call.
    void GetAsJson(GenericTreeElement& node) override;
    void SetFromJson(GenericTreeElement& node) override;
    DatabaseRecord* Generate() override { return new EpcraAttachment(); }
    void WriteCsvHeader(CsvExportFiles& files) override;
    void WriteToCsvFile(CsvExportFiles& files) override;
    std::string GetRecordId() const override { return recordId; }
    void SetRecordId(const std::string& id) override { recordId = id; }
    std::string GetParentRecordId() const override { return parentRecordId; }
    void SetParentRecordId(const std::string& id) override { parentRecordId = id; }
    std::string GetName() const override { return fileName; }
    std::string GetTableName() const override { return "Attachments"; }
    const std::vector<std::string>& GetFieldNames() const override;
    void ExtractFromDatabaseColumns(SqliteStmtContainer& stmt) override;
    // False unless both parentRecordId and recordId are set.
    bool BindToDatabaseColumns(SqliteStmtContainer& stmt) override;

    // <data folder>/attachments/<parentRecordId>/<fileName>, the owner's
    // folder found as AttachmentFilePath finds it.
    std::string GetFilePath() const;

    std::string parentRecordId;
    std::string recordId;
    std::string fileName;
};
