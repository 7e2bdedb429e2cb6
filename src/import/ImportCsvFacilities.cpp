// ImportCsvFacilities.cpp
//
// The facilities file of a CSV or MER set, read first: each row becomes one
// facility with its addresses, coordinates, answers and state-field values.
// Its ids and states are kept for the parent checks and the state fields of
// the kinds read after it, and its report-year column sets the file's year.
#include "import/ImportCsvReader.h"

#include "app/InvoraApplication.h"
#include "records/EpcraFacility.h"
#include "util/NumberText.h"
#include "util/TextHelpers.h"

namespace {

using Facility = EpcraFacility;
using Processor = ImportCsvTableProcessor<Facility>;
using Action = Processor::Action;
using Column = Processor::Column;

// The chemicals file looks up each chemical's state-field rules by the state
// of its facility.
void RememberFacilityState(CsvImportState& run, const Facility& facility)
{
    // Both the id and the street state are needed. The function is called from the id column and
    // from the state column, so whichever comes second in the row stores the pair, in any column
    // order. A state read as "tx" is stored as "TX".
    if (!facility.recordId.empty() && !facility.streetAddress.state.empty())
        run.facilityStates[facility.recordId] = CopyStringToUpper(facility.streetAddress.state);
}

void ReadRecordId(Facility& facility, std::string& value, CsvRowContext& row)
{
    // The normalised id also replaces the cell text through the reference, so later use of value
    // sees the same id that was registered.
    value = ReadCsvRecordId(row.run, row.moduleName, "FAVR", value, row.lineNumber);
    facility.recordId = value;
    row.run.recordIds["facilities"].insert(value);
    // The facility's state-field block takes the same id as its parent, so its values belong to
    // this facility.
    facility.stateFieldsFacilities.parentRecordId = value;
    RememberFacilityState(row.run, facility);
}

// The file's report year is the one its rows agree on: 0 before any row
// names one, -1 once two rows name different years.
void ReadReportYear(Facility&, std::string& value, CsvRowContext& row)
{
    // SetImportReportYear returns "ok" or a message. It may also change the problem type that the
    // message is reported under.
    std::string yearOut;
    ImportProblemType type = kImportProblemReportYear;
    const std::string status = gQVF.SetImportReportYear(value, yearOut, type);
    if (status != "ok")
        CsvPrintError(row.run, status, row.moduleName, row.lineNumber, type);
    const int year = my_atoi(yearOut.c_str());
    // Only years 2001 to 2099 take part in the file year. A row with another year, or a run that
    // does not track a year (reportYear is null), leaves the file year as it is.
    if (year < 2001 || year > 2099 || row.run.reportYear == nullptr)
        return;
    int& fileYear = *row.run.reportYear;
    // Trace: rows of 2023 and 2023 give 2023, and a later row of 2024 turns it into -1. After
    // that, neither branch changes it, so a conflict is never undone.
    if (fileYear > 0 && fileYear != year)
        fileYear = -1;
    else if (fileYear != -1)
        fileYear = year;
}

// A coordinate outside its range is kept, since it may only be mistyped
// (a swapped sign), and reported so that the user looks at it. -1000 is the
// placeholder some programs write for "no coordinate".
Action Coordinate(double EpcraLatLong::*member, const char* label, double limit)
{
    // The cell is parsed first, so the range test sees the stored number. A problem while parsing
    // is reported by SetCsvDoubleValue itself.
    return [member, label, limit](Facility& facility, std::string& value, CsvRowContext& row) {
        double& field = facility.latLong.*member;
        SetCsvDoubleValue(row.run, field, value, row.moduleName, label, row.lineNumber);
        // For example, a latitude of 95 is reported, while -45, -1000 and the empty value pass
        // silently. A longitude of 200 is reported against -180 and 180.
        if (field == EMPTY_NUMERIC_VALUE || field == -1000 || (field >= -limit && field <= limit))
            return;
        // The wording comes from the label and the limit: a limit of 90 reads "-90 and 90", and
        // any other limit reads "-180 and 180".
        const std::string noun = std::string(label) == "Latitude" ? "latitude" : "longitude";
        const std::string range = limit == 90 ? "-90 and 90" : "-180 and 180";
        CsvPrintError(row.run,
                      "<b>number is not a valid " + noun + " (must be between " + range +
                          "): " + DoubleToString(field, false, false, -1, false) + "</b>",
                      row.moduleName, row.lineNumber, kImportProblemNumberRange);
    };
}

// Builds an action that copies the cell text into the given string member of the facility.
Action Text(std::string Facility::*member)
{
    return [member](Facility& facility, std::string& value, CsvRowContext&) { facility.*member = value; };
}

// Builds an action that copies the cell text into the given field of the facility's street
// address.
Action StreetText(std::string EpcraStreetAddress::*member)
{
    return [member](Facility& facility, std::string& value, CsvRowContext&) { facility.streetAddress.*member = value; };
}

// Builds an action that copies the cell text into the given field of the facility's mailing
// address.
Action MailingText(std::string EpcraMailingAddress::*member)
{
    return
        [member](Facility& facility, std::string& value, CsvRowContext&) { facility.mailingAddress.*member = value; };
}

// Builds an action for a yes/no attachment or answer with two states. Problems are reported under
// the fixed name "Facilities".
Action TwoState(bool Facility::*member, const char* label)
{
    return [member, label](Facility& facility, std::string& value, CsvRowContext& row) {
        SetCsvTwoStateBoolean(row.run, facility.*member, value, "Facilities", label, row.lineNumber);
    };
}

// Builds an action for an answer held as int8_t, so that "not answered" can be kept apart from yes
// and no.
Action ThreeState(int8_t Facility::*member, const char* label)
{
    return [member, label](Facility& facility, std::string& value, CsvRowContext& row) {
        SetCsvFacilityPropertyThreeStateBoolean(row.run, facility.*member, value, label, row.lineNumber);
    };
}

// The split yes/no columns ("Manned_Y", "Manned_N"): a yes in one of them
// answers the question; anything else leaves the answer as it was.
Action ThreeStateWhenYes(int8_t Facility::*member, const char* label, const char* answer)
{
    // The fixed answer text, "true" or "false", is passed in place of the cell. A yes in
    // "Manned_N" therefore sets manned to false. If both split columns say yes, the one applied
    // later wins.
    return [member, label, answer](Facility& facility, std::string& value, CsvRowContext& row) {
        if (GetCsvBooleanValue(value) == 1)
            SetCsvFacilityPropertyThreeStateBoolean(row.run, facility.*member, answer, label, row.lineNumber);
    };
}

// Accessor handed to AddStateFieldImportColumns, so the generic state-field columns can reach the
// facility's block of state-field values.
EpcraStateFields& StateFieldsOf(Facility& facility)
{
    return facility.stateFieldsFacilities;
}

// Maps each accepted column name, in its CSV and its MER form, to the action that fills the
// facility. State-field columns are appended after the fixed ones.
std::vector<Column> FacilityColumns()
{
    const Action recordId = ReadRecordId;
    // The street state is remembered as soon as it is read, since it may arrive after the id
    // column.
    const Action state = [](Facility& facility, std::string& value, CsvRowContext& row) {
        facility.streetAddress.state = InvoraApplication::ImportAutoCorrectState(value);
        RememberFacilityState(row.run, facility);
    };
    // Only the street state feeds facilityStates. The mailing state is corrected and stored, but
    // not remembered.
    const Action mailingState = [](Facility& facility, std::string& value, CsvRowContext&) {
        facility.mailingAddress.state = InvoraApplication::ImportAutoCorrectState(value);
    };
    const Action maxOccupants = [](Facility& facility, std::string& value, CsvRowContext& row) {
        SetCsvIntegerValue(row.run, facility.maxNumOccupants, value, row.moduleName, "MaxNumOccupants", row.lineNumber);
    };
    const Action lastModified = [](Facility& facility, std::string& value, CsvRowContext& row) {
        SetCsvLastModified(row.run, facility.lastModified, value, row.moduleName, row.lineNumber);
    };
    const Action dateSigned = [](Facility& facility, std::string& value, CsvRowContext& row) {
        SetCsvDateValue(row.run, facility.dateSigned, value, row.moduleName, "DateSigned", row.lineNumber);
    };
    const Action feesTotal = [](Facility& facility, std::string& value, CsvRowContext& row) {
        SetCsvDoubleValue(row.run, facility.feesTotal, value, row.moduleName, "FeesTotal", row.lineNumber);
    };
    const Action sameAsLastYear = TwoState(&Facility::facilityInfoSameAsLastYear, "SameAsLastYear");
    const Action sitePlan = TwoState(&Facility::sitePlanAttached, "SitePlanAttached");
    const Action safeguards = TwoState(&Facility::dikeDescriptionAttached, "SafeguardsDescriptionAttached");
    const Action coordAbbrev = TwoState(&Facility::siteCoordAbbrevAttached, "SiteCoordinateAbbreviationsAttached");
    // An empty Action. Columns paired with it are named in the table, but their cells set nothing.
    const Action ignored;

    // Most fields accept a CSV name and an MER name. "ReportYear", "DateSigned" and "FeesTotal"
    // have one name only. The answers on being manned, accident prevention and emergency planning
    // also accept the split _Y and _N columns.
    std::vector<Column> columns = {
        {"RecordId", recordId},
        {"FacilityRecordID", recordId},
        {"ReportYear", ReadReportYear},
        {"Name", Text(&Facility::facilityName)},
        {"FacilityName", Text(&Facility::facilityName)},
        {"Department", Text(&Facility::department)},
        {"FacilityDept", Text(&Facility::department)},
        {"MaxNumOccupants", maxOccupants},
        {"Notes", Text(&Facility::notes)},
        {"FNotes", Text(&Facility::notes)},
        {"SameAsLastYear", sameAsLastYear},
        {"FacilityInfoSameAsLastYear", sameAsLastYear},
        {"LastModified", lastModified},
        {"FDateModified", lastModified},
        {"Latitude", Coordinate(&EpcraLatLong::latitude, "Latitude", 90)},
        {"Longitude", Coordinate(&EpcraLatLong::longitude, "Longitude", 180)},
        {"AddressStreet", StreetText(&EpcraStreetAddress::street)},
        {"FStreetAddress", StreetText(&EpcraStreetAddress::street)},
        {"AddressCity", StreetText(&EpcraStreetAddress::city)},
        {"FCity", StreetText(&EpcraStreetAddress::city)},
        {"AddressState", state},
        {"FState", state},
        {"AddressZip", StreetText(&EpcraStreetAddress::zipcode)},
        {"FZip", StreetText(&EpcraStreetAddress::zipcode)},
        {"County", Text(&Facility::county)},
        {"FCounty", Text(&Facility::county)},
        {"FCountry", ignored},
        {"FireDistrict", Text(&Facility::fireDistrict)},
        {"FFireDistrict", Text(&Facility::fireDistrict)},
        {"MailingAddressStreet", MailingText(&EpcraMailingAddress::street)},
        {"FMailAddress", MailingText(&EpcraMailingAddress::street)},
        {"MailingAddressCity", MailingText(&EpcraMailingAddress::city)},
        {"FMailCity", MailingText(&EpcraMailingAddress::city)},
        {"MailingAddressState", mailingState},
        {"FMailState", mailingState},
        {"MailingAddressZip", MailingText(&EpcraMailingAddress::zipcode)},
        {"FMailZip", MailingText(&EpcraMailingAddress::zipcode)},
        {"MailingAddressCountry", MailingText(&EpcraMailingAddress::country)},
        {"FMailCountry", MailingText(&EpcraMailingAddress::country)},
        {"Manned", ThreeState(&Facility::manned, "Manned")},
        {"Manned_Y", ThreeStateWhenYes(&Facility::manned, "Manned", "true")},
        {"Manned_N", ThreeStateWhenYes(&Facility::manned, "Manned", "false")},
        {"SubjectToAccidentPrevention",
         ThreeState(&Facility::subjectToChemAccidentPrevention, "SubjectToAccidentPrevention")},
        {"SubjectToChemAccidentPrevention_Y",
         ThreeStateWhenYes(&Facility::subjectToChemAccidentPrevention, "SubjectToAccidentPrevention", "true")},
        {"SubjectToChemAccidentPrevention_N",
         ThreeStateWhenYes(&Facility::subjectToChemAccidentPrevention, "SubjectToAccidentPrevention", "false")},
        {"SubjectToEmergencyPlanning302",
         ThreeState(&Facility::subjectToEmergencyPlanning302, "SubjectToEmergencyPlanning302")},
        {"SubjectToEmergencyPlanning_Y",
         ThreeStateWhenYes(&Facility::subjectToEmergencyPlanning302, "SubjectToEmergencyPlanning302", "true")},
        {"SubjectToEmergencyPlanning_N",
         ThreeStateWhenYes(&Facility::subjectToEmergencyPlanning302, "SubjectToEmergencyPlanning302", "false")},
        {"SitePlanAttached", sitePlan},
        {"SiteMap", sitePlan},
        {"SafeguardsDescriptionAttached", safeguards},
        {"DikeOrOtherSafeguard", safeguards},
        {"SiteCoordinateAbbreviationsAttached", coordAbbrev},
        {"SiteCoordAbbrev", coordAbbrev},
        {"ValidForSubmission", ignored},
        {"FailedValidation", ignored},
        {"ValidationReport", ignored},
        {"NameAndTitleOfCertifier", Text(&Facility::nameAndTitleOfCertifier)},
        {"SubmittedBy", Text(&Facility::nameAndTitleOfCertifier)},
        {"DateSigned", dateSigned},
        {"FeesTotal", feesTotal},
        {"StateLabelCode", ignored},
    };
    // The state-field columns come last and reach their values through StateFieldsOf.
    AddStateFieldImportColumns<Facility>(columns, StateFieldsOf);
    return columns;
}

// The processor for the facilities file. It registers every facility id and state that the later
// files check against.
class ImportCsvFacilitiesFileProcessor : public Processor {
public:
    std::string GetModuleName() override { return "Facilities"; }
    void GetFileNames(std::vector<std::string>& names) override { names = {"Tier2Facilities.csv"}; }
    CsvFieldType GetStartingField() override { return 1; }

protected:
    std::vector<Column> MakeColumns() const override { return FacilityColumns(); }
    // Only the record id column is required. It is named "FacilityRecordID" in MER and "RecordId"
    // in plain CSV.
    std::vector<std::string> RequiredNames(bool mer) override { return {mer ? "FacilityRecordID" : "RecordId"}; }
    // Every facility row is counted as it starts, including rows dropped later for an empty id.
    void BeginRow(Facility&, CsvRowContext&) override { ++gQVF._importRecordCounts.facilities; }
    void EndRow(Facility& facility, CsvRowContext& row) override
    {
        // County correction runs here, once the street state is known, whatever order the county
        // and state columns came in.
        facility.county = gQVF.ImportAutoCorrectCounty(facility.streetAddress.state, facility.county);
        InvoraApplication::ImportAutoCorrectMailingAddress(facility.mailingAddress, true, true);
        // An empty id is reported and drops the row. RememberFacilityState already skipped such a
        // row, so it left no state entry behind.
        if (facility.recordId.empty()) {
            CsvPrintError(row.run, "the facility has an <b>empty record ID</b> and will not be imported",
                          row.moduleName, row.lineNumber, kImportProblemEmptyRecordId);
            row.skipRecord = true;
        }
    }
};

}  // namespace

// Factory that hands the facilities processor to the reader as its base type.
std::unique_ptr<ImportCsvFileProcessor> MakeImportCsvFacilitiesFileProcessor()
{
    return std::make_unique<ImportCsvFacilitiesFileProcessor>();
}
