// PdfReport.h
//
// The PDF branch of an export: the report's validation counts, the document,
// each record's section, and the save. ExportPdfReport runs the whole export
// for one request; the steps are public so a batch driver can call them.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "records/EpcraFacility.h"

class DatabaseRecord;
class ExportFiles;
class ExportOptions;

// Facilities of the selection that passed validation (no error bit; warnings
// do not count) and that did not. A null selection means every facility.
struct PdfReportValidity {
    int validated = 0;
    int notValidated = 0;
};
std::string CountFacilityValidity(const std::set<std::string>* selectedIds, PdfReportValidity& counts);

// Creates the document of files.pdfFile with the counts for its banner; an
// export of facilities is a facility report, any other a plain one.
std::string OpenPdfReport(ExportFiles& files, const std::string& filePath, const PdfReportValidity& counts);

// Prints one record of the export module: a facility's section, a contact's
// block or a chemical's block, each followed by what the report puts after it.
void WritePdfReportRecord(ExportFiles& files, DatabaseRecord& record, const ContactsById& contactsById,
                          const PhonesByOwner& phonesByContact);

// ReadPhonesByOwner, the phones a report prints: see PdfExport.h.

// The PDF report of the request's module and selection, written to
// options.filePath, with its own path check, selection and phone read (the
// export driver calls ExportPdfRecords of PdfExport.h with its own). "ok" (also
// when the user canceled; nothing is saved then) or the first failure.
std::string ExportPdfReport(const ExportOptions& options);
