// SearchSeed.h
//
// The small database the search tests run against: six facilities whose
// names exercise case, accents, quotes and "%", three chemicals with storage
// amounts in different units and a mixture component, three contacts with
// their links. Stored through the record classes, then a few values set
// directly where a test needs an unusual one.
#pragma once

#include <string>

#include "records/EpcraMixtureComponent.h"
#include "support/Seed.h"

namespace searchseed {

// ASSERT_EQ returns from Exec only, so a failed statement fails the test while the caller keeps
// running; the message shows the SQL and SQLite's error text.
inline void Exec(sqlite3* db, const std::string& sql)
{
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << sql << ": " << (error ? error : "");
}

inline void SeedDatabase(sqlite3* db)
{
    const struct {
        const char* id;
        const char* state;
        const char* name;
    } facilities[] = {
        {"FA-1", "TX", "\xC3\x89mile Works"}, {"FA-2", "TX", "emile depot"}, {"FA-3", "NH", "O'Neil Plant"},
        {"FA-4", "CO", "50% Solutions"},      {"FA-5", "UT", "500 Acme"},    {"FA-6", "AK", "Emile Storage"},
    };
    // Names are bound as parameters rather than spliced, so "O'Neil Plant" needs no quote
    // escaping; SQLITE_TRANSIENT has SQLite copy each string.
    for (const auto& facility : facilities) {
        seed::Facility(db, facility.id, facility.state);
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(
            sqlite3_prepare_v2(db, "UPDATE facilities SET facilityName = ? WHERE recordId = ?", -1, &stmt, nullptr),
            SQLITE_OK);
        sqlite3_bind_text(stmt, 1, facility.name, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, facility.id, -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_finalize(stmt);
    }
    // Gives FA-1 an occupant count of 50 and FA-6 a NULL one, so numeric and empty criteria on
    // this column have distinct targets.
    Exec(db, "UPDATE facilities SET maxNumOccupants = 50 WHERE recordId = 'FA-1'");
    Exec(db, "UPDATE facilities SET maxNumOccupants = NULL WHERE recordId = 'FA-6'");
    Exec(db, "UPDATE facilities SET manned = 0 WHERE recordId = 'FA-2'");
    Exec(db, "UPDATE facilities SET dateSigned = '2023-05-05' WHERE recordId = 'FA-3'");

    seed::Chemical(db, "FA-1", "FA-1-c1", true);
    seed::Chemical(db, "FA-1", "FA-1-c2", true);
    seed::Chemical(db, "FA-2", "FA-2-c1", true);
    Exec(db, "UPDATE chemicals SET chemName = 'Sodium Hydroxide', casNumber = '1310-73-2' WHERE recordId = 'FA-1-c2'");
    // Sets the hazard field at index 0 to 0 for the formaldehyde chemical.
    Exec(db,
         "UPDATE chemicals SET chemName = 'Formaldehyde', casNumber = '50-00-0', " +
             EpcraChemical::GetHazardFieldName(0) + " = 0 WHERE recordId = 'FA-2-c1'");
    // Targets each chemical's storage location by the id "<chemical id>-location", giving amounts
    // in three different units.
    Exec(db, "UPDATE storageLocations SET amount = 100, amountUnits = 'kilograms' WHERE recordId = 'FA-1-c1-location'");
    Exec(db, "UPDATE storageLocations SET amount = 1000, amountUnits = 'gallons' WHERE recordId = 'FA-1-c2-location'");
    Exec(db, "UPDATE storageLocations SET amount = 50, amountUnits = 'pounds' WHERE recordId = 'FA-2-c1-location'");
    EpcraMixtureComponent component;
    component.parentRecordId = "FA-2-c1";
    component.recordId = "FA-2-c1-mix";
    component.componentName = "Acetone";
    seed::Store(db, component);

    seed::Contact(db, "CT-1", {"Owner / Operator"});
    seed::Contact(db, "CT-2", {"Owner / Operator Assistant"});
    seed::Contact(db, "CT-3", {"Emergency Contact"});
    // Last names sort Adams, Baker, Clark, which is CT-2, CT-1, CT-3 and not id order.
    Exec(db, "UPDATE contacts SET lastName = 'Baker' WHERE recordId = 'CT-1'");
    Exec(db, "UPDATE contacts SET lastName = 'Adams' WHERE recordId = 'CT-2'");
    Exec(db, "UPDATE contacts SET lastName = 'Clark' WHERE recordId = 'CT-3'");
    seed::Link(db, "CT-1", "FA-1");
    seed::Link(db, "CT-2", "FA-2");
    // CT-3 is linked to two facilities, FA-1 and FA-2.
    seed::Link(db, "CT-3", "FA-1");
    seed::Link(db, "CT-3", "FA-2");
}

}  // namespace searchseed
