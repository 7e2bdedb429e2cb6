// ImportSaxFeed.h
//
// The expat parser that reads an XML import file for the reader's handler,
// driven directly, on a thread of its own: its events reach the handler on
// the caller's thread in blocks (ImportSaxEvents.h) through a short ordered
// hand-over, so parsing and the handler's work overlap. The parse thread
// owns the parser, the file and the block it packs, and hands each full
// block over; the caller's thread owns a block while the handler reads it,
// then gives it back for the parse thread to pack again. The parse thread also matches each
// element's name to its number and passes on only the text the handler
// keeps: that of an element whose text sets a field, while it is the
// innermost open element. The file is fed in chunks; before each
// chunk the feed stops the parse when the parser has reported nothing for
// more than kLongestXmlToken bytes (one tag, comment or declaration that
// long: expat scans an unfinished token again with every chunk, so such a
// token costs time quadratic in its length). A run of text longer than
// kLongestXmlToken bytes stops it too, and so does a cancel.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

#include <expat.h>

#include "import/ImportSaxEvents.h"
#include "util/OrderedHandover.h"

class MySaxContentHandler;

// The longest single tag, comment, declaration or text run an import file
// may hold: 1 MiB, far above any value of a real file.
constexpr size_t kLongestXmlToken = size_t(1) << 20;

// Owns one expat parser.
class ExpatParserContainer {
public:
    ExpatParserContainer() = default;
    ~ExpatParserContainer()
    {
        if (parser)
            XML_ParserFree(parser);
    }
    ExpatParserContainer(const ExpatParserContainer&) = delete;
    ExpatParserContainer& operator=(const ExpatParserContainer&) = delete;

    XML_Parser parser = nullptr;
};

// The blocks of events on their way from the parse thread to the handler's.
using SaxBlocks = OrderedHandover<std::vector<char>>;

// Reads one file through expat into a handler.
class SaxFeed {
public:
    explicit SaxFeed(const std::string& path);
    SaxFeed(const SaxFeed&) = delete;
    SaxFeed& operator=(const SaxFeed&) = delete;

    bool IsOpen() const { return _file.is_open(); }
    // Parses the whole file into the handler, which is given each event's
    // place as its locator. No problem text in the result when the whole
    // file was read or the user cancelled.
    SaxFeedStop Parse(MySaxContentHandler& handler);

private:
    struct Callbacks;

    // The parser reported an event: everything fed so far is parsed.
    void MarkProgress() { _parsedUpTo = _fed; }
    // An event other than text: it also ends a text run.
    void Markup()
    {
        MarkProgress();
        _textRun = 0;
    }
    // Records why the parse ends, with the parser's place if asked; the
    // first stop is kept. StopFromCallback also stops expat from inside one
    // of its callbacks.
    void Stop(const std::string& problem, bool withPlace);
    void StopFromCallback(const std::string& problem, bool withPlace);
    // The parser's place at the current event.
    int Line() const { return static_cast<int>(XML_GetCurrentLineNumber(_expat.parser)); }
    int Column() const { return static_cast<int>(XML_GetCurrentColumnNumber(_expat.parser)); }
    // Hands the events packed so far to the handler's thread once they fill
    // a block (or always, when `all`); stops the parse when it takes no more.
    void PassBlock(bool all);
    // After each event: only a full block is passed on.
    void PassFullBlock()
    {
        if (_events.Full())
            PassBlock(false);
    }
    // Parses a chunk in slices; count 0 ends the document. False when the
    // parse has stopped.
    bool FeedChunk(const char* bytes, size_t count);
    // The parse thread: reads and parses the whole file, passing its events on.
    void Produce();
    // Creates and sets up the parser; false when expat cannot create one.
    bool StartParser();

    // Per open element, outermost first: whether its own text is kept.
    std::vector<char> _keepsText;
    std::ifstream _file;
    std::vector<char> _chunk = std::vector<char>(65536);  // on the heap: a worker's stack is small
    ExpatParserContainer _expat;
    // Four blocks waiting, the one the handler reads and one given back: a
    // parser that runs ahead waits instead of filling memory.
    SaxBlocks _blocks{SaxBlocks::Source::handed, 0, 6, nullptr};
    SaxEventBlockWriter _events;
    size_t _fed = 0;         // bytes read from the file
    size_t _parsedUpTo = 0;  // _fed at the parser's last event
    size_t _textRun = 0;     // bytes of text since the last other event
    bool _stopped = false;
    SaxFeedStop _stop;  // the parse thread's; read by the caller once it is joined
};
