// PdfExportFile.h
//
// placeholder: replaced by the report writer. Holds only what the export
// driver's ExportFiles needs to build: a report writer made with its base
// font size.
#pragma once

class PdfExportFile {
public:
    explicit PdfExportFile(int baseFontSize) : _baseFontSize(baseFontSize) {}
    PdfExportFile(const PdfExportFile&) = delete;
    PdfExportFile& operator=(const PdfExportFile&) = delete;

private:
    int _baseFontSize;
};
