// ZipStreamWriter.h
//
// Writes a zip archive front to back into an open file: folder entries,
// deflated entries whose bytes are streamed in (sizes and CRC patched into
// the local header when the entry ends), then the central directory. Zip64
// records are written where a size, an offset or the entry count needs them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class ZipStreamWriter {
public:
    // out must be positioned at its start and allow seeking back.
    explicit ZipStreamWriter(FILE* out) : _out(out) {}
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
        uint64_t offset = 0;
        uint32_t crc = 0;
        uint64_t size = 0;
        uint64_t compressedSize = 0;
        bool folder = false;
    };

    std::string WriteLocalHeader(const Entry& entry);
    std::string Put(const std::string& bytes);
    std::string Fail(const std::string& message);

    FILE* _out;
    uint64_t _offset = 0;
    std::vector<Entry> _entries;
    bool _inEntry = false;
    std::string _status = "ok";
};
