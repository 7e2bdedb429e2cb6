// ExportBatch.h
//
// One batch of an export: up to a hundred records in export order with all
// their child records, read while the batch before is written.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "records/DatabaseRecord.h"
#include "records/EpcraFacility.h"

// The records a batch holds at most; the child tables are read per batch by
// their owners, so smaller batches cost no extra reads.
constexpr size_t kExportBatchSize = 100;

// The owners of a level of child records (a batch's records, or their
// chemicals), in the order their children are listed.
using ExportOwners = std::vector<DatabaseRecord*>;

// The facility a chemical is exported with, as the export's main query joins
// it: of the facilities its parent id names, the one stored last.
struct ExportChemicalFacility {
    std::string state;  // upper case
    std::string name;
};

struct ExportBatch {
    std::vector<std::unique_ptr<DatabaseRecord>> records;  // in export order
    // A chemicals export: each record's facility, by position, read with the
    // record: the writer's thread may not use the database.
    std::vector<ExportChemicalFacility> chemicalFacilities;
    // A CSV file set: the records and chemicals of the batch whose id equals,
    // without regard to ASCII case, that of another row of their table. Such
    // twins own the same child rows, which the flat files list once: under
    // the first twin written (ExportCsvTwins).
    std::set<const DatabaseRecord*> twinned;
};
