// StateFieldsXml.cpp
//
// Writes a stateFields section: check boxes 1-9 that the state labels, texts
// 1-8, numbers 1-4 and dates 1-2 that hold a value. The field names written
// in qvfFieldname are the slots, which the import maps back by state.
#include "records/StateFieldsXml.h"

#include "export/ExportFiles.h"
#include "records/StateFields.h"
#include "util/NumberText.h"
#include "util/TextHelpers.h"

namespace {

// Writes one stateField element: the required attribute as "true" or "false", then the label, the
// slot name and the data.
template <class Fields>
void WriteOneField(ExportFiles& files, bool required, const std::string& label, const std::string& fieldName,
                   const std::string& data, bool dataIsText)
{
    DatabaseRecord::AddExportXmlTaggedLineOpener(files, "stateField", "required", required ? "true" : "false");
    DatabaseRecord::AddExportXmlTaggedLineCopy(files, "label", label);
    DatabaseRecord::AddExportXmlTaggedLineNC(files, "qvfFieldname", fieldName);
    // Texts and dates go through the same Copy call as the label. Check-box strings and formatted
    // numbers go through the NC call.
    if (dataIsText)
        DatabaseRecord::AddExportXmlTaggedLineCopy(files, "data", data);
    else
        DatabaseRecord::AddExportXmlTaggedLineNC(files, "data", data);
    DatabaseRecord::AddExportXmlTaggedLineCloser(files, "stateField");
}

// Slot names count from 1 with two digits: checkbox index 0 gives "State01Checkbox".
std::string SlotName(int index, const char* kind)
{
    return "State" + GetPaddedIntString(index + 1, 2, '0') + kind;
}

template <class Fields>
void WriteStateFields(ExportFiles& files, Fields& fields, const std::string& state)
{
    DatabaseRecord::AddExportXmlTaggedLineOpener(files, "stateFields");
    // Writes only the first nine boxes, and only those the state labels. A labelled box is written
    // even when unanswered, with whatever GetCsvTwoStateBooleanString returns for -1.
    for (int i = 0; i < 9; ++i) {
        const std::string label = fields.GetBoolLabel(i, state);
        if (StringIsEmptyOrWhitespace(label))
            continue;
        WriteOneField<Fields>(files, fields.IsBoolRequired(i, state), label, SlotName(i, "Checkbox"),
                              DatabaseRecord::GetCsvTwoStateBooleanString(fields.boolValues[i]), false);
    }
    // Texts 1 to 8 are written whenever they are not empty, labelled or not; a text the state does
    // not label gets an empty label.
    for (int i = 0; i < 8; ++i) {
        if (fields.textValues[i].empty())
            continue;
        WriteOneField<Fields>(files, fields.IsTextRequired(i, state), fields.GetTextLabel(i, state),
                              SlotName(i, "Text"), fields.textValues[i], true);
    }
    for (int i = 0; i < 4; ++i) {
        // Unset numbers hold EMPTY_NUMERIC_VALUE and are skipped.
        if (fields.numberValues[i] == static_cast<double>(EMPTY_NUMERIC_VALUE))
            continue;
        WriteOneField<Fields>(files, fields.IsNumberRequired(i, state), fields.GetNumberLabel(i, state),
                              SlotName(i, "Number"), DoubleToString(fields.numberValues[i], true, false, -1, false),
                              false);
    }
    for (int i = 0; i < 2; ++i) {
        if (fields.dateValues[i].empty())
            continue;
        WriteOneField<Fields>(files, fields.IsDateRequired(i, state), fields.GetDateLabel(i, state),
                              SlotName(i, "Date"), fields.dateValues[i], true);
    }
    DatabaseRecord::AddExportXmlTaggedLineCloser(files, "stateFields");
}

}  // namespace

// Both overloads share the template, so each kind reads its own table's labels and required rules.
void WriteStateFieldsXml(ExportFiles& files, EpcraStateFieldsFacilities& fields, const std::string& state)
{
    WriteStateFields(files, fields, state);
}

void WriteStateFieldsXml(ExportFiles& files, EpcraStateFieldsChemicals& fields, const std::string& state)
{
    WriteStateFields(files, fields, state);
}
