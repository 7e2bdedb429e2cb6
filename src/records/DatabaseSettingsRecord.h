// DatabaseSettingsRecord.h
//
// One JSON document stored in a row of "Settings": the application's
// settings (type "settings") or a saved search ("saved-search"). The record
// keeps the text and its parsed tree; Changed() writes the tree back.
#pragma once

#include "records/DatabaseRecord.h"
#include "util/GenericTreeElement.h"

class DatabaseSettingsRecord : public DatabaseRecord {
public:
    DatabaseSettingsRecord() = default;

    // The tree after an edit becomes the text that the next save stores.
    void Changed();

    void GetAsJson(GenericTreeElement& node) override;
    void SetFromJson(GenericTreeElement& node) override;
    DatabaseRecord* Generate() override { return new DatabaseSettingsRecord(); }
    std::string GetTableName() const override { return "Settings"; }
    const std::vector<std::string>& GetFieldNames() const override;
    void ExtractFromDatabaseColumns(SqliteStmtContainer& stmt) override;
    // False without a type: such a row could never be found again.
    bool BindToDatabaseColumns(SqliteStmtContainer& stmt) override;

    std::string type;
    std::string id;
    std::string json;
    GenericTreeElement jsonTree;
};
