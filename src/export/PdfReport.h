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

struct ExportBatch;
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

// Prints the records of one batch of the export module: each facility's
// section, contact's block or chemical's block (with the facility the batch
// read it with), followed by what the report puts after it. False when the
// user canceled before the last one.
bool WritePdfReportBatch(ExportFiles& files, const ExportBatch& batch, const ContactsById& contactsById,
                         const PhonesByOwner& phonesByContact);

// ReadPhonesByOwner, the phones a report prints: see PdfExport.h.

// The PDF report of the request's module and selection, written to
// options.filePath, with its own path check, selection and phone read (the
// export driver calls ExportPdfRecords of PdfExport.h with its own). "ok" (also
// when the user canceled; nothing is saved then) or the first failure.
std::string ExportPdfReport(const ExportOptions& options);
