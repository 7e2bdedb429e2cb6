// ImportSaxEvents.cpp
//
// The packing of the parser's events into blocks and the queue of blocks
// between the parse thread and the handler's thread.
#include "import/ImportSaxEvents.h"

#include <algorithm>
#include <cstring>
#include <utility>

// A block holds, per event: the kind, line and column, then for a start the
// element name, the number of attributes and each name and value, all with
// their terminating NUL; for a text its length and bytes.
void SaxEventBlockWriter::Append(const void* data, size_t count)
{
    if (_used + count > _bytes.size())
        _bytes.resize(std::max(2 * _bytes.size(), _used + count));
    std::memcpy(_bytes.data() + _used, data, count);
    _used += count;
}

void SaxEventBlockWriter::Head(SaxEventKind kind, int line, int column)
{
    Append(&kind, sizeof kind);
    Append(&line, sizeof line);
    Append(&column, sizeof column);
}

void SaxEventBlockWriter::Start(int line, int column, const char* name, const char* const* attributes)
{
    Head(SaxEventKind::start, line, column);
    Append(name, std::strlen(name) + 1);
    uint32_t count = 0;
    for (const char* const* pair = attributes; *pair != nullptr; pair += 2)
        ++count;
    Append(&count, sizeof count);
    for (uint32_t i = 0; i < 2 * count; ++i)
        Append(attributes[i], std::strlen(attributes[i]) + 1);
}

void SaxEventBlockWriter::End(int line, int column)
{
    Head(SaxEventKind::end, line, column);
}

void SaxEventBlockWriter::Text(int line, int column, const char* text, int length)
{
    Head(SaxEventKind::text, line, column);
    Append(&length, sizeof length);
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

bool SaxEventBlockReader::Next(SaxEvent& event)
{
    if (_at >= _block.size())
        return false;
    event.kind = Read<SaxEventKind>();
    event.line = Read<int>();
    event.column = Read<int>();
    if (event.kind == SaxEventKind::start) {
        event.name = _block.data() + _at;
        _at += std::strlen(event.name) + 1;
        const uint32_t count = Read<uint32_t>();
        _attributes.clear();
        for (uint32_t i = 0; i < 2 * count; ++i) {
            const char* text = _block.data() + _at;
            _attributes.push_back(text);
            _at += std::strlen(text) + 1;
        }
        _attributes.push_back(nullptr);
        event.attributes = _attributes.data();
    } else if (event.kind == SaxEventKind::text) {
        event.length = Read<int>();
        event.text = _block.data() + _at;
        _at += static_cast<size_t>(event.length);
    }
    return true;
}

bool SaxEventQueue::Push(std::vector<char> block)
{
    std::unique_lock<std::mutex> lock(_mutex);
    _changed.wait(lock, [this] { return _stoppedTaking || _blocks.size() < kMostBlocksWaiting; });
    if (_stoppedTaking)
        return false;
    _blocks.push_back(std::move(block));
    _changed.notify_all();
    return true;
}

void SaxEventQueue::Finish(const SaxFeedStop& stop)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _stop = stop;
    _finished = true;
    _changed.notify_all();
}

bool SaxEventQueue::Pop(std::vector<char>& block)
{
    std::unique_lock<std::mutex> lock(_mutex);
    _changed.wait(lock, [this] { return _finished || !_blocks.empty(); });
    if (_blocks.empty())
        return false;
    block = std::move(_blocks.front());
    _blocks.pop_front();
    _changed.notify_all();
    return true;
}

void SaxEventQueue::GiveBack(std::vector<char> block)
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (_readBlocks.size() < kMostBlocksWaiting)
        _readBlocks.push_back(std::move(block));
}

std::vector<char> SaxEventQueue::TakeBack()
{
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<char> block;
    if (!_readBlocks.empty()) {
        block.swap(_readBlocks.back());
        _readBlocks.pop_back();
    }
    return block;
}

void SaxEventQueue::StopTaking()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _stoppedTaking = true;
    _blocks.clear();
    _changed.notify_all();
}

SaxFeedStop SaxEventQueue::ParseStop()
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _stop;
}
