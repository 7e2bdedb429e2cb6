// CsvExportLine.h
//
// One line of an exported CSV file, built in memory column by column and
// written whole. Text columns are escaped; the value forms of numbers and
// yes/no answers need no escaping and are added as they are.
#pragma once

#include <string>

class TextFileObject;

class CsvExportLine {
public:
    // A text value, quoted when it holds a comma, a double quote or a line break.
    CsvExportLine& Text(const std::string& value);
    // A value form (number, yes/no, integer) that never needs quoting.
    CsvExportLine& Raw(const std::string& value);
    // A stored date: written as stored, escaped only when it holds a
    // separator or line break, so that a malformed date cannot shift columns.
    CsvExportLine& Date(const std::string& value) { return Text(value); }
    void WriteTo(TextFileObject& file);

private:
    std::string _line;
    bool _first = true;
};

class EpcraStateFields;

// The 23 state-field column names shared by the facilities and chemicals
// files ("State01Text" ... "State02Date"), joined by commas.
std::string CsvStateFieldColumnNames();
// The 23 state-field values by slot, whatever the record's state.
void AppendCsvStateFieldColumns(CsvExportLine& line, const EpcraStateFields& fields);
