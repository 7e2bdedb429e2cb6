// zip_stream_writer.cpp
//
// Fuzz target for the export's archive: entries deflated by DeflateStream on
// a DeflatePool into a ZipStreamWriter over a temporary file, as
// ExportArchive writes them, then read back by libzip with ZIP_CHECKCONS,
// which also holds every local header against the central directory. Every
// entry must come back in order, under its name and with its bytes, and each
// stream's CRC-32 and sizes must be those of what went in and came out.
//
// The input: an options byte (one or three deflate threads, one to four
// chunks in hand), then entries until the input ends. An entry is a kind
// byte (folder; written through the stream's FILE* or by Write; deflated
// into memory first and copied in after, as the export does with the entries
// written beside the first; a pattern repeated or mixed with noise; the size
// of the writes), a name (a length byte and its bytes) and, for a file, a
// size (three bytes: up to 64 KiB, or 1 or 2 MiB plus or minus up to 64 KiB,
// which reaches both sides of the deflate's 1 MiB chunks) and a pattern (a
// length byte and its bytes) that fills it.
// Libraries: util

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <zip.h>
#include <zlib.h>

#include "util/FileHandle.h"
#include "util/ParallelDeflate.h"
#include "util/ZipStreamWriter.h"
#include "FuzzSupport.h"

namespace {

constexpr size_t kMiB = 1 << 20;
// The entries' bytes together; the total keeps one run short.
constexpr size_t kMaxTotalBytes = 3 * kMiB;
const size_t kWriteSizes[] = {1, 3, 64, 1000, 4096, 32767, 32768, 65536, kMiB - 1, kMiB, kMiB + 1, 3 * kMiB};

enum EntryKind : uint8_t {
    kFolder = 1,
    kThroughFile = 2,
    kSpilled = 4,
    kNoise = 8,
};

struct Entry {
    std::string name;
    bool folder = false;
    uint8_t kind = 0;
    std::string bytes;
    size_t writeSize = 1;
};

class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : _data(data), _size(size) {}
    bool AtEnd() const { return _at >= _size; }
    uint8_t Byte() { return _at < _size ? _data[_at++] : 0; }
    std::string Bytes(size_t count)
    {
        count = std::min(count, _size - _at);
        std::string bytes(reinterpret_cast<const char*>(_data + _at), count);
        _at += count;
        return bytes;
    }

private:
    const uint8_t* _data;
    size_t _size;
    size_t _at = 0;
};

// Unique names whatever the input: "<index>-" and the input's bytes, any of
// them but NUL, which ends a name where libzip hands it back. Names that are
// not well-formed UTF-8 or hold control characters must leave the archive
// readable too: attachment names come from the user's disk.
std::string EntryName(size_t index, std::string raw, bool folder)
{
    raw.erase(std::remove(raw.begin(), raw.end(), '\0'), raw.end());
    return std::to_string(index) + "-" + raw + (folder ? "/" : "");
}

std::string EntryBytes(InputReader& input, uint8_t kind)
{
    const uint8_t scale = input.Byte();
    const size_t offset = (size_t(input.Byte()) << 8) | input.Byte();
    // One entry in four is large: each costs a maximum-level deflate of a megabyte or two.
    const size_t base = (scale & 3) == 3 ? (1 + ((scale >> 2) & 1)) * kMiB : 0;
    const size_t size = (scale & 0x80) ? base - std::min(base, offset) : base + offset;
    std::string pattern = input.Bytes(input.Byte());
    if (pattern.empty())
        pattern = "x";
    std::string bytes(size, '\0');
    uint32_t noise = 2463534242u ^ static_cast<uint32_t>(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = pattern[i % pattern.size()];
        if (kind & kNoise) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            bytes[i] = static_cast<char>(bytes[i] ^ noise);
        }
    }
    return bytes;
}

std::vector<Entry> ReadEntries(InputReader& input)
{
    std::vector<Entry> entries;
    size_t total = 0;
    while (!input.AtEnd() && total < kMaxTotalBytes) {
        Entry entry;
        entry.kind = input.Byte();
        entry.folder = (entry.kind & kFolder) != 0;
        entry.name = EntryName(entries.size(), input.Bytes(input.Byte()), entry.folder);
        if (!entry.folder) {
            entry.bytes = EntryBytes(input, entry.kind);
            // At most 64 Ki writes, however small the size drawn.
            entry.writeSize = std::max(kWriteSizes[(entry.kind >> 4) % std::size(kWriteSizes)],
                                       entry.bytes.size() >> 16);
            total += entry.bytes.size();
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

void WriteBytes(DeflateStream& stream, const Entry& entry)
{
    const bool throughFile = (entry.kind & kThroughFile) != 0;
    FILE* file = throughFile ? stream.OpenFile() : nullptr;
    Check(!throughFile || file != nullptr, "DeflateStream::OpenFile gives a stream");
    for (size_t at = 0; at < entry.bytes.size(); at += entry.writeSize) {
        const size_t size = std::min(entry.writeSize, entry.bytes.size() - at);
        if (file)
            Check(std::fwrite(entry.bytes.data() + at, 1, size, file) == size, "fwrite into the deflate stream");
        else
            Check(stream.Write(entry.bytes.data() + at, size) == "ok", "DeflateStream::Write");
    }
    if (file)
        Check(std::fclose(file) == 0, "fclose ends the deflate stream");
    else
        Check(stream.Finish() == "ok", "DeflateStream::Finish");
}

void CheckStream(const DeflateStream& stream, const Entry& entry, uint64_t compressedBytes)
{
    const auto* bytes = reinterpret_cast<const Bytef*>(entry.bytes.data());
    const uint32_t crc = static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes, static_cast<uInt>(entry.bytes.size())));
    Check(stream.Crc() == crc, "the stream's CRC-32 is that of its bytes");
    Check(stream.Size() == entry.bytes.size(), "the stream's size is that of its bytes");
    Check(stream.CompressedSize() == compressedBytes, "the stream's compressed size is what its sink got");
}

void AddEntry(ZipStreamWriter& zip, DeflatePool& pool, size_t pending, const Entry& entry)
{
    if (entry.folder) {
        Check(zip.AddFolder(entry.name) == "ok", "ZipStreamWriter::AddFolder");
        return;
    }
    uint64_t compressedBytes = 0;
    if (entry.kind & kSpilled) {
        std::string spill;
        DeflateStream stream(
            pool,
            [&](const unsigned char* data, size_t size) {
                spill.append(reinterpret_cast<const char*>(data), size);
                compressedBytes += size;
                return std::string("ok");
            },
            pending);
        WriteBytes(stream, entry);
        CheckStream(stream, entry, compressedBytes);
        Check(zip.BeginEntry(entry.name) == "ok", "ZipStreamWriter::BeginEntry");
        for (size_t at = 0; at < spill.size(); at += entry.writeSize) {
            const size_t size = std::min(entry.writeSize, spill.size() - at);
            Check(zip.WriteEntryBytes(reinterpret_cast<const unsigned char*>(spill.data()) + at, size) == "ok",
                  "ZipStreamWriter::WriteEntryBytes");
        }
        Check(zip.EndEntry(stream.Crc(), stream.Size(), stream.CompressedSize()) == "ok", "ZipStreamWriter::EndEntry");
        return;
    }
    Check(zip.BeginEntry(entry.name) == "ok", "ZipStreamWriter::BeginEntry");
    DeflateStream stream(
        pool,
        [&](const unsigned char* data, size_t size) {
            compressedBytes += size;
            return zip.WriteEntryBytes(data, size);
        },
        pending);
    WriteBytes(stream, entry);
    CheckStream(stream, entry, compressedBytes);
    Check(zip.EndEntry(stream.Crc(), stream.Size(), stream.CompressedSize()) == "ok", "ZipStreamWriter::EndEntry");
}

std::string ReadWhole(FILE* file)
{
    std::string bytes;
    Check(std::fflush(file) == 0 && std::fseek(file, 0, SEEK_SET) == 0, "the archive can be read back");
    char block[1 << 16];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.append(block, got);
    Check(!std::ferror(file), "the archive can be read back");
    return bytes;
}

struct ZipDiscarder {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Opens the archive with libzip's consistency checks; stops the run with
// libzip's reason when it refuses.
std::unique_ptr<zip_t, ZipDiscarder> OpenChecked(const std::string& archive)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!zip) {
        std::fprintf(stderr, "libzip: %s\n", zip_error_strerror(&error));
        if (source)
            zip_source_free(source);  // the archive owns it only once opened
    }
    zip_error_fini(&error);
    Check(zip != nullptr, "libzip opens the archive with ZIP_CHECKCONS");
    return std::unique_ptr<zip_t, ZipDiscarder>(zip);
}

void CheckReadBack(const std::string& archive, const std::vector<Entry>& entries)
{
    auto zip = OpenChecked(archive);
    Check(zip_get_num_entries(zip.get(), 0) == static_cast<zip_int64_t>(entries.size()), "every entry listed");
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        const char* name = zip_get_name(zip.get(), i, ZIP_FL_ENC_RAW);
        Check(name != nullptr && entry.name == name, "entries in order under their names");
        zip_stat_t stat;
        zip_stat_init(&stat);
        Check(zip_stat_index(zip.get(), i, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE), "zip_stat_index");
        Check(stat.size == entry.bytes.size(), "the entry's size");
        std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(zip.get(), i, 0));
        Check(file != nullptr, "zip_fopen_index");
        std::string bytes;
        char block[1 << 16];
        zip_int64_t got;
        // libzip checks the CRC-32 when the last byte is read: a mismatch is a read error.
        while ((got = zip_fread(file.get(), block, sizeof block)) > 0)
            bytes.append(block, static_cast<size_t>(got));
        Check(got == 0, "the entry reads to its end with a matching CRC-32");
        Check(bytes == entry.bytes, "the entry's bytes come back");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Pools live as long as the process, as an export's lives as long as the export.
    static DeflatePool oneThread(1);
    static DeflatePool threeThreads(3);

    InputReader input(data, size);
    const uint8_t options = input.Byte();
    DeflatePool& pool = (options & 1) ? threeThreads : oneThread;
    const size_t pending = 1 + ((options >> 1) & 3);
    const std::vector<Entry> entries = ReadEntries(input);

    FileHandle file(std::tmpfile());
    Check(file != nullptr, "a temporary file for the archive");
    ZipStreamWriter zip(file.get());
    for (const Entry& entry : entries)
        AddEntry(zip, pool, pending, entry);
    Check(zip.Finish() == "ok", "ZipStreamWriter::Finish");
    CheckReadBack(ReadWhole(file.get()), entries);
    return 0;
}
