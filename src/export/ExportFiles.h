// ExportFiles.h
//
// interim: replaced by the export driver. One export request (ExportOptions)
// and the open outputs of one export (ExportFiles), reduced to the members the
// PDF report and the KML map use until the driver's own header takes over.
#pragma once

#include <string>
#include <vector>

#include "export/PdfExportFile.h"

class ExportOptions {
public:
    std::string filePath;
    std::string fileType;
    std::string exportModule;
    std::string selectionType;
    std::string detailRecordId;
    bool includeAttachments = false;
    std::string sortByField;
    std::string groupByModule;
    std::string groupByField;
    std::string groupByValue;
    std::string groupByDisplayValue;
    std::vector<std::string> exportedFilePaths;
    bool kmlIncludeChemicals = false;
    std::string kmlComment;
};

class ExportFiles {
public:
    ExportFiles(const std::string& type, const std::string& module)
        : fileType(type), exportModule(module) {}
    ExportFiles(const ExportFiles&) = delete;
    ExportFiles& operator=(const ExportFiles&) = delete;

    std::string fileType;
    std::string exportModule;
    PdfExportFile pdfFile{9};
};
