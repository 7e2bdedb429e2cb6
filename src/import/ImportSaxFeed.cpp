// ImportSaxFeed.cpp
//
// The chunked feed of an XML import file into expat with its checks, on the
// parse thread; the callbacks that pack expat's events; their replay into the
// reader's handler on the caller's thread; and the texts a parse error is
// filed with (the words and form the reader has always used).
#include "import/ImportSaxFeed.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

#include <Poco/Exception.h>
#include <Poco/SAX/LocatorImpl.h>
#include <Poco/TextEncoding.h>

#include "import/ImportSaxReader.h"
#include "util/ApplicationServices.h"
#include "util/NumberText.h"

namespace {

// The feed hands expat the chunk in slices of this size; where a long text is
// split into several events, and so where a text run is stopped, depends on it.
constexpr size_t kParseSliceSize = 4096;

std::string TooLong(const char* what)
{
    return "the file holds " + std::string(what) + " longer than " +
        FormatNumberWithCommas(static_cast<int>(kLongestXmlToken)) +
        " bytes, the most an import file may hold in one tag, comment or text";
}

const struct {
    XML_Error code;
    const char* text;
} kParseErrorTexts[] = {
    {XML_ERROR_SYNTAX, "Syntax error"},
    {XML_ERROR_NO_ELEMENTS, "No element found"},
    {XML_ERROR_INVALID_TOKEN, "Invalid token"},
    {XML_ERROR_UNCLOSED_TOKEN, "Unclosed token"},
    {XML_ERROR_PARTIAL_CHAR, "Partial character"},
    {XML_ERROR_TAG_MISMATCH, "Tag mismatch"},
    {XML_ERROR_DUPLICATE_ATTRIBUTE, "Duplicate attribute"},
    {XML_ERROR_JUNK_AFTER_DOC_ELEMENT, "Junk after document element"},
    {XML_ERROR_PARAM_ENTITY_REF, "Illegal parameter entity reference"},
    {XML_ERROR_UNDEFINED_ENTITY, "Undefined entity"},
    {XML_ERROR_RECURSIVE_ENTITY_REF, "Recursive entity reference"},
    {XML_ERROR_ASYNC_ENTITY, "Asynchronous entity"},
    {XML_ERROR_BAD_CHAR_REF, "Reference to invalid character number"},
    {XML_ERROR_BINARY_ENTITY_REF, "Reference to binary entity"},
    {XML_ERROR_ATTRIBUTE_EXTERNAL_ENTITY_REF, "Reference to external entity in attribute"},
    {XML_ERROR_MISPLACED_XML_PI, "XML processing instruction not at start of external entity"},
    {XML_ERROR_UNKNOWN_ENCODING, "Unknown encoding"},
    {XML_ERROR_INCORRECT_ENCODING, "Encoding specified in XML declaration is incorrect"},
    {XML_ERROR_UNCLOSED_CDATA_SECTION, "Unclosed CDATA section"},
    {XML_ERROR_EXTERNAL_ENTITY_HANDLING, "Error in processing external entity reference"},
    {XML_ERROR_NOT_STANDALONE, "Document is not standalone"},
    {XML_ERROR_UNEXPECTED_STATE, "Unexpected parser state - please send a bug report"},
    {XML_ERROR_ENTITY_DECLARED_IN_PE, "Entity declared in parameter entity"},
    {XML_ERROR_FEATURE_REQUIRES_XML_DTD, "Requested feature requires XML_DTD support in Expat"},
    {XML_ERROR_CANT_CHANGE_FEATURE_ONCE_PARSING, "Cannot change setting once parsing has begun"},
    {XML_ERROR_UNBOUND_PREFIX, "Unbound prefix"},
    {XML_ERROR_UNDECLARING_PREFIX, "Must not undeclare prefix"},
    {XML_ERROR_INCOMPLETE_PE, "Incomplete markup in parameter entity"},
    {XML_ERROR_XML_DECL, "XML declaration not well-formed"},
    {XML_ERROR_TEXT_DECL, "Text declaration not well-formed"},
    {XML_ERROR_PUBLICID, "Illegal character(s) in public identifier"},
    {XML_ERROR_SUSPENDED, "Parser suspended"},
    {XML_ERROR_NOT_SUSPENDED, "Parser not suspended"},
    {XML_ERROR_ABORTED, "Parsing aborted"},
    {XML_ERROR_FINISHED, "Parsing finished"},
    {XML_ERROR_SUSPEND_PE, "Cannot suspend in external parameter entity"},
    {XML_ERROR_RESERVED_PREFIX_XML, "Reserved prefix 'xml' must not be undeclared or bound to another namespace name"},
    {XML_ERROR_RESERVED_PREFIX_XMLNS, "Reserved prefix 'xmlns' must not be declared or undeclared"},
    {XML_ERROR_RESERVED_NAMESPACE_URI, "Prefix must not be bound to one of the reserved namespace names"},
    {XML_ERROR_INVALID_ARGUMENT, "Invalid argument"},
    {XML_ERROR_NO_BUFFER, "Internal error: a successful prior call to function XML_GetBuffer is required"},
    {XML_ERROR_AMPLIFICATION_LIMIT_BREACH, "Limit on input amplification factor (from DTD and entities) breached"},
};

// The problem text of a parse error at the given place.
std::string ParseErrorText(XML_Error code, int line, int column)
{
    if (code == XML_ERROR_NO_MEMORY)
        return "XML Exception: No memory";
    for (const auto& error : kParseErrorTexts)
        if (error.code == code)
            return "SAXParseException: " + std::string(error.text) + " in line " + std::to_string(line) + " column " +
                std::to_string(column);
    return "XML Exception: Unknown Expat error code";
}

// An 8-bit character set expat does not know itself, by its declared name:
// the character sets POCO knows (Windows-1252, ISO-8859-15, ...).
int ConvertEightBit(void* data, const char* bytes)
{
    return static_cast<Poco::TextEncoding*>(data)->convert(reinterpret_cast<const unsigned char*>(bytes));
}

int UnknownEncoding(void*, const XML_Char* name, XML_Encoding* info)
{
    Poco::TextEncoding* encoding = nullptr;
    try {
        encoding = Poco::TextEncoding::find(name);
    } catch (...) {
        return XML_STATUS_ERROR;
    }
    if (encoding == nullptr)
        return XML_STATUS_ERROR;
    const Poco::TextEncoding::CharacterMap& map = encoding->characterMap();
    for (int i = 0; i < 256; ++i)
        info->map[i] = map[i];
    info->data = encoding;
    info->convert = &ConvertEightBit;
    info->release = nullptr;
    return XML_STATUS_OK;
}

// Hands a block the handler has read back to the parse thread.
class BlockGivenBack {
public:
    BlockGivenBack(SaxBlocks& blocks, std::vector<char>& block) : _blocks(blocks), _block(block) {}
    ~BlockGivenBack() { _blocks.GiveBack(std::move(_block)); }
    BlockGivenBack(const BlockGivenBack&) = delete;
    BlockGivenBack& operator=(const BlockGivenBack&) = delete;

private:
    SaxBlocks& _blocks;
    std::vector<char>& _block;
};

// Runs the handler over the parser's events in order, each at its place.
// Returns the handler's own stop: an exception it threw, or a cancel (no
// problem text); `stopped` tells whether it stopped before the last event.
SaxFeedStop ReplayEvents(SaxBlocks& blocks, MySaxContentHandler& handler, bool& stopped)
{
    Poco::XML::LocatorImpl place;
    handler.SetLocator(&place);
    stopped = true;
    SaxFeedStop stop;
    std::vector<char> block;
    while (blocks.Take(block)) {
        const BlockGivenBack giveBack(blocks, block);
        if (GetApplicationServices().IsOperationCanceled())
            return stop;
        SaxEventBlockReader reader(block);
        SaxEvent event;
        while (reader.Next(event)) {
            try {
                if (event.kind == SaxEventKind::text) {
                    handler.Characters(event.text, event.length);
                    continue;
                }
                place.setLineNumber(event.line);
                place.setColumnNumber(event.column);
                if (event.kind == SaxEventKind::start) {
                    handler.StartElement(event.element, event.otherName, event.uri, event.attributes);
                } else {
                    if (GetApplicationServices().IsOperationCanceled())
                        return stop;
                    handler.EndElement();
                }
            } catch (const Poco::Exception& exception) {
                stop.problem = exception.displayText();
                return stop;
            } catch (...) {
                stop.problem = "unknown exception during SAX parse";
                return stop;
            }
        }
    }
    stopped = false;
    return stop;
}

// Tells the parse thread to stop and waits for it, however the handler's
// side ends.
class ParseThread {
public:
    ParseThread(SaxBlocks& blocks, std::thread thread) : _blocks(blocks), _thread(std::move(thread)) {}
    ~ParseThread()
    {
        _blocks.Stop();
        if (_thread.joinable())
            _thread.join();
    }
    ParseThread(const ParseThread&) = delete;
    ParseThread& operator=(const ParseThread&) = delete;

private:
    SaxBlocks& _blocks;
    std::thread _thread;
};

}  // namespace

// Expat's callbacks: each ignores what expat still reports after a stop.
struct SaxFeed::Callbacks {
    static SaxFeed& Feed(void* data) { return *static_cast<SaxFeed*>(data); }

    static void StartElement(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        SaxFeed& feed = Feed(data);
        if (feed._stopped)
            return;
        feed.Markup();
        const SaxName parts = SplitSaxName(name);
        const SaxElement element = SaxElementOf(parts.local);
        feed._keepsText.push_back(SaxElementHasText(element));
        // Only the root's namespace is checked; an unknown element keeps its
        // name for the problems that name it.
        feed._events.Start(feed.Line(), feed.Column(), element,
                           element == SaxElement::other ? parts.local : std::string_view(),
                           element == SaxElement::epcraTier2Dataset ? parts.uri : std::string_view(), attributes);
        feed.PassFullBlock();
    }

    static void EndElement(void* data, const XML_Char*)
    {
        SaxFeed& feed = Feed(data);
        if (feed._stopped)
            return;
        feed.Markup();
        if (!feed._keepsText.empty())
            feed._keepsText.pop_back();
        feed._events.End(feed.Line(), feed.Column());
        feed.PassFullBlock();
    }

    static void Characters(void* data, const XML_Char* text, int length)
    {
        SaxFeed& feed = Feed(data);
        if (feed._stopped)
            return;
        feed.MarkProgress();
        feed._textRun += static_cast<size_t>(length);
        if (feed._textRun > kLongestXmlToken) {
            feed.StopFromCallback(TooLong("a text"), true);
            return;
        }
        // Text outside every element, white space between record elements
        // and the text of an element that sets no field go no further.
        if (feed._keepsText.empty() || !feed._keepsText.back())
            return;
        feed._events.Text(text, length);
        feed.PassFullBlock();
    }

    // Every other event the reader has no use for still shows the parser
    // has moved on.
    static void Other(void* data)
    {
        SaxFeed& feed = Feed(data);
        if (!feed._stopped)
            feed.Markup();
    }
    static void ProcessingInstruction(void* data, const XML_Char*, const XML_Char*) { Other(data); }
    static void Comment(void* data, const XML_Char*) { Other(data); }
    static void StartNamespace(void* data, const XML_Char*, const XML_Char*) { Other(data); }
    static void EndNamespace(void* data, const XML_Char*) { Other(data); }
    static void StartDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) { Other(data); }
    static void SkippedEntity(void* data, const XML_Char*, int) { Other(data); }

    // An import file must never make the reader open another file or URL.
    static int ExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
    {
        return XML_STATUS_ERROR;
    }
};

SaxFeed::SaxFeed(const std::string& path) : _file(path, std::ios::in | std::ios::binary) {}

void SaxFeed::Stop(const std::string& problem, bool withPlace)
{
    if (_stopped)
        return;
    _stopped = true;
    _stop.problem = problem;
    if (withPlace) {
        _stop.hasPlace = true;
        _stop.line = Line();
        _stop.column = Column();
    }
}

void SaxFeed::StopFromCallback(const std::string& problem, bool withPlace)
{
    if (_stopped)
        return;
    Stop(problem, withPlace);
    XML_StopParser(_expat.parser, XML_FALSE);
}

void SaxFeed::PassBlock(bool all)
{
    if (_events.Empty() || (!all && !_events.Full()))
        return;
    // The handler's side stopped (an exception or a cancel): nothing to file here.
    if (!_blocks.Hand(_events.Take(_blocks.Reused())) && !all)
        StopFromCallback("", false);
}

bool SaxFeed::FeedChunk(const char* bytes, size_t count)
{
    const bool last = count == 0;
    do {
        const size_t slice = std::min(count, kParseSliceSize);
        if (XML_Parse(_expat.parser, bytes, static_cast<int>(slice), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
            if (!_stopped) {
                Stop("", true);
                _stop.problem = ParseErrorText(XML_GetErrorCode(_expat.parser), _stop.line, _stop.column);
            }
            return false;
        }
        bytes += slice;
        count -= slice;
    } while (count > 0);
    return true;
}

bool SaxFeed::StartParser()
{
    // Names arrive as "namespace<TAB>local" or "local"; no external entity
    // and no parameter entity is ever read.
    _expat.parser = XML_ParserCreateNS(nullptr, '\t');
    if (_expat.parser == nullptr)
        return false;
    XML_Parser parser = _expat.parser;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &Callbacks::StartElement, &Callbacks::EndElement);
    XML_SetCharacterDataHandler(parser, &Callbacks::Characters);
    XML_SetProcessingInstructionHandler(parser, &Callbacks::ProcessingInstruction);
    XML_SetCommentHandler(parser, &Callbacks::Comment);
    XML_SetCdataSectionHandler(parser, &Callbacks::Other, &Callbacks::Other);
    XML_SetNamespaceDeclHandler(parser, &Callbacks::StartNamespace, &Callbacks::EndNamespace);
    XML_SetDoctypeDeclHandler(parser, &Callbacks::StartDoctype, &Callbacks::Other);
    XML_SetSkippedEntityHandler(parser, &Callbacks::SkippedEntity);
    XML_SetExternalEntityRefHandler(parser, &Callbacks::ExternalEntity);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetUnknownEncodingHandler(parser, &UnknownEncoding, nullptr);
    return true;
}

void SaxFeed::Produce()
{
    try {
        while (!_stopped) {
            if (_fed - _parsedUpTo > kLongestXmlToken) {
                Stop(TooLong("a tag, comment or declaration"), true);
                break;
            }
            _file.read(_chunk.data(), static_cast<std::streamsize>(_chunk.size()));
            const std::streamsize count = _file.gcount();
            if (count <= 0) {
                FeedChunk(_chunk.data(), 0);
                break;
            }
            _fed += static_cast<size_t>(count);
            if (!FeedChunk(_chunk.data(), static_cast<size_t>(count)))
                break;
        }
    } catch (...) {
        Stop("unknown exception during SAX parse", false);
    }
    // The events before the stop still reach the handler.
    PassBlock(true);
    _blocks.Close();
}

SaxFeedStop SaxFeed::Parse(MySaxContentHandler& handler)
{
    if (!StartParser()) {
        _stop.problem = "XML Exception: Cannot create Expat parser";
        return _stop;
    }
    std::thread thread;
    try {
        thread = std::thread([this] { Produce(); });
    } catch (const std::system_error&) {
        _stop.problem = "unknown exception during SAX parse";
        return _stop;
    }
    bool handlerStopped = false;
    SaxFeedStop handlerStop;
    {
        const ParseThread parsing(_blocks, std::move(thread));
        handlerStop = ReplayEvents(_blocks, handler, handlerStopped);
    }
    handler.SetLocator(nullptr);
    return handlerStopped ? handlerStop : _stop;
}
