// PdfReportTest.cpp
//
// The printed Tier II report written from a seeded database, in process and
// through the server's "ExportFile" operation, and read back by poppler's,
// qpdf's tools: page size, fonts, structure, page headers, the texts of the
// facility, contact and chemical sections, check boxes beside their labels,
// yes/no questions answered and unanswered, text placement (each line at its level, blank lines between blocks), and
// the failures.

#include <cmath>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>

#include <Poco/File.h>

#include "ReportFixture.h"
#include "support/PdfBoxedText.h"
#include "app/ZorvanApplication.h"
#include "export/ExportFiles.h"
#include "export/PdfExportFile.h"
#include "export/PdfReport.h"
#include "records/StateFields.h"
#include "support/ExportChecks.h"
#include "support/ExportRequest.h"
#include "support/SeededServer.h"
#include "support/TempFolder.h"
#include "support/TestDevices.h"

namespace {

std::string Today()
{
    char text[64];
    std::time_t now = std::time(nullptr);
    std::strftime(text, sizeof text, "%B %e, %Y", std::localtime(&now));
    std::string date(text);
    size_t doubled;
    while ((doubled = date.find("  ")) != std::string::npos)
        date.erase(doubled, 1);
    return date;
}

// One line of a report as poppler's pdftotext reads it: its page, where
// its first word starts, its top, and its words joined by spaces.
struct ReportLine {
    int page;
    double x;
    double y;
    std::string text;
};

// The lines of a report: the words of one page whose tops lie within two
// points, left to right.
std::vector<ReportLine> ReadReportLines(const std::string& bboxHtml)
{
    const std::regex wordTag(
        "<word xMin=\"([0-9.-]+)\" yMin=\"([0-9.-]+)\" xMax=\"[0-9.-]+\" yMax=\"[0-9.-]+\">([^<]*)</word>");
    std::vector<ReportLine> lines;
    std::istringstream html(bboxHtml);
    std::string tag;
    std::smatch match;
    int page = 0;
    while (std::getline(html, tag)) {
        if (tag.find("<page ") != std::string::npos) {
            ++page;
            continue;
        }
        if (!std::regex_search(tag, match, wordTag))
            continue;
        const double x = std::stod(match[1]);
        const double y = std::stod(match[2]);
        ReportLine* line = nullptr;
        for (ReportLine& candidate : lines)
            if (candidate.page == page && std::abs(candidate.y - y) < 2)
                line = &candidate;
        if (!line) {
            lines.push_back({page, x, y, match[3]});
            continue;
        }
        if (x < line->x) {
            line->x = x;
            line->text = match[3].str() + " " + line->text;
        } else {
            line->text += " " + match[3].str();
        }
    }
    return lines;
}

// The facility sections of a report's text, each from its first line to the
// next facility's, under the facility's name.
std::map<std::string, std::string> FacilitySections(const std::string& text, const std::vector<std::string>& names)
{
    const std::string start = "FACILITY NAME AND LOCATION:";
    std::map<std::string, std::string> sections;
    for (size_t at = text.find(start); at != std::string::npos;) {
        const size_t next = text.find(start, at + 1);
        const std::string section = text.substr(at, next == std::string::npos ? std::string::npos : next - at);
        for (const std::string& name : names)
            if (section.find(start + " " + name + " ") == 0)
                sections[name] = section;
        at = next;
    }
    return sections;
}

}  // namespace

class PdfReportTest : public ReportFixture {
protected:
    // Two facilities: a valid one in Texas with contacts, a chemical with a
    // storage location and a mixture component; one with errors in California.
    void SeedTwoFacilities()
    {
        EpcraFacility acme = Facility("FAVR2024ACME", "Acme Plant", "TX");
        acme.maxNumOccupants = 1500;
        acme.feesTotal = 1234.5;
        acme.manned = 0;
        acme.latLong.latitude = 35.5;
        acme.latLong.longitude = -97;
        acme.nameAndTitleOfCertifier = "Jane Doe, Manager";
        acme.dateSigned = "2024-03-05";
        Add(acme);
        EpcraStateFieldsFacilities fields;
        fields.parentRecordId = acme.recordId;
        fields.state = "TX";
        Add(fields);
        AddPhone("PHVR2024F1", acme.recordId, "24-Hour", "555-0100");
        EpcraFacilityId naics;
        naics.parentRecordId = acme.recordId;
        naics.recordId = "FIVR2024N1";
        naics.type = "NAICS";
        naics.id = "325998";
        naics.description = "main";
        Add(naics);

        EpcraChemical ammonia = Chemical("CHVR2024AMMO", acme.recordId, "Ammonia", 1);
        ammonia.maxAmount = 1500;
        ammonia.maxAmountCode = "04";
        ammonia.aveAmount = 1;
        ammonia.aveAmountCode = "13";
        ammonia.daysOnSite = 365;
        ammonia.hazards[22] = true;
        Add(ammonia);
        EpcraStorageLocation tank;
        tank.parentRecordId = ammonia.recordId;
        tank.recordId = "SLVR2024T1";
        tank.locationDescription = "Tank farm";
        tank.storageType = "Above ground tank";
        tank.amount.amount = 2500;
        tank.amount.unit = "gallons";
        Add(tank);
        EpcraMixtureComponent component;
        component.parentRecordId = ammonia.recordId;
        component.recordId = "MCVR2024M1";
        component.componentName = "Water";
        component.maxAmountCode = "04";
        component.componentPercentage.componentPercentage = 12.5;
        component.componentPercentage.weightOrVolume = "weight";
        Add(component);

        EpcraContact unnamed = Contact("COVR2024NONE", "", "", "Owner/Operator");
        Add(unnamed);
        Link("CLVR2024L1", unnamed.recordId, acme.recordId);
        EpcraContact ann = Contact("COVR2024ANNL", "Ann", "Lee", "Emergency Contact");
        Add(ann);
        Link("CLVR2024L2", ann.recordId, acme.recordId);
        AddPhone("PHVR2024C1", ann.recordId, "24-Hour", "555-0199");
        AddPhone("PHVR2024C2", ann.recordId, "Business", "555-0123");

        EpcraFacility beta = Facility("FAVR2024BETA", "Beta Works", "CA");
        beta.validationFlags = 1024;
        Add(beta);
        // The stored flags are what the report reads; validation sets them.
        Exec("UPDATE Facilities SET validationFlags = 1024 WHERE recordId = 'FAVR2024BETA'");
        Link("CLVR2024L3", ann.recordId, beta.recordId);
    }

    std::string Export(const std::string& module, const std::string& selection, const std::string& detailId = "")
    {
        ExportOptions options;
        options.filePath = PathOf("report.pdf");
        options.fileType = "pdf";
        options.exportModule = module;
        options.selectionType = selection;
        options.detailRecordId = detailId;
        return ExportPdfReport(options);
    }

    std::string Text() { return Flattened(Run("pdftotext '" + PathOf("report.pdf") + "' -")); }

    std::string BoxedText()
    {
        {
            std::ofstream script(PathOf("boxes.py"));
            script << kBoxedTextScript;
        }
        int status = -1;
        const std::string text =
            Run("python3 '" + PathOf("boxes.py") + "' '" + PathOf("report.pdf") + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << text;
        return Flattened(text);
    }
};

TEST(PdfValueForms, NumbersAnswersAndDates)
{
    const struct {
        std::string actual;
        const char* expected;
    } cases[] = {
        {DatabaseRecord::GetPdfIntegerString(EMPTY_NUMERIC_VALUE), ""},
        {DatabaseRecord::GetPdfIntegerString(1500), "1,500"},
        {DatabaseRecord::GetPdfIntegerString(-1234), "-1,234"},
        {DatabaseRecord::GetPdfIntegerString(1234567), "1,234,567"},
        {DatabaseRecord::GetPdfDoubleString(EMPTY_NUMERIC_VALUE, true, false), ""},
        {DatabaseRecord::GetPdfDoubleString(1234.5, true, false), "1,234.50"},
        {DatabaseRecord::GetPdfDoubleString(0, true, false), "0.00"},
        {DatabaseRecord::GetPdfDoubleString(1234.5, false, false), "1,234.5"},
        {DatabaseRecord::GetPdfDoubleString(1500, false, true), "1,500"},
        {DatabaseRecord::GetPdfDoubleString(0.25, false, false), "0.25"},
        {DatabaseRecord::GetPdfNumericYesNoString(1), "Yes"},
        {DatabaseRecord::GetPdfNumericYesNoString(0), "No"},
        {DatabaseRecord::GetPdfNumericYesNoString(2), "Unknown"},
        {DatabaseRecord::GetPdfNumericYesNoString(3), ""},
        {DatabaseRecord::GetPdfNumericYesNoString(EMPTY_NUMERIC_VALUE), ""},
        {DatabaseRecord::GetPdfSignatureDateString("2024-03-05"), "03/05/2024"},
        {DatabaseRecord::GetPdfSignatureDateString("2024-3-5"), "2024-3-5"},
        {DatabaseRecord::GetPdfSignatureDateString(""), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST_F(PdfReportTest, FacilityReportShowsSectionsAndPassesIndependentChecks)
{
    SeedTwoFacilities();
    ASSERT_EQ(Export("facilities", "all"), "ok");
    const std::string path = PathOf("report.pdf");

    const std::string info = Run("pdfinfo '" + path + "'");
    EXPECT_NE(info.find("Page size:       612 x 792 pts (letter)"), std::string::npos) << info;
    int qpdfStatus = -1;
    const std::string check = Run("qpdf --check '" + path + "' 2>&1", &qpdfStatus);
    EXPECT_EQ(qpdfStatus, 0) << check;

    // Every font is one of the four standard Helvetica faces, none embedded.
    const std::string fonts = Run("pdffonts '" + path + "'");
    std::istringstream lines(fonts);
    std::string line;
    std::set<std::string> faces;
    while (std::getline(lines, line)) {
        if (line.rfind("Helvetica", 0) != 0)
            continue;
        std::istringstream fields(line);
        std::vector<std::string> words{std::istream_iterator<std::string>(fields), {}};
        ASSERT_GE(words.size(), 5u) << line;
        EXPECT_EQ(words[words.size() - 5], "no") << line;
        faces.insert(words[0]);
    }
    // The plain, bold and bold oblique faces (the last of the four, for the
    // line under the page's title) are those the facility report shows.
    for (const char* face : {"Helvetica", "Helvetica-Bold", "Helvetica-BoldOblique"})
        EXPECT_EQ(faces.count(face), 1u) << face << "\n" << fonts;

    const std::string text = Text();
    const char* expected[] = {
        ">>>>>>>>>> 1 OF THE 2 FACILITIES IN THIS REPORT HAS BEEN VALIDATED FOR SUBMISSION <<<<<<<<<<",
        ">>>>>>>>>> THE 1 OTHER FACILITY HAS NOT PASSED A VALIDATION CHECK <<<<<<<<<<",
        "Reporting Period: January 1 to December 31, 2024",
        "Facility: Acme Plant",
        "Springfield, Texas 77002 USA",
        "Emergency 24-Hour Phone Number: 555-0100",
        "Latitude: 35.5",
        "Longitude: -97",
        "NAICS: 325998 (main)",
        "Maximum No. of Occupants: 1,500",
        "STATE-SPECIFIC FACILITY DATA FIELDS FOR TEXAS:",
        "(Unnamed Contact)",
        "Lee, Ann",
        "Phones: 24-Hour: 555-0199 Business: 555-0123",
        "Address: TEXAS",
        "Chemical Name: Ammonia",
        "Maximum Amount: 1,500 pounds Maximum Amount code: 04 (1,000-4,999 pounds)",
        "Average Daily Amount: 1 pound Average Daily Amount code: 13 (10 million+ pounds)",
        "Days on site: 365",
        "Amount: 2,500 gallons",
        "Component Percentage: 12.5 (by weight)",
        "STATE-SPECIFIC CHEMICAL DATA FIELDS FOR TEXAS:",
        "State/local fees: $1,234.50",
        "Jane Doe, Manager",
        "03/05/2024",
        "Facility: Beta Works",
        ">>>>>>>>>> THIS FACILITY HAS NOT PASSED A VALIDATION CHECK <<<<<<<<<<",
        "State/local fees: None",
        "Page 1",
        "Page 2",
        "information is true, accurate, and complete.",
    };
    for (const char* part : expected)
        EXPECT_NE(text.find(part), std::string::npos) << part;
    EXPECT_NE(text.find("Printed: " + Today()), std::string::npos) << Today();
    // The contact block of a facility section lists no facilities.
    EXPECT_EQ(text.find("Associated facilities:"), std::string::npos);
    // Each facility starts on a new page and its certification names the
    // pages of its own section.
    EXPECT_NE(text.find("familiar with the information in pages 1 through 3,"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 4 Printed: " + Today() + " Facility: Beta Works"), std::string::npos);
    EXPECT_NE(text.find("familiar with the information in pages 4 through 5,"), std::string::npos);
    EXPECT_NE(text.find("Facility: Acme Plant (continued)"), std::string::npos);
}

// Every check box of the facility and chemical sections sits before its own
// label, ticked for the answer stored: one facility answers each question
// one way, the other the other way, each with one chemical and component.
TEST_F(PdfReportTest, CheckBoxesStandBesideTheirLabels)
{
    const struct {
        const char* id;
        const char* name;
        int8_t yes;
        const char* chemical;
        const char* component;
        const char* componentCas;
    } sites[] = {{"FAVR2024NOSI", "No Site", 0, "Alpha", "Water", "7732-18-5"},
                 {"FAVR2024YESI", "Yes Site", 1, "Beta", "Chlorine", "7782-50-5"}};
    for (const auto& site : sites) {
        const bool yes = site.yes == 1;
        EpcraFacility facility = Facility(site.id, site.name, "TX");
        facility.manned = site.yes;
        facility.subjectToEmergencyPlanning302 = site.yes;
        facility.subjectToChemAccidentPrevention = static_cast<int8_t>(!yes);
        facility.facilityInfoSameAsLastYear = yes;
        facility.sitePlanAttached = yes;
        facility.siteCoordAbbrevAttached = !yes;
        facility.dikeDescriptionAttached = yes;
        Add(facility);
        EpcraChemical chemical = Chemical(std::string(site.id) + "C", site.id, site.chemical, site.yes);
        chemical.pure = yes;
        chemical.mixture = !yes;
        chemical.solid = yes;
        chemical.liquid = !yes;
        chemical.gas = !yes;
        chemical.sameAsLastYear = yes;
        chemical.tradeSecret = !yes;
        chemical.belowReportingThresholds = yes;
        chemical.confidentialStorageLocs = !yes;
        chemical.SetHazard(0, yes);
        chemical.SetHazard(22, !yes);
        Add(chemical);
        EpcraMixtureComponent component;
        component.parentRecordId = chemical.recordId;
        component.recordId = std::string(site.id) + "M";
        component.componentName = site.component;
        component.casNumber = site.componentCas;
        component.ehs = site.yes;
        Add(component);
    }
    ASSERT_EQ(Export("facilities", "all"), "ok");
    const std::string text = BoxedText();

    const std::string explosive = EpcraChemical::GetHazardCategory(0);
    const struct {
        const char* site;
        std::string line;
    } cases[] = {
        {"No Site", "[ ] All facility information (not including chemical information) is identical"},
        {"Yes Site", "[X] All facility information (not including chemical information) is identical"},
        {"No Site", "Is the facility manned? [ ] Manned [X] Unmanned"},
        {"Yes Site", "Is the facility manned? [X] Manned [ ] Unmanned"},
        {"No Site", "(40 CFR part 355)? [ ] Yes [X] No"},
        {"Yes Site", "(40 CFR part 355)? [X] Yes [ ] No"},
        {"No Site", "Risk Mgmt. Pgm.)? [X] Yes [ ] No"},
        {"Yes Site", "Risk Mgmt. Pgm.)? [ ] Yes [X] No"},
        {"No Site", "[ ] I have attached a site plan"},
        {"Yes Site", "[X] I have attached a site plan"},
        {"No Site", "[X] I have attached a list of site coordinate abbreviations"},
        {"Yes Site", "[ ] I have attached a list of site coordinate abbreviations"},
        {"No Site", "[ ] I have attached a description of dikes and other safeguard measures"},
        {"Yes Site", "[X] I have attached a description of dikes and other safeguard measures"},
        {"No Site", "Chemical Category: [ ] Pure [X] Mixture"},
        {"Yes Site", "Chemical Category: [X] Pure [ ] Mixture"},
        {"No Site", "EHS: [ ] Yes [X] No"},
        {"Yes Site", "EHS: [X] Yes [ ] No"},
        {"No Site", "Physical State: [ ] Solid [X] Liquid [X] Gas"},
        {"Yes Site", "Physical State: [X] Solid [ ] Liquid [ ] Gas"},
        {"No Site", "[ ] Identical to previous year [X] Trade secret"},
        {"Yes Site", "[X] Identical to previous year [ ] Trade secret"},
        {"No Site", "[ ] " + explosive},
        {"Yes Site", "[X] " + explosive},
        {"No Site", "[X] Hazard not otherwise classified"},
        {"Yes Site", "[ ] Hazard not otherwise classified"},
        {"No Site", "[ ] Below Reporting Thresholds"},
        {"Yes Site", "[X] Below Reporting Thresholds"},
        {"No Site", "[X] Confidential"},
        {"Yes Site", "[ ] Confidential"},
        {"No Site", "Name: Water CAS #: 7732-18-5 [ ] EHS"},
        {"Yes Site", "Name: Chlorine CAS #: 7782-50-5 [X] EHS"},
    };
    std::map<std::string, std::string> sections = FacilitySections(text, {sites[0].name, sites[1].name});
    ASSERT_EQ(sections.size(), 2u) << text;
    for (const auto& c : cases)
        EXPECT_NE(sections[c.site].find(c.line), std::string::npos) << c.site << ": " << c.line << "\n"
                                                                    << sections[c.site];
}

// Each yes/no question of a facility, its chemical, the chemical's component
// and their North Carolina state fields, printed for the answer stored:
// unanswered (NULL in the database), no and yes. An unanswered question
// ticks no box and prints no answer; where the form has one box (a
// component's EHS, a state's check box) it stays empty, as for no.
TEST_F(PdfReportTest, EveryYesNoQuestionPrintsItsAnswerOrNoneWhenUnanswered)
{
    const struct {
        const char* name;
        int8_t answer;
        const char* text;
    } sites[] = {{"Unanswered Site", -1, ""}, {"No Site", 0, "No"}, {"Yes Site", 1, "Yes"}};
    for (const auto& site : sites) {
        const std::string id = std::string("FAVR2024") + site.text + "SITE";
        EpcraFacility facility = Facility(id, site.name, "NC");
        facility.manned = site.answer;
        facility.subjectToEmergencyPlanning302 = site.answer;
        facility.subjectToChemAccidentPrevention = site.answer;
        Add(facility);
        EpcraStateFieldsFacilities facilityFields;
        facilityFields.parentRecordId = id;
        facilityFields.state = "NC";
        facilityFields.boolValues[0] = site.answer;
        facilityFields.numberValues[0] = site.answer < 0 ? EMPTY_NUMERIC_VALUE : site.answer;
        facilityFields.textValues[7] = site.text;
        Add(facilityFields);
        EpcraChemical chemical = Chemical(id + "C", id, "Chemical", site.answer);
        Add(chemical);
        EpcraStateFieldsChemicals chemicalFields;
        chemicalFields.parentRecordId = chemical.recordId;
        chemicalFields.state = "NC";
        chemicalFields.boolValues[0] = site.answer;
        chemicalFields.textValues[0] = site.text;
        Add(chemicalFields);
        EpcraMixtureComponent component;
        component.parentRecordId = chemical.recordId;
        component.recordId = id + "M";
        component.componentName = "Water";
        component.casNumber = "7732-18-5";
        component.ehs = site.answer;
        Add(component);
    }
    // The unanswered site's answers are stored as NULL, as the user's
    // empty choice is.
    EXPECT_EQ(Column("SELECT count(*) FROM Facilities WHERE manned IS NULL AND subjectToEmergencyPlanning302 IS NULL "
                     "AND subjectToChemAccidentPrevention IS NULL"),
              std::vector<std::string>{"1"});
    EXPECT_EQ(Column("SELECT (SELECT count(*) FROM Chemicals WHERE ehs IS NULL) || (SELECT count(*) FROM "
                     "MixtureComponents WHERE ehs IS NULL) || (SELECT count(*) FROM StateFieldsFacilities WHERE "
                     "bool01 IS NULL AND number01 IS NULL) || (SELECT count(*) FROM StateFieldsChemicals WHERE "
                     "bool01 IS NULL)"),
              std::vector<std::string>{"1111"});
    ASSERT_EQ(Export("facilities", "all"), "ok");
    const std::string text = BoxedText();
    std::map<std::string, std::string> sections = FacilitySections(text, {sites[0].name, sites[1].name, sites[2].name});
    ASSERT_EQ(sections.size(), 3u) << text;

    const std::string floorPlans = "For EPCRA Section 302 Planners: Facility floor plans attached as a site plan";
    const struct {
        const char* question;
        std::string printed[3];  // unanswered, no, yes
    } questions[] = {
        {"manned",
         {"Is the facility manned? [ ] Manned [ ] Unmanned", "Is the facility manned? [ ] Manned [X] Unmanned",
          "Is the facility manned? [X] Manned [ ] Unmanned"}},
        {"emergency planning",
         {"(40 CFR part 355)? [ ] Yes [ ] No", "(40 CFR part 355)? [ ] Yes [X] No",
          "(40 CFR part 355)? [X] Yes [ ] No"}},
        {"accident prevention",
         {"Risk Mgmt. Pgm.)? [ ] Yes [ ] No", "Risk Mgmt. Pgm.)? [ ] Yes [X] No", "Risk Mgmt. Pgm.)? [X] Yes [ ] No"}},
        {"state check box", {"[ ] " + floorPlans, "[ ] " + floorPlans, "[X] " + floorPlans}},
        // Yes, No or Unknown in words, nothing at all when unanswered.
        {"state yes/no/unknown number",
         {"CFATS program? Are you regulated under", "CFATS program? No Are you regulated under",
          "CFATS program? Yes Are you regulated under"}},
        {"state Yes/No choice",
         {"Is your facility deregistered? [ ] Yes [ ] No", "Is your facility deregistered? [ ] Yes [X] No",
          "Is your facility deregistered? [X] Yes [ ] No"}},
        {"chemical EHS", {"EHS: [ ] Yes [ ] No", "EHS: [ ] Yes [X] No", "EHS: [X] Yes [ ] No"}},
        {"component EHS", {"CAS #: 7732-18-5 [ ] EHS", "CAS #: 7732-18-5 [ ] EHS", "CAS #: 7732-18-5 [X] EHS"}},
        {"chemical state check box", {"[ ] Ships via Highway", "[ ] Ships via Highway", "[X] Ships via Highway"}},
        {"chemical state Yes/No choice",
         {"Truck Trailers Kept for Over 48 hours: [ ] Yes [ ] No",
          "Truck Trailers Kept for Over 48 hours: [ ] Yes [X] No",
          "Truck Trailers Kept for Over 48 hours: [X] Yes [ ] No"}},
    };
    for (const auto& q : questions)
        for (size_t answer = 0; answer < std::size(sites); ++answer)
            EXPECT_NE(sections[sites[answer].name].find(q.printed[answer]), std::string::npos)
                << sites[answer].name << ", " << q.question << ": " << q.printed[answer] << "\n"
                << sections[sites[answer].name];
}

// The hazard rows of a chemical hold each of the 23 categories exactly once,
// beside its own box: all ticked for a chemical with every hazard, none for
// one without. Row i holds physical hazard i on the left and health hazard
// 12 + i on the right (none past the tenth), and the unclassified hazard
// follows on its own line. A column that ran a row too far would print a
// category twice, or one of the other column's; one that started late
// would move every row.
TEST_F(PdfReportTest, HazardRowsHoldEachCategoryOnceWithItsBox)
{
    EpcraFacility plant = Facility("FAVR2024HAZA", "Hazard Plant", "TX");
    Add(plant);
    const struct {
        const char* id;
        const char* name;
        bool ticked;
    } chemicals[] = {{"CHVR2024EVERY", "Alpha", true}, {"CHVR2024NONE", "Beta", false}};
    for (const auto& c : chemicals) {
        EpcraChemical chemical = Chemical(c.id, plant.recordId, c.name, 0);
        for (int i = 0; i < kHazardCount; ++i)
            chemical.SetHazard(i, c.ticked);
        Add(chemical);
    }
    // One report each, so that no page break falls among the rows.
    for (const auto& c : chemicals) {
        ASSERT_EQ(Export("chemicals", "found", c.id), "ok");
        const std::string text = BoxedText();
        const size_t at = text.find("Chemical Name: " + std::string(c.name));
        ASSERT_NE(at, std::string::npos) << c.name << "\n" << text;
        const std::string section = text.substr(at);
        const auto count = [&section](const std::string& part) {
            size_t found = 0;
            for (size_t from = section.find(part); from != std::string::npos; from = section.find(part, from + 1))
                ++found;
            return found;
        };
        const std::string box = c.ticked ? "[X] " : "[ ] ";
        for (int i = 0; i < kHazardCount; ++i) {
            const std::string category = EpcraChemical::GetHazardCategory(i);
            EXPECT_EQ(count(category), 1u) << c.name << ": " << category << "\n" << section;
            EXPECT_EQ(count(box + category), 1u) << c.name << ": " << category;
        }
        std::string rows = "PHYSICAL HAZARDS: HEALTH HAZARDS:";
        for (int row = 0; row < 12; ++row) {
            rows += " " + box + EpcraChemical::GetHazardCategory(row);
            if (row < 10)
                rows += " " + box + EpcraChemical::GetHazardCategory(12 + row);
        }
        rows += " " + box + EpcraChemical::GetHazardCategory(22) + " AMOUNTS:";
        EXPECT_EQ(count(rows), 1u) << c.name << "\n" << rows << "\n" << section;
    }
}

// Every line starts at its level: the lines of one level (counted after
// the line's check box, if it has one) start at one x, each level right of
// the one above; and a blank line stands before each block's heading, none
// between the lines of a block.
TEST_F(PdfReportTest, LinesStartAtTheirLevelAndBlankLinesSeparateBlocks)
{
    SeedTwoFacilities();
    ASSERT_EQ(Export("facilities", "all"), "ok");
    const std::vector<ReportLine> lines = ReadReportLines(Run("pdftotext -bbox '" + PathOf("report.pdf") + "' -"));

    const struct {
        const char* start;
        int level;  // 0, 1, or 2 for level 1 after a check box
        bool afterBlankLine;
    } cases[] = {
        // The facility's blocks.
        {"IDENTIFICATION NUMBERS:", 0, true},
        {"REGULATORY INFORMATION:", 0, true},
        {"STATE-SPECIFIC FACILITY DATA FIELDS FOR", 0, true},
        {"CONTACT INFORMATION:", 0, true},
        {"Dept:", 1, false},
        {"County:", 1, false},
        {"Latitude:", 1, false},
        {"Maximum No. of Occupants:", 1, false},
        {"Subject to Emergency Planning", 1, false},
        // The state's fields: a check box, a yes/no choice, a text and a date.
        {"Initial Filing", 2, false},
        {"Facility was Purchased or First Time", 1, false},
        {"Facility was Sold, Closed", 1, false},
        {"Effective Date:", 1, false},
        {"Lee, Ann", 1, true},
        // The chemical's.
        {"CHEMICAL INVENTORY INFORMATION:", 0, true},
        {"Chemical Name:", 0, true},
        {"CAS #:", 0, false},
        {"PHYSICAL HAZARDS:", 0, true},
        {"AMOUNTS:", 0, true},
        {"STORAGE LOCATIONS:", 0, true},
        {"MIXTURE COMPONENTS:", 0, true},
        {"STATE-SPECIFIC CHEMICAL DATA FIELDS FOR", 0, true},
        {"Inactive Date:", 1, false},
        {"Chemical Category:", 1, false},
        {"EHS:", 1, false},
        {"Physical State:", 1, false},
        {"Maximum Amount:", 1, false},
        {"Average Daily Amount:", 1, false},
        {"Max amount in largest container:", 1, false},
        {"Days on site:", 1, false},
        {"Location Description:", 1, true},
        {"Amount:", 1, false},
        {"Name: Water", 1, true},
        {"Identical to previous year", 2, false},
        {"Trade secret", 2, false},
        {"Below Reporting Thresholds", 2, false},
    };
    // The advance from one line to the next, and the x of each level.
    auto lineStarting = [&](const std::string& start) -> const ReportLine* {
        for (const ReportLine& line : lines)
            if (line.text.compare(0, start.size(), start) == 0)
                return &line;
        return nullptr;
    };
    const ReportLine* maximum = lineStarting("Maximum Amount:");
    const ReportLine* average = lineStarting("Average Daily Amount:");
    ASSERT_TRUE(maximum && average);
    const double advance = average->y - maximum->y;
    ASSERT_GT(advance, 5);
    double levelX[3] = {0, 0, 0};
    const char* const firstOfLevel[3] = {"AMOUNTS:", "Days on site:", "Identical to previous year"};
    for (int level = 0; level < 3; ++level) {
        const ReportLine* first = lineStarting(firstOfLevel[level]);
        ASSERT_TRUE(first) << firstOfLevel[level];
        levelX[level] = first->x;
    }
    EXPECT_LT(levelX[0], levelX[1]);
    EXPECT_LT(levelX[1], levelX[2]);

    for (const auto& c : cases) {
        const std::string start = c.start;
        int found = 0;
        for (const ReportLine& line : lines) {
            if (line.text.compare(0, start.size(), start) != 0)
                continue;
            ++found;
            EXPECT_NEAR(line.x, levelX[c.level], 0.01) << line.text;
            // The line above on the same page.
            double above = -1;
            for (const ReportLine& other : lines)
                if (other.page == line.page && other.y < line.y - 2 && other.y > above)
                    above = other.y;
            ASSERT_GE(above, 0) << line.text << " heads its page";
            EXPECT_NEAR(line.y - above, c.afterBlankLine ? 2 * advance : advance, 0.5) << line.text;
        }
        EXPECT_GE(found, 1) << start;
    }
}

TEST_F(PdfReportTest, OneFacilityHasNoBannerAndSelectionIsHonoured)
{
    SeedTwoFacilities();
    gQVF._listedFacilities = {ListedRecord("FAVR2024ACME", false), ListedRecord("FAVR2024BETA", true)};
    ASSERT_EQ(Export("facilities", "selected"), "ok");
    const std::string text = Text();
    EXPECT_NE(text.find("Facility: Beta Works"), std::string::npos);
    EXPECT_EQ(text.find("Acme Plant"), std::string::npos);
    EXPECT_EQ(text.find("FACILITIES IN THIS REPORT"), std::string::npos);
    EXPECT_NE(text.find("familiar with the information in pages 1 through 2,"), std::string::npos) << text;
}

// The banner of a report of several facilities counts those that passed
// validation (warnings do not count against them) and those that did not,
// each in the singular or the plural; a report of one has none.
TEST_F(PdfReportTest, BannerCountsValidatedFacilitiesInTheirNumber)
{
    const struct {
        std::vector<int> flags;  // the stored validation flags of each facility
        const char* banner;      // empty: no banner
    } cases[] = {
        {{0, 1024},
         ">>>>>>>>>> 1 OF THE 2 FACILITIES IN THIS REPORT HAS BEEN VALIDATED FOR SUBMISSION <<<<<<<<<< "
         ">>>>>>>>>> THE 1 OTHER FACILITY HAS NOT PASSED A VALIDATION CHECK <<<<<<<<<<"},
        {{0, 4, 1024},
         ">>>>>>>>>> 2 OF THE 3 FACILITIES IN THIS REPORT HAVE BEEN VALIDATED FOR SUBMISSION <<<<<<<<<< "
         ">>>>>>>>>> THE 1 OTHER FACILITY HAS NOT PASSED A VALIDATION CHECK <<<<<<<<<<"},
        {{0, 1024, 256},
         ">>>>>>>>>> 1 OF THE 3 FACILITIES IN THIS REPORT HAS BEEN VALIDATED FOR SUBMISSION <<<<<<<<<< "
         ">>>>>>>>>> THE 2 OTHER FACILITIES HAVE NOT PASSED A VALIDATION CHECK <<<<<<<<<<"},
        {{0, 4}, ">>>>>>>>>> THE 2 FACILITIES IN THIS REPORT HAVE ALL BEEN VALIDATED FOR SUBMISSION <<<<<<<<<<"},
        {{1024, 256}, ">>>>>>>>>> NONE OF THE 2 FACILITIES IN THIS REPORT HAVE PASSED A VALIDATION CHECK <<<<<<<<<<"},
        {{0}, ""},
        {{1024}, ""},
    };
    for (const auto& c : cases) {
        std::string name;
        for (int flags : c.flags)
            name += std::to_string(flags) + " ";
        SCOPED_TRACE("flags " + name);
        Exec("DELETE FROM Facilities");
        Cache::ClearCachesRelatedToModule("");
        for (size_t i = 0; i < c.flags.size(); ++i) {
            const std::string id = "FAVR2024BAN" + std::to_string(i);
            EpcraFacility facility = Facility(id, "Plant " + std::to_string(i), "TX");
            Add(facility);
            Exec("UPDATE Facilities SET validationFlags = " + std::to_string(c.flags[i]) + " WHERE recordId = '" + id +
                 "'");
        }
        ASSERT_EQ(Export("facilities", "all"), "ok");
        const std::string text = Text();
        if (*c.banner)
            EXPECT_NE(text.find(c.banner), std::string::npos) << text;
        else
            EXPECT_EQ(text.find("FACILITIES IN THIS REPORT"), std::string::npos) << text;
    }
}

// A section that fits on its page cites that page alone; the name and title
// too wide for the box is shortened to fit.
TEST_F(PdfReportTest, CertificationOnOnePageAndLongNameFitted)
{
    const std::string path = PathOf("box.pdf");
    {
        PdfExportFile pdf(9);
        ASSERT_EQ(pdf.CreateDocument(path, PdfReportKind::Facilities, 0, 0), "ok");
        pdf.StartFacility("Short Site", true);
        pdf.AddTextLine(0, "FACILITY NAME AND LOCATION:", 0);
        EXPECT_EQ(pdf.CurrentY(), 122 + 12);
        pdf.AddSignatureBox(std::string(400, 'W') + "END", "03/05/2024");
        EXPECT_EQ(pdf.CurrentY(), 134 + 133);
        EXPECT_EQ(pdf.PageCount(), 1);
        ASSERT_TRUE(pdf.Save(path).IsDone());
    }
    const std::string text = Flattened(Run("pdftotext '" + path + "' -"));
    EXPECT_NE(text.find("familiar with the information on page 1,"), std::string::npos) << text;
    EXPECT_EQ(text.find("END"), std::string::npos);
    EXPECT_NE(text.find("WWWW"), std::string::npos);
    EXPECT_EQ(text.find("VALIDATED"), std::string::npos);
}

// The certification box's lines, each by its leftmost word, top to bottom:
// the heading, the statement and the name start at the box's left margin,
// the date and its line in a column of their own.
TEST_F(PdfReportTest, CertificationLinesKeepTheirMarginAndColumn)
{
    const std::string path = PathOf("box.pdf");
    {
        PdfExportFile pdf(9);
        ASSERT_EQ(pdf.CreateDocument(path, PdfReportKind::Facilities, 0, 0), "ok");
        pdf.StartFacility("Short Site", true);
        pdf.AddSignatureBox("Ann Lee, Manager", "03/05/2024");
        ASSERT_TRUE(pdf.Save(path).IsDone());
    }
    // Each line's leftmost word and where it starts, from pdftotext's word boxes.
    const std::regex wordTag("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>");
    std::map<double, std::pair<double, std::string>> lines;
    const std::string html = Run("pdftotext -bbox '" + path + "' -");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), wordTag); it != std::sregex_iterator(); ++it) {
        const double x = std::stod((*it)[1]);
        auto& line = lines.emplace(std::stod((*it)[2]), std::make_pair(x, (*it)[3].str())).first->second;
        if (x < line.first)
            line = {x, (*it)[3].str()};
    }
    std::vector<std::string> shown;
    // The lines drawn in the body font, each by how far below the
    // statement's first line it is: the heading and the fitted name have
    // sizes of their own, whose tops are not their baselines' distances.
    std::vector<std::string> below;
    bool inBox = false;
    double statementTop = 0;
    for (const auto& [y, line] : lines) {
        inBox = inBox || line.second == "Certification";
        if (!inBox)
            continue;
        shown.push_back(line.second + " " + std::to_string(line.first).substr(0, 6));
        if (line.second == "I")
            statementTop = y;
        if (line.second != "Certification" && line.second != "Ann")
            below.push_back(line.second + " " + std::to_string(std::lround(y - statementTop)));
    }
    const std::string date = std::to_string(612 * 0.6 + 43).substr(0, 6);
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Certification 43.000", "I 43.000", "and 43.000", "information 43.000",
                                        "03/05/2024 " + date, std::string(47, '_') + " 43.000", "Signature 43.000",
                                        "Ann 43.000", "Name 43.000"}));
    EXPECT_EQ(below, (std::vector<std::string>{"I 0", "and 12", "information 24", "03/05/2024 54",
                                               std::string(47, '_') + " 56", "Signature 68", "Name 104"}));
}

TEST_F(PdfReportTest, ContactReportListsAssociatedFacilitiesUnderPlainHeaders)
{
    SeedTwoFacilities();
    ASSERT_EQ(Export("contacts", "all"), "ok");
    const std::string text = Text();
    EXPECT_NE(text.find("Printed: " + Today()), std::string::npos);
    EXPECT_NE(text.find("Page 1"), std::string::npos);
    EXPECT_NE(text.find("(Unnamed Contact)"), std::string::npos);
    EXPECT_NE(text.find("Lee, Ann"), std::string::npos);
    EXPECT_NE(text.find("Associated facilities: Acme Plant Beta Works"), std::string::npos) << text;
    EXPECT_EQ(text.find("Facility:"), std::string::npos);
    EXPECT_EQ(text.find("VALIDATED"), std::string::npos);
}

TEST_F(PdfReportTest, ChemicalReportNamesTheFacility)
{
    SeedTwoFacilities();
    ASSERT_EQ(Export("chemicals", "found", "CHVR2024AMMO"), "ok");
    const std::string text = Text();
    EXPECT_NE(text.find("Facility: Acme Plant Chemical Name: Ammonia"), std::string::npos) << text;
    EXPECT_NE(text.find("STATE-SPECIFIC CHEMICAL DATA FIELDS FOR TEXAS:"), std::string::npos);
}

// Every word lies inside the page, no two words overlap, and the page renders.
TEST_F(PdfReportTest, TextStaysOnThePageWithoutOverlap)
{
    SeedTwoFacilities();
    EpcraFacility noted = Facility("FAVR2024NOTE", "Noted Site With A Rather Long Name", "NC");
    std::string notes;
    for (int i = 0; i < 3000; ++i)
        notes += (i % 40 == 39) ? "paragraph\n" : "words ";
    noted.notes = notes;
    noted.nameAndTitleOfCertifier = std::string(300, 'W');
    Add(noted);
    ASSERT_EQ(Export("facilities", "all"), "ok");
    const std::string path = PathOf("report.pdf");

    int status = -1;
    Run("pdftoppm -png -r 40 -f 1 -l 1 '" + path + "' '" + PathOf("page") + "'", &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(Poco::File(PathOf("page-01.png")).exists() || Poco::File(PathOf("page-1.png")).exists());

    const std::string html = Run("pdftotext -bbox '" + path + "' -");
    const std::regex pageTag("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">");
    const std::regex wordTag(
        "<word xMin=\"([0-9.-]+)\" yMin=\"([0-9.-]+)\" xMax=\"([0-9.-]+)\" yMax=\"([0-9.-]+)\">([^<]*)</word>");
    struct Box {
        double x0, y0, x1, y1;
        std::string text;
    };
    std::vector<std::vector<Box>> pages;
    std::istringstream lines(html);
    std::string line;
    std::smatch match;
    while (std::getline(lines, line)) {
        if (std::regex_search(line, match, pageTag)) {
            EXPECT_EQ(match[1].str(), "612.000000");
            EXPECT_EQ(match[2].str(), "792.000000");
            pages.emplace_back();
        } else if (std::regex_search(line, match, wordTag) && !pages.empty()) {
            pages.back().push_back(
                {std::stod(match[1]), std::stod(match[2]), std::stod(match[3]), std::stod(match[4]), match[5]});
        }
    }
    ASSERT_GT(pages.size(), 4u);
    for (size_t p = 0; p < pages.size(); ++p) {
        const std::vector<Box>& words = pages[p];
        for (const Box& word : words) {
            EXPECT_TRUE(word.x0 >= 0 && word.y0 >= 0 && word.x1 <= 612 && word.y1 <= 792)
                << "page " << p + 1 << ": " << word.text << " at " << word.x0 << "," << word.y0;
        }
        for (size_t i = 0; i < words.size(); ++i) {
            for (size_t j = i + 1; j < words.size(); ++j) {
                const Box& a = words[i];
                const Box& b = words[j];
                // The date is written on its own signature line by design.
                if (a.text.find('_') != std::string::npos || b.text.find('_') != std::string::npos)
                    continue;
                const double overlapX = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
                const double overlapY = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
                EXPECT_FALSE(overlapX > 1 && overlapY > 1)
                    << "page " << p + 1 << ": \"" << a.text << "\" overlaps \"" << b.text << "\"";
            }
        }
    }
}

TEST_F(PdfReportTest, BadOutputPathsAreRefusedAndSaveFailuresReported)
{
    SeedTwoFacilities();
    const std::string savedDataFolder = gZorvanApplication._dataFilePath;
    gZorvanApplication._dataFilePath = _folder;
    TempFolder outsideFolder;
    const std::string& outside = outsideFolder.path;
    const std::string refused[] = {
        "report.pdf",                     // relative
        outside + "/missing/report.pdf",  // no parent folder
        outside,                          // a folder
        PathOf("report.pdf"),             // inside the data folder
    };
    for (const std::string& path : refused) {
        ExportOptions options;
        options.filePath = path;
        options.exportModule = "facilities";
        options.selectionType = "all";
        EXPECT_EQ(ExportPdfReport(options), "Could not open the export file: " + path);
    }
    gZorvanApplication._dataFilePath = savedDataFolder;

    ExportOptions unknown;
    unknown.filePath = PathOf("report.pdf");
    unknown.exportModule = "Facilities";
    EXPECT_NE(ExportPdfReport(unknown).find("cannot export the module \"Facilities\""), std::string::npos);

    // A device that takes no bytes, as a full disk: the failure names the
    // step that met it with the system's reason, and the device stays. The
    // facilities' report is larger than the stream's buffer, so its copy
    // into the file fails; the report of no contacts fits in the buffer,
    // so the copy succeeds and the commit's flush fails.
    TempFolder devices;
    const MemoryDevice device(MemoryDevice::Kind::full, devices.path);
    if (device.Path().empty())
        GTEST_SKIP() << "no device node can be made here";
    const struct {
        const char* module;
        std::string cause;
    } fullDevice[] = {
        {"facilities", "the file could not be written: No space left on device"},
        {"contacts", "AtomicOutputFile::Commit() could not write " + device.Path() + ": No space left on device"},
    };
    for (const auto& c : fullDevice) {
        ExportOptions full;
        full.filePath = device.Path();
        full.exportModule = c.module;
        full.selectionType = "all";
        EXPECT_EQ(ExportPdfReport(full), "Could not save the PDF file to " + device.Path() + ": " + c.cause + "\n")
            << c.module;
    }
    EXPECT_TRUE(device.AreStillDevices());
}

// A long note is laid out line by line across many pages, every line keeping
// the note's indent and ending inside the margin; only exact box tokens
// become boxes.
TEST_F(PdfReportTest, LongNoteWrapsInsideTheMarginsAndTokensStayExact)
{
    const std::string path = PathOf("note.pdf");
    std::string note;
    for (int i = 0; i < 20000; ++i)
        note += "word" + std::to_string(i % 97) + " ";
    {
        PdfExportFile pdf(9);
        ASSERT_EQ(pdf.CreateDocument(path, PdfReportKind::Facilities, 0, 0), "ok");
        pdf.StartFacility("Noted Site", true);
        pdf.AddTextLine(0, "Boxes [x] and [X], stay text; Yes [X] No [ ] draw two boxes", 0);
        pdf.AddTextLine(1, note, 0);
        EXPECT_GT(pdf.PageCount(), 10);
        ASSERT_TRUE(pdf.Save(path).IsDone());
    }
    const std::string text = Flattened(Run("pdftotext -l 1 '" + path + "' -"));
    EXPECT_NE(text.find("Boxes [x] and [X], stay text; Yes No draw two boxes"), std::string::npos) << text;

    const std::string html = Run("pdftotext -bbox -f 2 -l 10 '" + path + "' -");
    const std::regex wordTag("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>(word[0-9]+)</word>");
    int words = 0;
    for (std::sregex_iterator it(html.begin(), html.end(), wordTag), end; it != end; ++it) {
        ++words;
        const double xMin = std::stod((*it)[1]);
        const double xMax = std::stod((*it)[2]);
        EXPECT_GE(xMin, 45.0) << (*it)[3];
        // Widths are measured in whole points, so a line may pass the
        // wrap limit at 577 by less than two points.
        EXPECT_LE(xMax, 579.0) << (*it)[3];
    }
    EXPECT_GT(words, 5000);
}

// State fields print in the state's order with its labels: a Yes/No pick list
// as two boxes (the stored value not repeated), other texts as stored, North
// Carolina's numbers as answers, dates in display form.
TEST_F(PdfReportTest, StateFieldsFollowTheStateTables)
{
    EpcraFacility arkansas = Facility("FAVR2024ARKA", "Arkansas Site", "ar");
    Add(arkansas);
    EpcraStateFieldsFacilities arkansasFields;
    arkansasFields.parentRecordId = arkansas.recordId;
    arkansasFields.state = "AR";
    arkansasFields.textValues[0] = "yes";
    arkansasFields.textValues[6] = "March report";
    Add(arkansasFields);
    EpcraFacility carolina = Facility("FAVR2024NCAR", "Carolina Site", "NC");
    Add(carolina);
    EpcraStateFieldsFacilities carolinaFields;
    carolinaFields.parentRecordId = carolina.recordId;
    carolinaFields.state = "NC";
    carolinaFields.textValues[1] = "Acme Co";
    carolinaFields.numberValues[0] = 1;
    carolinaFields.numberValues[1] = 2;
    carolinaFields.dateValues[0] = "2024-03-07";
    Add(carolinaFields);
    ASSERT_EQ(Export("facilities", "all"), "ok");

    const std::string text = Text();
    const char* expected[] = {
        "STATE-SPECIFIC FACILITY DATA FIELDS FOR ARKANSAS:",
        "Regulated Under CFATS? Yes No Regulated Under RMP? Yes No",
        "Reported Spill or Release in Past 5 Years: Yes No",
        "Date(s) of Report(s): March report",
        "STATE-SPECIFIC FACILITY DATA FIELDS FOR NORTH CAROLINA:",
        "Company Name: Acme Co",
        "Department of Homeland Security CFATS program? Yes",
        "Risk Management Program (RMP)? Unknown",
        "Last Date All Hazardous Substances Were Onsite: 3/7/2024",
    };
    for (const char* part : expected)
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    EXPECT_EQ(text.find("yes"), std::string::npos);
}

// More pages than a libharu document can hold in one page-tree node
// (32,767): the report still saves whole and the outside tools count every
// page.
TEST_F(PdfReportTest, ReportPastOnePageNodeSavesEveryPage)
{
    const std::string path = PathOf("pages.pdf");
    constexpr int kPages = 32768;
    std::string status;
    {
        PdfExportFile pdf(9);
        ASSERT_EQ(pdf.CreateDocument(path, PdfReportKind::ContactsOrChemicals, 0, 0), "ok");
        for (int page = 0; page < kPages; ++page)
            pdf.StartNewPage();
        EXPECT_FALSE(pdf.Failed());
        const WriteOutcome saved = pdf.Save(path);
        status = saved.IsDone() ? "ok" : saved.Message();
    }
    ASSERT_EQ(status, "ok");
    const std::string info = Run("pdfinfo '" + path + "'");
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages:\\s+32768\\n"))) << info;
    int qpdfStatus = -1;
    const std::string check = Run("qpdf --check '" + path + "' 2>&1", &qpdfStatus);
    EXPECT_EQ(qpdfStatus, 0) << check.substr(0, 2000);
}

// A failed save names its cause in words, with the library's number.
TEST(PdfErrorCause, NamedInWords)
{
    const struct {
        HPDF_STATUS error;
        std::string text;
    } cases[] = {
        {HPDF_FAILD_TO_ALLOC_MEM, "there was not enough memory for the report (libharu error 0x1015)"},
        {HPDF_INVALID_PAGE, "the PDF writer failed (libharu error 0x1037)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DescribePdfError(c.error), c.text) << c.error;
}

// Text outside ASCII and the characters a PDF string escapes come back
// exactly as the record holds them.
TEST_F(PdfReportTest, AccentsQuotesAndEscapedCharactersReadBack)
{
    const std::string path = PathOf("text.pdf");
    const std::string lines[] = {
        "Caf\xC3\xA9 M\xC3\xBCller",                           // Café Müller
        "\xE2\x80\x9CSe\xC3\xB1or\xE2\x80\x9D \xE2\x80\x93 na\xC3\xAFve",  // “Señor” – naïve
        "(Tank) \\ 100% <A&B>",
    };
    {
        PdfExportFile pdf(9);
        ASSERT_EQ(pdf.CreateDocument(path, PdfReportKind::ContactsOrChemicals, 0, 0), "ok");
        for (const std::string& line : lines)
            pdf.AddTextLine(1, line, 0);
        ASSERT_TRUE(pdf.Save(path).IsDone());
    }
    const std::string text = Run("pdftotext -enc UTF-8 '" + path + "' -");
    for (const std::string& line : lines)
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

// The built server on a data.db3 holding only what a test seeds; a report
// exported through "ExportFile" is read back by pdftotext, page by page.
class PdfReportServer : public SeededServer {
protected:
    void SetUp() override
    {
        PrepareDataFolder(true);
    }
    void TearDown() override { server.Stop(); }

    void StartOn(const std::function<void(sqlite3*)>& storeRecords)
    {
        SeedData(storeRecords);
        StartServer();
    }

    // The report of every record of the module, each page's text (UTF-8)
    // flattened; empty when the export failed.
    std::vector<std::string> ReportPages(const std::string& module)
    {
        const std::string path = out + "/" + module + ".pdf";
        GenericTreeElement actions = server.Ajax("ExportFile", ExportFileBody(path, "pdf", module, "all"));
        EXPECT_TRUE(HasAction(actions, "exported-file")) << module << actions.GetAsJson();
        std::string text;
        EXPECT_EQ(exportcheck::Run("pdftotext -enc UTF-8 " + exportcheck::Quoted(path) + " -", &text), 0) << text;
        std::vector<std::string> pages;
        std::istringstream split(text);
        for (std::string page; std::getline(split, page, '\f');)
            pages.push_back(Flattened(page));
        // pdftotext ends every page with a form feed, the last one too.
        if (!pages.empty() && pages.back().empty())
            pages.pop_back();
        return pages;
    }

    TempFolder outFolder;  // removed after TearDown has stopped the server
    const std::string& out = outFolder.path;
};

// A DEL (0x7F) kept in a facility's texts is left out of the report, where
// its fonts' encoding leaves it undefined and viewers draw a bullet; the
// characters of Windows-1252 around it print as themselves, in the header,
// the section and the certification box alike.
TEST_F(PdfReportServer, DelIsLeftOutAndOtherCharactersPrintAsThemselves)
{
    StartOn([](sqlite3* db) {
        seed::Facility(db, "F-TX", "TX");
        const std::string sql =
            "UPDATE Facilities SET facilityName = 'A' || char(127) || 'B', "
            "notes = 'Caf\xC3\xA9 \xE2\x82\xAC Brand\xE2\x84\xA2 M\xC3\xBCller A' || char(127) || 'B', "
            "nameAndTitleOfCertifier = 'Ann' || char(127) || 'Lee' WHERE recordId = 'F-TX'";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    });
    const std::vector<std::string> pages = ReportPages("facilities");
    ASSERT_FALSE(pages.empty());
    std::string text;
    for (const std::string& page : pages)
        text += page + "\n";
    const char* expected[] = {
        "Facility: AB ",
        "FACILITY NAME AND LOCATION: AB ",
        "Caf\xC3\xA9 \xE2\x82\xAC Brand\xE2\x84\xA2 M\xC3\xBCller AB",  // Café € Brand™ Müller AB
        "AnnLee",
    };
    for (const char* part : expected)
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    EXPECT_EQ(text.find("\xE2\x80\xA2"), std::string::npos) << "a bullet in\n" << text;
    EXPECT_EQ(text.find('\x7F'), std::string::npos) << text;
}

// A contact's phone numbers print with it, beside the facility it is linked
// to and in the contact report; the export reads them before the report.
TEST_F(PdfReportServer, ContactsPrintWithTheirPhoneNumbers)
{
    StartOn([](sqlite3* db) {
        seed::Facility(db, "F-TX", "TX");
        seed::Contact(db, "C-1", {"Emergency Contact"});
        seed::Link(db, "C-1", "F-TX");
    });
    for (const char* module : {"facilities", "contacts"}) {
        std::string text;
        for (const std::string& page : ReportPages(module))
            text += page + "\n";
        EXPECT_NE(text.find("Phones: 24-Hour: 555-0100 Business: 555-0101 Email: ann@example.com"), std::string::npos)
            << module << "\n"
            << text;
    }
}

// A facility with an empty name fails validation. Sorted first and long
// enough for several pages, every page of its section names it and marks it
// as not passed, and the first page carries the report's banner; a contact
// report's pages keep the plain header.
TEST_F(PdfReportServer, FacilityWithoutANameIsMarkedOnEveryPage)
{
    StartOn([](sqlite3* db) {
        seed::Facility(db, "F-NONAME", "TX");
        seed::Facility(db, "F-TX", "TX");
        seed::Contact(db, "C-1", {"Other"});
        seed::Link(db, "C-1", "F-TX");
        std::string notes;
        for (int line = 1; line <= 150; ++line)
            notes += "note line " + std::to_string(line) + "\n";
        // The stored flags are what the report reads; validation sets them.
        const std::string sql = "UPDATE Facilities SET facilityName = '', notes = '" + notes +
            "', validationFlags = 1024 WHERE recordId = 'F-NONAME';"
            "UPDATE Facilities SET validationFlags = 0 WHERE recordId = 'F-TX';";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    });
    const std::vector<std::string> pages = ReportPages("facilities");
    // The unnamed facility's section: the pages before the other facility's.
    size_t sectionPages = 0;
    while (sectionPages < pages.size() && pages[sectionPages].find("Facility: Facility F-TX") == std::string::npos)
        ++sectionPages;
    ASSERT_GE(sectionPages, 2u) << pages.size() << " pages";
    ASSERT_LT(sectionPages, pages.size());
    EXPECT_NE(pages[0].find(">>>>>>>>>> 1 OF THE 2 FACILITIES IN THIS REPORT HAS BEEN VALIDATED FOR SUBMISSION "
                            "<<<<<<<<<< >>>>>>>>>> THE 1 OTHER FACILITY HAS NOT PASSED A VALIDATION CHECK <<<<<<<<<<"),
              std::string::npos)
        << pages[0];
    const std::string notPassed = " >>>>>>>>>> THIS FACILITY HAS NOT PASSED A VALIDATION CHECK <<<<<<<<<<";
    for (size_t page = 0; page < sectionPages; ++page) {
        const std::string header = page == 0 ? "Facility:" + notPassed : "Facility: (continued)" + notPassed;
        EXPECT_NE(pages[page].find(header), std::string::npos) << "page " << page + 1 << ": " << pages[page];
    }
    EXPECT_EQ(pages[sectionPages].find("THIS FACILITY HAS NOT PASSED"), std::string::npos) << pages[sectionPages];

    const std::vector<std::string> contactPages = ReportPages("contacts");
    ASSERT_FALSE(contactPages.empty());
    for (const std::string& page : contactPages) {
        EXPECT_NE(page.find("Printed: "), std::string::npos) << page;
        for (const char* facilityHeader : {"Facility:", "Emergency and Hazardous Chemical Inventory", ">>>>"})
            EXPECT_EQ(page.find(facilityHeader), std::string::npos) << facilityHeader << " in " << page;
    }
}

// Every line end a text can hold, and a quote at its edges: a line feed
// (alone, or with a carriage return on either side) ends a line and the
// carriage return goes; a carriage return alone stays in the drawn text;
// an empty piece draws nothing. The drawn strings are read from the page's
// content by qpdf.
TEST_F(PdfReportTest, LineEndsAndQuotesAtTheEdgesOfATextAreDrawnAsTheySay)
{
    const std::string path = PathOf("ends.pdf");
    const struct {
        const char* text;
        std::vector<std::string> drawn;  // the page's shown strings, as qpdf writes them
    } cases[] = {
        {"M1 A\r\nB", {"(M1 A) Tj", "(B) Tj"}},
        {"M2 A\n\rB", {"(M2 A) Tj", "(B) Tj"}},
        {"M3 A\nB\nC", {"(M3 A) Tj", "(B) Tj", "(C) Tj"}},
        {"M4 A\rB", {"(M4 A\\rB) Tj"}},
        {"M5 A\n", {"(M5 A) Tj"}},
        {"\nM6 A", {"(M6 A) Tj"}},
        {"M7 A\n\nB", {"(M7 A) Tj", "(B) Tj"}},
        {"\"M8\"", {"(\"M8\") Tj"}},
        {"M9 (a) \\", {"(M9 \\(a\\) \\\\) Tj"}},
    };
    {
        PdfExportFile pdf(9);
        ASSERT_EQ(pdf.CreateDocument(path, PdfReportKind::ContactsOrChemicals, 0, 0), "ok");
        for (const auto& c : cases)
            pdf.AddTextLine(1, c.text, 0);
        ASSERT_TRUE(pdf.Save(path).IsDone());
    }
    std::vector<std::string> drawn;
    std::istringstream content(Run("qpdf --qdf --object-streams=disable '" + path + "' - | grep -a ' Tj$'"));
    for (std::string line; std::getline(content, line);)
        drawn.push_back(line);
    std::vector<std::string> expected;
    for (const auto& c : cases)
        expected.insert(expected.end(), c.drawn.begin(), c.drawn.end());
    const auto first = std::find(drawn.begin(), drawn.end(), expected.front());
    ASSERT_NE(first, drawn.end());
    EXPECT_EQ(std::vector<std::string>(first, drawn.end()), expected);
}
