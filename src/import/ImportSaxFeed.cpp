// ImportSaxFeed.cpp
//
// The chunked feed of an XML import file with its checks, and the handler
// that reports the parser's progress to it.
#include "import/ImportSaxFeed.h"

#include "util/ApplicationServices.h"
#include "util/NumberText.h"

namespace {

std::string TooLong(const char* what)
{
    return "the file holds " + std::string(what) + " longer than " +
        FormatNumberWithCommas(static_cast<int>(kLongestXmlToken)) +
        " bytes, the most an import file may hold in one tag, comment or text";
}

}  // namespace

SaxFeedBuffer::SaxFeedBuffer(const std::string& path) : _file(path, std::ios::in | std::ios::binary) {}

SaxFeedBuffer::int_type SaxFeedBuffer::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (GetApplicationServices().IsOperationCanceled())
        throw SaxFeedStopped("canceled");
    if (_fed - _parsedUpTo > kLongestXmlToken)
        throw SaxFeedStopped(TooLong("a tag, comment or declaration"));
    _file.read(_chunk.data(), static_cast<std::streamsize>(_chunk.size()));
    const std::streamsize count = _file.gcount();
    if (count <= 0)
        return traits_type::eof();
    _fed += static_cast<size_t>(count);
    setg(_chunk.data(), _chunk.data(), _chunk.data() + count);
    return traits_type::to_int_type(*gptr());
}

void SaxFeedHandler::startDocument()
{
    Markup();
    _content.startDocument();
}

void SaxFeedHandler::endDocument()
{
    Markup();
    _content.endDocument();
}

void SaxFeedHandler::startElement(const Poco::XML::XMLString& uri, const Poco::XML::XMLString& localName,
                                  const Poco::XML::XMLString& qname, const Poco::XML::Attributes& attributes)
{
    Markup();
    _content.startElement(uri, localName, qname, attributes);
}

void SaxFeedHandler::endElement(const Poco::XML::XMLString& uri, const Poco::XML::XMLString& localName,
                                const Poco::XML::XMLString& qname)
{
    Markup();
    _content.endElement(uri, localName, qname);
}

void SaxFeedHandler::characters(const Poco::XML::XMLChar ch[], int start, int length)
{
    _feed.MarkProgress();
    _textRun += static_cast<size_t>(length);
    if (_textRun > kLongestXmlToken)
        throw SaxFeedStopped(TooLong("a text"));
    _content.characters(ch, start, length);
}

void SaxFeedHandler::ignorableWhitespace(const Poco::XML::XMLChar ch[], int start, int length)
{
    characters(ch, start, length);
}

void SaxFeedHandler::processingInstruction(const Poco::XML::XMLString& target, const Poco::XML::XMLString& data)
{
    Markup();
    _content.processingInstruction(target, data);
}

void SaxFeedHandler::startPrefixMapping(const Poco::XML::XMLString& prefix, const Poco::XML::XMLString& uri)
{
    Markup();
    _content.startPrefixMapping(prefix, uri);
}

void SaxFeedHandler::endPrefixMapping(const Poco::XML::XMLString& prefix)
{
    Markup();
    _content.endPrefixMapping(prefix);
}

void SaxFeedHandler::skippedEntity(const Poco::XML::XMLString& name)
{
    Markup();
    _content.skippedEntity(name);
}

void SaxFeedHandler::startDTD(const Poco::XML::XMLString& name, const Poco::XML::XMLString& publicId,
                              const Poco::XML::XMLString& systemId)
{
    Markup();
    _lexical.startDTD(name, publicId, systemId);
}

void SaxFeedHandler::endDTD()
{
    Markup();
    _lexical.endDTD();
}

void SaxFeedHandler::startEntity(const Poco::XML::XMLString& name)
{
    Markup();
    _lexical.startEntity(name);
}

void SaxFeedHandler::endEntity(const Poco::XML::XMLString& name)
{
    Markup();
    _lexical.endEntity(name);
}

void SaxFeedHandler::startCDATA()
{
    Markup();
    _lexical.startCDATA();
}

void SaxFeedHandler::endCDATA()
{
    Markup();
    _lexical.endCDATA();
}

void SaxFeedHandler::comment(const Poco::XML::XMLChar ch[], int start, int length)
{
    Markup();
    _lexical.comment(ch, start, length);
}
