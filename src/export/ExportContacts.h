// ExportContacts.h
//
// The contacts of an export: a contact's CSV rows with its phones, and the
// pass after the facilities that writes the contacts linked to them.
#pragma once

#include <string>

class CsvExportFiles;
class EpcraContact;
class ExportFiles;

// The contact's row, then each of its phones as a row owned by the contact
// and without the phone's own modification date.
void WriteContactCsvRows(CsvExportFiles& csv, EpcraContact& contact);

// Writes, in Contacts order, every contact linked to a facility listed in
// the export order table (whose reader must still be alive), each with its
// phones: to the XML file or the CSV set; for CSV then the links of the
// listed facilities in ContactLinks order. A cancel stops quietly. "ok" or
// the message.
std::string WriteContactsOfExportedFacilities(ExportFiles& files);
