// ImportSaxEvents.cpp
//
// The packing of the parser's events into blocks and their reading back.
#include "import/ImportSaxEvents.h"

#include <algorithm>

// A block holds, per event: the kind; for a start and an end the line and
// column; for a start the element number, the local name (empty unless the
// element is `other`), the namespace (empty but at the root), the number of
// attributes and each name and value, all texts with their terminating NUL;
// for a text its length and bytes.
void SaxEventBlockWriter::MakeRoom(size_t count)
{
    _bytes.resize(std::max(2 * _bytes.size(), _used + count));
}

void SaxEventBlockWriter::Head(SaxEventKind kind, int line, int column)
{
    _openText = kNoText;
    char head[sizeof kind + sizeof line + sizeof column];
    std::memcpy(head, &kind, sizeof kind);
    std::memcpy(head + sizeof kind, &line, sizeof line);
    std::memcpy(head + sizeof kind + sizeof line, &column, sizeof column);
    Append(head, sizeof head);
}

void SaxEventBlockWriter::AppendText(std::string_view text)
{
    Append(text.data(), text.size());
    const char end = '\0';
    Append(&end, 1);
}

void SaxEventBlockWriter::Start(int line, int column, SaxElement element, std::string_view otherName,
                                std::string_view uri, const char* const* attributes)
{
    Head(SaxEventKind::start, line, column);
    Append(&element, sizeof element);
    AppendText(otherName);
    AppendText(uri);
    uint32_t count = 0;
    for (const char* const* pair = attributes; *pair != nullptr; pair += 2)
        ++count;
    Append(&count, sizeof count);
    for (uint32_t i = 0; i < 2 * count; ++i)
        AppendText(attributes[i]);
}

void SaxEventBlockWriter::End(int line, int column)
{
    Head(SaxEventKind::end, line, column);
}

void SaxEventBlockWriter::Text(const char* text, int length)
{
    if (_openText == kNoText) {
        const SaxEventKind kind = SaxEventKind::text;
        Append(&kind, sizeof kind);
        _openText = _used;
        const int none = 0;
        Append(&none, sizeof none);
    }
    int total;
    std::memcpy(&total, _bytes.data() + _openText, sizeof total);
    total += length;
    std::memcpy(_bytes.data() + _openText, &total, sizeof total);
    Append(text, static_cast<size_t>(length));
}

std::vector<char> SaxEventBlockWriter::Take(std::vector<char> next)
{
    std::vector<char> block;
    block.swap(_bytes);
    block.resize(_used);
    _bytes.swap(next);
    if (_bytes.size() < kReserved)
        _bytes.resize(kReserved);
    _used = 0;
    _openText = kNoText;
    return block;
}

template <class Value>
Value SaxEventBlockReader::Read()
{
    Value value;
    std::memcpy(&value, _block.data() + _at, sizeof value);
    _at += sizeof value;
    return value;
}

std::string_view SaxEventBlockReader::ReadText()
{
    const std::string_view text(_block.data() + _at);
    _at += text.size() + 1;
    return text;
}

bool SaxEventBlockReader::Next(SaxEvent& event)
{
    if (_at >= _block.size())
        return false;
    event.kind = Read<SaxEventKind>();
    if (event.kind == SaxEventKind::text) {
        event.line = 0;
        event.column = 0;
        event.length = Read<int>();
        event.text = _block.data() + _at;
        _at += static_cast<size_t>(event.length);
        return true;
    }
    event.line = Read<int>();
    event.column = Read<int>();
    if (event.kind == SaxEventKind::start) {
        event.element = Read<SaxElement>();
        event.otherName = ReadText();
        event.uri = ReadText();
        const uint32_t count = Read<uint32_t>();
        _attributes.clear();
        for (uint32_t i = 0; i < 2 * count; ++i)
            _attributes.push_back(ReadText().data());
        _attributes.push_back(nullptr);
        event.attributes = _attributes.data();
    }
    return true;
}
