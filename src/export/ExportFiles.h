// ExportFiles.h
//
// The open outputs of one export (ExportFiles, with the nine-file CSV set
// CsvExportFiles) that the driver hands to every record writer, beside the
// request they are written for (ExportOptions.h).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <Poco/Path.h>

#include "export/ExportOptions.h"
#include "export/PdfExportFile.h"
#include "util/ChunkedFile.h"

class ExportArchive;

// The CSV file set: opens the files of the export module, writes their
// header lines, and keeps the state of the facility being written for the
// chemical writer. A closed member makes its record writer do nothing.
class CsvExportFiles {
public:
    CsvExportFiles() = default;
    CsvExportFiles(const CsvExportFiles&) = delete;
    CsvExportFiles& operator=(const CsvExportFiles&) = delete;

    // Opens the module's files in folder and writes each one's header; "ok"
    // or "could not create the file <path>" (through PrintError).
    std::string Open(Poco::Path folder, const std::string& module);
    // The same with each file an entry of the archive, in the files' order.
    std::string Open(ExportArchive& archive, const std::string& module);
    // Flushes and closes every open file; "ok" or the first write or close
    // failure, naming the file. A set that lost a line never reports "ok".
    // sideBySide: each on a thread of its own, so that the archive entries'
    // last chunks are deflated at once; without, one after another here, for
    // a set whose text is deflated by one thread anyway.
    std::string Close(bool sideBySide = true);

    std::string facilityState;
    TextFileObject facilitiesFile;
    TextFileObject facilityIdsFile;
    TextFileObject attachmentsFile;
    TextFileObject contactsFile;
    TextFileObject contactLinksFile;
    TextFileObject phonesFile;
    TextFileObject chemicalsFile;
    TextFileObject storageLocationsFile;
    TextFileObject mixtureComponentsFile;

private:
    // opener(name, file) opens one file; then the headers are written.
    std::string OpenEach(const std::string& module,
                         const std::function<std::string(const std::string& name, TextFileObject& file)>& opener);

    std::vector<std::pair<TextFileObject*, std::string>> _opened;  // file and its path
};

class ExportFiles {
public:
    ExportFiles(const std::string& type, const std::string& module) : fileType(type), exportModule(module) {}
    ExportFiles(const ExportFiles&) = delete;
    ExportFiles& operator=(const ExportFiles&) = delete;

    std::string fileType;
    std::string exportModule;
    TextFileObject xmlFile;
    CsvExportFiles csvFiles;
    PdfExportFile pdfFile{9};
};

// Gives a freshly opened export file a large output buffer.
void UseLargeWriteBuffer(TextFileObject& file);
// Writes one whole line (the text and a line feed) to an open export file;
// a failed write leaves the stream's error flag set for the close to report.
void WriteExportLine(TextFileObject& file, const std::string& line);
// Flushes and closes the file, clearing its handle; "ok" or a message naming
// path when a write, the flush or the close failed. A closed file is "ok".
std::string CloseExportFile(TextFileObject& file, const std::string& path);
