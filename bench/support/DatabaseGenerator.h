// DatabaseGenerator.h
//
// Writes a main database ("data.db3") of made-up but realistic records for
// benchmarks: facilities in real states and counties, chemicals with valid CAS
// numbers, storage locations and mixture components, contacts with links and
// phones, attachment records on request; valid by default, error-heavy on
// request. Every row goes through the record classes' insert path, in one
// transaction, so the file is what the server itself would have written.
#pragma once

#include <string>

#include "database/DatabaseManager.h"
#include "support/BenchScale.h"

// The default size is the full one, cut to a few records in a smoke run.
struct GeneratedDatabaseSize {
    int facilities = BenchCount(10000, 10);
    int chemicals = BenchCount(100000, 100);  // spread evenly over the facilities
    int contacts = BenchCount(20000, 20);     // each linked to one or two facilities
    int storageLocationsPerChemical = 2;
    int mixtureComponentsPerChemical = 1;
    // Attachment records of each facility, named "Site plan 1.pdf" and on.
    // Only the records are written: a benchmark puts in the data folder the
    // files it wants present.
    int attachmentsPerFacility = 0;
    unsigned seed = 20240101;  // same seed, same file
    // True: one contact more, linked to every facility, as a company names
    // one emergency or regulatory contact for each of its many sites. Its id
    // is SharedContactId().
    bool sharedContact = false;
    // False: records as a careful user keeps them: one chemical in 500 lacks
    // its average code, one facility in 20 lacks the notes its unclassified
    // hazards need (a warning), all else passes. True: random amounts, codes, EHS answers and
    // phones, missing certifications and identifiers, so nearly every
    // chemical, facility and contact is in error.
    bool invalid = false;
};

// The id of the contact that sharedContact links to every facility.
std::string SharedContactId();

// Creates the database file at path (which must not exist yet) with the
// server's schema and indexes and fills it; "ok" or the message.
std::string GenerateDatabase(const std::string& path, const GeneratedDatabaseSize& size);

// The same into "data.db3" of the folder (created when missing).
std::string GenerateDatabaseInFolder(const std::string& folder, const GeneratedDatabaseSize& size);

// Generates into "data.db3" of the folder, says so with the time it took, and
// opens the file as the server's main connection (gDB.db) with the indexes
// asked for; "ok" or the message.
std::string GenerateAndOpenDatabase(const std::string& folder, const GeneratedDatabaseSize& size,
                                    DatabaseManager::IndexingOption indexes);
