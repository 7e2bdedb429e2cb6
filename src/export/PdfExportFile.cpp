// PdfExportFile.cpp
//
// The report's page writer: page headers with the validation banner, line
// placement and wrapping, check boxes as PDF operators on the spool's current
// page, and saving the document. Text arrives as UTF-8 and is drawn in
// Windows-1252, the encoding of the report's fonts.

#include "export/PdfExportFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/InvoraApplication.h"
#include "util/ApplicationServices.h"
#include "util/AtomicOutputFile.h"
#include "util/DataFolderPaths.h"
#include "util/Dates.h"
#include "util/Log.h"
#include "util/NumberText.h"
#include "util/TextEncodings.h"
#include "util/TextHelpers.h"

namespace {

// US Letter in portrait orientation, in points.
constexpr int kPageWidth = 612;
constexpr int kPageHeight = 792;
constexpr int kMargin = 36;
constexpr int kFirstLineY = 50;
constexpr int kLineAdvance = 12;
constexpr int kPageBreakY = kPageHeight - 50;
constexpr int kWrapLimit = kPageWidth - 35;
constexpr int kHalfPageX = kPageWidth / 2;
constexpr int kCheckboxAdvance = 11;

// Appends a coordinate or size as PDF writes numbers: rounded to three
// decimals, without trailing zeros. Integer arithmetic, as the report writes
// several numbers for every line.
void AppendNumber(std::string& out, double value)
{
    long long thousandths = std::llround(value * 1000);
    if (thousandths < 0) {
        out += '-';
        thousandths = -thousandths;
    }
    out += std::to_string(thousandths / 1000);
    int fraction = static_cast<int>(thousandths % 1000);
    if (fraction == 0)
        return;
    out += '.';
    for (int digit = 100; fraction != 0; digit /= 10) {
        out += static_cast<char>('0' + fraction / digit);
        fraction %= digit;
    }
}

// Appends a PDF string of Windows-1252 text: parentheses and backslashes
// escaped, control and 8-bit bytes as octal escapes.
void AppendPdfString(std::string& out, const std::string& text)
{
    out += '(';
    for (unsigned char c : text) {
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c > 0x7E) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += ')';
}

}  // namespace

void PdfErrorHandler(HPDF_STATUS error_no, HPDF_STATUS detail_no, void* user_data)
{
    std::printf("ERROR: error_no = %lu, detail_no = %lu\n", static_cast<unsigned long>(error_no),
                static_cast<unsigned long>(detail_no));
    // libharu refuses every later call of a document once one failed, so the
    // first error is the cause a failed save reports.
    if (auto* firstError = static_cast<HPDF_STATUS*>(user_data))
        if (*firstError == HPDF_OK)
            *firstError = error_no;
}

std::string DescribePdfError(HPDF_STATUS error_no)
{
    std::string cause;
    switch (error_no) {
    case HPDF_FAILD_TO_ALLOC_MEM:
        cause = "there was not enough memory for the report";
        break;
    default:
        cause = "the PDF writer failed";
        break;
    }
    char code[16];
    std::snprintf(code, sizeof code, "0x%04lX", static_cast<unsigned long>(error_no));
    return cause + " (libharu error " + code + ")";
}

PdfExportFile::~PdfExportFile()
{
    if (_pdfDoc)
        HPDF_Free(_pdfDoc);
}

std::string PdfExportFile::CreateDocument(const std::string& path, PdfReportKind kind, int numValidatedFacilities,
                                          int numNotValidatedFacilities)
{
    const std::string failure = "Could not create the PDF file: " + path;
    if (_pdfDoc)
        return failure;
    _firstError = HPDF_OK;
    // libharu serves the fonts' widths only: a libharu document holds every
    // page in memory until it is saved (and one page-tree node at most 32,767
    // pages), which a report of thousands of facilities passes.
    _pdfDoc = HPDF_New(PdfErrorHandler, &_firstError);
    if (!_pdfDoc)
        return failure;
    if (HPDF_SetCurrentEncoder(_pdfDoc, "CP1252") != HPDF_OK)
        return failure;
    _kind = kind;
    _numValidatedFacilities = numValidatedFacilities;
    _numNotValidatedFacilities = numNotValidatedFacilities;
    ReportFont* fonts[] = {&_font, &_fontBold, &_fontOblique, &_fontBoldOblique};
    for (int i = 0; i < 4; ++i) {
        fonts[i]->metrics = HPDF_GetFont(_pdfDoc, PdfPageSpool::kFontNames[i], "CP1252");
        fonts[i]->resource = "F" + std::to_string(i + 1);
        if (!fonts[i]->metrics)
            return failure;
    }
    if (!_spool.Open(ExportBuildFolderPath(GetApplicationServices().DataFolderPath())))
        return failure;
    return "ok";
}

void PdfExportFile::SelectFont(const ReportFont& font, double size)
{
    _currentFont = &font;
    _currentFontSize = static_cast<HPDF_REAL>(size);
    std::string& content = _spool.Content();
    content += '/';
    content += font.resource;
    content += ' ';
    AppendNumber(content, _currentFontSize);
    content += " Tf\n";
}

int PdfExportFile::TextWidth(const std::string& text)
{
    if (!_currentFont || text.empty())
        return 0;
    const HPDF_TextWidth width = HPDF_Font_TextWidth(
        _currentFont->metrics, reinterpret_cast<const HPDF_BYTE*>(text.data()), static_cast<HPDF_UINT>(text.size()));
    return static_cast<int>(static_cast<HPDF_REAL>(width.width) * _currentFontSize / 1000);
}

void PdfExportFile::DrawText(double x, double y, const std::string& text)
{
    // An empty run draws nothing visible; leaving it out keeps the file small.
    if (text.empty())
        return;
    std::string& content = _spool.Content();
    content += "BT\n";
    AppendNumber(content, x);
    content += ' ';
    AppendNumber(content, y);
    content += " Td\n";
    AppendPdfString(content, text);
    content += " Tj\nET\n";
}

void PdfExportFile::StrokeLines(const std::vector<std::pair<double, double>>& points, double lineWidth)
{
    std::string& content = _spool.Content();
    AppendNumber(content, lineWidth);
    content += " w\n";
    for (size_t i = 0; i < points.size(); ++i) {
        AppendNumber(content, points[i].first);
        content += ' ';
        AppendNumber(content, points[i].second);
        content += i == 0 ? " m\n" : " l\n";
    }
    content += "S\n";
}

void PdfExportFile::StrokeRectangle(double x, double y, double width, double height, double lineWidth)
{
    std::string& content = _spool.Content();
    AppendNumber(content, lineWidth);
    content += " w\n";
    for (double value : {x, y, width, height}) {
        AppendNumber(content, value);
        content += ' ';
    }
    content += "re\nS\n";
}

void PdfExportFile::DrawRule()
{
    _currentY += 3;
    const double y = kPageHeight - _currentY + 9;
    StrokeLines({{kMargin, y}, {kPageWidth - kMargin, y}}, 1);
    _currentY += 3;
}

void PdfExportFile::PrintValidationBanner()
{
    const int validated = _numValidatedFacilities;
    const int notValidated = _numNotValidatedFacilities;
    const std::string open = ">>>>>>>>>> ";
    const std::string close = " <<<<<<<<<<";
    if (validated >= 1 && notValidated >= 1) {
        PrintLine(open + IntToString(validated) + " OF THE " + IntToString(validated + notValidated) +
                      " FACILITIES IN THIS REPORT " + (validated == 1 ? "HAS" : "HAVE") +
                      " BEEN VALIDATED FOR SUBMISSION" + close,
                  PDF_LINE_CENTER);
        PrintLine(open + "THE " + IntToString(notValidated) + " OTHER " +
                      (notValidated == 1 ? "FACILITY HAS" : "FACILITIES HAVE") + " NOT PASSED A VALIDATION CHECK" +
                      close,
                  PDF_LINE_CENTER);
    } else if (validated >= 1) {
        PrintLine(open + "THE " + IntToString(validated) +
                      " FACILITIES IN THIS REPORT HAVE ALL BEEN VALIDATED FOR SUBMISSION" + close,
                  PDF_LINE_CENTER);
    } else if (notValidated >= 1) {
        PrintLine(open + "NONE OF THE " + IntToString(notValidated) +
                      " FACILITIES IN THIS REPORT HAVE PASSED A VALIDATION CHECK" + close,
                  PDF_LINE_CENTER);
    }
}

void PdfExportFile::StartNewPage()
{
    if (Failed())
        return;
    _spool.BeginPage();
    if (!_spool.Good())
        return;
    SelectFont(_font, _fontSize);
    _currentY = kFirstLineY;

    PrintLine("Tier II", PDF_LINE_BOLD + PDF_LINE_NO_ADVANCE);
    PrintLine("Reporting Period: January 1 to December 31, " + IntToString(gQVF.GetDataReportingYear()),
              PDF_LINE_RIGHT);
    // "%e" pads a one-digit day with a space.
    std::string date = GetFormattedDateTime("%B %e, %Y");
    ReplaceInString(&date, "  ", " ", -1, true);
    const std::string pageNumber = "Page " + IntToString(PageCount());
    // Chosen by the report's kind, never by the facility's name: a facility
    // with an empty name fails validation and must still be marked so.
    if (_kind != PdfReportKind::Facilities) {
        PrintLine("Printed: " + date, PDF_LINE_NO_ADVANCE);
        PrintLine(pageNumber, PDF_LINE_RIGHT);
    } else {
        PrintLine("Emergency and Hazardous Chemical Inventory", PDF_LINE_BOLD + PDF_LINE_NO_ADVANCE);
        PrintLine(pageNumber, PDF_LINE_RIGHT);
        PrintLine("Specific Information by Chemical", PDF_LINE_BOLD + PDF_LINE_OBLIQUE + PDF_LINE_NO_ADVANCE);
        PrintLine("Printed: " + date, PDF_LINE_RIGHT);
        if (PageCount() == 1 && _numValidatedFacilities + _numNotValidatedFacilities >= 2) {
            DrawRule();
            PrintValidationBanner();
        }
        if (_facilityStarted) {
            DrawRule();
            PrintLine("Facility: " + _facilityName + (_newFacility ? "" : " (continued)"), PDF_LINE_BOLD);
            if (!_facilityValidated)
                PrintLine(">>>>>>>>>> THIS FACILITY HAS NOT PASSED A VALIDATION CHECK <<<<<<<<<<", PDF_LINE_CENTER);
            _newFacility = false;
        }
    }
    DrawRule();
    PrintLine("", 0);
}

void PdfExportFile::PrintCheckbox(int x, int y, bool ticked)
{
    if (PageCount() == 0)
        return;
    const double base = kPageHeight - y;
    StrokeRectangle(x, base - 0.5, 8, 8, 0.5);
    if (!ticked)
        return;
    StrokeLines({{x + 2, base + 3.5}, {x + 4, base + 2}, {x + 6, base + 5.5}}, 1.25);
}

void PdfExportFile::PrintLine(const std::string& text, int flags)
{
    if (Failed())
        return;
    if (text.find('\n') != std::string::npos) {
        std::vector<std::string> pieces;
        StringSplit(text, pieces, "\n");
        for (std::string& piece : pieces) {
            ReplaceInString(&piece, "\r", "", -1, true);
            PrintLine(piece, flags);
        }
        return;
    }
    std::string converted = ReportText(text);
    ReplaceInString(&converted, "[ ]", "[O]", -1, true);
    PrintConvertedLine(converted, flags);
}

std::string PdfExportFile::ReportText(const std::string& utf8)
{
    std::string text;
    ConvertUtf8ToWindows1252(utf8, &text);
    // Left out here, where text is made ready for both measuring and
    // drawing, so that a line's width is that of what is drawn.
    text.erase(std::remove(text.begin(), text.end(), '\x7F'), text.end());
    return text;
}

void PdfExportFile::PrintConvertedLine(const std::string& text, int flags)
{
    const bool bold = flags & PDF_LINE_BOLD;
    const bool oblique = flags & PDF_LINE_OBLIQUE;
    const ReportFont* lineFont =
        bold && oblique ? &_fontBoldOblique : bold ? &_fontBold : oblique ? &_fontOblique : nullptr;

    // The words are split once; a wrapped line continues from a word index,
    // so a long note is laid out in one pass without copying its rest.
    size_t textStart = text.find_first_not_of(' ');
    if (textStart == std::string::npos)
        textStart = text.size();
    std::string indent = text.substr(0, textStart);
    std::vector<std::string> words;
    StringSplit(text.substr(textStart), words, " ");
    size_t first = 0;

    for (;;) {
        if (PageCount() == 0 || _currentY >= kPageBreakY)
            StartNewPage();
        if (PageCount() == 0 || Failed())
            return;
        if (lineFont)
            SelectFont(*lineFont, _fontSize);

        int x = kMargin;
        if (flags & (PDF_LINE_RIGHT | PDF_LINE_CENTER)) {
            const int width = TextWidth(indent + StringJoin(words, " ", static_cast<int>(first), -1));
            x = (flags & PDF_LINE_RIGHT) ? static_cast<int>(kPageWidth - kMargin - width)
                                         : static_cast<int>(kPageWidth * 0.5 - width / 2);
        } else if (flags & PDF_LINE_HALF) {
            x = kHalfPageX;
        }
        if (!indent.empty())
            x += TextWidth(indent);

        std::string line;
        size_t breakAt = words.size();
        for (size_t i = first; i < words.size(); ++i) {
            const std::string& word = words[i];
            if (word == "[X]" || word == "[O]") {
                if (!line.empty()) {
                    line += ' ';
                    DrawText(x, kPageHeight - _currentY, line);
                    x += TextWidth(line);
                    line.clear();
                }
                PrintCheckbox(x, _currentY, word == "[X]");
                x += kCheckboxAdvance;
                continue;
            }
            std::string candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && TextWidth(candidate) + x > kWrapLimit) {
                breakAt = i;
                break;
            }
            line.swap(candidate);
        }
        DrawText(x, kPageHeight - _currentY, line);
        if (breakAt == words.size()) {
            if (!(flags & PDF_LINE_NO_ADVANCE))
                _currentY += kLineAdvance;
            if (lineFont)
                SelectFont(_font, _fontSize);
            return;
        }
        // A broken-off line always advances, also under PDF_LINE_NO_ADVANCE.
        _currentY += kLineAdvance;
        // The rest keeps the text's leading spaces; empty words at the break
        // (runs of spaces) become further leading spaces, as in the text.
        first = breakAt;
        while (first + 1 < words.size() && words[first].empty()) {
            indent += ' ';
            ++first;
        }
    }
}

void PdfExportFile::StartFacility(const std::string& facilityName, bool validated)
{
    _facilityStarted = true;
    _facilityName = facilityName;
    _facilityValidated = validated;
    _newFacility = true;
    StartNewPage();
    _facilityFirstPage = PageCount();
}

void PdfExportFile::AddTextLine(int indent, const std::string& text, int flags)
{
    if (text.find('\n') != std::string::npos) {
        std::vector<std::string> pieces;
        StringSplit(text, pieces, "\n");
        for (std::string& piece : pieces) {
            ReplaceInString(&piece, "\r", "", -1, true);
            AddTextLine(indent, piece, flags);
        }
        return;
    }
    std::string spaces;
    for (int level = 0; level < indent; ++level)
        spaces += "    ";
    PrintLine(spaces + text, flags);
}

void PdfExportFile::AddTextSplitLine(int indent, const std::string& left, const std::string& right)
{
    std::string spaces;
    for (int level = 0; level < indent; ++level)
        spaces += "    ";
    PrintLine(spaces + left, PDF_LINE_NO_ADVANCE);
    PrintLine(right, PDF_LINE_HALF);
}

WriteOutcome PdfExportFile::Save(const std::string& path, const CancelCheck& canceled)
{
    // The document is finished in the spool first; the file is then written
    // through an AtomicOutputFile, so that every write is checked and the
    // chosen file is replaced only by a complete document. The copy of a
    // large report takes seconds: a cancel is looked for between its blocks
    // and once more just before the rename.
    const std::string failure = "Could not save the PDF file to " + path + ": ";
    if (!_pdfDoc)
        return WriteOutcome::Failed(PrintError(failure + "the document was not created"));
    if (_firstError != HPDF_OK)
        return WriteOutcome::Failed(PrintError(failure + DescribePdfError(_firstError)));
    if (!_spool.Finish())
        return WriteOutcome::Failed(
            PrintError(failure + "the report's temporary file could not be written (is the disk full?)"));
    AtomicOutputFile file;
    if (file.Open(path) != "ok")
        return WriteOutcome::Failed(PrintError("Could not open the export file: " + path));
    const WriteOutcome copied = _spool.CopyTo(file.File(), canceled);
    const WriteOutcome saved = copied.IsDone() ? file.Commit(canceled) : copied;
    // The copy's or the commit's own message: a full disk says so.
    if (saved.IsFailed())
        return WriteOutcome::Failed(PrintError(failure + saved.Message()));
    return saved;
}
