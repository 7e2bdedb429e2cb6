// ImportSaxFeed.h
//
// The expat parser that reads an XML import file for the reader's handler,
// driven directly: element names and attribute lists reach the handler as
// expat's own strings, not copied into objects per event. The file is fed in
// chunks; before each chunk the feed stops the parse when the user cancelled
// or when the parser has reported nothing for more than kLongestXmlToken
// bytes (one tag, comment or declaration that long: expat scans an unfinished
// token again with every chunk, so such a token costs time quadratic in its
// length). A run of text longer than kLongestXmlToken bytes stops it too.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

#include <Poco/SAX/Locator.h>
#include <expat.h>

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

// The parser's place in the file, for the problems filed while it reads.
class ExpatLocator : public Poco::XML::Locator {
public:
    explicit ExpatLocator(XML_Parser parser) : _parser(parser) {}

    Poco::XML::XMLString getPublicId() const override { return {}; }
    Poco::XML::XMLString getSystemId() const override { return {}; }
    int getLineNumber() const override;
    int getColumnNumber() const override;

private:
    XML_Parser _parser;
};

// Why a parse did not read the whole file. No problem text: it read the
// whole file, or the user cancelled.
struct SaxFeedStop {
    std::string problem;
    bool hasPlace = false;  // line and column say where the parser was
    int line = 0;
    int column = 0;
};

// Reads one file through expat into a handler.
class SaxFeed {
public:
    explicit SaxFeed(const std::string& path);
    SaxFeed(const SaxFeed&) = delete;
    SaxFeed& operator=(const SaxFeed&) = delete;

    bool IsOpen() const { return _file.is_open(); }
    // Parses the whole file into the handler, which is given the feed's
    // locator first.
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
    // Runs one call of the handler; an exception it throws stops the parse
    // instead of crossing expat's frames.
    template <class Call>
    void Guarded(Call call);
    // Parses a chunk in slices; count 0 ends the document. False when the
    // parse has stopped.
    bool FeedChunk(const char* bytes, size_t count);

    std::ifstream _file;
    std::vector<char> _chunk = std::vector<char>(65536);  // on the heap: a worker's stack is small
    ExpatParserContainer _expat;
    MySaxContentHandler* _handler = nullptr;
    size_t _fed = 0;         // bytes read from the file
    size_t _parsedUpTo = 0;  // _fed at the parser's last event
    size_t _textRun = 0;     // bytes of text since the last other event
    bool _stopped = false;
    SaxFeedStop _stop;
};
