// PdfExportFile.h
//
// The printed Tier II report as a line printer: section writers hand it one
// line at a time with PdfLineFlags; it places, wraps, draws check boxes and
// breaks pages with the report's page header. Text is measured with
// libharu's metrics of the standard fonts; the pages go to a PdfPageSpool as
// they are made, so the memory of a report does not grow with its length.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <hpdf.h>

#include "export/PdfPageSpool.h"
#include "util/CancelCheck.h"
#include "util/WriteOutcome.h"

// Bit flags of one printed line; 0 is a regular left-aligned line that advances.
enum PdfLineFlags : int {
    PDF_LINE_RIGHT = 1,
    PDF_LINE_CENTER = 2,
    PDF_LINE_HALF = 4,
    PDF_LINE_NO_ADVANCE = 8,
    PDF_LINE_BOLD = 16,
    PDF_LINE_OBLIQUE = 32,
};

// What a report lists, which chooses its page header: a facility report's
// pages carry the inventory titles, the validation banner on the first page
// and the line of the facility whose section they hold, with its mark when it
// failed validation, whether or not it has a name; a report of contacts or
// chemicals has the plain header.
enum class PdfReportKind {
    Facilities,
    ContactsOrChemicals,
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

    // Loads the metrics of the four Helvetica fonts (standard, not
    // embedded; text in Windows-1252), opens the page spool and stores the
    // report's kind and validation counts. "ok" or "Could not create the PDF
    // file: " + path.
    std::string CreateDocument(const std::string& path, PdfReportKind kind, int numValidatedFacilities,
                               int numNotValidatedFacilities);
    bool HasDocument() const { return _pdfDoc != nullptr; }
    // No document, libharu refused a call or the spool could not be
    // written: nothing more is drawn and Save reports the first error.
    bool Failed() const { return !_pdfDoc || _firstError != HPDF_OK || !_spool.Good(); }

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
    // Writes the document to the file. Done when the new file is in place;
    // canceled when a cancel seen while the file is written left it as it
    // was, which is no failure; or failed with "Could not open the export
    // file: " + path, or "Could not save the PDF file to " + path + ": " and
    // the cause: libharu's first error (DescribePdfError), the spool, or the
    // message of the copy into the file or of its commit, with the system's
    // reason.
    WriteOutcome Save(const std::string& path, const CancelCheck& canceled = CancelCheck());

    int PageCount() const { return _spool.PageCount(); }
    int CurrentY() const { return _currentY; }

private:
    // One of the four fonts: libharu's metrics and the page resource name.
    struct ReportFont {
        HPDF_Font metrics = nullptr;
        std::string resource;
    };

    // UTF-8 text as the report draws and measures it: in Windows-1252, the
    // fonts' encoding, without DEL (0x7F), which that encoding leaves
    // undefined and viewers draw as a bullet.
    static std::string ReportText(const std::string& utf8);
    // Lays out text already in Windows-1252, one continuation line at a time.
    void PrintConvertedLine(const std::string& text, int flags);
    void SelectFont(const ReportFont& font, double size);
    // The width of Windows-1252 text in the current font, in points.
    int TextWidth(const std::string& text);
    void DrawText(double x, double y, const std::string& text);
    // Strokes the lines through the points (x, y from the bottom edge).
    void StrokeLines(const std::vector<std::pair<double, double>>& points, double lineWidth);
    void StrokeRectangle(double x, double y, double width, double height, double lineWidth);
    void DrawRule();
    void PrintValidationBanner();

    int _fontSize = 9;
    PdfReportKind _kind = PdfReportKind::ContactsOrChemicals;
    // Holds only the fonts' metrics; the pages are in _spool.
    HPDF_Doc _pdfDoc = nullptr;
    HPDF_STATUS _firstError = HPDF_OK;
    ReportFont _font;
    ReportFont _fontBold;
    ReportFont _fontOblique;
    ReportFont _fontBoldOblique;
    const ReportFont* _currentFont = nullptr;
    HPDF_REAL _currentFontSize = 0;
    PdfPageSpool _spool;
    int _numValidatedFacilities = 0;
    int _numNotValidatedFacilities = 0;
    // A facility report's pages before its first facility (a report with
    // none) name no facility.
    bool _facilityStarted = false;
    std::string _facilityName;
    bool _facilityValidated = false;
    bool _newFacility = false;
    int _facilityFirstPage = 0;
    int _currentY = 0;
};
