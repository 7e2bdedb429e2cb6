// PdfExportFile.cpp
//
// The report's page writer: page headers with the validation banner, line
// placement and wrapping, check boxes, and saving the document. Text arrives
// as UTF-8 and is drawn in Windows-1252, the encoding of the report's fonts.

#include "export/PdfExportFile.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/InvoraApplication.h"
#include "export/ExportOutputPath.h"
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
constexpr HPDF_UINT kPagesPerNode = 1000;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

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
    case HPDF_FILE_IO_ERROR:
        cause = "the file could not be written completely";
        break;
    case HPDF_ARRAY_COUNT_ERR:
    case HPDF_DICT_COUNT_ERR:
    case HPDF_XREF_COUNT_ERR:
        cause = "the report has more pages or objects than the PDF writer can hold";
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

std::string PdfExportFile::CreateDocument(const std::string& path, int numValidatedFacilities,
                                          int numNotValidatedFacilities)
{
    const std::string failure = "Could not create the PDF file: " + path;
    if (_pdfDoc)
        return failure;
    _firstError = HPDF_OK;
    _pdfDoc = HPDF_New(PdfErrorHandler, &_firstError);
    if (!_pdfDoc)
        return failure;
    // Pages hang in a tree of nodes of kPagesPerNode pages each: one node
    // holds at most HPDF_LIMIT_MAX_ARRAY pages, which a large report passes.
    if (HPDF_SetPagesConfiguration(_pdfDoc, kPagesPerNode) != HPDF_OK)
        return failure;
    if (HPDF_SetCurrentEncoder(_pdfDoc, "CP1252") != HPDF_OK)
        return failure;
    _numValidatedFacilities = numValidatedFacilities;
    _numNotValidatedFacilities = numNotValidatedFacilities;
    _font = HPDF_GetFont(_pdfDoc, "Helvetica", "CP1252");
    _fontBold = HPDF_GetFont(_pdfDoc, "Helvetica-Bold", "CP1252");
    _fontOblique = HPDF_GetFont(_pdfDoc, "Helvetica-Oblique", "CP1252");
    _fontBoldOblique = HPDF_GetFont(_pdfDoc, "Helvetica-BoldOblique", "CP1252");
    if (!_font || !_fontBold || !_fontOblique || !_fontBoldOblique)
        return failure;
    return "ok";
}

void PdfExportFile::SelectFont(HPDF_Font font, double size)
{
    HPDF_Page_SetFontAndSize(_pages.back(), font, static_cast<HPDF_REAL>(size));
}

int PdfExportFile::TextWidth(const std::string& text)
{
    return static_cast<int>(HPDF_Page_TextWidth(_pages.back(), text.c_str()));
}

void PdfExportFile::DrawText(double x, double y, const std::string& text)
{
    // An empty run draws nothing visible; leaving it out keeps the file small.
    if (text.empty())
        return;
    HPDF_Page page = _pages.back();
    HPDF_Page_BeginText(page);
    HPDF_Page_TextOut(page, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y), text.c_str());
    HPDF_Page_EndText(page);
}

void PdfExportFile::DrawRule()
{
    _currentY += 3;
    HPDF_Page page = _pages.back();
    HPDF_Page_SetLineWidth(page, 1);
    HPDF_Page_MoveTo(page, kMargin, static_cast<HPDF_REAL>(kPageHeight - _currentY + 9));
    HPDF_Page_LineTo(page, kPageWidth - kMargin, static_cast<HPDF_REAL>(kPageHeight - _currentY + 9));
    HPDF_Page_Stroke(page);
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
    HPDF_Page page = HPDF_AddPage(_pdfDoc);
    if (!page)
        return;
    _pages.push_back(page);
    HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_LETTER, HPDF_PAGE_PORTRAIT);
    SelectFont(_font, _fontSize);
    _currentY = kFirstLineY;

    PrintLine("Tier II", PDF_LINE_BOLD + PDF_LINE_NO_ADVANCE);
    PrintLine("Reporting Period: January 1 to December 31, " + IntToString(gQVF.GetDataReportingYear()),
              PDF_LINE_RIGHT);
    // "%e" pads a one-digit day with a space.
    std::string date = GetFormattedDateTime("%B %e, %Y");
    ReplaceInString(&date, "  ", " ", -1, true);
    const std::string pageNumber = "Page " + IntToString(PageCount());
    if (_facilityName.empty()) {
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
        DrawRule();
        PrintLine("Facility: " + _facilityName + (_newFacility ? "" : " (continued)"), PDF_LINE_BOLD);
        if (!_facilityValidated)
            PrintLine(">>>>>>>>>> THIS FACILITY HAS NOT PASSED A VALIDATION CHECK <<<<<<<<<<", PDF_LINE_CENTER);
        _newFacility = false;
    }
    DrawRule();
    PrintLine("", 0);
}

void PdfExportFile::PrintCheckbox(int x, int y, bool ticked)
{
    if (_pages.empty())
        return;
    HPDF_Page page = _pages.back();
    const double base = kPageHeight - y;
    HPDF_Page_SetLineWidth(page, 0.5f);
    HPDF_Page_Rectangle(page, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(base - 0.5), 8, 8);
    HPDF_Page_Stroke(page);
    if (!ticked)
        return;
    HPDF_Page_SetLineWidth(page, 1.25f);
    HPDF_Page_MoveTo(page, static_cast<HPDF_REAL>(x + 2), static_cast<HPDF_REAL>(base + 3.5));
    HPDF_Page_LineTo(page, static_cast<HPDF_REAL>(x + 4), static_cast<HPDF_REAL>(base + 2));
    HPDF_Page_LineTo(page, static_cast<HPDF_REAL>(x + 6), static_cast<HPDF_REAL>(base + 5.5));
    HPDF_Page_Stroke(page);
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
    std::string converted;
    ConvertUtf8ToWindows1252(text, &converted);
    ReplaceInString(&converted, "[ ]", "[O]", -1, true);
    PrintConvertedLine(converted, flags);
}

void PdfExportFile::PrintConvertedLine(const std::string& text, int flags)
{
    const bool bold = flags & PDF_LINE_BOLD;
    const bool oblique = flags & PDF_LINE_OBLIQUE;
    HPDF_Font lineFont = bold && oblique ? _fontBoldOblique : bold ? _fontBold : oblique ? _fontOblique : nullptr;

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
        if (_pages.empty() || _currentY >= kPageBreakY)
            StartNewPage();
        if (_pages.empty())
            return;
        if (lineFont)
            SelectFont(lineFont, _fontSize);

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

std::string PdfExportFile::Save(const std::string& path)
{
    // libharu writes into its own stream first; the file is then written
    // here so that every write and the close are checked, and a file that
    // could not be written completely is removed rather than left truncated.
    if (!_pdfDoc)
        return PrintError("Could not save the PDF file to " + path + ": the document was not created");
    HPDF_STATUS status = _firstError != HPDF_OK ? _firstError : HPDF_SaveToStream(_pdfDoc);
    if (status == HPDF_OK) {
        std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
        if (!file) {
            return PrintError("Could not open the export file: " + path);
        } else {
            // Reading exactly the stream's size: a read past its end would be
            // reported through the error handler as a failure.
            HPDF_ResetStream(_pdfDoc);
            HPDF_UINT32 remaining = HPDF_GetStreamSize(_pdfDoc);
            std::vector<HPDF_BYTE> buffer(1 << 16);
            while (remaining > 0) {
                HPDF_UINT32 size = std::min<HPDF_UINT32>(remaining, static_cast<HPDF_UINT32>(buffer.size()));
                HPDF_STATUS readStatus = HPDF_ReadFromStream(_pdfDoc, buffer.data(), &size);
                if (readStatus != HPDF_OK || size == 0) {
                    status = readStatus != HPDF_OK ? readStatus : HPDF_FILE_IO_ERROR;
                    break;
                }
                if (std::fwrite(buffer.data(), 1, size, file.get()) != size) {
                    status = HPDF_FILE_IO_ERROR;
                    break;
                }
                remaining -= size;
            }
            if (std::fclose(file.release()) != 0 && status == HPDF_OK)
                status = HPDF_FILE_IO_ERROR;
            if (status != HPDF_OK)
                RemoveIncompleteExportFile(path);
        }
    }
    if (status == HPDF_OK)
        return "ok";
    if (_firstError != HPDF_OK)
        status = _firstError;
    return PrintError("Could not save the PDF file to " + path + ": " + DescribePdfError(status));
}
