// RowBatchHandoff.cpp
//
// The free buffers and the filled ones by batch number behind one mutex,
// with one condition that both sides wait on.
#include "validation/RowBatchHandoff.h"

#include <algorithm>

// Buffers are numbered 0 to buffers - 1 and all start free; `batches` caps how many batch numbers
// TakeFree hands out.
RowBatchHandoff::RowBatchHandoff(size_t buffers, size_t batches) : _batches(batches)
{
    for (size_t i = 0; i < buffers; ++i)
        _free.push_back(static_cast<int>(i));
}

int RowBatchHandoff::TakeFree(size_t& batch)
{
    std::unique_lock<std::mutex> lock(_mutex);
    // Stop and running out of batches are checked before a free buffer is used, so a filler gets
    // -1 then even while buffers are free.
    _changed.wait(lock, [this] { return _stopped || _nextToFill >= _batches || !_free.empty(); });
    if (_stopped || _nextToFill >= _batches)
        return -1;
    const int buffer = _free.front();
    _free.pop_front();
    // Numbers are taken under the lock, so fillers running at once each get a different batch, in
    // order.
    batch = _nextToFill++;
    return buffer;
}

void RowBatchHandoff::PutFull(int buffer, size_t batch, bool last)
{
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _full[batch] = buffer;
        // A last batch 4 sets _batches to 5: fillers then get -1, and TakeFull returns -1 after
        // batch 4; min keeps a lower bound set earlier.
        if (last)
            _batches = std::min(_batches, batch + 1);
    }
    // Fillers and consumer wait on the one condition, so all are woken.
    _changed.notify_all();
}

int RowBatchHandoff::TakeFull()
{
    std::unique_lock<std::mutex> lock(_mutex);
    // Waits for exactly the next number: a batch 3 filled before batch 2 stays in _full until
    // batch 2 arrives.
    _changed.wait(lock, [this] { return _nextToTake >= _batches || _full.count(_nextToTake) != 0; });
    if (_nextToTake >= _batches)
        return -1;
    const auto found = _full.find(_nextToTake);
    const int buffer = found->second;
    _full.erase(found);
    ++_nextToTake;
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
