// DatabaseValidationProblemCounts.h
//
// How many facilities, contacts and chemicals of one validation run are in
// error or have warnings, and the problems of up to 100 facilities, as the
// import shows them before the user merges a file.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "records/DatabaseRecord.h"

class GenericTreeElement;

struct FacilityDatabaseValidationProblems {
    std::string name;
    std::string stateAbbreviation;  // as stored
    std::vector<DatabaseRecord::ValidationProblem> problems;
};

class DatabaseValidationProblemCounts {
public:
    DatabaseValidationProblemCounts() = default;

    // Tops the error set up with the lowest facilities with warnings, then
    // reads and validates each chosen facility with its children from db.
    std::string ReadValidationDetails(sqlite3* db, const std::string& folder);

    // Keeps a facility id in the set while the set has room for it.
    void NoteFacility(std::set<std::string>& ids, const std::string& facilityId) const;

    // The object "validationProblemCounts" of the import's reply.
    void GetAsJson(GenericTreeElement& out) const;

    int facilitiesErrors = 0;
    int facilitiesWarnings = 0;
    int contactsErrors = 0;
    int contactsWarnings = 0;
    int chemicalsErrors = 0;
    int chemicalsWarnings = 0;
    int detailLimit = 100;
    std::set<std::string> errorFacilityIds;
    std::set<std::string> warningFacilityIds;
    std::map<std::string, FacilityDatabaseValidationProblems> facilitiesDetails;
};
