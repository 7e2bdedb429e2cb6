// PdfExportFile.h
//
// The printed Tier II report as a line printer on libharu: section writers
// hand it one line at a time with PdfLineFlags; it places, wraps, draws check
// boxes, breaks pages with the report's page header and owns the document.
#pragma once

#include <string>
#include <vector>

#include <hpdf.h>

// Bit flags of one printed line; 0 is a regular left-aligned line that advances.
enum PdfLineFlags : int {
    PDF_LINE_RIGHT = 1,
    PDF_LINE_CENTER = 2,
    PDF_LINE_HALF = 4,
    PDF_LINE_NO_ADVANCE = 8,
    PDF_LINE_BOLD = 16,
    PDF_LINE_OBLIQUE = 32,
};

// libharu's error callback: one line on standard output, then the failing
// call returns its error status to the writer.
// user_data, when given, is the document's HPDF_STATUS of its first error.
void PdfErrorHandler(HPDF_STATUS error_no, HPDF_STATUS detail_no, void* user_data);

// A libharu error as the cause a user reads, with its number for support.
std::string DescribePdfError(HPDF_STATUS error_no);

class PdfExportFile {
public:
    explicit PdfExportFile(int baseFontSize) : _fontSize(baseFontSize) {}
    ~PdfExportFile();
    PdfExportFile(const PdfExportFile&) = delete;
    PdfExportFile& operator=(const PdfExportFile&) = delete;

    // Makes the document with the CP1252 encoder and the four Helvetica
    // fonts (standard, not embedded) and stores the report's validation
    // counts. "ok" or "Could not create the PDF file: " + path.
    std::string CreateDocument(const std::string& path, int numValidatedFacilities, int numNotValidatedFacilities);
    bool HasDocument() const { return _pdfDoc != nullptr; }
    // No document, or libharu refused a call: nothing more is drawn and
    // Save reports the first error.
    bool Failed() const { return !_pdfDoc || _firstError != HPDF_OK; }

    // One line of UTF-8 text (one printed line per line feed), wrapped at the
    // right margin; "[X]", "[ ]" and "[O]" words are drawn as check boxes.
    void PrintLine(const std::string& text, int flags);
    void StartNewPage();
    // y counts down from the top edge, as _currentY does.
    void PrintCheckbox(int x, int y, bool ticked);
    void StartFacility(const std::string& facilityName, bool validated);
    // Four spaces of indent per level, on every line of a multi-line text.
    void AddTextLine(int indent, const std::string& text, int flags);
    // The left text at the indent, the right one from the middle of the page.
    void AddTextSplitLine(int indent, const std::string& left, const std::string& right);
    // The owner or operator's certification box that ends a facility section.
    void AddSignatureBox(const std::string& nameAndTitle, const std::string& dateSigned);
    // Writes the document to the file. "ok", "Could not open the export
    // file: " + path, or "Could not save the PDF file to " + path + ": " and
    // the cause of the document's first error (DescribePdfError).
    std::string Save(const std::string& path);

    int PageCount() const { return static_cast<int>(_pages.size()); }
    int CurrentY() const { return _currentY; }

private:
    // Lays out text already in Windows-1252, one continuation line at a time.
    void PrintConvertedLine(const std::string& text, int flags);
    void SelectFont(HPDF_Font font, double size);
    int TextWidth(const std::string& text);
    void DrawText(double x, double y, const std::string& text);
    void DrawRule();
    void PrintValidationBanner();

    int _fontSize = 9;
    HPDF_Doc _pdfDoc = nullptr;
    HPDF_STATUS _firstError = HPDF_OK;
    HPDF_Font _font = nullptr;
    HPDF_Font _fontBold = nullptr;
    HPDF_Font _fontOblique = nullptr;
    HPDF_Font _fontBoldOblique = nullptr;
    std::vector<HPDF_Page> _pages;
    int _numValidatedFacilities = 0;
    int _numNotValidatedFacilities = 0;
    std::string _facilityName;
    bool _facilityValidated = false;
    bool _newFacility = false;
    int _facilityFirstPage = 0;
    int _currentY = 0;
};
