// PdfPageSpool.cpp
//
// Writes the report's PDF objects in the order they are finished: each page's
// content stream and page dictionary as the next page begins, each node of
// the page tree when it is full, and the catalog, the root node, the shared
// resources and the fonts at the end, followed by the cross-reference table.

#include "export/PdfPageSpool.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "util/Files.h"

namespace {

// Fixed object numbers; the pages and their nodes follow.
constexpr int kCatalogObject = 1;
constexpr int kRootObject = 2;
constexpr int kResourcesObject = 3;
constexpr int kFirstFontObject = 4;
// Object 0 is the free head of the cross-reference table, so eight slots (0 to 7) are reserved and
// the first page-tree node takes number 8.
constexpr int kFixedObjects = kFirstFontObject + 4;

// An indirect reference at generation 0: Reference(5) gives "5 0 R".
std::string Reference(int object)
{
    return std::to_string(object) + " 0 R";
}

}  // namespace

// Tries a uniquely named file in folder first; an empty folder or a failed mkstemp falls back to
// std::tmpfile. False only when neither opens or the header cannot be written.
bool PdfPageSpool::Open(const std::string& folder)
{
    std::string name = folder + "/report-pages-XXXXXX";
    const int descriptor = folder.empty() ? -1 : ::mkstemp(name.data());
    if (descriptor >= 0) {
        // Unlinked at once: nothing is left behind, whatever happens next.
        ::unlink(name.c_str());
        _file.reset(::fdopen(descriptor, "w+b"));
        if (!_file)
            ::close(descriptor);
    }
    if (!_file)
        _file.reset(std::tmpfile());
    if (!_file)
        return false;
    // The fixed objects keep offset 0 until Finish writes them.
    _offsets.assign(kFixedObjects, 0);
    // The second line's bytes above 127 mark the file as binary for tools
    // that guess.
    Write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    return Good();
}

// An object's number is its index in _offsets; its offset stays 0 until it is written.
int PdfPageSpool::NewObject()
{
    _offsets.push_back(0);
    return static_cast<int>(_offsets.size()) - 1;
}

// _written is the file position of the next byte, which WriteObject records as the object's offset
// for the cross-reference table. After a failed write nothing more is written.
void PdfPageSpool::Write(const std::string& text)
{
    if (!Good())
        return;
    if (std::fwrite(text.data(), 1, text.size(), _file.get()) != text.size())
        _writeFailed = true;
    _written += static_cast<long long>(text.size());
}

void PdfPageSpool::WriteObject(int object, const std::string& body)
{
    _offsets[static_cast<size_t>(object)] = _written;
    Write(std::to_string(object) + " 0 obj\n" + body + "\nendobj\n");
}

// The previous page is finished before its content is cleared; clearing first would spool it
// empty.
void PdfPageSpool::BeginPage()
{
    FinishPage();
    _content.clear();
    _pageOpen = true;
    ++_pageCount;
}

void PdfPageSpool::FinishPage()
{
    if (!_pageOpen)
        return;
    _pageOpen = false;
    // The node's number is taken with its first page, so each page dictionary can name its parent
    // before the node itself is written. For the first page: node 8, contents 9, page 10.
    if (_nodeKids.empty())
        _node = NewObject();
    const int contents = NewObject();
    // Written in pieces: the content is not copied.
    _offsets[static_cast<size_t>(contents)] = _written;
    // /Length counts the content's bytes only, not the line feed that precedes endstream.
    Write(std::to_string(contents) + " 0 obj\n<< /Length " + std::to_string(_content.size()) + " >>\nstream\n");
    Write(_content);
    Write("\nendstream\nendobj\n");
    const int page = NewObject();
    WriteObject(page, "<< /Type /Page /Parent " + Reference(_node) + " /MediaBox [0 0 612 792] /Contents " +
                          Reference(contents) + " /Resources " + Reference(kResourcesObject) + " >>");
    _nodeKids.push_back(page);
    // A full node is written at once, and the next page reserves a new one.
    if (static_cast<int>(_nodeKids.size()) == kPagesPerNode)
        FinishNode();
}

// Empty when the last node was already written full or no page was made.
void PdfPageSpool::FinishNode()
{
    if (_nodeKids.empty())
        return;
    std::string kids;
    for (int kid : _nodeKids)
        kids += (kids.empty() ? "" : " ") + Reference(kid);
    WriteObject(_node, "<< /Type /Pages /Parent " + Reference(kRootObject) + " /Kids [" + kids + "] /Count " +
                           std::to_string(_nodeKids.size()) + " >>");
    _nodes.emplace_back(_node, static_cast<int>(_nodeKids.size()));
    _nodeKids.clear();
}

bool PdfPageSpool::Finish()
{
    // The open page and the partly filled node come first, so that the root's Kids name every
    // node.
    FinishPage();
    FinishNode();
    std::string kids;
    for (const auto& node : _nodes)
        kids += (kids.empty() ? "" : " ") + Reference(node.first);
    WriteObject(kCatalogObject, "<< /Type /Catalog /Pages " + Reference(kRootObject) + " >>");
    WriteObject(kRootObject,
                "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(_pageCount) + " >>");
    std::string fonts;
    for (int i = 0; i < 4; ++i) {
        const int object = kFirstFontObject + i;
        WriteObject(object, std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + kFontNames[i] +
                                " /Encoding /WinAnsiEncoding >>");
        fonts += " /F" + std::to_string(i + 1) + " " + Reference(object);
    }
    WriteObject(kResourcesObject, "<< /ProcSet [/PDF /Text] /Font <<" + fonts + " >> >>");

    // The byte offset of "xref", which startxref repeats.
    const long long xref = _written;
    std::string table = "xref\n0 " + std::to_string(_offsets.size()) + "\n0000000000 65535 f \n";
    Write(table);
    char entry[32];
    for (size_t object = 1; object < _offsets.size(); ++object) {
        // Each entry is exactly 20 bytes: a ten-digit offset, the generation, "n" and the line
        // end.
        std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", _offsets[object]);
        Write(entry);
    }
    Write("trailer\n<< /Size " + std::to_string(_offsets.size()) + " /Root " + Reference(kCatalogObject) +
          " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
    // Flushed so that a failure of buffered bytes shows here rather than in the copy.
    if (Good() && std::fflush(_file.get()) != 0)
        _writeFailed = true;
    return Good();
}

WriteOutcome PdfPageSpool::CopyTo(FILE* output, const CancelCheck& canceled)
{
    if (!Good())
        return WriteOutcome::Failed("the report's temporary file could not be written");
    // The spool was opened for reading too; the copy reads it from its first byte.
    std::rewind(_file.get());
    const BlockSink write = [output](const unsigned char* data, size_t size) -> std::string {
        if (std::fwrite(data, 1, size, output) == size)
            return "ok";
        return std::string("the file could not be written: ") + std::strerror(errno);
    };
    return CopyFileBlocks(_file.get(), "the report's temporary file", write, canceled);
}
