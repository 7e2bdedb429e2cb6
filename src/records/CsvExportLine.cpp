// CsvExportLine.cpp
//
// Joins the columns of one exported CSV line with commas and writes it with
// a single line feed.
#include "records/CsvExportLine.h"

#include "export/ExportFiles.h"
#include "records/StateFields.h"
#include "util/Escaping.h"
#include "util/NumberText.h"

CsvExportLine& CsvExportLine::Text(const std::string& value)
{
    // The value is escaped before Raw adds the separator, so the comma between columns is never
    // escaped.
    return Raw(GetEscapedCsvString(value));
}

CsvExportLine& CsvExportLine::Raw(const std::string& value)
{
    // A comma goes before every column except the first, so an empty value still takes up its
    // column: Raw("a"), Raw(""), Raw("b") gives a,,b.
    if (!_first)
        _line += ',';
    _first = false;
    _line += value;
    return *this;
}

void CsvExportLine::WriteTo(TextFileObject& file)
{
    // _line is not cleared, so calling this a second time writes the same text again.
    WriteExportLine(file, _line);
}

namespace {

// Slots written per kind; the remaining slots never reach the CSV files.
constexpr int kCsvTextSlots = 8;
constexpr int kCsvCheckboxSlots = 9;
constexpr int kCsvNumberSlots = 4;
constexpr int kCsvDateSlots = 2;

}  // namespace

std::string CsvStateFieldColumnNames()
{
    std::string names;
    // Numbering restarts at 1 for each kind, for example State01Checkbox through State09Checkbox.
    // These calls must stay in the same order in which AppendCsvStateFieldColumns writes the
    // values.
    auto add = [&names](int count, const char* kind) {
        for (int i = 1; i <= count; ++i)
            names += (names.empty() ? "" : ",") + std::string("State") + GetPaddedIntString(i, 2, '0') + kind;
    };
    add(kCsvTextSlots, "Text");
    add(kCsvCheckboxSlots, "Checkbox");
    add(kCsvNumberSlots, "Number");
    add(kCsvDateSlots, "Date");
    return names;
}

void AppendCsvStateFieldColumns(CsvExportLine& line, const EpcraStateFields& fields)
{
    // Each value array of fields must hold at least as many slots as the count used for its kind
    // here.
    for (int i = 0; i < kCsvTextSlots; ++i)
        line.Text(fields.textValues[i]);
    for (int i = 0; i < kCsvCheckboxSlots; ++i)
        line.Raw(DatabaseRecord::GetCsvBooleanString(fields.boolValues[i]));
    // Numbers are passed with twoDecimals false.
    for (int i = 0; i < kCsvNumberSlots; ++i)
        line.Raw(DatabaseRecord::GetCsvDoubleString(fields.numberValues[i], false));
    for (int i = 0; i < kCsvDateSlots; ++i)
        line.Date(fields.dateValues[i]);
}
