// StateFieldsXml.h
//
// The stateFields section of a facility or chemical element in the XML
// submission file: the same four passes (check boxes, texts, numbers, dates)
// for both kinds of state-field record, with that kind's labels and rules.
#pragma once

#include <string>

class EpcraStateFieldsChemicals;
class EpcraStateFieldsFacilities;
class ExportFiles;

void WriteStateFieldsXml(ExportFiles& files, EpcraStateFieldsFacilities& fields, const std::string& state);
void WriteStateFieldsXml(ExportFiles& files, EpcraStateFieldsChemicals& fields, const std::string& state);
