// ExportOptions.h
//
// One export request (ExportOptions), as the operation filled it, and the
// file one export of it writes (ExportGroup): the request's own, or one
// group's of a grouped export.
#pragma once

#include <string>

// One export request, as the operation filled it from what the user asked;
// everything below the operation only reads it. What the export did is an
// ExportOutcome, and the file being written an ExportGroup.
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
    bool kmlIncludeChemicals = false;
    std::string kmlComment;
};

// The file one export of a request writes: the request's own file, or one
// group's of a grouped export, whose records are those holding the value.
struct ExportGroup {
    std::string filePath;
    std::string value;         // as stored; empty for the request's own file
    std::string displayValue;  // as shown in the progress and the file name
};

// The one file of an export that is not grouped: the chosen path.
inline ExportGroup RequestedFile(const ExportOptions& options)
{
    return ExportGroup{options.filePath, "", ""};
}
