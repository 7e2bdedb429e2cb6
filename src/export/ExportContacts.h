// ExportContacts.h
//
// The contacts of an export: a contact's CSV rows with its phones, and the
// pass after the facilities that writes the contacts linked to them.
#pragma once

#include <functional>
#include <string>

class CsvExportFiles;
class EpcraContact;
class EpcraContactLink;
class ExportCsvTwins;
class ExportFiles;

// The contact's row, then (withPhones) each of its phones as a row owned by
// the contact and without the phone's own modification date.
void WriteContactCsvRows(CsvExportFiles& csv, EpcraContact& contact, bool withPhones);

// Reads, in Contacts order, every contact linked to a facility listed in the
// export order table (whose reader must still be alive), each with its
// phones, and hands it to onContact; withLinks, then each link of the listed
// facilities in ContactLinks order to onLink. fewFacilities as below. A
// cancel stops quietly. "ok", a callback's failure or the message.
std::string ReadContactsOfExportedFacilities(bool withLinks, bool fewFacilities,
                                             const std::function<std::string(EpcraContact&)>& onContact,
                                             const std::function<std::string(EpcraContactLink&)>& onLink);

// Writes one contact read so, with its phones: to the XML file or as CSV
// rows, where its phones are left out when csvTwins wrote them with a twin.
// Reads the database (on the thread that holds it); "ok" or the message.
std::string WriteExportedContact(ExportFiles& files, EpcraContact& contact, ExportCsvTwins& csvTwins);

// Writes, in Contacts order, every contact linked to a facility listed in
// the export order table (whose reader must still be alive), each with its
// phones: to the XML file or the CSV set; for CSV then the links of the
// listed facilities in ContactLinks order. A cancel stops quietly. "ok" or
// the message. fewFacilities: the export holds at most
// kMostRecordsReadByTheirIds facilities, whose links and contacts are then
// found by their ids rather than by reading every link and contact.
std::string WriteContactsOfExportedFacilities(ExportFiles& files, bool fewFacilities);
