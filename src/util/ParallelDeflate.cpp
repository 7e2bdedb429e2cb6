// ParallelDeflate.cpp
//
// The chunked deflate of ParallelDeflate.h with zlib: the pool's threads,
// the compression of one chunk, and the ordered hand-over of the chunks of a
// stream to its sink.
#include "util/ParallelDeflate.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include <zlib.h>

#include "util/Utilities_linux.h"

namespace {

constexpr size_t kChunkSize = 1 << 20;
constexpr size_t kDictionarySize = 32 * 1024;
constexpr unsigned kMaxThreads = 8;

// Compresses one chunk as raw deflate (negative window bits, so no zlib header or trailer), primed
// with the previous chunk's tail, and reports failures in status.
DeflatedChunk DeflateChunk(const std::vector<unsigned char>& input, const std::vector<unsigned char>& dictionary,
                           bool last)
{
    DeflatedChunk chunk;
    chunk.inputSize = input.size();
    // The chunk's CRC covers its own input only; Drain joins it to the stream's CRC.
    chunk.crc = static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), input.data(), static_cast<uInt>(input.size())));
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        chunk.status = "DeflateChunk() could not start zlib";
        return chunk;
    }
    // From here deflateEnd runs on every return; the deleter only ends zlib's state, because z
    // itself lives on the stack.
    std::unique_ptr<z_stream, int (*)(z_stream*)> owner(&z, deflateEnd);
    if (!dictionary.empty() &&
        deflateSetDictionary(&z, dictionary.data(), static_cast<uInt>(dictionary.size())) != Z_OK) {
        chunk.status = "DeflateChunk() could not set the dictionary";
        return chunk;
    }
    // The output goes to the thread's scratch buffer and is then copied at its
    // own size: text shrinks about twentyfold, and a chunk waiting to be
    // written should not hold a whole megabyte.
    thread_local std::vector<unsigned char> scratch;
    // This is only a first size: the loop below doubles the buffer whenever the flush is not
    // complete, so a short bound costs a reallocation, not lost output.
    const size_t bound = deflateBound(&z, static_cast<uLong>(input.size())) + 64;
    if (scratch.size() < bound)
        scratch.resize(bound);
    z.next_in = const_cast<Bytef*>(input.data());
    z.avail_in = static_cast<uInt>(input.size());
    // A sync flush ends the chunk on a byte boundary without a final block, so the next chunk's
    // bytes can follow it; only the last chunk sets the final block.
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    size_t produced = 0;
    for (;;) {
        // Recomputed on each pass because doubling the buffer may move it; produced keeps the
        // output already written.
        z.next_out = scratch.data() + produced;
        z.avail_out = static_cast<uInt>(scratch.size() - produced);
        const int result = deflate(&z, flush);
        produced = scratch.size() - z.avail_out;
        if (result == Z_STREAM_ERROR) {
            chunk.status = "DeflateChunk() zlib failed";
            return chunk;
        }
        // A flush is complete when deflate left output space unused.
        if (last ? result == Z_STREAM_END : (z.avail_in == 0 && z.avail_out > 0))
            break;
        scratch.resize(scratch.size() * 2);
    }
    chunk.bytes.assign(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(produced));
    return chunk;
}

ssize_t CookieWrite(void* cookie, const char* data, size_t size)
{
    // Any status other than "ok" becomes EIO for stdio; the message itself stays in Status().
    if (static_cast<DeflateStream*>(cookie)->Write(data, size) != "ok") {
        errno = EIO;
        return -1;
    }
    return static_cast<ssize_t>(size);
}

int CookieClose(void* cookie)
{
    if (static_cast<DeflateStream*>(cookie)->Finish() != "ok") {
        errno = EIO;
        return -1;
    }
    return 0;
}

}  // namespace

// With 0 threads and, say, 4 processors, this gives 4 threads and at most 6 jobs queued or
// running.
DeflatePool::DeflatePool(unsigned threads)
{
    if (threads == 0)
        threads = std::min(ProcessorsAvailable(), kMaxThreads);
    // Two more than the threads, so that a thread that finishes a chunk
    // finds the next one already waiting.
    _maxJobs = threads + 2;
    for (unsigned i = 0; i < threads; ++i)
        _threads.emplace_back([this] { Work(); });
}

// Work returns only once the queue is empty, so setting _stopping lets the queued jobs finish
// before the joins.
DeflatePool::~DeflatePool()
{
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    for (std::thread& thread : _threads)
        thread.join();
}

void DeflatePool::Run(std::function<void()> job)
{
    {
        std::unique_lock<std::mutex> lock(_mutex);
        // The count includes running jobs, so a caller blocks here until a worker finishes one;
        // this is what holds Write back.
        _jobDone.wait(lock, [this] { return _unfinishedJobs < _maxJobs; });
        ++_unfinishedJobs;
        _jobs.push_back(std::move(job));
    }
    _wake.notify_one();
}

void DeflatePool::Work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            if (_jobs.empty())
                return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        job();
        // The job owns its chunk's input: it is freed before the place is given back.
        job = nullptr;
        {
            std::lock_guard<std::mutex> guard(_mutex);
            --_unfinishedJobs;
        }
        _jobDone.notify_all();
    }
}

// maxPending is raised to at least 1: with 0, Drain(_maxPending - 1) would get SIZE_MAX and never
// wait.
DeflateStream::DeflateStream(DeflatePool& pool, Sink sink, size_t maxPending)
    : _pool(pool), _sink(std::move(sink)), _maxPending(std::max<size_t>(maxPending, 1))
{
    _chunk.reserve(kChunkSize);
}

std::string DeflateStream::Write(const void* data, size_t size)
{
    if (_finished)
        return _status == "ok" ? "DeflateStream::Write() the stream is finished" : _status;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    while (size > 0 && _status == "ok") {
        // For example, 2.5 MiB written into an empty chunk submits two full chunks and leaves 0.5
        // MiB in _chunk.
        const size_t take = std::min(size, kChunkSize - _chunk.size());
        _chunk.insert(_chunk.end(), bytes, bytes + take);
        bytes += take;
        size -= take;
        if (_chunk.size() == kChunkSize)
            SubmitChunk(false);
    }
    return _status;
}

std::string DeflateStream::Finish()
{
    if (_finished)
        return _status;
    _finished = true;
    // The last chunk may be empty, and Z_FINISH still writes the final block; after a failure, no
    // final chunk is made, but Drain(0) still collects those already submitted.
    if (_status == "ok")
        SubmitChunk(true);
    Drain(0);
    return _status;
}

void DeflateStream::SubmitChunk(bool last)
{
    auto input = std::make_shared<std::vector<unsigned char>>(std::move(_chunk));
    auto dictionary = std::make_shared<std::vector<unsigned char>>(std::move(_dictionary));
    const size_t keep = std::min(kDictionarySize, input->size());
    // The next dictionary is this chunk's last 32 KiB, or all of it when the chunk is shorter.
    _dictionary.assign(input->end() - static_cast<std::ptrdiff_t>(keep), input->end());
    _chunk = std::vector<unsigned char>();
    if (!last)
        _chunk.reserve(kChunkSize);
    // packaged_task can only be moved, and std::function needs a copyable callable, hence the
    // shared pointer.
    auto task = std::make_shared<std::packaged_task<DeflatedChunk()>>(
        [input, dictionary, last] { return DeflateChunk(*input, *dictionary, last); });
    // The future is queued before the job runs, so _pending keeps the chunks' order whatever order
    // the workers finish in.
    _pending.push_back(task->get_future());
    _pool.Run([task] { (*task)(); });
    // With maxPending 3, keep is 2: once three chunks are outstanding, the oldest is waited for.
    Drain(_maxPending - 1);
}

void DeflateStream::Drain(size_t keep)
{
    while (!_pending.empty()) {
        const bool ready = _pending.front().wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        if (!ready && _pending.size() <= keep)
            return;
        DeflatedChunk chunk = _pending.front().get();
        _pending.pop_front();
        if (_status != "ok")
            continue;
        if (chunk.status != "ok") {
            _status = chunk.status;
            continue;
        }
        // _crc starts at 0, the CRC of no bytes, so combining it with the first chunk gives that
        // chunk's CRC.
        _crc = static_cast<uint32_t>(crc32_combine(_crc, chunk.crc, static_cast<z_off_t>(chunk.inputSize)));
        _size += chunk.inputSize;
        _compressedSize += chunk.bytes.size();
        const std::string written = _sink(chunk.bytes.data(), chunk.bytes.size());
        if (written != "ok")
            _status = written;
    }
}

FILE* DeflateStream::OpenFile()
{
    cookie_io_functions_t functions{};
    functions.write = CookieWrite;
    functions.close = CookieClose;
    return fopencookie(this, "w", functions);
}
