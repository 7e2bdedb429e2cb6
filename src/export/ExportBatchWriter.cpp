// ExportBatchWriter.cpp
//
// The hand-over of batches between the reading and the writing thread of an
// export: one slot, guarded by a mutex, that the reader fills when the writer
// is idle and the writer empties, and one the writer puts the written batch
// in for the reader to free.
#include "export/ExportBatchWriter.h"

#include <utility>

ExportBatchWriter::ExportBatchWriter(std::function<void(ExportBatch&)> write)
    : _write(std::move(write)), _thread([this] { Run(); })
{}

ExportBatchWriter::~ExportBatchWriter()
{
    Stop();
}

void ExportBatchWriter::Hand(ExportBatch batch)
{
    std::unique_lock<std::mutex> lock(_mutex);
    _changed.wait(lock, [this] { return !_waiting && !_writing; });
    _waiting = std::move(batch);
    // Freed here, after the lock, on the thread that allocated it.
    const std::optional<ExportBatch> written = std::exchange(_written, std::nullopt);
    lock.unlock();
    _changed.notify_all();
}

void ExportBatchWriter::Finish()
{
    Stop();
    if (_failure)
        std::rethrow_exception(std::exchange(_failure, nullptr));
}

void ExportBatchWriter::Stop()
{
    if (!_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _finishing = true;
    }
    _changed.notify_all();
    _thread.join();
    _written.reset();
}

void ExportBatchWriter::Run()
{
    for (;;) {
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait(lock, [this] { return _waiting || _finishing; });
        if (!_waiting)
            return;
        ExportBatch batch = std::move(*_waiting);
        _waiting.reset();
        _writing = true;
        lock.unlock();
        // After a failure the later batches are only dropped: the export
        // ends with that failure once the reader hands over no more.
        if (!_failure) {
            try {
                _write(batch);
            } catch (...) {
                _failure = std::current_exception();
            }
        }
        lock.lock();
        _written = std::move(batch);
        _writing = false;
        lock.unlock();
        _changed.notify_all();
    }
}
