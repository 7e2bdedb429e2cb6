// RecordPdfLines.cpp
//
// The state-specific block of the printed report, one template for the
// facility and the chemical tables, which answer the same questions.

#include "records/RecordPdfLines.h"

#include <algorithm>
#include <vector>

#include "export/PdfExportFile.h"
#include "records/DatabaseRecord.h"
#include "records/StateFields.h"
#include "util/Dates.h"
#include "util/DomainChecks.h"
#include "util/NumberText.h"
#include "util/TextCompare.h"
#include "util/TextHelpers.h"

namespace {

// A pick list of exactly "Yes" and "No" is printed as two boxes, the stored
// value ticking its own; any other value is printed as text after the label.
bool IsYesNoChoice(const std::vector<std::string>& choices)
{
    // The lookup is case-sensitive and the list must hold nothing else: {"No", "Yes"} qualifies,
    // while {"Yes", "Yes"} and {"yes", "no"} do not.
    return choices.size() == 2 && std::find(choices.begin(), choices.end(), "Yes") != choices.end() &&
        std::find(choices.begin(), choices.end(), "No") != choices.end();
}

std::string ValueOrChoiceBoxes(const std::vector<std::string>& choices, const std::string& value)
{
    if (!IsYesNoChoice(choices))
        return value;
    std::string text;
    // Boxes follow the list's order, and the stored value is matched ignoring case: choices
    // {"Yes", "No"} with value "yes" give " [X] Yes    [ ] No   ", and a value matching neither
    // ticks no box.
    for (const std::string& choice : choices)
        text += std::string(" ") + PdfBox(StringsAreEqualCaseInsensitive(value, choice)) + " " + choice + "   ";
    return text;
}

template <class Fields>
void AddStateFieldLines(PdfExportFile& pdf, const Fields& fields, const std::string& code, const std::string& heading)
{
    // A state without state fields gets nothing, not even the blank line or the heading.
    if (!Fields::StateHasStateFields(code))
        return;
    pdf.AddTextLine(0, "", 0);
    pdf.AddTextLine(0, heading, 0);
    std::vector<std::string> columns;
    Fields::GetStateFieldOrder(code, columns);
    for (const std::string& column : columns) {
        if (column.size() < 2)
            continue;
        // The number is the last two characters of the column name: "text07" gives number 7 and
        // index 6; names shorter than two characters are skipped above, and an index outside 0 to
        // kValueCount - 1, as from "date00", is skipped below.
        const int number = my_atoi(column.c_str() + column.size() - 2);
        const int index = number - 1;
        if (index < 0 || index >= EpcraStateFields::kValueCount)
            continue;
        const std::string digits = GetPaddedIntString(number, 2, '0');
        std::string label;
        if (StringStartsWith(column, "bool"))
            label = fields.GetBoolLabel(index, code);
        else if (StringStartsWith(column, "text"))
            label = fields.GetTextLabel(index, code);
        else if (StringStartsWith(column, "number"))
            label = fields.GetNumberLabel(index, code);
        else if (StringStartsWith(column, "date"))
            label = fields.GetDateLabel(index, code);
        // A column with no label for this state, or whose prefix is none of the four kinds, is
        // left out; past this check the label has at least one character for label.back() to read.
        if (StringIsEmptyOrWhitespace(label))
            continue;
        if (StringStartsWith(column, "bool")) {
            // Only a stored 1 ticks the box; 0 and any unanswered value print an empty box.
            pdf.AddTextLine(1, std::string(PdfBox(fields.boolValues[index] == 1)) + " " + label, 0);
            continue;
        }
        // A label that is itself a question, such as "Stored indoors?", is followed by a space,
        // and any other label by a colon and a space.
        const std::string labelPart = label + (label.back() == '?' ? " " : ": ");
        std::vector<std::string> choices;
        if (StringStartsWith(column, "text")) {
            Fields::GetStateFieldChoices(code, "text" + digits, choices);
            pdf.AddTextLine(1, labelPart + ValueOrChoiceBoxes(choices, fields.textValues[index]), 0);
        } else if (StringStartsWith(column, "number")) {
            const double value = fields.numberValues[index];
            // Number columns in NC are printed through GetPdfNumericYesNoString; every other state
            // prints the number as text.
            const std::string valueText = code == "NC" ? DatabaseRecord::GetPdfNumericYesNoString(value)
                                                       : DatabaseRecord::GetPdfDoubleString(value, false, true);
            Fields::GetStateFieldChoices(code, "number" + digits, choices);
            pdf.AddTextLine(1, labelPart + ValueOrChoiceBoxes(choices, valueText), 0);
        } else {
            pdf.AddTextLine(1, labelPart + NormalizeDateStringForDisplay(fields.dateValues[index]), 0);
        }
    }
}

}  // namespace

std::string GetPdfStateText(const std::string& state)
{
    return StringIsUSStateAbbreviation(state, true) ? GetStateNameFromAbbreviation(state) : state;
}

void AddStateFieldsToPdf(PdfExportFile& pdf, const EpcraStateFieldsFacilities& fields, const std::string& code,
                         const std::string& heading)
{
    // Both overloads hand their table type to the one template, so the two tables print alike.
    AddStateFieldLines(pdf, fields, code, heading);
}

void AddStateFieldsToPdf(PdfExportFile& pdf, const EpcraStateFieldsChemicals& fields, const std::string& code,
                         const std::string& heading)
{
    AddStateFieldLines(pdf, fields, code, heading);
}
