// ParallelDeflate.h
//
// Raw deflate of one stream at the maximum level on several threads. The
// stream is cut into 1 MiB chunks; each is compressed on its own with the
// previous 32 KiB as its dictionary and ends with a sync flush (the last with
// the final block), so the chunks' outputs joined in order are one deflate
// stream, within a fraction of a percent of a single-threaded one. The CRC-32
// of the stream is joined from the chunks' with crc32_combine.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The worker threads shared by every stream of one export. A few more jobs
// than threads may be queued or running at once, whichever streams they come
// from, which bounds the uncompressed text held to about ten megabytes.
class DeflatePool {
public:
    // threads 0: as many as the processors the process may run on, at most 8.
    explicit DeflatePool(unsigned threads = 0);
    // Finishes the queued chunks, then joins the threads.
    ~DeflatePool();
    DeflatePool(const DeflatePool&) = delete;
    DeflatePool& operator=(const DeflatePool&) = delete;

    unsigned Threads() const { return static_cast<unsigned>(_threads.size()); }
    // Queues the job; waits while the most jobs allowed are unfinished. A job
    // is finished, and what it owns freed, before its place is given back.
    void Run(std::function<void()> job);

private:
    void Work();

    std::vector<std::thread> _threads;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _jobDone;
    std::deque<std::function<void()>> _jobs;
    size_t _unfinishedJobs = 0;
    size_t _maxJobs = 1;
    bool _stopping = false;
};

// One compressed chunk: its deflate bytes and the CRC-32 and size of its input.
struct DeflatedChunk {
    std::vector<unsigned char> bytes;
    uint32_t crc = 0;
    size_t inputSize = 0;
    std::string status = "ok";
};

// One stream being compressed: Write takes its bytes, finished chunks go to
// the sink in order, Finish compresses the rest and ends the stream. At most
// maxPending chunks of the stream are queued, compressed or waiting for the
// sink at any time; the pool bounds the uncompressed ones.
class DeflateStream {
public:
    using Sink = std::function<std::string(const unsigned char* data, size_t size)>;

    DeflateStream(DeflatePool& pool, Sink sink, size_t maxPending);
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    // "ok", or the first failure of a chunk or of the sink (then kept).
    std::string Write(const void* data, size_t size);
    // Compresses what is left, ends the stream and waits for every chunk; "ok"
    // or the first failure. Later calls return the same.
    std::string Finish();

    // "ok" or the first failure so far.
    const std::string& Status() const { return _status; }
    uint32_t Crc() const { return _crc; }
    uint64_t Size() const { return _size; }
    uint64_t CompressedSize() const { return _compressedSize; }

    // A write-only stdio stream whose bytes go to Write and whose fclose
    // calls Finish (a failure makes fclose fail); null when none could be
    // made. The DeflateStream must outlive it.
    FILE* OpenFile();

private:
    void SubmitChunk(bool last);
    // Hands finished chunks to the sink in order; waits for the oldest while
    // more than keep are outstanding.
    void Drain(size_t keep);

    DeflatePool& _pool;
    Sink _sink;
    size_t _maxPending;
    std::vector<unsigned char> _chunk;
    std::vector<unsigned char> _dictionary;
    std::deque<std::future<DeflatedChunk>> _pending;
    uint32_t _crc = 0;
    uint64_t _size = 0;
    uint64_t _compressedSize = 0;
    bool _finished = false;
    std::string _status = "ok";
};
