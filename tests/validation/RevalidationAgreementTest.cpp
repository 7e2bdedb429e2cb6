// RevalidationAgreementTest.cpp
//
// The ways the stored validation flags are worked out must agree, flag for
// flag, on one generated database: the whole-database revalidation and the
// revalidation of each record as a save or the record page runs it (facility,
// chemical, contact), their problem lists, and a facility's flags taken over
// its chemicals' stored flags or from a run of every rule. Each state with
// rules of its own (taken from the rule tables) gets records that pass, and
// records with faults seeded from its rules (errors only, warnings only,
// both) and from a list of faults of contacts, children and summaries.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/InvoraApplication.h"
#include "app/ZorvanApplication.h"
#include "database/Cache.h"
#include "records/DatabaseRecordHolder.h"
#include "records/EpcraMixtureComponent.h"
#include "records/ListedRecord.h"
#include "support/RecordDatabaseFixture.h"
#include "support/Seed.h"
#include "util/DataFolderPaths.h"
#include "validation/ChemicalRules.h"
#include "validation/ChemicalRulesTestSupport.h"
#include "validation/DatabaseValidationProblemCounts.h"
#include "validation/FacilityRulesTestSupport.h"
#include "validation/StateRuleFaults.h"
#include "validation/ValidationDiagnosticLine.h"
#include "validation/ValidationFieldChecks.h"

namespace {

using namespace state_rule_faults;

// The contacts a facility here is linked to, one per role; each role's type
// is one the facility rules ask for in some state or case.
const struct {
    const char* role;
    const char* type;
} kContactRoles[] = {
    {"owner", "Owner / Operator"},
    {"emergency", "Emergency Contact"},
    {"emergency2", "Emergency Contact"},
    {"info", "Tier II Information Contact"},
    {"coordinator", "Fac. Emergency Coordinator"},
    {"carrier", "Chemical Carrier"},
};

// The contacts of a role serve at most this many facilities: as many as a
// contact's save revalidates before it leaves them to a whole pass.
constexpr size_t kFacilitiesPerContact = 20;

// States whose facilities the facility rules single out without a
// state-field table: Iowa asks for two emergency contacts, Utah for State
// IDs that no other facility holds.
const char* const kStatesOfFacilityRules[] = {"IA", "UT"};

// Every state with rules of its own, each once, in table order.
std::vector<std::string> StatesWithRules()
{
    std::vector<std::string> states = StatesWithFacilityStateFieldRules();
    std::vector<std::string> more = StatesWithChemicalStateFieldRules();
    more.insert(more.end(), std::begin(kStatesOfFacilityRules), std::end(kStatesOfFacilityRules));
    for (const std::string& state : more)
        if (std::find(states.begin(), states.end(), state) == states.end())
            states.push_back(state);
    return states;
}

// A county of the state and a point inside it, from the county outlines.
bool PlaceInState(const std::string& state, EpcraFacility& facility)
{
    const CountyInfo& counties = gQVF._countyInfo;
    const auto boundaries = counties.countyBoundaries.find(state);
    if (boundaries == counties.countyBoundaries.end())
        return false;
    for (const auto& county : boundaries->second) {
        const MyRect& rect = county.second.rect;
        const MyPoint center((rect.x1 + rect.x2) / 2, (rect.y1 + rect.y2) / 2);
        const std::string name = CountyInfo::GetCountyDisplayName(state, county.first);
        if (!county.second.InCountyBounds(center, counties.countyPoints) ||
            counties.GetCountyFullName(state, name) != county.first)
            continue;
        facility_rules_test::MoveTo(facility, state.c_str(), name.c_str(), center.y, center.x);
        return true;
    }
    return false;
}

// What one facility of the database is made of.
struct FacilityPlan {
    std::string what;  // printed with a disagreement
    EpcraFacility facility;
    // Rows stored after the facility's state-field row, and after its
    // first chemical's.
    std::vector<EpcraStateFieldsFacilities> laterStateFieldRows;
    std::vector<EpcraStateFieldsChemicals> laterChemicalStateFieldRows;
    int attachments = 3;
    int attachmentsWithoutFile = 0;
    std::vector<EpcraChemical> chemicals;
    std::set<std::string> omittedRoles;
    bool faultyContacts = false;
    // Linked to the contact that serves a facility of every state.
    bool contactOfEveryState = false;
    // A second facility holding the same State ID.
    bool stateIdTwin = false;
    // Child rows that name their facility, or their chemical, by its id in
    // lower case (the ids compare without case).
    bool facilityChildrenInLowerCase = false;
    bool chemicalChildrenInLowerCase = false;
    // A second link of the emergency contact names the facility in lower case.
    bool emergencyContactLinkedTwice = false;
};

// A state's passing facility and chemical and the faults of its own rules.
struct StateRecords {
    std::string state;
    FacilitySubject facility;
    ChemicalSubject chemical;
    std::map<Finding, Fault> facilityFaults;
    std::map<Finding, Fault> chemicalFaults;
};

// A change to a facility plan that its state may judge in its own way.
struct PlanFault {
    const char* name;
    std::function<void(FacilityPlan&, const StateRecords&)> apply;
};

int UnclassifiedHazard()
{
    return EpcraChemical::GetHazardIndex("Hazard not otherwise classified");
}

// Faults every state gets: the summaries the whole-database pass works
// from (contact types, carriers listed, EHS and threshold counts, the
// state as typed, attachments, State IDs) each decide a state's finding.
const std::vector<PlanFault>& FaultsOfEveryState()
{
    static const std::vector<PlanFault> faults = {
        {"no carrier contact", [](FacilityPlan& plan, const StateRecords&) { plan.omittedRoles.insert("carrier"); }},
        {"no carrier contact, a carrier listed",
         [](FacilityPlan& plan, const StateRecords&) {
             plan.omittedRoles.insert("carrier");
             plan.chemicals.front().stateFieldsChemicals.textValues[7] = "Acme Trucking";
         }},
        {"no carrier contact, an EHS chemical",
         [](FacilityPlan& plan, const StateRecords&) {
             plan.omittedRoles.insert("carrier");
             plan.chemicals.front().ehs = 1;
         }},
        {"one emergency contact",
         [](FacilityPlan& plan, const StateRecords&) { plan.omittedRoles.insert("emergency2"); }},
        // Each link is counted, as the facility's own revalidation reads it.
        {"one emergency contact, linked twice in two spellings of the facility",
         [](FacilityPlan& plan, const StateRecords&) {
             plan.omittedRoles.insert("emergency2");
             plan.emergencyContactLinkedTwice = true;
         }},
        {"state typed in lower case between spaces, no carrier contact",
         [](FacilityPlan& plan, const StateRecords&) {
             plan.facility.streetAddress.state = " " + CopyStringToLower(plan.facility.streetAddress.state) + " ";
             plan.omittedRoles.insert("carrier");
         }},
        {"State ID shared with another facility",
         [](FacilityPlan& plan, const StateRecords&) { plan.stateIdTwin = true; }},
        {"every chemical below the thresholds",
         [](FacilityPlan& plan, const StateRecords&) {
             for (EpcraChemical& chemical : plan.chemicals) {
                 chemical.belowReportingThresholds = true;
                 chemical.storageLocations.clear();
             }
         }},
        {"no attachments", [](FacilityPlan& plan, const StateRecords&) { plan.attachments = 0; }},
        {"a contact of every state with a misformatted zip code",
         [](FacilityPlan& plan, const StateRecords&) { plan.contactOfEveryState = true; }},
        {"second state-field rows with the state's faults",
         [](FacilityPlan& plan, const StateRecords& records) {
             for (const auto& fault : records.facilityFaults) {
                 FacilitySubject later = records.facility;
                 for (const ValueChange& change : fault.second.changes)
                     later.Apply(change);
                 plan.laterStateFieldRows.push_back(later.facility.stateFieldsFacilities);
             }
             for (const auto& fault : records.chemicalFaults) {
                 ChemicalSubject later = records.chemical;
                 for (const ValueChange& change : fault.second.changes)
                     later.Apply(change);
                 plan.laterChemicalStateFieldRows.push_back(later.chemical.stateFieldsChemicals);
             }
         }},
    };
    return faults;
}

// Copies of the plan's first chemical, each with a faulty storage location
// or mixture component.
void AddChemicalsWithFaultyChildren(FacilityPlan& plan)
{
    const EpcraChemical passing = plan.chemicals.front();
    auto add = [&](const std::function<void(EpcraChemical&)>& change) {
        plan.chemicals.push_back(passing);
        change(plan.chemicals.back());
    };
    add([](EpcraChemical& c) { c.storageLocations.clear(); });
    add([](EpcraChemical& c) { c.storageLocations.front().amount.amount = 0; });
    add([](EpcraChemical& c) { c.storageLocations.front().locationDescription = "Confidential shed"; });
    add([](EpcraChemical& c) { c.storageLocations.front().amount.unit = "kilograms"; });
    add([](EpcraChemical& c) {
        c.confidentialStorageLocs = true;
        c.storageLocations.front().locationDescription.clear();
    });
    add([](EpcraChemical& c) {
        c.mixtureComponents.push_back(chemical_rules_test::ValidComponent("Part A", "7732-18-5"));
        c.mixtureComponents.back().ehs = 1;
    });
    add([](EpcraChemical& c) {
        c.mixtureComponents.push_back(chemical_rules_test::ValidComponent("Part A", "7732-18-5"));
        c.mixtureComponents.push_back(chemical_rules_test::ValidComponent("Part B", "64-17-5"));
    });
}

// Faults the states take in turn: what the rules make of them does not
// depend on the state, but the whole-database pass reads them apart from
// the record (notes, phones, attachment files, chemicals' children,
// contacts).
const std::vector<PlanFault>& FaultsTakenInTurn()
{
    static const std::vector<PlanFault> faults = {
        {"no chemicals", [](FacilityPlan& plan, const StateRecords&) { plan.chemicals.clear(); }},
        {"state typed in lower case",
         [](FacilityPlan& plan, const StateRecords&) {
             plan.facility.streetAddress.state = CopyStringToLower(plan.facility.streetAddress.state);
         }},
        {"zip code misformatted",
         [](FacilityPlan& plan, const StateRecords&) { plan.facility.streetAddress.zipcode = "1234"; }},
        {"attachment file missing", [](FacilityPlan& plan, const StateRecords&) { plan.attachmentsWithoutFile = 1; }},
        {"no emergency phone",
         [](FacilityPlan& plan, const StateRecords&) { plan.facility.phone.phoneNumber.clear(); }},
        {"no emergency coordinator",
         [](FacilityPlan& plan, const StateRecords&) { plan.omittedRoles.insert("coordinator"); }},
        {"unclassified hazard, notes of spaces",
         [](FacilityPlan& plan, const StateRecords&) {
             plan.facility.notes = "   ";
             plan.chemicals.front().SetHazard(UnclassifiedHazard(), true);
         }},
        {"unclassified hazard, no notes",
         [](FacilityPlan& plan, const StateRecords&) { plan.chemicals.front().SetHazard(UnclassifiedHazard(), true); }},
        {"unclassified hazard, notes",
         [](FacilityPlan& plan, const StateRecords&) {
             plan.facility.notes = "Explained in the attached letter.";
             plan.chemicals.front().SetHazard(UnclassifiedHazard(), true);
         }},
        {"faulty children of chemicals",
         [](FacilityPlan& plan, const StateRecords&) { AddChemicalsWithFaultyChildren(plan); }},
        {"faulty contacts", [](FacilityPlan& plan, const StateRecords&) { plan.faultyContacts = true; }},
        {"the facility's child rows and links name it in lower case",
         [](FacilityPlan& plan, const StateRecords&) { plan.facilityChildrenInLowerCase = true; }},
        {"the chemicals' child rows name them in lower case",
         [](FacilityPlan& plan, const StateRecords&) { plan.chemicalChildrenInLowerCase = true; }},
        // The faults reach the records they belong to however the rows
        // spell those records' ids.
        {"faulty children of chemicals, which name them in lower case",
         [](FacilityPlan& plan, const StateRecords&) {
             AddChemicalsWithFaultyChildren(plan);
             plan.chemicalChildrenInLowerCase = true;
         }},
        {"faulty children of chemicals that name their facility in lower case",
         [](FacilityPlan& plan, const StateRecords&) {
             AddChemicalsWithFaultyChildren(plan);
             plan.facilityChildrenInLowerCase = true;
         }},
        {"faulty contacts, whose links name them and the facility in lower case",
         [](FacilityPlan& plan, const StateRecords&) {
             plan.faultyContacts = true;
             plan.facilityChildrenInLowerCase = true;
         }},
    };
    return faults;
}

// The flags and problems one way of revalidating gave each record.
struct Outcome {
    std::map<std::string, std::string> flags;  // "table id" -> stored flags
    std::map<std::string, std::vector<DatabaseRecord::ValidationProblem>> facilityProblems;
};

class RevalidationAgreement : public RecordDatabaseFixture {
protected:
    void SetUp() override
    {
        RecordDatabaseFixture::SetUp();
        _savedDataFolder = gZorvanApplication._dataFilePath;
        gZorvanApplication._dataFilePath = _folder;
        Cache::ClearCachesRelatedToModule("");
        facility_rules_test::LoadReferenceData();
        // The file is thrown away: thousands of small writes need not wait for the disk.
        Exec("PRAGMA synchronous = OFF");
    }

    void TearDown() override
    {
        Cache::ClearCachesRelatedToModule("");
        gZorvanApplication._dataFilePath = _savedDataFolder;
        RecordDatabaseFixture::TearDown();
    }

    // The passing records of a state and the faults its own rules find.
    StateRecords RecordsOf(const std::string& state)
    {
        StateRecords records;
        records.state = state;
        EpcraFacility& facility = records.facility.facility;
        facility = facility_rules_test::ValidKansasFacility();
        EXPECT_TRUE(PlaceInState(state, facility)) << "no county outline holds its own center in " << state;
        // What some states ask beyond the federal form, harmless elsewhere.
        facility.fireDistrict = "District 4";
        facility.mailingAddress.street = "PO Box 7";
        facility.mailingAddress.city = "Wichita";
        facility.mailingAddress.state = "KS";
        facility.mailingAddress.zipcode = "67202";
        facility.mailingAddress.country = "USA";
        facility.subjectToEmergencyPlanning302 = 1;
        records.chemical.chemical = chemical_rules_test::ValidChemical();

        const Changes facilityValues = FindPassingValues(records.facility, state);
        EXPECT_EQ(records.facility.Problems(state).size(), 0u)
            << state << ": no tried values pass the facility state-field rules, closest " << Describe(facilityValues)
            << facility_rules_test::Describe(records.facility.Problems(state));
        const Changes chemicalValues = FindPassingValues(records.chemical, state);
        EXPECT_EQ(records.chemical.Problems(state).size(), 0u)
            << state << ": no tried values pass the chemical rules, closest " << Describe(chemicalValues)
            << chemical_rules_test::Describe(records.chemical.Problems(state));
        records.facilityFaults = FaultsByFinding(records.facility, state);
        records.chemicalFaults = FaultsByFinding(records.chemical, state);
        return records;
    }

    // The state's facilities: one that passes, one per finding of its
    // facility rules, one whose chemicals carry the findings of its
    // chemical rules, then the faults given.
    std::vector<FacilityPlan> PlansOf(const StateRecords& records, const std::vector<const PlanFault*>& faults)
    {
        std::vector<FacilityPlan> plans;
        auto add = [&](const std::string& what) -> FacilityPlan& {
            plans.emplace_back();
            FacilityPlan& plan = plans.back();
            plan.what = records.state + ": " + what;
            plan.facility = records.facility.facility;
            plan.attachments = records.facility.attachments;
            plan.chemicals = {records.chemical.chemical};
            return plan;
        };
        add("passes every rule");
        for (const auto& fault : records.facilityFaults) {
            FacilityPlan& plan = add(std::string("facility state fields, ") + NameOf(fault.first) + ": " +
                                     Describe(fault.second.changes));
            FacilitySubject subject{plan.facility, plan.attachments};
            for (const ValueChange& change : fault.second.changes)
                subject.Apply(change);
            plan.facility = subject.facility;
            plan.attachments = subject.attachments;
        }
        FacilityPlan& chemicals = add("chemical state fields,");
        for (const auto& fault : records.chemicalFaults) {
            chemicals.what += std::string(" ") + NameOf(fault.first) + ": " + Describe(fault.second.changes) + ";";
            ChemicalSubject subject = records.chemical;
            for (const ValueChange& change : fault.second.changes)
                subject.Apply(change);
            chemicals.chemicals.push_back(subject.chemical);
        }
        for (const PlanFault* fault : faults)
            fault->apply(add(fault->name), records);
        return plans;
    }

    void StoreChemical(EpcraChemical chemical, const std::string& facilityId, const std::string& id,
                       const std::string& state, const std::vector<EpcraStateFieldsChemicals>& laterRows,
                       const std::string& childOwner)
    {
        chemical.parentRecordId = facilityId;
        chemical.recordId = id;
        seed::Store(db, chemical);
        std::vector<EpcraStateFieldsChemicals> rows;
        if (!chemical.stateFieldsChemicals.IsEmpty() || EpcraStateFieldsChemicals::StateHasStateFields(state))
            rows.push_back(chemical.stateFieldsChemicals);
        rows.insert(rows.end(), laterRows.begin(), laterRows.end());
        for (EpcraStateFieldsChemicals& row : rows) {
            row.parentRecordId = childOwner;
            row.state = state;
            seed::Store(db, row);
        }
        for (size_t i = 0; i < chemical.storageLocations.size(); ++i) {
            EpcraStorageLocation location = chemical.storageLocations[i];
            location.parentRecordId = childOwner;
            location.recordId = id + "-L" + std::to_string(i);
            seed::Store(db, location);
        }
        for (size_t i = 0; i < chemical.mixtureComponents.size(); ++i) {
            EpcraMixtureComponent component = chemical.mixtureComponents[i];
            component.parentRecordId = childOwner;
            component.recordId = id + "-M" + std::to_string(i);
            seed::Store(db, component);
        }
    }

    void StoreFacility(FacilityPlan plan, const std::string& id, const std::string& state, const std::string& stateId,
                       const std::string& contactGroup)
    {
        EpcraFacility& facility = plan.facility;
        facility.recordId = id;
        seed::Store(db, facility);
        _what[id] = plan.what;
        auto ownerId = [](const std::string& owner, bool lowerCase) {
            return lowerCase ? CopyStringToLower(owner) : owner;
        };
        const std::string owner = ownerId(id, plan.facilityChildrenInLowerCase);
        seed::FacilityIdentifier(db, owner, "Dun & Bradstreet", "123456789");
        seed::FacilityIdentifier(db, owner, "NAICS", facility_rules_test::kValidNaicsCode);
        seed::FacilityIdentifier(db, owner, "State ID", stateId);
        if (!facility.phone.phoneNumber.empty()) {
            EpcraPhone phone = facility.phone;
            phone.parentRecordId = owner;
            phone.recordId = id + "-phone";
            phone.phoneType = "24-Hour";
            seed::Store(db, phone);
        }
        std::vector<EpcraStateFieldsFacilities> rows;
        if (EpcraStateFieldsFacilities::StateHasStateFields(state))
            rows.push_back(facility.stateFieldsFacilities);
        rows.insert(rows.end(), plan.laterStateFieldRows.begin(), plan.laterStateFieldRows.end());
        for (EpcraStateFieldsFacilities& row : rows) {
            row.parentRecordId = owner;
            row.state = state;
            seed::Store(db, row);
        }
        for (int i = 0; i < plan.attachments; ++i) {
            EpcraAttachment attachment;
            attachment.parentRecordId = id;
            attachment.recordId = id + "-A" + std::to_string(i);
            attachment.fileName = "plan-" + std::to_string(i) + ".pdf";
            seed::Store(db, attachment);
            if (i < plan.attachmentsWithoutFile)
                continue;
            Poco::File(FacilityAttachmentsFolderPath(_folder, id)).createDirectories();
            Poco::File(AttachmentFilePath(_folder, id, attachment.fileName)).createFile();
        }
        for (size_t i = 0; i < plan.chemicals.size(); ++i) {
            const std::string chemicalId = id + "-C" + std::to_string(i);
            StoreChemical(plan.chemicals[i], owner, chemicalId, state,
                          i == 0 ? plan.laterChemicalStateFieldRows : std::vector<EpcraStateFieldsChemicals>(),
                          ownerId(chemicalId, plan.chemicalChildrenInLowerCase));
        }
        for (const auto& role : kContactRoles) {
            if (plan.omittedRoles.count(role.role))
                continue;
            const std::string contactId = "K-" + state + contactGroup + "-" + role.role;
            if (_contacts.insert(contactId).second)
                seed::Contact(db, contactId, {role.type});
            seed::Link(db, ownerId(contactId, plan.facilityChildrenInLowerCase), owner);
        }
        if (plan.emergencyContactLinkedTwice)
            seed::Link(db, "K-" + state + contactGroup + "-emergency", CopyStringToLower(id),
                       id + "-second-emergency-link");
        if (plan.faultyContacts)
            StoreFaultyContacts(id, state);
        if (plan.contactOfEveryState) {
            const std::string contactId = "K-every-state";
            if (_contacts.insert(contactId).second) {
                seed::Contact(db, contactId, {"Other"});
                Exec("UPDATE contacts SET mailingAddressZipcode = '1234' WHERE recordId = '" + contactId + "'");
            }
            seed::Link(db, contactId, id);
        }
    }

    // A contact that lacks its last name, one whose Parent Company D&B has
    // no Parent Company type, and one whose zip code is misformatted, which
    // also serves the facility with faulty contacts stored before.
    void StoreFaultyContacts(const std::string& facilityId, const std::string& state)
    {
        const std::string prefix = "K-" + state + "-";
        seed::Contact(db, prefix + "no-last-name", {"Emergency Contact"});
        Exec("UPDATE contacts SET lastName = '' WHERE recordId = '" + prefix + "no-last-name'");
        seed::Contact(db, prefix + "dnb", {"Billing"});
        Exec("UPDATE contacts SET parentCompanyDunAndBradstreet = '123456789' WHERE recordId = '" + prefix + "dnb'");
        seed::Contact(db, prefix + "zip", {"Owner / Operator"});
        Exec("UPDATE contacts SET mailingAddressZipcode = '1234' WHERE recordId = '" + prefix + "zip'");
        for (const char* contact : {"no-last-name", "dnb", "zip"})
            seed::Link(db, prefix + contact, facilityId);
        if (!_lastFaultyContacts.empty())
            seed::Link(db, _lastFaultyContacts, facilityId);
        _lastFaultyContacts = prefix + "zip";
    }

    // The whole database: every state's facilities, a contact of no
    // facility per state, the faults taken in turn spread over the states.
    void StoreDatabase(std::map<std::string, StateRecords>& byState)
    {
        const std::vector<std::string> states = StatesWithRules();
        Exec("BEGIN");
        int stateIds = 100000;
        for (size_t s = 0; s < states.size(); ++s) {
            const std::string& state = states[s];
            StateRecords& records = byState[state] = RecordsOf(state);
            std::vector<const PlanFault*> faults;
            for (const PlanFault& fault : FaultsOfEveryState())
                faults.push_back(&fault);
            const std::vector<PlanFault>& inTurn = FaultsTakenInTurn();
            for (size_t f = 0; f < inTurn.size(); ++f)
                if ((f + s) % states.size() == 0 || (f + s + states.size() / 2) % states.size() == 0)
                    faults.push_back(&inTurn[f]);
            const std::vector<FacilityPlan> plans = PlansOf(records, faults);
            for (size_t p = 0; p < plans.size(); ++p) {
                const std::string id = "F-" + state + "-" + std::to_string(p);
                const std::string group = "-" + std::to_string(p / kFacilitiesPerContact);
                const std::string stateId = "UT" + std::to_string(++stateIds);
                StoreFacility(plans[p], id, state, stateId, group);
                if (!plans[p].stateIdTwin)
                    continue;
                FacilityPlan twin = plans[p];
                twin.what += " (its twin)";
                StoreFacility(twin, id + "-twin", state, stateId, group);
            }
            seed::Contact(db, "K-" + state + "-orphan", {"Other"});
        }
        Exec("COMMIT");
    }

    std::vector<std::string> Ids(const std::string& table)
    {
        return Column("SELECT recordId FROM " + table + " ORDER BY rowid");
    }

    void SetEveryFlag(int value)
    {
        for (const char* table : {"facilities", "chemicals", "contacts"})
            Exec(std::string("UPDATE ") + table + " SET validationFlags = " + std::to_string(value));
        Cache::ClearCachesRelatedToModule("");
    }

    std::string FlagsOf(const std::string& table, const std::string& id)
    {
        const std::vector<std::string> values =
            Column("SELECT validationFlags FROM " + table + " WHERE recordId = '" + id + "'");
        return values.size() == 1 ? values.front() : "rows: " + std::to_string(values.size());
    }

    void ReadFlags(const std::string& table, Outcome& outcome)
    {
        for (const std::string& row : Column("SELECT recordId || ' ' || validationFlags FROM " + table))
            outcome.flags[table + " " + row.substr(0, row.find(' '))] = row.substr(row.find(' ') + 1);
    }

    // Each record revalidated alone: contacts and chemicals as their record
    // page does, then facilities as a save of one does (which stores their
    // chemicals' flags too); the flags each stores must be those of the
    // problems it answers with.
    Outcome RevalidateEachRecord()
    {
        SetEveryFlag(99);
        Outcome outcome;
        for (const char* table : {"contacts", "chemicals", "facilities"}) {
            const bool facilities = std::string(table) == "facilities";
            for (const std::string& id : Ids(table)) {
                std::vector<DatabaseRecord::ValidationProblem> problems;
                ChildRecordOrder order;
                EXPECT_EQ(facilities ? gDB.RevalidateModuleRecord(db, table, id, problems, order, true)
                                     : ValidateAsRecordPage(table, id, problems, order),
                          "ok")
                    << table << " " << id;
                const std::string stored = FlagsOf(table, id);
                outcome.flags[std::string(table) + " " + id] = stored;
                EXPECT_EQ(stored, std::to_string(ValidationFieldChecks::StoredValidationFlags(CombinedFlags(problems))))
                    << table << " " << id << " stored flags other than its problems' " << _what[id]
                    << facility_rules_test::Describe(problems);
                if (facilities)
                    outcome.facilityProblems[id] = problems;
            }
        }
        return outcome;
    }

    // What the record page does to show one record: read it with its
    // children and store the flags of its validation.
    std::string ValidateAsRecordPage(const std::string& module, const std::string& id,
                                     std::vector<DatabaseRecord::ValidationProblem>& problems, ChildRecordOrder& order)
    {
        DatabaseRecordHolder holder(module, ListedRecord(id));
        const std::string status = holder.Read(db, true);
        if (status != "ok")
            return status;
        DatabaseRecord* record = holder.GetRecord();
        const std::string state = record->GetStateAbbreviation(db);
        return record->UpdateValidationFlags(db, problems, order, state.c_str(), true);
    }

    std::string Why(const std::string& key)
    {
        const std::string id = key.substr(key.find(' ') + 1);
        const std::string facilityId = key.rfind("chemicals", 0) == 0 ? id.substr(0, id.rfind("-C")) : id;
        const auto what = _what.find(facilityId);
        return what == _what.end() ? "" : what->second;
    }

    // Every state from the rule tables has faults its own rules find;
    // prints what each state got.
    void ExpectFaultsOfEveryState(const std::map<std::string, StateRecords>& byState)
    {
        for (const auto& entry : byState) {
            std::string findings;
            for (const auto& fault : entry.second.facilityFaults)
                findings += std::string(" facility ") + NameOf(fault.first);
            for (const auto& fault : entry.second.chemicalFaults)
                findings += std::string(" chemical ") + NameOf(fault.first);
            const bool fromRuleTables = std::find(std::begin(kStatesOfFacilityRules), std::end(kStatesOfFacilityRules),
                                                  entry.first) == std::end(kStatesOfFacilityRules);
            EXPECT_FALSE(fromRuleTables && findings.empty()) << entry.first << ": no fault found for its rules";
            std::printf("%s:%s\n", entry.first.c_str(), findings.c_str());
        }
    }

    // The records made to pass every rule are stored as passing.
    void ExpectPassingRecordsPass(const Outcome& each)
    {
        for (const auto& entry : each.flags) {
            if (Why(entry.first).find("passes every rule") == std::string::npos)
                continue;
            const auto problems = each.facilityProblems.find(entry.first.substr(entry.first.find(' ') + 1));
            EXPECT_EQ(entry.second, "0") << entry.first << " " << Why(entry.first)
                                         << (problems == each.facilityProblems.end()
                                                 ? ""
                                                 : facility_rules_test::Describe(problems->second));
        }
    }

    // A facility's flags worked out over its chemicals' stored flags (as a
    // chemical's save does) are those of the run of every rule; so are the
    // chemicals' flags its own revalidation stores.
    void ExpectFlagsOverStoredChemicalsAgree(const Outcome& each)
    {
        Outcome afterFacilities;
        ReadFlags("chemicals", afterFacilities);
        for (const auto& entry : afterFacilities.flags)
            EXPECT_EQ(entry.second, each.flags.at(entry.first))
                << entry.first << ", stored by its facility's revalidation; " << Why(entry.first);
        for (const std::string& id : Ids("facilities")) {
            Exec("UPDATE facilities SET validationFlags = 99 WHERE recordId = '" + id + "'");
            ASSERT_EQ(gDB.EvaluateFacilityDeepValidity(db, id, false), "ok") << id;
            EXPECT_EQ(FlagsOf("facilities", id), each.flags.at("facilities " + id))
                << id << " over its chemicals' stored flags; " << _what[id];
        }
    }

    // The whole-database pass stores each record's flags, lists its marks in
    // the summary file and counts them as the records alone give them.
    void ExpectWholeDatabaseAgrees(const Outcome& each)
    {
        SetEveryFlag(99);
        DatabaseValidationProblemCounts counts;
        ASSERT_EQ(gDB.RevalidateDatabase(nullptr, _folder, true, &counts), "ok");
        Outcome whole;
        for (const char* table : {"facilities", "chemicals", "contacts"})
            ReadFlags(table, whole);
        ASSERT_EQ(whole.flags.size(), each.flags.size());
        std::map<std::string, std::set<std::string>> marked;  // "table ERROR" -> ids
        for (const auto& entry : each.flags) {
            EXPECT_EQ(whole.flags.at(entry.first), entry.second)
                << entry.first << ": the whole database's, the record's own; " << Why(entry.first);
            const std::string table = entry.first.substr(0, entry.first.find(' '));
            const std::string id = entry.first.substr(entry.first.find(' ') + 1);
            if (std::stoi(entry.second) & 1024)
                marked[table + " ERROR"].insert(id);
            if (std::stoi(entry.second) & 4)
                marked[table + " WARNING"].insert(id);
        }
        std::string summary = "Module,RecordId,Icon\n";
        for (const char* table : {"contacts", "chemicals", "facilities"})
            for (const char* icon : {"ERROR", "WARNING"})
                for (const std::string& id : marked[std::string(table) + " " + icon])
                    summary += std::string(table) + "," + id + "," + icon + "\n";
        std::ifstream summaryFile(PathOf("validation_issues_summary.txt"));
        std::stringstream written;
        written << summaryFile.rdbuf();
        EXPECT_EQ(written.str(), summary);
        const struct {
            int counted;
            const char* marks;
        } countCases[] = {
            {counts.facilitiesErrors, "facilities ERROR"}, {counts.facilitiesWarnings, "facilities WARNING"},
            {counts.chemicalsErrors, "chemicals ERROR"},   {counts.chemicalsWarnings, "chemicals WARNING"},
            {counts.contactsErrors, "contacts ERROR"},     {counts.contactsWarnings, "contacts WARNING"},
        };
        for (const auto& c : countCases)
            EXPECT_EQ(c.counted, static_cast<int>(marked[c.marks].size())) << c.marks;
        std::printf("%zu records, %zu facilities in error, %zu chemicals in error, %zu contacts in error\n",
                    each.flags.size(), marked["facilities ERROR"].size(), marked["chemicals ERROR"].size(),
                    marked["contacts ERROR"].size());
    }

    // The detailed diagnostic lists each facility's problems as its record
    // page does (the facilities in the order the table gives them).
    void ExpectDiagnosticAgrees(const Outcome& each)
    {
        ASSERT_EQ(gDB.ValidateDatabaseDetailedDiagnostic(nullptr, "all"), "ok");
        std::map<std::string, std::string> expected;
        for (const auto& entry : each.facilityProblems)
            for (const DatabaseRecord::ValidationProblem& problem : entry.second)
                expected[entry.first] += FormatValidationProblemLine(entry.first, problem);
        std::ifstream file(PathOf("validation_issues_details.txt"));
        std::map<std::string, std::string> listed;
        std::string line;
        std::getline(file, line);
        while (std::getline(file, line))
            listed[line.substr(0, line.find(','))] += line + "\n";
        for (const auto& entry : expected)
            EXPECT_EQ(listed[entry.first], entry.second) << entry.first << " in the diagnostic; " << _what[entry.first];
        EXPECT_EQ(listed.size(), expected.size());
    }

    std::string _savedDataFolder;
    std::set<std::string> _contacts;
    std::string _lastFaultyContacts;
    // What each facility was made with, by its id.
    std::map<std::string, std::string> _what;
};

TEST_F(RevalidationAgreement, WholeDatabaseAndEachRecordStoreTheSameFlags)
{
    std::map<std::string, StateRecords> byState;
    StoreDatabase(byState);
    ASSERT_FALSE(HasFailure());
    ExpectFaultsOfEveryState(byState);

    const Outcome each = RevalidateEachRecord();
    ExpectPassingRecordsPass(each);
    ExpectFlagsOverStoredChemicalsAgree(each);
    ExpectWholeDatabaseAgrees(each);
    ExpectDiagnosticAgrees(each);
}

}  // namespace
