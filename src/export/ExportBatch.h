// ExportBatch.h
//
// One batch of an export: up to a hundred records in export order with all
// their child records, read while the batch before is written.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "records/DatabaseRecord.h"
#include "records/EpcraFacility.h"

// The records a batch holds at most; the child tables are read per batch by
// their owners, so smaller batches cost no extra reads.
constexpr size_t kExportBatchSize = 100;

// Records by id; found by a child row's owner id without copying it.
using ExportRecordsById = std::map<std::string, DatabaseRecord*, std::less<>>;

struct ExportBatch {
    std::vector<std::unique_ptr<DatabaseRecord>> records;  // in export order
    ExportRecordsById byId;
    // A chemicals export: the state of each record's facility (upper case),
    // by position, read with the record: the writer's thread may not use the
    // database.
    std::vector<std::string> facilityStates;
    // A submission file: the contact links of the batch's facilities.
    ContactLinksByFacility contactLinks;
};
