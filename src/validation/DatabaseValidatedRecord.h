// DatabaseValidatedRecord.h
//
// Base of the records that carry validation flags (facility, contact,
// chemical). The flags live in the "validationFlags" column that follows
// "importDateTime"; the rules themselves are each record class's Validate.
#pragma once

#include "records/DatabaseRecord.h"

class DatabaseValidatedRecord : public DatabaseRecord {
public:
    static constexpr int kHasWarnings = 4;
    static constexpr int kHasErrors = 1024;

    DatabaseValidatedRecord() = default;

    void GetAsJson(GenericTreeElement& node) override = 0;
    void SetFromJson(GenericTreeElement& node) override = 0;
    DatabaseRecord* Generate() override = 0;
    void SortChildRecords(ChildRecordOrder& childOrder) override = 0;
    void Validate(sqlite3* db, std::vector<ValidationProblem>& problems,
                  ChildRecordOrder& childOrder, const char* state, bool flag1,
                  bool flag2) override = 0;
    bool IsValidatedRecord() const override { return true; }

    // Runs Validate and stores the combined flags in the row's
    // "validationFlags" column when they differ from the value read.
    std::string UpdateValidationFlags(sqlite3* db, std::vector<ValidationProblem>& problems,
                                      ChildRecordOrder& childOrder, const char* state,
                                      bool flag) override;

    // kHasWarnings and/or kHasErrors according to the problems' flags.
    static int GetCombinedValidationFlags(const std::vector<ValidationProblem>& problems);

    int32_t validationFlags = 0;
};
