// FacilityAttachmentIdRulesTest.cpp
//
// The facility rules on attachment boxes, attachment files in the data folder
// and facility identifiers, one table each, plus the Utah State ID that two
// facilities of the same database share.
#include <fstream>

#include <Poco/File.h>
#include <Poco/Path.h>

#include "database/DatabaseManager.h"
#include "support/RecordDatabaseFixture.h"
#include "support/TempFolder.h"
#include "validation/FacilityRules.h"
#include "validation/FacilityRulesTestSupport.h"
#include "validation/ValidationProblemTypes.h"

using namespace facility_rules_test;

namespace {

// Values for the first field of each Expected entry below; the names tell which kind of problem
// each table row expects.
constexpr uint32_t kMissingWarning = 1;
constexpr uint32_t kInvalidWarning = 4;
constexpr uint32_t kMissing = 256;
constexpr uint32_t kInvalid = 1024;

// The facility's problems of one kind: own fields with no submodule, or one
// child list.
std::vector<Problem> ProblemsOf(const std::vector<Problem>& problems, const std::string& submodule)
{
    std::vector<Problem> kept;
    // The submodule must match exactly, so an empty string keeps only the facility's own field
    // problems and drops every child list.
    for (const Problem& p : FacilityProblems(problems))
        if (p.submodule == submodule)
            kept.push_back(p);
    return kept;
}

// One row of the box table: a label for failure messages, a change to a valid Kansas facility, how
// many blank attachment rows to add, and the facility-level problems expected.
struct CountCase {
    const char* what;
    std::function<void(EpcraFacility&)> change;
    int attachments;
    std::vector<Expected> expected;
};

}  // namespace

TEST(FacilityAttachmentIdRules, AttachmentBoxesAndCount)
{
    LoadReferenceData();
    // The three boxes are cleared in one chained assignment, and the cases reuse this to start
    // from no box checked.
    auto uncheckAll = [](EpcraFacility& f) {
        f.sitePlanAttached = f.siteCoordAbbrevAttached = f.dikeDescriptionAttached = false;
    };
    const CountCase cases[] = {
        {"Rhode Island, no box checked, two attachments",
         [&](EpcraFacility& f) {
             // With no box checked and two rows, Rhode Island reports one problem per box plus the
             // three-attachment rule. The next two cases show that the box problems and the count
             // problem are independent: all boxes with three rows is clean, while all boxes with
             // zero rows gives only the count problem.
             MoveToRhodeIsland(f);
             uncheckAll(f);
         },
         2,
         {{kMissing, VPST_RI_NO_SITE_PLAN, ""},
          {kMissing, VPST_RI_NO_COORD_ABBREV, ""},
          {kMissing, VPST_RI_NO_DIKE_DESCRIPTION, ""},
          {kMissing, VPST_RI_REQUIRES_THREE_ATTACHMENTS, ""}}},
        {"Rhode Island, every box checked, three attachments", [](EpcraFacility& f) { MoveToRhodeIsland(f); }, 3, {}},
        {"Rhode Island, no attachment at all",
         [](EpcraFacility& f) { MoveToRhodeIsland(f); },
         0,
         {{kMissing, VPST_RI_REQUIRES_THREE_ATTACHMENTS, ""}}},
        {"Alaska without site plan",
         [](EpcraFacility& f) {
             // One attachment row is given so that the expected problem comes from the unchecked
             // site plan box alone.
             MoveToAlaska(f);
             f.sitePlanAttached = false;
         },
         1,
         {{kMissing, VPST_AK_NO_SITE_PLAN, ""}}},
        {"dike description checked, no attachment",
         [&](EpcraFacility& f) {
             // Outside those states a checked box with no attachment is only a warning, and the
             // test expects the site-plan type even though only the dike description box is set.
             uncheckAll(f);
             f.dikeDescriptionAttached = true;
         },
         0,
         {{kMissingWarning, VPST_SITE_PLAN_CHECKED_BUT_NO_ATTACHMENTS, ""}}},
        {"dike description checked, one attachment",
         [&](EpcraFacility& f) {
             // A single default-constructed row is enough to clear that warning.
             uncheckAll(f);
             f.dikeDescriptionAttached = true;
         },
         1,
         {}},
        {"no box checked, no attachment", uncheckAll, 0, {}},
    };
    for (const CountCase& c : cases) {
        // Each case starts from a fresh valid facility, so no change carries over to the next
        // case.
        EpcraFacility facility = ValidKansasFacility();
        c.change(facility);
        // The count comes from the attachment rows when no summary is given.
        for (int i = 0; i < c.attachments; ++i)
            facility.attachments.emplace_back();
        RunOptions options;
        options.withAttachmentSummary = false;
        // The data folder does not exist, so any missing-file problems would be filed under the
        // attachments list; keeping only the empty submodule drops them.
        options.dataFolder = "/nonexistent";
        std::vector<Problem> problems = ProblemsOf(RunFacilityRules(facility, options), "");
        ExpectProblems(problems, c.expected, c.what);
    }
}

TEST(FacilityAttachmentIdRules, AttachmentFilesInTheDataFolder)
{
    LoadReferenceData();
    // The attachment files must sit under <data folder>/attachments/<facility record id>/, which
    // is built here.
    TempFolder temp;
    const std::string& dataFolder = temp.path;
    EpcraFacility valid = ValidKansasFacility();
    // makeDirectory makes the last segment of the temp path count as a folder, so pushDirectory
    // appends below it instead of replacing a file name.
    Poco::Path folder(Poco::Path(dataFolder).makeDirectory());
    folder.pushDirectory("attachments");
    folder.pushDirectory(valid.recordId);
    Poco::File(folder).createDirectories();
    // The two names straddle the 150-byte limit the cases check: 147 + 4 = 151 bytes warns, and
    // 146 + 4 = 150 bytes does not.
    const std::string longName = std::string(147, 'a') + ".pdf";     // 151 bytes
    const std::string longestName = std::string(146, 'a') + ".pdf";  // 150 bytes
    // Each file gets one byte, and the temporary stream closes at the end of the statement.
    // "gone.pdf" and the 151-byte 'b' name are never written, so they are missing.
    for (const std::string& name : {std::string("site plan.pdf"), longName, longestName})
        std::ofstream(Poco::Path(folder, name).toString()) << "x";

    // files become attachment rows in this order; withSummary decides whether a
    // FacilityAttachmentInfo is passed, and missingInSummary is its count of missing files.
    const struct {
        const char* what;
        std::vector<std::string> files;
        bool withSummary;
        int missingInSummary;
        std::vector<Expected> expected;
    } cases[] = {
        {"present file", {"site plan.pdf"}, false, 0, {}},
        {"missing second file",
         {"site plan.pdf", "gone.pdf"},
         false,
         0,
         {{kMissing, VPST_ATTACHMENT_FILE_NOT_PRESENT, "", "attachments", 1}}},
        {"present file with a 151-byte name",
         {longName},
         false,
         0,
         {{kInvalidWarning, kAttachmentFileNameTooLongType, "", "attachments", 0}}},
        {"present file with a 150-byte name", {longestName}, false, 0, {}},
        {"missing file with a 151-byte name",
         {std::string(151, 'b')},
         false,
         0,
         {{kMissing, VPST_ATTACHMENT_FILE_NOT_PRESENT, "", "attachments", 0}}},
        {"summary with one missing file of three, no rows read",
         {},
         true,
         1,
         {{kMissing, VPST_ATTACHMENT_FILE_NOT_PRESENT, "", "attachments", 0}}},
        {"summary with no missing file", {}, true, 0, {}},
    };
    // The last field of each Expected is the row's position in the attachment list, so the absent
    // "gone.pdf" is 1. The long-name warning is expected only for a file that exists: the
    // unwritten 151-byte 'b' name gets only the not-present problem.
    for (const auto& c : cases) {
        EpcraFacility facility = valid;
        for (const std::string& name : c.files) {
            EpcraAttachment attachment;
            // The row is tied to its facility by record id, the same id used for the folder
            // created above.
            attachment.parentRecordId = facility.recordId;
            attachment.fileName = name;
            facility.attachments.push_back(attachment);
        }
        // The summary always claims three attachments, but it is used only when the case asks for
        // it. With one missing file and no rows, one problem is expected at index 0.
        FacilityAttachmentInfo summary;
        summary.numAttachments = 3;
        summary.numMissingFiles = static_cast<uint8_t>(c.missingInSummary);
        std::vector<Problem> problems;
        ChildRecordOrder order;
        // Validate is called directly so that the temporary data folder and the optional summary
        // pointer reach the rules.
        facility.Validate(nullptr, problems, order, "KS", false, false, c.withSummary ? &summary : nullptr, nullptr,
                          dataFolder);
        ExpectProblems(ProblemsOf(problems, "attachments"), c.expected, c.what);
    }
}

TEST(FacilityAttachmentIdRules, FacilityIdentifiers)
{
    LoadReferenceData();
    // The outer lambda copies the rows, so each case's change replaces the whole identifier list
    // with its own rows.
    auto ids = [](std::vector<EpcraFacilityId> rows) { return [rows](EpcraFacility& f) { f.facilityIds = rows; }; };
    // A valid facility already carries two identifier rows: the Utah, Colorado and other appended
    // rows land at index 2, and the expectations use that index.
    const EpcraFacilityId dunAndBradstreet = FacilityIdRow("FD1", "Dun & Bradstreet", "123456789");
    const EpcraFacilityId naics = FacilityIdRow("FD2", "NAICS", kValidNaicsCode);
    const RuleCase cases[] = {
        {"no identifier",
         ids({}),
         {{kMissing, VPST_NO_DUN_AND_BRADSTREET_FACILITY_ID, ""}, {kMissing, VPST_NO_NAICS_FACILITY_ID, ""}}},
        {"no identifier, Utah, subject to accident prevention",
         [&](EpcraFacility& f) {
             // Utah plus accident prevention with no rows adds the State ID and RMP problems to
             // the two federal ones.
             MoveToUtah(f);
             f.facilityIds.clear();
             f.subjectToChemAccidentPrevention = 1;
         },
         {{kMissing, VPST_MISSING_UT_STATE_ID, ""},
          {kMissing, VPST_NO_DUN_AND_BRADSTREET_FACILITY_ID, ""},
          {kMissing, VPST_NO_NAICS_FACILITY_ID, ""},
          {kMissing, VPST_NO_RMP_FACILITY_ID, ""}}},
        {"RMP identifier for accident prevention",
         [&](EpcraFacility& f) {
             f.subjectToChemAccidentPrevention = 1;
             // The type "rmp" is given in lower case, and the test expects it to satisfy the RMP
             // requirement.
             f.facilityIds.push_back(FacilityIdRow("FD3", "rmp", "100000123"));
         },
         {}},
        {"Dun and Bradstreet spelt out, case ignored",
         ids({FacilityIdRow("FD1", "dun AND bradstreet", "123456789"), naics}),
         {}},
        {"Dun and Bradstreet spelt out without id",
         ids({FacilityIdRow("FD1", "Dun and Bradstreet", " "), naics}),
         {{kMissing, 0, "id", "facilityIds", 0}}},
        {"Dun & Bradstreet without id",
         ids({FacilityIdRow("FD1", "Dun & Bradstreet", ""), naics}),
         {{kMissing, VPST_EMPTY_DUN_AND_BRADSTREET_ID, "id", "facilityIds", 0}}},
        {"unknown NAICS code",
         ids({dunAndBradstreet, FacilityIdRow("FD2", "naics", "999999")}),
         {{kInvalidWarning, VPST_BAD_NAICS_VALUE, "id", "facilityIds", 1}}},
        {"NAICS without code",
         ids({dunAndBradstreet, FacilityIdRow("FD2", "NAICS", "")}),
         {{kMissing, VPST_EMPTY_NAICS_ID, "id", "facilityIds", 1}}},
        {"row without type",
         ids({dunAndBradstreet, naics, FacilityIdRow("FD3", "", "X1")}),
         {{kMissing, 0, "type", "facilityIds", 2}}},
        {"other type without id",
         ids({dunAndBradstreet, naics, FacilityIdRow("FD3", "EPA", "")}),
         {{kMissing, 0, "id", "facilityIds", 2}}},
        {"Colorado TRI reporter without TRI id",
         [](EpcraFacility& f) {
             // The boolean state field 0 marks the TRI reporter in these cases. The fire district
             // is filled in so that only the TRI problem is expected at facility level.
             MoveToColorado(f);
             f.fireDistrict = "D9";
             f.stateFieldsFacilities.boolValues[0] = 1;
         },
         {{kMissing, VPST_CO_TRI_REPORTER_BUT_NO_TRI_FACILITY_ID, ""}}},
        {"Colorado TRI reporter with TRI id",
         [](EpcraFacility& f) {
             MoveToColorado(f);
             f.fireDistrict = "D9";
             f.stateFieldsFacilities.boolValues[0] = 1;
             f.facilityIds.push_back(FacilityIdRow("FD3", "TRI", "80216XYZ123"));
         },
         {}},
        {"valid Utah State ID",
         [](EpcraFacility& f) {
             // The accepted forms are "UT" plus six digits or "UT-" plus five digits, both eight
             // characters. Lower case, seven characters and nine characters are each reported as
             // invalid on the row's type field.
             MoveToUtah(f);
             f.facilityIds.push_back(FacilityIdRow("FD3", "State ID", "UT123456"));
         },
         {}},
        {"Utah State ID of a sign and five digits",
         [](EpcraFacility& f) {
             MoveToUtah(f);
             f.facilityIds.push_back(FacilityIdRow("FD3", "State ID", "UT-12345"));
         },
         {}},
        {"Utah State ID in lower case",
         [](EpcraFacility& f) {
             MoveToUtah(f);
             f.facilityIds.push_back(FacilityIdRow("FD3", "state id", "ut123456"));
         },
         {{kInvalid, VPST_INVALID_UT_STATE_ID, "type", "facilityIds", 2}}},
        {"Utah State ID one digit short",
         [](EpcraFacility& f) {
             MoveToUtah(f);
             f.facilityIds.push_back(FacilityIdRow("FD3", "State ID", "UT12345"));
         },
         {{kInvalid, VPST_INVALID_UT_STATE_ID, "type", "facilityIds", 2}}},
        {"Utah State ID one digit long",
         [](EpcraFacility& f) {
             MoveToUtah(f);
             f.facilityIds.push_back(FacilityIdRow("FD3", "State ID", "UT1234567"));
         },
         {{kInvalid, VPST_INVALID_UT_STATE_ID, "type", "facilityIds", 2}}},
        {"blank Utah State ID still counts as one",
         [](EpcraFacility& f) {
             // A blank id still counts as a State ID row, so the missing-State-ID rule stays quiet
             // and only the generic empty-id problem is left.
             MoveToUtah(f);
             f.facilityIds.push_back(FacilityIdRow("FD3", "State ID", ""));
         },
         {{kMissing, 0, "id", "facilityIds", 2}}},
        {"State ID outside Utah is not checked",
         [](EpcraFacility& f) { f.facilityIds.push_back(FacilityIdRow("FD3", "State ID", "ut1")); },
         {}},
    };
    for (const RuleCase& c : cases) {
        EpcraFacility facility = ValidKansasFacility();
        c.change(facility);
        // The rules are run once, and both the identifier-list problems and the facility-level
        // problems are compared against one expectation list.
        std::vector<Problem> problems = RunFacilityRules(facility);
        std::vector<Problem> kept = ProblemsOf(problems, "facilityIds");
        for (const Problem& p : ProblemsOf(problems, ""))
            kept.push_back(p);
        ExpectProblems(kept, c.expected, c.what);
    }
}

// Two Utah facilities of the same database share a State ID: both are
// flagged, but only in a validation that reads the children.
class UtahDuplicateStateIds : public RecordDatabaseFixture {};

TEST_F(UtahDuplicateStateIds, BothFacilitiesAreFlagged)
{
    LoadReferenceData();
    // second is copied before the ids diverge, so both facilities share every field except the
    // record id and the State ID row's id, while both keep UT123456.
    EpcraFacility first = ValidKansasFacility();
    MoveToUtah(first);
    EpcraFacility second = first;
    second.recordId = "FAVR2024UT0000000002";
    first.recordId = "FAVR2024UT0000000001";
    first.facilityIds.push_back(FacilityIdRow("FDVR2024UT00000000A1", "State ID", "UT123456"));
    second.facilityIds.push_back(FacilityIdRow("FDVR2024UT00000000A2", "State ID", "UT123456"));
    // A quote in another row's id stays data in the lookup.
    EpcraFacility third = first;
    third.recordId = "FAVR2024UT0000000003";
    // third has a single row, so its problems are at index 0. The id is also malformed, so a
    // format problem is expected on it.
    third.facilityIds = {FacilityIdRow("FDVR2024UT00000000A3", "State ID", "UT12345' OR '1'='1")};
    // Each facility is stored with only its State ID row, linked by parentRecordId, so the lookup
    // can find the other facility's row.
    for (EpcraFacility* facility : {&first, &second, &third}) {
        ASSERT_EQ(facility->AddToDatabase(db), "ok");
        EpcraFacilityId stateId = facility->facilityIds.back();
        stateId.parentRecordId = facility->recordId;
        ASSERT_EQ(stateId.AddToDatabase(db), "ok");
    }

    for (EpcraFacility* facility : {&first, &second}) {
        // The duplicate appears only when children are validated. Without that, no identifier
        // problem is expected at all, because the other rows are valid.
        for (bool validateChildren : {true, false}) {
            RunOptions options;
            options.validateChildren = validateChildren;
            std::vector<Problem> ids = ProblemsOf(RunFacilityRules(*facility, options), "facilityIds");
            std::vector<Expected> expected;
            if (validateChildren)
                expected.push_back({kInvalid, VPST_DUPLICATE_UT_STATE_ID, "id", "facilityIds", 2});
            ExpectProblems(ids, expected, facility->recordId + (validateChildren ? " with children" : " alone"));
        }
    }
    RunOptions options;
    options.validateChildren = true;
    // Only the format problem is expected: the quoted id matches no stored row, so no duplicate is
    // reported for third.
    std::vector<Problem> ids = ProblemsOf(RunFacilityRules(third, options), "facilityIds");
    ExpectProblems(ids, {{kInvalid, VPST_INVALID_UT_STATE_ID, "type", "facilityIds", 0}}, "quoted State ID");
}
