// ImportSaxEvents.h
//
// The parser's events on their way from the thread that runs expat to the
// thread that runs the reader's handler: each element start and end with the
// parser's place at it, and the text the handler keeps, packed into blocks of
// bytes that pass through a short ordered hand-over (ImportSaxFeed.h). The parse and the handler's work
// (values, identifiers, database rows) overlap; the handler still sees every
// event in the file's order, each element's at its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "import/ImportSaxElementIds.h"

enum class SaxEventKind : uint8_t { start, end, text };

// One event as the handler reads it. The pointers stay valid until the next
// event is read from the same block.
struct SaxEvent {
    SaxEventKind kind = SaxEventKind::end;
    int line = 0;                             // start and end: the parser's place; a text has none
    int column = 0;                           // (nothing is filed at a text, only at its element's end)
    SaxElement element = SaxElement::other;   // start
    std::string_view otherName;               // start of an `other` element: its local name
    std::string_view uri;                     // start of the root element: its namespace
    const char* const* attributes = nullptr;  // start: name, value, ..., null
    const char* text = nullptr;               // text
    int length = 0;                           // text
};

// Appends events to a block of bytes.
class SaxEventBlockWriter {
public:
    SaxEventBlockWriter() : _bytes(kReserved) {}

    // An element start, its name already matched on the parse thread: the
    // local name is kept only for an element the reader does not know, the
    // namespace only where it is checked.
    void Start(int line, int column, SaxElement element, std::string_view otherName, std::string_view uri,
               const char* const* attributes);
    void End(int line, int column);
    // Text that directly follows other text is added to the same event, so
    // the handler gets each run of text as one piece.
    void Text(const char* text, int length);
    bool Empty() const { return _used == 0; }
    // The block has reached the size at which it is passed on.
    bool Full() const { return _used >= kBlockBytes; }
    // The block so far, cut to its events; the writer goes on in `next`, an
    // earlier block handed back (or a new one when it is empty).
    std::vector<char> Take(std::vector<char> next);

private:
    static constexpr size_t kBlockBytes = size_t(256) << 10;
    // Room for the last event that fills a block, so a block is seldom
    // moved while it is written.
    static constexpr size_t kReserved = kBlockBytes + (size_t(64) << 10);
    static constexpr size_t kNoText = static_cast<size_t>(-1);

    void Head(SaxEventKind kind, int line, int column);
    // Inline, with the rare growth out of line: most calls copy a few bytes
    // of a known size into a block that has room.
    void Append(const void* data, size_t count)
    {
        if (count == 0)
            return;  // an empty text's data may be null, which memcpy must not be given
        if (_used + count > _bytes.size())
            MakeRoom(count);
        std::memcpy(_bytes.data() + _used, data, count);
        _used += count;
    }
    void MakeRoom(size_t count);
    void AppendText(std::string_view text);  // with its terminating NUL

    std::vector<char> _bytes;  // its size is the room; _used bytes hold events
    size_t _used = 0;
    size_t _openText = kNoText;  // where the length of a text event still growing is
};

// Reads the events of one block in order.
class SaxEventBlockReader {
public:
    explicit SaxEventBlockReader(const std::vector<char>& block) : _block(block) {}
    // False at the end of the block.
    bool Next(SaxEvent& event);

private:
    template <class Value>
    Value Read();
    std::string_view ReadText();

    const std::vector<char>& _block;
    size_t _at = 0;
    std::vector<const char*> _attributes;
};

// Why the parse thread stopped reading; no problem text when it read the
// whole file or was told to stop.
struct SaxFeedStop {
    std::string problem;
    bool hasPlace = false;  // line and column say where the parser was
    int line = 0;
    int column = 0;
};
