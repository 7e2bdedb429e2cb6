// EpcraChemicalPdf.cpp
//
// A chemical's block of the printed report: identity, category, EHS and
// physical state, the hazards in two columns, amounts with their range
// codes, storage locations, mixture components and state fields.

#include "records/EpcraChemical.h"

#include "export/ExportFiles.h"
#include "records/RecordPdfLines.h"
#include "util/AmountCodes.h"
#include "util/TextCompare.h"

namespace {

// Amount codes always read from the current table of thirteen ranges.
constexpr int kAmountCodeYear = 2024;
// The first twelve entries of HazardCategories, Explosive through Combustible dust, are the
// physical hazards. This count is also the number of rows in the two-column hazard table.
constexpr int kPhysicalHazardCount = 12;
// The health hazards run from index 12 up to, but not including, 22: Acute toxicity through Simple
// asphyxiant, ten entries. So the last two table rows have an empty right column.
constexpr int kHealthHazardEnd = 22;
// Index 22, Hazard not otherwise classified, belongs to neither column. It is printed on its own
// centered line after the table.
constexpr int kUnclassifiedHazard = 22;

std::string Box(bool ticked)
{
    return PdfBox(ticked);
}

// An amount in pounds: "1 pound", "1,500 pounds"; nothing when unset.
std::string PoundsText(double value)
{
    // An empty string from the formatter is taken as an unset amount and returned bare, so the
    // label before it prints with no lone unit after it.
    const std::string number = DatabaseRecord::GetPdfDoubleString(value, false, false);
    if (number.empty())
        return number;
    // Only an exact 1.0 takes the singular; 0.5 and 1.5 both read as pounds.
    return number + (value == 1.0 ? " pound" : " pounds");
}

std::string AmountCodeText(const std::string& code)
{
    // The code comes first, then the range text looked up for it in the table of kAmountCodeYear,
    // so the lookup never varies with the chemical's own data.
    return code + " " + GetAmountCodeString(code, kAmountCodeYear);
}

}  // namespace

void EpcraStorageLocation::WriteToPdfFile(ExportFiles& files)
{
    PdfExportFile& pdf = files.pdfFile;
    pdf.AddTextLine(1, "Location Description: " + locationDescription, 0);
    pdf.AddTextLine(
        1, "Container Type: " + storageType + "        Pressure: " + pressure + "        Temperature: " + temperature,
        0);
    pdf.AddTextLine(1, "Amount: " + GetPdfDoubleString(amount.amount, false, false) + " " + amount.unit, 0);
}

void EpcraMixtureComponent::WriteToPdfFile(ExportFiles& files)
{
    PdfExportFile& pdf = files.pdfFile;
    pdf.AddTextLine(1, "Name: " + componentName + "    CAS #: " + casNumber + "    " + Box(ehs == 1) + " EHS", 0);
    pdf.AddTextLine(1,
                    "Max Amt Code: " + AmountCodeText(maxAmountCode) + "    Component Percentage: " +
                        GetPdfDoubleString(componentPercentage.componentPercentage, false, false) + " (by " +
                        componentPercentage.weightOrVolume + ")",
                    0);
}

void EpcraChemical::WriteToPdfFile(ExportFiles& files, const std::string& state, const std::string& facilityName)
{
    PdfExportFile& pdf = files.pdfFile;
    // Without an open PDF document nothing is written, not even the facility line.
    if (!pdf.HasDocument())
        return;
    if (!facilityName.empty())
        pdf.AddTextLine(0, "Facility: " + facilityName, 0);
    // The heading reads as a mixture only when mixture is set and pure is not; with both set it
    // still says Chemical Name.
    pdf.AddTextLine(0, (mixture && !pure ? "Mixture or Product Name: " : "Chemical Name: ") + chemName, PDF_LINE_BOLD);
    pdf.AddTextLine(0, "CAS #: " + casNumber, 0);
    pdf.AddTextLine(1, "Chemical Category:  " + Box(pure) + " Pure     " + Box(mixture) + " Mixture", 0);
    // ehs has three states: 1 ticks Yes, 0 ticks No, and any other value, such as an unset one,
    // leaves both boxes empty.
    pdf.AddTextLine(1, "EHS:  " + Box(ehs == 1) + " Yes    " + Box(ehs == 0) + " No", 0);
    pdf.AddTextLine(
        1, "Physical State:  " + Box(solid) + " Solid     " + Box(liquid) + " Liquid     " + Box(gas) + " Gas", 0);
    pdf.AddTextLine(1, Box(sameAsLastYear) + " Identical to previous year", 0);
    pdf.AddTextLine(1, Box(tradeSecret) + " Trade secret", 0);
    pdf.AddTextLine(0, "", 0);

    pdf.AddTextSplitLine(0, "PHYSICAL HAZARDS:", "HEALTH HAZARDS:");
    // Row r pairs physical hazard r with health hazard 12 + r. For example, row 9 shows Gas under
    // pressure beside Simple asphyxiant (21), while rows 10 and 11 reach 22 and 23, fail the end
    // test and leave the right side blank.
    for (int row = 0; row < kPhysicalHazardCount; ++row) {
        const int health = kPhysicalHazardCount + row;
        const std::string right =
            health < kHealthHazardEnd ? Box(hazards[health]) + " " + HazardCategories[health] : "";
        pdf.AddTextSplitLine(1, Box(hazards[row]) + " " + HazardCategories[row], right);
    }
    pdf.AddTextLine(0, Box(hazards[kUnclassifiedHazard]) + " " + HazardCategories[kUnclassifiedHazard],
                    PDF_LINE_CENTER);
    pdf.AddTextLine(0, "", 0);

    pdf.AddTextLine(0, "AMOUNTS:", 0);
    pdf.AddTextLine(1, Box(belowReportingThresholds) + " Below Reporting Thresholds", 0);
    pdf.AddTextLine(
        1, "Maximum Amount: " + PoundsText(maxAmount) + "     Maximum Amount code: " + AmountCodeText(maxAmountCode),
        0);
    pdf.AddTextLine(1,
                    "Average Daily Amount: " + PoundsText(aveAmount) +
                        "     Average Daily Amount code: " + AmountCodeText(aveAmountCode),
                    0);
    pdf.AddTextLine(1, "Max amount in largest container: " + PoundsText(maxAmtLargestContainer), 0);
    pdf.AddTextLine(1, "Days on site: " + GetPdfIntegerString(daysOnSite), 0);

    // The child records are sorted before the two loops below, so locations and components print
    // in that order; the order object it fills is discarded.
    ChildRecordOrder ignoredOrder;
    SortChildRecords(ignoredOrder);

    pdf.AddTextLine(0, "", 0);
    pdf.AddTextLine(0, "STORAGE LOCATIONS:", 0);
    pdf.AddTextLine(1, Box(confidentialStorageLocs) + " Confidential", 0);
    // A blank line precedes each location; with no locations, only the heading and the
    // Confidential box appear.
    for (EpcraStorageLocation& location : storageLocations) {
        pdf.PrintLine("", 0);
        location.WriteToPdfFile(files);
    }
    // Unlike the storage section, the mixture heading is left out entirely when there are no
    // components.
    if (!mixtureComponents.empty()) {
        pdf.AddTextLine(0, "", 0);
        pdf.AddTextLine(0, "MIXTURE COMPONENTS:", 0);
        for (EpcraMixtureComponent& component : mixtureComponents) {
            pdf.AddTextLine(0, "", 0);
            component.WriteToPdfFile(files);
        }
    }
    // The state's display text is upper-cased for the heading passed to AddStateFieldsToPdf along
    // with the chemical's state fields.
    const std::string stateText = CopyStringToUpper(GetPdfStateText(state));
    AddStateFieldsToPdf(pdf, stateFieldsChemicals, state, "STATE-SPECIFIC CHEMICAL DATA FIELDS FOR " + stateText + ":");
}
