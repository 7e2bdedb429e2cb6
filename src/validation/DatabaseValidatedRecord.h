// DatabaseValidatedRecord.h
//
// Base of the records that carry validation flags (facility, contact,
// chemical). The flags live in the "validationFlags" column that follows
// "importDateTime"; the rules themselves are each record class's Validate,
// and the field checks they share come from ValidationFieldChecks.
#pragma once

#include "records/DatabaseRecord.h"
#include "validation/ValidationFieldChecks.h"

class DatabaseValidatedRecord : public DatabaseRecord, public ValidationFieldChecks {
public:
    using ValidationProblem = DatabaseRecord::ValidationProblem;
    using ValidationFlags = DatabaseRecord::ValidationFlags;

    DatabaseValidatedRecord() = default;

    void GetAsJson(GenericTreeElement& node) override = 0;
    void SetFromJson(GenericTreeElement& node) override = 0;
    DatabaseRecord* Generate() override = 0;
    void SortChildRecords(ChildRecordOrder& childOrder) override = 0;
    // Appends the record's problems; with both flags set the child lists are
    // sorted into childOrder first.
    void Validate(sqlite3* db, std::vector<ValidationProblem>& problems, ChildRecordOrder& childOrder,
                  const char* state, bool validateChildren, bool sortChildren) override = 0;
    bool IsValidatedRecord() const override { return true; }

    // Validates the record with its children and stores 0, 4, 1024 or 1028
    // in its row when that differs from the value read with it. Problems
    // already in the vector count towards the stored value.
    std::string UpdateValidationFlags(sqlite3* db, std::vector<ValidationProblem>& problems,
                                      ChildRecordOrder& childOrder, const char* state, bool sortChildren) override;

    // Stores 0, 4, 1024 or 1028 in the record's row when that differs from
    // the value read with it.
    std::string StoreValidationFlags(sqlite3* db, uint32_t stored);

    // As read with the row; storing new flags leaves it unchanged.
    uint32_t validationFlags = 0;
};
