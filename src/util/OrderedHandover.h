// OrderedHandover.h
//
// Batches filled on worker threads and taken by one consumer in the order
// they were numbered, whichever filler finishes first, with a bound on how
// many are alive at once. Each batch goes back to the thread that filled it
// to be freed or filled again: freed on another thread, its memory would go
// back to the filler's allocator arena under that arena's lock, and the two
// threads would wait on each other.
//
// Who owns what, on which thread:
// - The handing thread (Hand, Reused, Close; handed batches only) owns a
//   batch until Hand numbers it, and again once Reused gives it one back.
// - A filler thread, started and joined here, owns a batch while it fills
//   it and once it comes back; it frees or refills it there.
// - The consumer (Take, GiveBack, Stop) owns a batch from Take to GiveBack,
//   and takes one at a time in number order; it gives back every batch it
//   took before the hand-over ends.
// - With no filler thread (asked for none, or none could start) every fill
//   runs on the calling thread: the handed ones in Hand, the numbered ones
//   in Take. Tests use this for a run with no thread at all.
// Everything else (the numbered batches between their owners, the counts,
// the first failure) is under one mutex, with one condition every side waits
// on; no fill and no freeing runs under it.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

template <class Batch>
class OrderedHandover {
public:
    enum class Source {
        // The handing thread hands each batch over with Hand, numbered in
        // that order; a filler completes it. The batches it handed that were
        // never filled come back to it.
        handed,
        // The fillers fill batches 0, 1, 2, ... each into a batch of its own,
        // a new one or one it filled before and got back.
        numbered,
    };
    // Fills batch `number` on filler `filler` (0 to fillers - 1; with no
    // filler thread, 0 on the calling thread): "ok" or the failure that ends
    // the hand-over; an exception is a failure too. A numbered fill sets
    // `last` when no batch follows this one.
    using Fill = std::function<std::string(size_t filler, uint64_t number, Batch& batch, bool& last)>;

    // At most `mostAlive` batches numbered and not yet freed or refilled by
    // their filler; at most `batches` numbered ones. A null fill leaves the
    // handed batches as they are. The fillers start here.
    OrderedHandover(Source source, size_t fillers, size_t mostAlive, Fill fill, uint64_t batches = UINT64_MAX)
        : _source(source), _fill(std::move(fill)), _mostAlive(mostAlive < 1 ? 1 : mostAlive),
          _returned(fillers + 1), _outstanding(fillers + 1), _end(batches)
    {
        try {
            for (size_t filler = 0; filler < fillers; ++filler)
                _threads.emplace_back([this, filler] { RunFiller(filler); });
        } catch (const std::system_error&) {
            // The fillers that did start share out the batches.
        }
        _self = _threads.size();
    }
    // Stops, then waits for the fillers to free what they filled.
    ~OrderedHandover() { End(); }
    OrderedHandover(const OrderedHandover&) = delete;
    OrderedHandover& operator=(const OrderedHandover&) = delete;

    // The filler threads running; 0 when every fill runs on the calling thread.
    size_t Fillers() const { return _self; }
    size_t MostAlive() const { return _mostAlive; }

    // Handing thread: waits while MostAlive are alive, freeing the batches
    // that came back to it to make room (those it may still refill with
    // Reused are kept otherwise), then numbers the batch (and with no filler
    // thread fills it here). False, with the batch freed here, once the
    // consumer has stopped or a failure has ended the hand-over.
    bool Hand(Batch batch)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        for (;;) {
            if (_stopped || _numbered >= _end) {
                FreeReturned(_self, lock);
                lock.unlock();
                batch = Batch();
                return false;
            }
            if (_alive < _mostAlive)
                break;
            if (!FreeReturned(_self, lock))
                _changed.wait(lock);
        }
        ++_alive;
        Slot slot{_numbered++, _self, std::move(batch)};
        if (_self == 0 && _fill) {
            FillAndPut(std::move(slot), lock);
        } else if (_self == 0) {
            Put(std::move(slot), "ok", nullptr, false);
        } else {
            _toFill.push_back(std::move(slot));
            _changed.notify_all();
        }
        return true;
    }
    // Handing thread: a batch that came back to it, to fill again (it is the
    // handing thread's until handed over), or a new one. While MostAlive
    // are alive it waits for one to come back, as Hand would wait for room:
    // a batch filled again costs no allocation.
    Batch Reused()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        std::vector<Batch>& returned = _returned[_self];
        _changed.wait(lock, [&] { return !returned.empty() || _alive < _mostAlive || _stopped || _numbered >= _end; });
        if (returned.empty())
            return Batch();
        Batch batch = std::move(returned.back());
        returned.pop_back();
        --_alive;
        return batch;
    }
    // Handing thread: no batch follows the ones handed.
    void Close()
    {
        const std::lock_guard<std::mutex> guard(_mutex);
        _end = std::min(_end, _numbered);
        _changed.notify_all();
    }

    // Consumer: the next batch in number order. False once the last batch
    // was taken, at the first failed one, or after Stop; the hand-over is
    // then stopped.
    bool Take(Batch& batch)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        for (;;) {
            if (_stopped)
                return false;
            if (_nextToTake == _failedAt || _nextToTake >= _end) {
                StopLocked();
                return false;
            }
            const auto found = _filled.find(_nextToTake);
            if (found != _filled.end()) {
                batch = std::move(found->second.batch);
                _takenFrom.push_back(found->second.filler);
                _filled.erase(found);
                ++_nextToTake;
                return true;
            }
            Slot slot;
            if (_self == 0 && _source == Source::numbered && TakeSlot(_self, slot)) {
                FillAndPut(std::move(slot), lock);
                continue;
            }
            _changed.wait(lock);
        }
    }
    // Consumer: done with the oldest batch it took and has not given back;
    // it goes back to the thread that filled it.
    void GiveBack(Batch batch)
    {
        const std::lock_guard<std::mutex> guard(_mutex);
        const size_t filler = _takenFrom.front();
        _takenFrom.pop_front();
        _returned[filler].push_back(std::move(batch));
        --_outstanding[filler];
        _changed.notify_all();
    }
    // Consumer: it takes no more. The batches filled and not taken go back
    // to their fillers, Hand answers false, no batch is numbered any more.
    void Stop()
    {
        const std::lock_guard<std::mutex> guard(_mutex);
        StopLocked();
    }
    // "ok" or the failure of the first failed batch in number order; a fill
    // that threw throws again here.
    std::string Status()
    {
        const std::lock_guard<std::mutex> guard(_mutex);
        if (_thrown)
            std::rethrow_exception(_thrown);
        return _failure;
    }

    // Stops and joins the fillers, each once every batch it filled has come
    // back and been freed, then frees the calling thread's. The consumer must
    // have given back what it took.
    void End()
    {
        Stop();
        for (std::thread& thread : _threads)
            thread.join();
        _threads.clear();
        std::unique_lock<std::mutex> lock(_mutex);
        FreeReturned(_self, lock);
    }

private:
    struct Slot {
        uint64_t number = 0;
        size_t filler = 0;  // whose thread the batch goes back to
        Batch batch;
    };

    // No batch is left for a filler to fill, nor will one be.
    bool NothingLeftToFill() const { return _toFill.empty() && (_stopped || _numbered >= _end); }

    void RunFiller(size_t filler)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        for (;;) {
            // Handed batches are freed at once, since the handing thread may
            // wait for room; numbered ones are kept to be filled again.
            const bool keep = _source == Source::numbered && !NothingLeftToFill();
            if (!keep && FreeReturned(filler, lock))
                continue;
            Slot slot;
            if (TakeSlot(filler, slot)) {
                FillAndPut(std::move(slot), lock);
                continue;
            }
            // Stays until each batch it filled has come back, to free it.
            if (NothingLeftToFill() && _outstanding[filler] == 0 && _returned[filler].empty())
                return;
            _changed.wait(lock);
        }
    }

    // With the lock held: the next batch for `filler` to fill, if any.
    bool TakeSlot(size_t filler, Slot& slot)
    {
        if (_source == Source::handed) {
            if (_toFill.empty())
                return false;
            slot = std::move(_toFill.front());
            _toFill.pop_front();
            slot.filler = filler;
            return true;
        }
        if (_stopped || _numbered >= _end)
            return false;
        std::vector<Batch>& returned = _returned[filler];
        if (returned.empty() && _alive >= _mostAlive)
            return false;
        if (returned.empty()) {
            ++_alive;
            slot.batch = Batch();
        } else {
            slot.batch = std::move(returned.back());
            returned.pop_back();
        }
        slot.number = _numbered++;
        slot.filler = filler;
        return true;
    }

    // Fills the slot without the lock (not at all once it is past the
    // failure or the end), then puts it where the consumer finds it.
    void FillAndPut(Slot slot, std::unique_lock<std::mutex>& lock)
    {
        const bool fill = _fill && slot.number < _end && slot.number < _failedAt;
        lock.unlock();
        std::string status = "ok";
        std::exception_ptr thrown;
        bool last = false;
        if (fill) {
            try {
                status = _fill(slot.filler, slot.number, slot.batch, last);
            } catch (...) {
                thrown = std::current_exception();
            }
        }
        lock.lock();
        // A handed batch the fill never reached (past a failure or the end)
        // is still the handing thread's, and goes back to it.
        if (!fill && _source == Source::handed)
            slot.filler = _self;
        Put(std::move(slot), status, thrown, last);
    }

    // With the lock held: a filled batch for the consumer, or straight back
    // to its filler when the consumer will never take it.
    void Put(Slot slot, const std::string& status, std::exception_ptr thrown, bool last)
    {
        const bool failed = status != "ok" || thrown;
        if (failed && slot.number < _failedAt) {
            _failedAt = slot.number;
            _failure = status;
            _thrown = thrown;
        }
        if (failed || last)
            _end = std::min(_end, slot.number + 1);
        if (_stopped || slot.number >= _end) {
            _returned[slot.filler].push_back(std::move(slot.batch));
        } else {
            ++_outstanding[slot.filler];
            _filled.emplace(slot.number, std::move(slot));
        }
        _changed.notify_all();
    }

    void StopLocked()
    {
        _stopped = true;
        for (auto& [number, slot] : _filled) {
            _returned[slot.filler].push_back(std::move(slot.batch));
            --_outstanding[slot.filler];
        }
        _filled.clear();
        // Never filled: the handing thread's still.
        for (Slot& slot : _toFill)
            _returned[_self].push_back(std::move(slot.batch));
        _toFill.clear();
        _changed.notify_all();
    }

    // With the lock held: frees the batches that came back to `filler`,
    // without the lock. False when there were none.
    bool FreeReturned(size_t filler, std::unique_lock<std::mutex>& lock)
    {
        if (_returned[filler].empty())
            return false;
        std::vector<Batch> returned = std::exchange(_returned[filler], {});
        lock.unlock();
        const size_t freed = returned.size();
        returned.clear();
        lock.lock();
        _alive -= freed;
        _changed.notify_all();
        return true;
    }

    const Source _source;
    const Fill _fill;
    const size_t _mostAlive;
    size_t _self = 0;  // the calling thread's place in _returned: past the fillers'

    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<Slot> _toFill;          // handed, for a filler to take
    std::map<uint64_t, Slot> _filled;  // by number, until the consumer reaches it
    std::deque<size_t> _takenFrom;     // the filler of each batch the consumer holds, oldest first
    // By filler, the calling thread's last: batches back from the consumer.
    std::vector<std::vector<Batch>> _returned;
    // By filler: batches it filled that are with the consumer or waiting for it.
    std::vector<size_t> _outstanding;
    uint64_t _numbered = 0;
    uint64_t _end;  // no batch from this number on: lowered by Close, a last fill and a failure
    uint64_t _nextToTake = 0;
    uint64_t _failedAt = UINT64_MAX;
    std::string _failure = "ok";
    std::exception_ptr _thrown;
    size_t _alive = 0;
    bool _stopped = false;
    std::vector<std::thread> _threads;  // started last, once the members they use exist
};
