// DatabaseRevalidation.h
//
// One whole-database revalidation pass: reads every table once (and two
// columns of the mixture components beforehand), chemicals first, then
// contacts, then facilities, keeping of each row only what a later step
// reads; validates each record with child validation off, rolls child
// results up into their chemical and facility, and marks the flags of each
// table with three statements (contacts, chemicals, facilities). The rows
// are read on connections of their own where the caller's connection allows
// it, and the rules of the chemicals and their child rows check each batch
// on two threads.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "database/LinkedIds.h"
#include "records/StateFields.h"
#include "util/ChunkedFile.h"
#include "util/StringArena.h"
#include "util/TextCompare.h"
#include "validation/FacilityValidationInfo.h"

class DatabaseValidationProblemCounts;

class DatabaseRevalidation {
public:
    DatabaseRevalidation(sqlite3* db, const std::string& folder, bool writeSummary,
                         DatabaseValidationProblemCounts* counts);
    DatabaseRevalidation(const DatabaseRevalidation&) = delete;
    DatabaseRevalidation& operator=(const DatabaseRevalidation&) = delete;

    // "ok" or the logged message of the first failure; no step runs after it.
    std::string Run();

private:
    // Marked sets hold each record's own id exactly and stay ordered (their
    // order is the summary file's); the working collections, keyed by the
    // ids rows name, are only looked up, so they are hashed.
    using IdSet = std::set<std::string>;

    // What the rules read of a phone (its type and number) and of a facility
    // identifier (its type and value); the rest of those rows is not kept.
    struct PhoneValues {
        std::string type;
        std::string number;
    };
    struct FacilityIdValues {
        std::string type;
        std::string id;
    };

    // Columns no rule reads: each row's bookkeeping, and for child rows
    // their own id as well.
    static const std::vector<std::string> kUnreadColumns;
    static const std::vector<std::string> kUnreadChildColumns;

    std::string ReadFacilityNotes();
    std::string ReadPhones();
    std::string ValidateContacts();
    // Once the contacts are done, the facility rules read only each
    // facility's contacts' types
    // together and how many of them are emergency contacts; the contacts'
    // links are let go.
    void SummarizeContactsOfFacilities();
    std::string ReadChemicalStateFields();
    std::string ReadMixtureComponentCounts();
    std::string ValidateChemicals();
    std::string ValidateStorageLocations();
    std::string ValidateMixtureComponents();
    // The chemicals in error and with warnings, kept until the contacts
    // have been marked; the chemicals' facts are let go.
    std::string DecideChemicalMarks();
    std::string ReadContactLinks();
    std::string MarkChemicals();
    std::string ReadFacilityIds();
    std::string ReadAttachments();
    std::string ReadFacilityStateFields();
    std::string ValidateFacilities();

    // Whether the facility is in error or has a warning once its contacts'
    // types, its chemicals and its children's results are taken into account.
    void DecideFacilityStatus(const class EpcraFacility& facility, uint32_t ownFlags,
                              const FacilityChemicalInfo& chemicals, bool& error, bool& warning);
    std::string MarkTable(const std::string& table, IdSet& errors, IdSet& warnings);
    // A facility's chemical summary and its state, looked up once for the run
    // of its chemicals; the facility rules read the summary instead of the
    // chemicals, the child rows' rules read the state.
    struct ChemicalsFacility {
        FacilityChemicalInfo info;
        std::string state;
    };
    using ChemicalsFacilityEntry = std::pair<const std::string, ChemicalsFacility>;
    // What the chemical's own row and its children's rows tell about it.
    struct ChemicalFacts {
        // The chemical's facility (its id is the key); null until a row of
        // the chemical has been read: children of an unknown chemical are
        // validated without its facts.
        const ChemicalsFacilityEntry* facility = nullptr;
        std::string maxAmountCode;
        // Where the chemical's last row stands among the chemicals' rows.
        uint32_t row = 0;
        int componentCount = 0;
        bool belowThresholds = false;
        bool confidentialLocations = false;
        bool hasLocation = false;
        bool childError = false;
        bool childWarning = false;
        bool hasEhsComponent = false;
    };
    // The facts of a child row's chemical; rows of one chemical usually come
    // together, so the last one found is kept, and the chemical after it is
    // tried before the hashed look-up. Null for an unknown chemical.
    ChemicalFacts* FactsOfChemical(const std::string& chemicalId);
    // The chemical's entry, made (with its id held in _chemicalIds) when missing.
    using ChemicalFactsMap = RecordIdViewLookupMap<ChemicalFacts>;
    ChemicalFactsMap::value_type& ChemicalFactsEntry(std::string_view chemicalId);
    // The entry of a chemical's row: the next one in the order the entries
    // were made when its id is the row's (the components mostly come in
    // their chemicals' order), else as ChemicalFactsEntry.
    ChemicalFactsMap::value_type& ChemicalFactsOfRow(const std::string& chemicalId, size_t& nextCreated);
    void NoteChildFlags(ChemicalFacts* facts, uint32_t flags);
    // Validates the rows of a chemicals' child table against their
    // chemicals' facts: `check` runs the rule of a row (on one of two
    // threads), then noteRow(facts) sees each row in row order.
    template <class Child, class Check, class NoteRow>
    std::string ValidateChemicalChildren(const std::string& kind, Check check, NoteRow noteRow);
    // What one chemical row's own rules found; its children's findings are
    // added from its facts once they have all been read. The outcome of the
    // n-th row goes with the n-th entry of _chemicalFactsInRowOrder.
    struct ChemicalRowOutcome {
        // The row's own id, as its marks name it: the facts' key is the
        // spelling met first, maybe a child row's of the chemical's id in
        // other case.
        std::string_view id;
        const std::string* facilityId = nullptr;
        bool error = false;
        bool warning = false;
        bool needsLocation = false;
    };

    sqlite3* _db;
    std::string _folder;
    bool _writeSummary;
    DatabaseValidationProblemCounts* _counts;
    TextFileObject _summary;

    IdSet _chemicalErrors;
    IdSet _chemicalWarnings;
    RecordIdLookup _facilitiesWithNotes;
    RecordIdLookupMap<std::vector<PhoneValues>> _phonesByOwner;
    // A contact's facilities (from the relationship cache, until the
    // contacts are done) and its combined contact types.
    struct ContactLinks {
        const LinkedIds* facilities = nullptr;
        int types = 0;
    };
    RecordIdLookupMap<ContactLinks> _contactLinks;
    struct FacilityContacts {
        int combinedTypes = 0;
        int emergencyContacts = 0;
    };
    RecordIdLookupMap<FacilityContacts> _contactsOfFacilities;
    RecordIdLookup _facilitiesWithChildErrors;
    RecordIdLookup _facilitiesWithChildWarnings;
    RecordIdLookup _facilitiesWithEhsChemical;
    // Keyed by the chemicals' ids, each held once in the arena.
    StringArena _chemicalIds;
    ChemicalFactsMap _chemicalFacts;
    // The facts' entries in the order of the chemicals' rows: child rows
    // mostly follow that order, so the next one is tried before hashing.
    std::vector<ChemicalFactsMap::value_type*> _chemicalFactsInRowOrder;
    // The entries in the order they were made, until the chemicals are read.
    std::vector<ChemicalFactsMap::value_type*> _chemicalFactsInCreationOrder;
    std::vector<ChemicalRowOutcome> _chemicalOutcomes;
    std::string _lastChemicalId;
    ChemicalFacts* _lastChemicalFacts = nullptr;
    RecordIdLookupMap<EpcraStateFieldsChemicals> _chemicalStateFields;
    RecordIdLookupMap<ChemicalsFacility> _chemicalsFacilities;
    RecordIdLookupMap<std::vector<FacilityIdValues>> _facilityIdsByFacility;
    RecordIdLookupMap<std::string> _utahStateIdOwners;
    RecordIdLookupMap<FacilityAttachmentInfo> _attachmentInfoByFacility;
    RecordIdLookupMap<EpcraStateFieldsFacilities> _facilityStateFields;
};
