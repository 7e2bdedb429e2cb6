// ZipStreamWriter.h
//
// Writes a zip archive front to back into an open file: folder entries,
// deflated entries whose bytes are streamed in (sizes and CRC patched into
// the local header when the entry ends), then the central directory. Zip64
// records are written where a size, an offset or the entry count needs them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class ZipStreamWriter {
public:
    // Where an entry's time comes from: the real clock, unless a test sets
    // one of its own.
    using Clock = std::function<std::time_t()>;

    // out must be positioned at its start and allow seeking back.
    explicit ZipStreamWriter(FILE* out, Clock clock = RealClock) : _out(out), _clock(std::move(clock)) {}
    ZipStreamWriter(const ZipStreamWriter&) = delete;
    ZipStreamWriter& operator=(const ZipStreamWriter&) = delete;

    // A folder entry; name ends with "/".
    std::string AddFolder(const std::string& name);
    // Starts a deflated entry; its compressed bytes follow through
    // WriteEntryBytes, and EndEntry gives its CRC-32 and sizes.
    std::string BeginEntry(const std::string& name);
    std::string WriteEntryBytes(const unsigned char* data, size_t size);
    std::string EndEntry(uint32_t crc, uint64_t size, uint64_t compressedSize);
    // Writes the central directory; the caller then flushes and closes out.
    std::string Finish();

    // Every call after a failure returns that failure.
    const std::string& Status() const { return _status; }

private:
    struct Entry {
        std::string name;
        // The local time of the entry's start in DOS form, (date << 16) | time.
        // Read once and written in both of its headers: readers that check
        // an archive's consistency refuse an entry whose two differ.
        uint32_t dosTime = 0;
        uint64_t offset = 0;
        uint32_t crc = 0;
        uint64_t size = 0;
        uint64_t compressedSize = 0;
        bool folder = false;
    };

    static std::time_t RealClock() { return std::time(nullptr); }
    std::string AddEntry(const std::string& name, bool folder, const char* caller);
    std::string WriteLocalHeader(const Entry& entry);
    std::string Put(const std::string& bytes);
    std::string Fail(const std::string& message);

    FILE* _out;
    Clock _clock;
    uint64_t _offset = 0;
    std::vector<Entry> _entries;
    bool _inEntry = false;
    std::string _status = "ok";
};
