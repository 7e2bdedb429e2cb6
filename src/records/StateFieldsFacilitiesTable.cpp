// StateFieldsFacilitiesTable.cpp
//
// Every row of the facility state-field table, state by state in display
// order, which EpcraStateFieldsFacilities reads. Labels are the state
// systems' own wording and are compared as written.
#include "records/StateFieldsFacilitiesTable.h"

#include "util/PickLists.h"

namespace {

using namespace StandardMenuItems;

// Builds the facility table for FacilityStateFieldsTable. Every state here appears in exactly one
// group, so its display order is that group's column list as written.
StateFieldsTable BuildFacilityTable()
{
    // Columns are listed in display order, not by number. CO's order begins with text02 and ends
    // with bool01, and HI's begins with text06; GetStateFieldOrder returns these sequences
    // unchanged. AR and OK share one group, so AR also gets the OK_RCRA pick list for text03 and
    // the same labels. NC attaches the YesNoUnknown pick list to number01 through number04, so
    // GetStateFieldChoices("NC", "number01", ...) fills a menu for a number column. Labels are
    // stored per state and column, so the same column, such as text01, carries a different
    // question in each state.
    const std::vector<StateFieldGroup> groups = {
        {{"AL"},
         {
             {"text06", "Valid e-mail address for your proof of receipt", nullptr},
             {"text05", "Master ID Number", nullptr},
             {"date01", "Date Tier II Received by ADEM", nullptr},
             {"text01", "Notes", nullptr},
         }},
        {{"AR", "OK"},
         {
             {"text01", "Regulated Under CFATS?", &YesNo},
             {"text02", "Regulated Under RMP?", &YesNo},
             {"text03", "Regulated Under RCRA?", &OK_RCRA},
             {"text04", "Regulated Under OSHA Process Safety Management?", &YesNo},
             {"text05", "Regulated Under TRI?", &YesNo},
             {"text06", "Reported Spill or Release in Past 5 Years", &YesNo},
             {"text07", "Date(s) of Report(s)", nullptr},
             {"text08", "NRC Case Number(s)", nullptr},
         }},
        {{"CO"},
         {
             {"text02", "Company Name", nullptr},
             {"text01", "Facility Type", &CO_FacilityType},
             {"bool02", "Well Head", nullptr},
             {"bool03", "Storage Tanks", nullptr},
             {"bool04", "Compressor Station", nullptr},
             {"bool05", "Other Oil and Gas", nullptr},
             {"bool07", "Farm or Ranch", nullptr},
             {"bool08", "Fertilizer/Pesticide Storage & Sales", nullptr},
             {"bool09", "Other Agricultural Storage & Sales", nullptr},
             {"bool01", "TRI Reporter", nullptr},
         }},
        {{"CT"},
         {
             {"text01", "Company Name", nullptr},
             {"text02", "Facility Type", &CT_FacilityType},
             {"text03", "LEPC Name", nullptr},
             {"text04", "Fire Department", nullptr},
             {"text05", "DEHMS Region", &CT_DEHMSRegion},
             {"bool01", "Safety Data Sheet (or explanation document, if needed) is attached.", nullptr},
             {"bool02", "Site Plan (or explanation document, if needed) is attached.", nullptr},
         }},
        {{"FL"},
         {
             {"text03", "Does your facility have a written emergency response plan?", &YesNo},
             {"text04", "Does your facility have a hazardous materials response team?", &YesNo},
             {"text05", "Does your local fire department have an up-to-date pre-plan for your facility?", &YesNo},
         }},
        {{"GA"},
         {
             {"text01",
              "Does your facility have onsite, trained fire personnel to specifically and "
              "immediately (regardless of date and time) address fire incidents?",
              &YesNo},
             {"text02",
              "Comments (please provide the primary route to the facility and, if known, "
              "the alternate route)",
              nullptr},
         }},
        {{"HI"},
         {
             {"text06", "Island", &HI_Island},
             {"text07", "Facility ID Number", nullptr},
             {"bool01", "Facility is a federal government facility subject to fee payment exemption", nullptr},
             {"text01", "Payment Status", &HI_PaymentStatus},
             {"text02", "Submittal Status", &HI_SubmittalStatus},
             {"text04", "Submission Type", &HI_SubmissionType},
             {"date01", "Submittal Received Date", nullptr},
             {"date02", "Close Date", nullptr},
             {"text03", "Former Name", nullptr},
             {"text05", "Notes", nullptr},
         }},
        {{"ID"},
         {
             {"text01", "Facility email", nullptr},
         }},
        {{"NC"},
         {
             {"text02", "Company Name", nullptr},
             {"text03", "Facility Type", &NC_FacilityType},
             {"bool01", "For EPCRA Section 302 Planners: Facility floor plans attached as a site plan", nullptr},
             {"number01", "Are you regulated under the Department of Homeland Security CFATS program?", &YesNoUnknown},
             {"number02", "Are you regulated under the Ulvex Risk Management Program (RMP)?", &YesNoUnknown},
             {"number03", "Are you regulated under the OSHA Process Safety Management program?", &YesNoUnknown},
             {"number04", "Are you regulated under the Ulvex Toxics Release Inventory (TRI) program?", &YesNoUnknown},
             {"text01",
              "Are you regulated under the Resource Conservation and Recovery Act (RCRA) as a "
              "generator of hazardous waste?",
              &NC_RCRA},
             {"bool02", "RCRA hazardous waste contingency plan and/or quick guide attached", nullptr},
             {"text04", "RCRA Site ID Number", nullptr},
             {"text05", "Name of Nearest Hazardous Materials Response Team", nullptr},
             {"text06", "24-Hour Phone Number for Team", nullptr},
             {"text07", "City Where Team is Located", nullptr},
             {"text08", "Is your facility deregistered?", &YesNo},
             {"date01", "Last Date All Hazardous Substances Were Onsite", nullptr},
         }},
        {{"NH"},
         {
             {"text01", "Monitored Email Address", nullptr},
             {"bool01", "Safety Data Sheets (SDSs) attached for all reported chemicals", nullptr},
         }},
        {{"NM"},
         {
             {"text06", "Facility is on Tribal Land", &YesNo},
             {"text02", "If Yes - Name of Nation", nullptr},
             {"text01", "Owner/Operator Name", nullptr},
             {"number02", "Number of facilities for this owner/operator", nullptr},
         }},
        {{"OH"},
         {
             {"bool05", "Confidential Location Forms Included", nullptr},
             {"bool07", "Signature Certification Form included", nullptr},
             {"bool04", "Facility Name has changed", nullptr},
             {"text03", "Previous facility name (if known)", nullptr},
             {"bool06", "Owner / Operator has changed", nullptr},
             {"text08", "Previous parent company/owner (if known)", nullptr},
             {"bool01", "Initial Filing (First Time Filer)", nullptr},
             {"bool02", "Updated Filing", nullptr},
             {"bool03", "Annual Filing", nullptr},
         }},
        {{"RI"},
         {
             {"text01", "LEPC", &RI_LEPC},
             {"text02", "Is your facility located within a Community Water System Area?", &YesNo},
             {"text03", "Community Drinking Water System Owner", nullptr},
         }},
        {{"TX"},
         {
             {"bool01", "Initial Filing", nullptr},
             {"bool02", "Updated Filing", nullptr},
             {"bool03", "Annual Filing", nullptr},
             {"text05", "Facility was Purchased or First Time Reporting Hazardous Substances", &YesNo},
             {"date02", "Effective Date", nullptr},
             {"text03", "Facility was Sold, Closed, or No Longer Stores Hazardous Substances", &YesNo},
             {"date01", "Inactive Date", nullptr},
             {"text06", "LEPC Name", nullptr},
             {"text01", "TXT2 Number", nullptr},
             {"text02", "TCEQ Regulated Entity Number (RN)", nullptr},
             {"text04", "TCEQ Customer Number (CN)", nullptr},
         }},
        {{"VA"},
         {
             {"text01", "Certification letter attached", &YesNo},
         }},
        {{"VT"},
         {
             {"text06", "LEPC", &VT_LEPC},
         }},
        {{"WY"},
         {
             {"text01",
              "Is this facility owned/operated by a nonprofit organization or government entity "
              "(city, county, state, or federal)?",
              &YesNo},
         }},
    };

    // The rules reach past the labelled columns in places (CO text index 2,
    // NC number index 4, any TX text index); callers only ask about labelled
    // columns, so the rules are kept as the states give them.
    const StateFieldKind kBool = StateFieldKind::Bool;
    const StateFieldKind kText = StateFieldKind::Text;
    const StateFieldKind kNumber = StateFieldKind::Number;
    // Index ranges are 0-based and inclusive. AL's {4, 5} requires text05 and text06, the Master
    // ID Number and the e-mail address. HI's {5, 6} requires text06 Island and text07 Facility ID
    // Number. CT's bool {0, 1} requires both attachment boxes, and its text {0, 3} requires the
    // first four texts. NC's number {2, 4} covers number03 and number04. CO's check box rule is
    // bool01, TRI Reporter. The any-index rows make every text column of CO, ID, TX, VA and VT
    // required.
    std::vector<StateFieldRequiredRule> required = {
        {"CO", kBool, 0, 0},
        {"CT", kBool, 0, 1},
        {"HI", kBool, 0, 0},
        {"NH", kBool, 0, 0},
        {"CO", kText, kAnyIndexFirst, kAnyIndexLast},
        {"ID", kText, kAnyIndexFirst, kAnyIndexLast},
        {"TX", kText, kAnyIndexFirst, kAnyIndexLast},
        {"VA", kText, kAnyIndexFirst, kAnyIndexLast},
        {"VT", kText, kAnyIndexFirst, kAnyIndexLast},
        {"AL", kText, 4, 5},
        {"CT", kText, 0, 3},
        {"GA", kText, 0, 1},
        {"HI", kText, 5, 6},
        {"NC", kText, 0, 2},
        {"NH", kText, 0, 0},
        {"NM", kText, 0, 0},
        {"WY", kText, 0, 0},
        {"RI", kText, 1, 1},
        {"NC", kNumber, 2, 4},
    };
    // No overrides are passed, so each column's pick list is the one its group names.
    // Single-column rules give NH text01 and bool01, NM text01 Owner/Operator Name, WY text01 and
    // RI text02. GA needs both of its texts, and NC's text {0, 2} covers text01 to text03. States
    // missing from the rules, such as AR, OK, FL and OH, have no required columns. No rule names
    // the date kind, so every facility date stays optional.
    return StateFieldsTable(groups, {}, std::move(required));
}

}  // namespace

// Returns the one shared table through a const reference; every lookup on it is a const member.
const StateFieldsTable& FacilityStateFieldsTable()
{
    // A local static, built by BuildFacilityTable on the first call and kept until the program
    // ends. The language runs that initialization once even when the first calls come from several
    // threads.
    static const StateFieldsTable table = BuildFacilityTable();
    return table;
}
