// PdfPageSpool.h
//
// The PDF file structure of the printed report, written as the pages are
// made. libharu keeps every page of a document in memory until it saves,
// which for 10,000 facilities was about 2 GB; the spool writes each finished
// page at once to an unnamed temporary file, so the report's memory does not
// grow with its length, and libharu is kept only for the fonts' metrics
// (PdfExportFile). The pages hang in a tree of nodes of at most kPagesPerNode
// pages. The page writer fills the content of the current page with PDF
// operators; Finish adds the fonts, the page tree and the cross-reference
// table, and CopyTo writes the file out.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "util/CancelCheck.h"
#include "util/FileHandle.h"
#include "util/WriteOutcome.h"

class PdfPageSpool {
public:
    // The four standard fonts of the report, by their resource names.
    static constexpr const char* kFontNames[4] = {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique",
                                                  "Helvetica-BoldOblique"};
    static constexpr int kPagesPerNode = 1000;

    PdfPageSpool() = default;
    PdfPageSpool(const PdfPageSpool&) = delete;
    PdfPageSpool& operator=(const PdfPageSpool&) = delete;

    // Opens the temporary file, unnamed from the start, in the folder (the
    // export's build folder on the user's disk) or, when it cannot be made
    // there, in the system's temporary folder; writes the file header. False
    // when no file could be made.
    bool Open(const std::string& folder);
    // Finishes the current page (when there is one) and starts the next,
    // whose content is then empty.
    void BeginPage();
    // The operators of the current page; a page must have been begun.
    std::string& Content() { return _content; }
    // Pages begun so far, the current one included.
    int PageCount() const { return _pageCount; }
    // False once a write to the temporary file failed.
    bool Good() const { return _file && !_writeFailed; }

    // Finishes the last page and writes the document's remaining objects,
    // cross-reference table and trailer; false when a write failed.
    bool Finish();
    // Copies the finished document to the file, stopping between blocks
    // once canceled says so: done, canceled, or failed, with the system's
    // reason, when a read or write failed.
    WriteOutcome CopyTo(FILE* output, const CancelCheck& canceled);

private:
    int NewObject();
    // Records where object number `object` starts, then writes its text.
    void WriteObject(int object, const std::string& body);
    void Write(const std::string& text);
    void FinishPage();
    void FinishNode();

    FileHandle _file;
    bool _writeFailed = false;
    long long _written = 0;
    // Where each object starts, by object number (0 is the free head).
    std::vector<long long> _offsets;
    std::string _content;
    bool _pageOpen = false;
    int _pageCount = 0;
    // The node of the pages being made and its kids; the finished nodes.
    int _node = 0;
    std::vector<int> _nodeKids;
    std::vector<std::pair<int, int>> _nodes;  // object number, page count
};
