// RowBatchHandoff.cpp
//
// The two queues of buffer numbers (free and filled) behind one mutex, with
// one condition that both sides wait on.
#include "validation/RowBatchHandoff.h"

RowBatchHandoff::RowBatchHandoff(size_t buffers)
{
    for (size_t i = 0; i < buffers; ++i)
        _free.push_back(static_cast<int>(i));
}

int RowBatchHandoff::TakeFree()
{
    std::unique_lock<std::mutex> lock(_mutex);
    _changed.wait(lock, [this] { return _stopped || !_free.empty(); });
    if (_stopped)
        return -1;
    const int buffer = _free.front();
    _free.pop_front();
    return buffer;
}

void RowBatchHandoff::PutFull(int buffer, bool last)
{
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _full.push_back(buffer);
        _finished = _finished || last;
    }
    _changed.notify_all();
}

int RowBatchHandoff::TakeFull()
{
    std::unique_lock<std::mutex> lock(_mutex);
    _changed.wait(lock, [this] { return _finished || !_full.empty(); });
    if (_full.empty())
        return -1;
    const int buffer = _full.front();
    _full.pop_front();
    return buffer;
}

void RowBatchHandoff::PutFree(int buffer)
{
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _free.push_back(buffer);
    }
    _changed.notify_all();
}

void RowBatchHandoff::Stop()
{
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _stopped = true;
    }
    _changed.notify_all();
}
