// ImportSaxFeed.h
//
// What stands between an XML import file and the SAX parser: the file is fed
// in chunks, and before each chunk the feed stops the parse when the user
// cancelled or when the parser has reported nothing for more than
// kLongestXmlToken bytes (one tag, comment or declaration that long: expat
// scans an unfinished token again with every chunk, so such a token costs
// time quadratic in its length). The handler in front of the reader's own
// tells the feed of every event and stops a text run of more than
// kLongestXmlToken bytes.
#pragma once

#include <cstddef>
#include <fstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include <Poco/SAX/ContentHandler.h>
#include <Poco/SAX/LexicalHandler.h>

// The longest single tag, comment, declaration or text run an import file
// may hold: 1 MiB, far above any value of a real file.
constexpr size_t kLongestXmlToken = size_t(1) << 20;

// Thrown to end a parse the feed refused or the user cancelled; what() is
// the problem to file.
class SaxFeedStopped : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the file in chunks for the parser; throws SaxFeedStopped from the
// read of a chunk as described above. The stream reading from it must have
// badbit in its exception mask, so the exception reaches the parse's caller.
class SaxFeedBuffer : public std::streambuf {
public:
    explicit SaxFeedBuffer(const std::string& path);
    SaxFeedBuffer(const SaxFeedBuffer&) = delete;
    SaxFeedBuffer& operator=(const SaxFeedBuffer&) = delete;

    bool IsOpen() const { return _file.is_open(); }
    // The parser reported an event: everything fed so far is parsed.
    void MarkProgress() { _parsedUpTo = _fed; }

protected:
    int_type underflow() override;

private:
    std::ifstream _file;
    std::vector<char> _chunk = std::vector<char>(65536);  // on the heap: a worker's stack is small
    size_t _fed = 0;        // bytes handed to the parser
    size_t _parsedUpTo = 0;  // _fed at the parser's last event
};

// Forwards every event to the reader's handler, marking progress in the
// feed; throws SaxFeedStopped when one run of text passes kLongestXmlToken.
class SaxFeedHandler : public Poco::XML::ContentHandler, public Poco::XML::LexicalHandler {
public:
    SaxFeedHandler(Poco::XML::ContentHandler& content, Poco::XML::LexicalHandler& lexical, SaxFeedBuffer& feed)
        : _content(content), _lexical(lexical), _feed(feed)
    {}
    SaxFeedHandler(const SaxFeedHandler&) = delete;
    SaxFeedHandler& operator=(const SaxFeedHandler&) = delete;

    void setDocumentLocator(const Poco::XML::Locator* locator) override { _content.setDocumentLocator(locator); }
    void startDocument() override;
    void endDocument() override;
    void startElement(const Poco::XML::XMLString& uri, const Poco::XML::XMLString& localName,
                      const Poco::XML::XMLString& qname, const Poco::XML::Attributes& attributes) override;
    void endElement(const Poco::XML::XMLString& uri, const Poco::XML::XMLString& localName,
                    const Poco::XML::XMLString& qname) override;
    void characters(const Poco::XML::XMLChar ch[], int start, int length) override;
    void ignorableWhitespace(const Poco::XML::XMLChar ch[], int start, int length) override;
    void processingInstruction(const Poco::XML::XMLString& target, const Poco::XML::XMLString& data) override;
    void startPrefixMapping(const Poco::XML::XMLString& prefix, const Poco::XML::XMLString& uri) override;
    void endPrefixMapping(const Poco::XML::XMLString& prefix) override;
    void skippedEntity(const Poco::XML::XMLString& name) override;

    void startDTD(const Poco::XML::XMLString& name, const Poco::XML::XMLString& publicId,
                  const Poco::XML::XMLString& systemId) override;
    void endDTD() override;
    void startEntity(const Poco::XML::XMLString& name) override;
    void endEntity(const Poco::XML::XMLString& name) override;
    void startCDATA() override;
    void endCDATA() override;
    void comment(const Poco::XML::XMLChar ch[], int start, int length) override;

private:
    // Every event but text ends a text run.
    void Markup()
    {
        _feed.MarkProgress();
        _textRun = 0;
    }

    Poco::XML::ContentHandler& _content;
    Poco::XML::LexicalHandler& _lexical;
    SaxFeedBuffer& _feed;
    size_t _textRun = 0;  // bytes of text since the last other event
};
