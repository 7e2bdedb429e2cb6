// FacilityChemicalContactRulesTest.cpp
//
// The facility rules that look into its chemicals and linked contacts: the
// coverage of contact types (one table over states, contacts and chemicals),
// the filing of the children's problems under the facility and the order of
// the linked contacts. Contacts are read from a real database.
#include <algorithm>
#include <set>

#include "records/EpcraContact.h"
#include "records/EpcraContactLink.h"
#include "support/RecordDatabaseFixture.h"
#include "validation/FacilityRulesTestSupport.h"
#include "validation/ValidationProblemTypes.h"

using namespace facility_rules_test;

namespace {

constexpr uint32_t kMissingWarning = 1;
constexpr uint32_t kMissing = 256;

// These are compared with the text of each carrier problem through the sixth field of Expected.
const char* const kCarrierRequired = "A contact of type <b>Chemical Carrier</b> is required.";
const char* const kCarrierRequested = "This facility should have a contact of type <b>Chemical Carrier</b>.";
// This is the shared tail of the details text; the cases prefix it with "<State> requires that" or
// "<State> requests that".
const std::string kShipText = " every facility has at least one Chemical Carrier contact representing the "
                              "company/companies that ship the facility's chemicals.";

struct ChemicalSpec {
    // ehs is a flag, and carrier is written to textValues[7]; the index is zero-based, so it is
    // the eighth text field.
    int8_t ehs;
    const char* carrier;  // state field text08
};

struct CoverageCase {
    const char* what;
    std::function<void(EpcraFacility&)> place;
    std::vector<std::string> contacts;  // record ids of linked contacts
    std::vector<ChemicalSpec> chemicals;
    std::vector<Expected> expected;
    std::string details = "";            // custom details text of the last problem, when any
    // The default of -1 means no FacilityChemicalInfo is passed to the rules.
    int carrierChemicalsInSummary = -1;  // a chemical summary is passed when >= 0
};

class FacilityChemicalContactRules : public RecordDatabaseFixture {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so that the fixture's database exists before the test's own
        // setup.
        RecordDatabaseFixture::SetUp();
        LoadReferenceData();
    }

    void AddContact(const std::string& id, const std::string& first, const std::string& last,
                    std::vector<std::string> types)
    {
        EpcraContact contact;
        contact.recordId = id;
        contact.firstName = first;
        contact.lastName = last;
        contact.contactTypes = std::move(types);
        // An ASSERT inside a helper returns only from the helper, so a failed insert does not stop
        // the calling test.
        ASSERT_EQ(contact.AddToDatabase(db), "ok");
    }

    // Only link rows are made, and each link id is "CL" plus the contact id. The contact records
    // must be added with AddContact, while a link to an absent contact is still allowed.
    static void Link(EpcraFacility& facility, const std::vector<std::string>& contactIds)
    {
        for (const std::string& id : contactIds) {
            EpcraContactLink link;
            link.linkId = "CL" + id;
            link.contactRecordId = id;
            link.facilityRecordId = facility.recordId;
            facility.contactLinks.push_back(link);
        }
    }

    static EpcraChemical Chemical(const std::string& name, int8_t ehs = 0, const char* carrier = "")
    {
        EpcraChemical chemical;
        // The record id is derived from the name, so each chemical name gives a distinct id.
        chemical.recordId = "CHVR2024" + name;
        chemical.chemName = name;
        chemical.ehs = ehs;
        chemical.stateFieldsChemicals.textValues[7] = carrier;
        return chemical;
    }

    std::vector<Problem> Run(EpcraFacility& facility, bool sortChildren, FacilityChemicalInfo* chemicalInfo = nullptr,
                             ChildRecordOrder* childOrder = nullptr)
    {
        RunOptions options;
        // The coverage rules run only when children are validated, as
        // NoChildRulesWithoutChildValidation shows. The database is passed so that linked contacts
        // can be read.
        options.validateChildren = true;
        options.sortChildren = sortChildren;
        options.db = db;
        options.chemicalInfo = chemicalInfo;
        options.childOrder = childOrder;
        return RunFacilityRules(facility, options);
    }
};

// The facility problems of the chemical and contact coverage rules.
std::vector<Problem> CoverageProblems(const std::vector<Problem>& problems)
{
    // Only these types are kept, so each child's own problems and unrelated facility problems do
    // not disturb the coverage tables.
    static const std::set<uint32_t> kCoverageTypes = {VPST_NO_CHEMICALS,
                                                      VPST_NO_OWNER_OPERATOR,
                                                      VPST_NO_EMERGENCY_CONTACT,
                                                      VPST_IA_NOT_TWO_EMERGENCY_CONTACTS,
                                                      VPST_NO_TIER_II_INFORMATION_CONTACT,
                                                      VPST_EMERGENCY_PLANNING_302_REQUIRES_FAC_EMERGENCY_COORDINATOR,
                                                      VPST_REQUIRES_CHEMICAL_CARRIER_CONTACT,
                                                      VPST_REQUESTS_CHEMICAL_CARRIER_CONTACT};
    std::vector<Problem> kept;
    for (const Problem& p : FacilityProblems(problems))
        if (kCoverageTypes.count(p.specialType))
            kept.push_back(p);
    return kept;
}

}  // namespace

TEST_F(FacilityChemicalContactRules, ContactTypeCoverage)
{
    // The contacts are stored once and shared by all cases; each case chooses which of them to
    // link.
    AddContact("CT_OWN", "Ann", "Owner", {"Owner / Operator"});
    AddContact("CT_EM1", "Bob", "First", {"Emergency Contact"});
    AddContact("CT_EM2", "Cy", "Second", {"Emergency Contact"});
    AddContact("CT_INFO", "Di", "Info", {"Tier II Information Contact"});
    AddContact("CT_FEC", "Ed", "Coordinator", {"Fac. Emergency Coordinator"});
    AddContact("CT_CARRIER", "Flo", "Freight", {"Chemical Carrier"});
    AddContact("CT_SUPPLIER", "Gus", "Supply", {"Supplier"});
    AddContact("CT_SUPPLIER_LC", "Hal", "Supply", {"supplier"});
    // This is the smallest set with which a Kansas facility holding one chemical has no coverage
    // problem, as the "federal contacts and a chemical" case expects.
    const std::vector<std::string> federal = {"CT_OWN", "CT_EM1", "CT_INFO"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> all = federal;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // This adapts a plain state-moving function to the case's std::function.
    auto state = [](void (*move)(EpcraFacility&)) { return [move](EpcraFacility& f) { move(f); }; };
    auto in = [](const char* code, const char* county, double lat, double lon) {
        return [=](EpcraFacility& f) { MoveTo(f, code, county, lat, lon); };
    };
    // The base facility is already in Kansas, so this does nothing.
    auto kansas = [](EpcraFacility&) {};
    const auto iowa = in("IA", "Polk", 41.5868, -93.625);
    const auto connecticut = in("CT", "Hartford", 41.7658, -72.6734);
    const auto massachusetts = in("MA", "Suffolk", 42.3601, -71.0589);
    const auto newHampshire = in("NH", "Merrimack", 43.2081, -71.5376);
    const auto vermont = in("VT", "Washington", 44.2601, -72.5754);

    // The table shows these rules. Connecticut counts carriers named in chemicals, where a blank
    // carrier does not count and a summary count stands in for chemicals. Massachusetts needs a
    // carrier only with an EHS chemical. Rhode Island accepts a "Supplier" contact but not
    // "supplier" in lower case. A link to an absent contact is ignored.
    const CoverageCase cases[] = {
        {"nothing linked, no chemicals",
         kansas,
         {},
         {},
         {{kMissing, VPST_NO_CHEMICALS, ""},
          {kMissing, VPST_NO_OWNER_OPERATOR, ""},
          {kMissing, VPST_NO_EMERGENCY_CONTACT, ""},
          {kMissing, VPST_NO_TIER_II_INFORMATION_CONTACT, ""}}},
        {"nothing linked, subject to section 302",
         [](EpcraFacility& f) { f.subjectToEmergencyPlanning302 = 1; },
         {},
         {},
         {{kMissing, VPST_NO_CHEMICALS, ""},
          {kMissing, VPST_NO_OWNER_OPERATOR, ""},
          {kMissing, VPST_NO_EMERGENCY_CONTACT, ""},
          {kMissing, VPST_NO_TIER_II_INFORMATION_CONTACT, ""},
          {kMissing, VPST_EMERGENCY_PLANNING_302_REQUIRES_FAC_EMERGENCY_COORDINATOR, ""}}},
        {"Alaska, nothing linked",
         state(MoveToAlaska),
         {},
         {},
         {{kMissing, VPST_NO_CHEMICALS, ""},
          {kMissing, VPST_NO_OWNER_OPERATOR, ""},
          {kMissing, VPST_NO_EMERGENCY_CONTACT, ""},
          {kMissing, VPST_NO_TIER_II_INFORMATION_CONTACT, ""},
          {kMissing, VPST_REQUIRES_CHEMICAL_CARRIER_CONTACT, "", "", 0, kCarrierRequired}},
         "Alaska requires that" + kShipText},
        {"federal contacts and a chemical", kansas, federal, {{0, ""}}, {}},
        {"section 302 with a coordinator",
         [](EpcraFacility& f) { f.subjectToEmergencyPlanning302 = 1; },
         with({"CT_FEC"}),
         {{0, ""}},
         {}},
        {"Alaska with a carrier", state(MoveToAlaska), with({"CT_CARRIER"}), {{0, ""}}, {}},
        {"Alaska without a carrier",
         state(MoveToAlaska),
         federal,
         {{0, ""}},
         {{kMissing, VPST_REQUIRES_CHEMICAL_CARRIER_CONTACT, "", "", 0, kCarrierRequired}},
         "Alaska requires that" + kShipText},
        {"Iowa with one emergency contact",
         iowa,
         federal,
         {{0, ""}},
         {{kMissing, VPST_IA_NOT_TWO_EMERGENCY_CONTACTS, ""}}},
        {"Iowa with two emergency contacts", iowa, with({"CT_EM2"}), {{0, ""}}, {}},
        {"Iowa without emergency contact",
         iowa,
         {"CT_OWN", "CT_INFO"},
         {{0, ""}},
         {{kMissing, VPST_NO_EMERGENCY_CONTACT, ""}}},
        {"Connecticut, a chemical names its carrier",
         connecticut,
         federal,
         {{0, ""}, {0, "Acme Freight"}},
         {{kMissing, VPST_REQUIRES_CHEMICAL_CARRIER_CONTACT, "", "", 0, kCarrierRequired}},
         "Connecticut requires that every facility have a Chemical Carrier contact for every Carrier "
         "listed in the chemical state fields."},
        {"Connecticut, no carrier listed", connecticut, federal, {{0, " "}}, {}},
        {"Connecticut, carrier counted by the summary",
         connecticut,
         federal,
         {},
         {{kMissing, VPST_NO_CHEMICALS, ""},
          {kMissing, VPST_REQUIRES_CHEMICAL_CARRIER_CONTACT, "", "", 0, kCarrierRequired}},
         "",
         1},
        {"Connecticut with a carrier contact", connecticut, with({"CT_CARRIER"}), {{0, "Acme Freight"}}, {}},
        {"Massachusetts with an EHS chemical",
         massachusetts,
         federal,
         {{0, ""}, {1, ""}},
         {{kMissing, VPST_REQUIRES_CHEMICAL_CARRIER_CONTACT, "", "", 0, kCarrierRequired}},
         "Massachusetts requires that every facility with at least one EHS chemical has at least one "
         "Chemical Carrier contact representing the company/companies that ship the facility's "
         "chemicals."},
        {"Massachusetts without EHS chemical", massachusetts, federal, {{0, ""}}, {}},
        {"Rhode Island with a supplier", state(MoveToRhodeIsland), with({"CT_SUPPLIER"}), {{0, ""}}, {}},
        {"Rhode Island with a supplier in lower case",
         state(MoveToRhodeIsland),
         with({"CT_SUPPLIER_LC"}),
         {{0, ""}},
         {{kMissingWarning, VPST_REQUESTS_CHEMICAL_CARRIER_CONTACT, "", "", 0, kCarrierRequested}},
         "Rhode Island requests that" + kShipText},
        {"New Hampshire without carrier",
         newHampshire,
         federal,
         {{0, ""}},
         {{kMissingWarning, VPST_REQUESTS_CHEMICAL_CARRIER_CONTACT, "", "", 0, kCarrierRequested}},
         "New Hampshire requests that" + kShipText},
        {"Vermont with a carrier", vermont, with({"CT_CARRIER"}), {{0, ""}}, {}},
        {"a link to a contact that is not there",
         kansas,
         {"CT_OWN", "CT_INFO", "CT_GONE"},
         {{0, ""}},
         {{kMissing, VPST_NO_EMERGENCY_CONTACT, ""}}},
    };
    for (const CoverageCase& c : cases) {
        EpcraFacility facility = ValidKansasFacility();
        c.place(facility);
        Link(facility, c.contacts);
        // Chemicals are named Chem0, Chem1 and so on, in the order the case lists them.
        for (size_t i = 0; i < c.chemicals.size(); ++i)
            facility.chemicals.push_back(
                Chemical("Chem" + std::to_string(i), c.chemicals[i].ehs, c.chemicals[i].carrier));
        FacilityChemicalInfo summary;
        // The count is set even when it is -1, but the summary is passed only for a value of zero
        // or more.
        summary.numCarrierListed = c.carrierChemicalsInSummary;
        std::vector<Problem> problems = Run(facility, false, c.carrierChemicalsInSummary >= 0 ? &summary : nullptr);
        std::vector<Problem> coverage = CoverageProblems(problems);
        ExpectProblems(coverage, c.expected, c.what);
        // The details text is checked only on the last coverage problem, and only when the case
        // gives a text and some problem was found.
        if (!c.details.empty() && !coverage.empty()) {
            EXPECT_EQ(coverage.back().customDetailsText, c.details) << c.what;
        }
    }
}

TEST_F(FacilityChemicalContactRules, NoChildRulesWithoutChildValidation)
{
    EpcraFacility facility = ValidKansasFacility();
    // Even Alaska, which requires a carrier, reports no coverage problem when children are not
    // validated.
    MoveToAlaska(facility);
    RunOptions options;
    options.validateChildren = false;
    options.sortChildren = true;
    std::vector<Problem> problems = RunFacilityRules(facility, options);
    EXPECT_TRUE(CoverageProblems(problems).empty()) << Describe(problems);
}

TEST_F(FacilityChemicalContactRules, ChemicalProblemsAreFiledUnderTheFacility)
{
    EpcraFacility facility = ValidKansasFacility();
    // Chemicals without CAS number, amounts or hazards: each has problems of its own.
    for (const char* name : {"Acetone", "Benzene", "Chlorine"})
        facility.chemicals.push_back(Chemical(name));
    std::vector<Problem> problems = Run(facility, false);
    std::set<int> indexes;
    // Each chemical problem must carry its index into facility.chemicals and that chemical's name.
    // All three indexes must appear, so every chemical's problems are filed.
    for (const Problem& p : problems) {
        if (p.module != "chemicals")
            continue;
        ASSERT_GE(p.moduleItemIndex, 0);
        ASSERT_LT(p.moduleItemIndex, 3);
        EXPECT_EQ(p.moduleItemName, facility.chemicals[p.moduleItemIndex].chemName) << Describe({p});
        indexes.insert(p.moduleItemIndex);
    }
    EXPECT_EQ(indexes, (std::set<int>{0, 1, 2})) << Describe(problems);
}

TEST_F(FacilityChemicalContactRules, LinkedContactsAreOrderedAndNamed)
{
    // Contacts without contact types: each has a problem of its own.
    AddContact("CT_SMITH_ANN", "ann", "smith", {});
    AddContact("CT_SMITH_BOB", "Bob", "Smith", {});
    AddContact("CT_ADAMS_ZOE", "Zoe", "adams", {});
    AddContact("CT_LEE", "", "Lee", {});
    const struct {
        bool sortChildren;
        std::vector<std::string> expectedNames;
    } cases[] = {
        {true, {"Zoe adams", "Lee", "ann smith", "Bob Smith"}},
        {false, {"ann smith", "Bob Smith", "Zoe adams", "Lee"}},
    };
    for (const auto& c : cases) {
        EpcraFacility facility = ValidKansasFacility();
        Link(facility, {"CT_SMITH_ANN", "CT_SMITH_BOB", "CT_ADAMS_ZOE", "CT_LEE"});
        // The order gets a "contacts" entry of record ids only when children are sorted; otherwise
        // it stays without one.
        ChildRecordOrder order;
        std::vector<Problem> problems = Run(facility, c.sortChildren, nullptr, &order);
        // Names are placed by item index, so the vector shows the order in which the rules
        // numbered the contacts.
        std::vector<std::string> names(4);
        for (const Problem& p : problems) {
            if (p.module != "contacts")
                continue;
            ASSERT_GE(p.moduleItemIndex, 0);
            ASSERT_LT(p.moduleItemIndex, 4);
            names[p.moduleItemIndex] = p.moduleItemName;
        }
        EXPECT_EQ(names, c.expectedNames) << "sorted " << c.sortChildren << Describe(problems);
        if (c.sortChildren) {
            EXPECT_EQ(order["contacts"],
                      (std::vector<std::string>{"CT_ADAMS_ZOE", "CT_LEE", "CT_SMITH_ANN", "CT_SMITH_BOB"}));
        } else {
            EXPECT_EQ(order.count("contacts"), 0u);
        }
    }
}
