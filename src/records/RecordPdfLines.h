// RecordPdfLines.h
//
// Pieces of report text shared by the facility, contact and chemical
// sections of the printed report: check-box tokens, state names, and the
// block of state-specific fields.
#pragma once

#include <string>

class PdfExportFile;
class EpcraStateFieldsFacilities;
class EpcraStateFieldsChemicals;

// The token the page writer draws as a ticked or an empty box.
inline const char* PdfBox(bool ticked)
{
    return ticked ? "[X]" : "[ ]";
}

// The full name of a US state, DC or territory code (any case); any other
// text as it stands.
std::string GetPdfStateText(const std::string& state);

// The state-specific block: an empty line, the heading, then one line per
// labelled column in the state's display order. `code` selects the state's
// tables (an upper-case code); nothing is printed when the state has none.
void AddStateFieldsToPdf(PdfExportFile& pdf, const EpcraStateFieldsFacilities& fields, const std::string& code,
                         const std::string& heading);
void AddStateFieldsToPdf(PdfExportFile& pdf, const EpcraStateFieldsChemicals& fields, const std::string& code,
                         const std::string& heading);
