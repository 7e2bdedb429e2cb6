// CsvLineSplit.h
//
// Splits one record of a CSV or MER file into fields. Quoted fields may hold
// separators and line breaks; the record then continues on further lines read
// from the same file. Doubled quotes, stray quotes and blank lines are tolerated.
#pragma once

#include <string>
#include <vector>

class ChunkedFile;

// Appends the fields of the record that starts with line (without its line
// end) to fields, which callers pass empty. With expectedFieldCount -1 only
// this line is split; otherwise lines are pulled from file until the record
// has that many fields, each counted in *lineCounter when it is not null.
// bracketMode keeps separators inside a field that starts with "(" or "[".
void SplitCsvLine(const std::string& line, char separator, ChunkedFile& file, int* lineCounter, int expectedFieldCount,
                  std::vector<std::string>& fields, bool bracketMode);
