// ExportBatchWriter.cpp
//
// The hand-over of batches between the reading, the filling and the writing
// threads of an export, all under one mutex: a queue of batches to fill, the
// filled ones by their number until the writer reaches it, and for each
// filler (and the handing thread) the written batches it is to free.
#include "export/ExportBatchWriter.h"

#include <utility>

ExportBatchWriter::ExportBatchWriter(std::function<void(ExportBatch&)> write, size_t fillers, Fill fill)
    : _write(std::move(write)), _fill(std::move(fill)), _fillers(_fill ? fillers : 0),
      // Without fillers, the one being written (the reader holds the one it
      // reads). With them, one for each filler and three more, so that
      // fillers and writer go on while a batch that takes longer to fill
      // holds up the ones after it.
      _mostInHand(_fillers == 0 ? 1 : _fillers + 3), _written(_fillers + 1)
{
    _threads.emplace_back([this] { RunWriter(); });
    for (size_t filler = 0; filler < _fillers; ++filler)
        _threads.emplace_back([this, filler] { RunFiller(filler); });
}

ExportBatchWriter::~ExportBatchWriter()
{
    Stop();
}

void ExportBatchWriter::FreeWritten(size_t filler, std::unique_lock<std::mutex>& lock)
{
    if (_written[filler].empty())
        return;
    std::vector<ExportBatch> written = std::exchange(_written[filler], {});
    lock.unlock();
    const size_t freed = written.size();
    written.clear();
    lock.lock();
    _inHand -= freed;
    _changed.notify_all();
}

void ExportBatchWriter::Hand(ExportBatch batch)
{
    std::unique_lock<std::mutex> lock(_mutex);
    const size_t self = _fillers;
    for (;;) {
        FreeWritten(self, lock);
        if (_inHand < _mostInHand)
            break;
        _changed.wait(lock, [&] { return !_written[self].empty() || _inHand < _mostInHand; });
    }
    ++_inHand;
    Handed handed;
    handed.number = _handed++;
    handed.filler = self;
    handed.batch = std::move(batch);
    if (_fillers == 0)
        _toWrite.emplace(handed.number, std::move(handed));
    else
        _toFill.push_back(std::move(handed));
    lock.unlock();
    _changed.notify_all();
}

std::string ExportBatchWriter::Finish()
{
    Stop();
    if (_failure)
        std::rethrow_exception(std::exchange(_failure, nullptr));
    return _fillFailure;
}

void ExportBatchWriter::Stop()
{
    if (_threads.empty())
        return;
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _finishing = true;
    }
    _changed.notify_all();
    for (std::thread& thread : _threads)
        thread.join();
    _threads.clear();
    // The handing thread's last written batch.
    for (std::vector<ExportBatch>& written : _written)
        written.clear();
}

void ExportBatchWriter::RunFiller(size_t filler)
{
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        // A filler stays until the last batch is written, so that it frees
        // every batch it filled.
        const auto allWritten = [this] { return _finishing && _nextToWrite == _handed; };
        _changed.wait(lock, [&] { return !_toFill.empty() || !_written[filler].empty() || allWritten(); });
        FreeWritten(filler, lock);
        if (_toFill.empty()) {
            if (allWritten() && _written[filler].empty())
                return;
            continue;
        }
        Handed handed = std::move(_toFill.front());
        _toFill.pop_front();
        handed.filler = filler;
        // After a failure the later batches are only passed on to be freed.
        const bool fill = _fillFailure == "ok" && !_failure;
        lock.unlock();
        if (fill) {
            try {
                handed.status = _fill(filler, handed.batch);
            } catch (...) {
                // Thrown again by Finish; nothing is written once it is caught.
                const std::lock_guard<std::mutex> guard(_mutex);
                if (!_failure)
                    _failure = std::current_exception();
            }
        }
        lock.lock();
        _toWrite.emplace(handed.number, std::move(handed));
        _changed.notify_all();
    }
}

void ExportBatchWriter::RunWriter()
{
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _changed.wait(lock,
                      [this] { return _toWrite.count(_nextToWrite) != 0 || (_finishing && _nextToWrite == _handed); });
        auto next = _toWrite.find(_nextToWrite);
        if (next == _toWrite.end())
            return;
        Handed handed = std::move(next->second);
        _toWrite.erase(next);
        if (handed.status != "ok" && _fillFailure == "ok")
            _fillFailure = handed.status;
        // After a failure the later batches are only dropped: the export
        // ends with that failure once the reader hands over no more.
        const bool write = _fillFailure == "ok" && !_failure;
        lock.unlock();
        if (write) {
            try {
                _write(handed.batch);
            } catch (...) {
                const std::lock_guard<std::mutex> guard(_mutex);
                _failure = std::current_exception();
            }
        }
        lock.lock();
        _written[handed.filler].push_back(std::move(handed.batch));
        ++_nextToWrite;
        lock.unlock();
        _changed.notify_all();
        lock.lock();
    }
}
