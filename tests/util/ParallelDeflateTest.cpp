// ParallelDeflateTest.cpp
//
// The deflate pool's bound on the work it holds: however many streams feed
// it, only a few more jobs than threads are queued or running at once, so
// the uncompressed text waiting for a thread stays a few megabytes. A stream
// written through its stdio file inflates, by zlib, back to the bytes
// written, at every size about the 1 MiB chunk; a failing sink fails the
// file's close.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <zlib.h>

#include "util/ParallelDeflate.h"

namespace {

TEST(DeflatePool, HoldsAtMostTwoJobsMoreThanThreads)
{
    for (unsigned threads : {1u, 2u, 4u}) {
        std::atomic<int> unfinished{0};
        std::atomic<int> most{0};
        {
            DeflatePool pool(threads);
            for (int i = 0; i < 40; ++i) {
                ++unfinished;
                pool.Run([&unfinished] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    --unfinished;
                });
                // Counted here, the job just queued is one of those the pool holds.
                most = std::max(most.load(), unfinished.load());
            }
        }
        EXPECT_EQ(unfinished.load(), 0) << threads << " threads";
        EXPECT_LE(most.load(), static_cast<int>(threads) + 2) << threads << " threads";
        EXPECT_GE(most.load(), static_cast<int>(threads)) << threads << " threads";
    }
}

// Raw inflate of the whole of compressed; empty when it is not one complete
// deflate stream.
std::string RawInflated(const std::string& compressed)
{
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return "";
    std::string out;
    char buffer[1 << 16];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    z.avail_in = static_cast<uInt>(compressed.size());
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    const bool complete = result == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return complete ? out : "";
}

// Text that compresses, but not to nothing: numbered lines.
std::string NumberedLines(size_t size)
{
    std::string text;
    for (int line = 0; text.size() < size; ++line)
        text += "line " + std::to_string(line * 7919 % 100003) + " of the export text\n";
    text.resize(size);
    return text;
}

TEST(DeflateStream, FileWrittenInflatesToTheSameBytes)
{
    constexpr size_t kMiB = 1 << 20;
    DeflatePool pool(2);
    for (size_t size : {size_t{0}, size_t{1}, kMiB - 1, kMiB, kMiB + 1, 2 * kMiB + kMiB / 2}) {
        const std::string text = NumberedLines(size);
        std::string compressed;
        DeflateStream stream(
            pool,
            [&compressed](const unsigned char* data, size_t length) {
                compressed.append(reinterpret_cast<const char*>(data), length);
                return std::string("ok");
            },
            3);
        FILE* file = stream.OpenFile();
        ASSERT_NE(file, nullptr) << size;
        // Pieces of uneven length, as the record writers give them.
        for (size_t at = 0, piece = 1; at < text.size(); at += piece, piece = piece * 3 % 65521 + 1)
            ASSERT_EQ(std::fwrite(text.data() + at, 1, std::min(piece, text.size() - at), file),
                      std::min(piece, text.size() - at))
                << size;
        EXPECT_EQ(std::fclose(file), 0) << size;
        EXPECT_EQ(stream.Status(), "ok") << size;
        EXPECT_EQ(stream.Size(), size) << size;
        EXPECT_EQ(stream.CompressedSize(), compressed.size()) << size;
        EXPECT_EQ(stream.Crc(), crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(size))) << size;
        EXPECT_TRUE(RawInflated(compressed) == text) << size;
    }
}

// The sink's failure is kept and ends the writing: the file's close fails
// with EIO and the stream names the sink's message.
TEST(DeflateStream, SinkFailureFailsTheFile)
{
    DeflatePool pool(2);
    int calls = 0;
    DeflateStream stream(
        pool,
        [&calls](const unsigned char*, size_t) {
            return ++calls == 1 ? std::string("ok") : std::string("the disk is full");
        },
        3);
    FILE* file = stream.OpenFile();
    ASSERT_NE(file, nullptr);
    const std::string text = NumberedLines(3 << 20);
    std::fwrite(text.data(), 1, text.size(), file);
    errno = 0;
    EXPECT_EQ(std::fclose(file), EOF);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(stream.Status(), "the disk is full");
    EXPECT_GE(calls, 2);
}

// Chunks deflated on several threads meet a sink that fails from a given
// chunk on, each time with a message of its own: the first failure in the
// stream's order is kept, and no chunk after it reaches the sink, whether
// the chunks are drained one by one or several are under way at once.
TEST(DeflateStream, TheFirstSinkFailureIsKeptAndNothingAfterItIsWritten)
{
    const struct {
        const char* name;
        int failFrom;  // the sink call that fails first
        size_t maxPending;
    } cases[] = {
        {"the second chunk, drained one by one", 2, 1},
        {"the third, several under way", 3, 8},
        {"the empty last one, several under way", 5, 8},
    };
    const std::string text = NumberedLines(4 << 20);  // four whole chunks, then the empty last one
    for (const auto& c : cases) {
        DeflatePool pool(4);
        int calls = 0;
        DeflateStream stream(
            pool,
            [&](const unsigned char*, size_t) {
                ++calls;
                return calls < c.failFrom ? std::string("ok") : "chunk " + std::to_string(calls) + " was not kept";
            },
            c.maxPending);
        stream.Write(text.data(), text.size());
        const std::string expected = "chunk " + std::to_string(c.failFrom) + " was not kept";
        EXPECT_EQ(stream.Finish(), expected) << c.name;
        EXPECT_EQ(stream.Status(), expected) << c.name;
        EXPECT_EQ(calls, c.failFrom) << c.name;
    }
}

}  // namespace
