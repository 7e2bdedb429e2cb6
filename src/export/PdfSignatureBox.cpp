// PdfSignatureBox.cpp
//
// The owner or operator's certification box at the end of every facility
// section: frame, heading, the statement naming the section's pages, the
// signature and date lines, and the certifier's name fitted to the box.

#include "export/PdfExportFile.h"

#include "util/NumberText.h"

namespace {

constexpr int kPageWidth = 612;
constexpr int kPageHeight = 792;
constexpr int kBoxHeight = 133;
// Sizes tried for the name and title, as factors of the base font size.
constexpr double kNameScales[] = {1.25, 1.20, 1.15, 1.10, 1.05, 1.00, 0.95, 0.90, 0.85, 0.80};
constexpr int kMaxDroppedCharacters = 1000;

}  // namespace

void PdfExportFile::AddSignatureBox(const std::string& nameAndTitle, const std::string& dateSigned)
{
    if (Failed())
        return;
    if (PageCount() == 0 || _currentY >= kPageHeight - 183)
        StartNewPage();
    if (PageCount() == 0 || Failed())
        return;
    const int t = static_cast<int>(kPageHeight - _currentY - 10);

    StrokeRectangle(36, t - kBoxHeight, kPageWidth - 72, 153, 1);

    SelectFont(_fontBold, _fontSize * 1.25);
    DrawText(43, t, "Certification (Read and sign after completing all sections)");

    const int pageCount = PageCount();
    const std::string pages = _facilityFirstPage == pageCount
        ? "on page " + IntToString(pageCount)
        : "in pages " + IntToString(_facilityFirstPage) + " through " + IntToString(pageCount);
    SelectFont(_font, _fontSize);
    DrawText(43, t - 16,
             "I certify under penalty of law that I have personally examined and am familiar with the information " +
                 pages + ",");
    DrawText(43, t - 28,
             "and that based on my inquiry of those individuals responsible for obtaining this information, I believe "
             "that the submitted");
    DrawText(43, t - 40, "information is true, accurate, and complete.");

    // The record's texts are UTF-8; the fonts draw Windows-1252, as every
    // other line of the report does.
    const std::string date = ReportText(dateSigned);
    const double x2 = kPageWidth * 0.6 + 43;
    DrawText(43, t - 72, "_______________________________________________");
    DrawText(x2, t - 72, "___________________");
    DrawText(x2, t - 70, date);
    DrawText(43, t - 84, "Signature");
    DrawText(x2, t - 84, "Date signed");

    std::string name = ReportText(nameAndTitle);
    const int maxWidth = kPageWidth - 82;
    for (double scale : kNameScales) {
        SelectFont(_font, _fontSize * scale);
        if (TextWidth(name) <= maxWidth)
            break;
    }
    for (int dropped = 0; dropped < kMaxDroppedCharacters && !name.empty() && TextWidth(name) > maxWidth; ++dropped)
        name.pop_back();
    DrawText(43, t - 108, name);

    SelectFont(_font, _fontSize);
    DrawText(43, t - 120, "Name and official title of owner/operator OR owner/operator's authorized representative");
    SelectFont(_font, _fontSize);
    _currentY += kBoxHeight;
}
