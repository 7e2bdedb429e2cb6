// PdfExport.h
//
// The seam between the export driver and the report writer: a "pdf" export
// passes its checked request, module, selection and phones here, and the
// report writer reads the batches (ExportBatchReader), draws each record and
// saves the report to options.filePath.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "records/EpcraPhone.h"

class ExportOptions;

// Every phone by its owner's id, in the order the rows were stored, for the
// contacts a report prints. A cancel stops the reading quietly. "ok" or the
// message.
std::string ReadPhonesByOwner(std::map<std::string, std::vector<EpcraPhone>>& phonesByOwner);

// "ok" (also when the user canceled, nothing saved then) or the message;
// options.fileInPlace says whether the report was put at options.filePath.
// selection null means every record of the module.
std::string ExportPdfRecords(const std::string& opName, ExportOptions& options, const std::string& module,
                             const std::set<std::string>* selection,
                             const std::map<std::string, std::vector<EpcraPhone>>& phonesByParent);
