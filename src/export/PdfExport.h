// PdfExport.h
//
// The seam between the export driver and the report writer: a "pdf" export
// passes its checked request, group, module, selection and phones here, and
// the report writer reads the batches (ExportBatchReader), draws each record
// and hands the report's save to group.filePath to the export's workers.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "records/EpcraPhone.h"

class ExportOptions;
class ExportWorkers;
struct ExportGroup;

// Every phone by its owner's id, in the order the rows were stored, with the
// owner and the last-modified date emptied as the report prints them, for
// the contacts a report prints. owners not null: only the phones of those
// owners (and of any whose id differs from one only in case). A cancel stops
// the reading quietly. "ok" or the message.
std::string ReadPhonesByOwner(PhonesByOwner& phonesByOwner,
                              const std::set<std::string>* owners);

// The owners whose phones the report of module prints for the selection:
// the contacts linked to its facilities, the selected contacts, none for
// chemicals. False, owners left empty, for every record (selection null) or
// a selection too large to be read by its ids: every phone is read then.
bool ReportPhoneOwners(const std::string& module, const std::set<std::string>* selection,
                       std::set<std::string>& owners);

// Prints the report of group's records and hands its save to
// group.filePath to workers.Complete, whose completion says whether the
// report was put in place. "ok" (also when the user canceled before the
// report was whole: nothing is handed then) or the message. selection null
// means every record of the module.
std::string ExportPdfRecords(ExportWorkers& workers, const std::string& opName, const ExportOptions& options,
                             const ExportGroup& group, const std::string& module,
                             const std::set<std::string>* selection,
                             const PhonesByOwner& phonesByParent);
