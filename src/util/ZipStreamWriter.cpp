// ZipStreamWriter.cpp
//
// The zip records (APPNOTE 4.3): local headers, the central directory and
// its end records, little-endian, with zip64 fields only where needed. Each
// deflated entry's local header reserves 20 bytes of extra field, written as
// padding that readers skip, or as the zip64 sizes when the entry outgrew
// 32 bits, so no entry needs a data descriptor.
#include "util/ZipStreamWriter.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "util/TextEncodings.h"

namespace {

constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr uint32_t kEndOfCentral = 0x06054b50;
constexpr uint32_t kZip64EndOfCentral = 0x06064b50;
constexpr uint32_t kZip64Locator = 0x07064b50;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint16_t kPaddingExtraId = 0xd935;  // the id used for alignment padding, ignored by readers
constexpr uint16_t kReservedExtraData = 16;
constexpr uint32_t kMax32 = 0xffffffffu;
constexpr uint16_t kMax16 = 0xffff;
constexpr uint16_t kDeflated = 8;
constexpr uint16_t kMaximumCompressionFlag = 0x0002;
constexpr uint16_t kUtf8NameFlag = 0x0800;
constexpr uint16_t kVersionPlain = 20;
constexpr uint16_t kVersionZip64 = 45;
constexpr uint16_t kMadeByUnix = 3 << 8;

// Appends the low 16 bits of value, least significant byte first; every multi-byte zip field is
// built from this, so Add32 and Add64 are just two calls each, low half first.
void Add16(std::string& out, uint32_t value)
{
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

void Add32(std::string& out, uint32_t value)
{
    Add16(out, value & 0xffff);
    Add16(out, value >> 16);
}

void Add64(std::string& out, uint64_t value)
{
    Add32(out, static_cast<uint32_t>(value & kMax32));
    Add32(out, static_cast<uint32_t>(value >> 32));
}

// Fields that cannot hold the value get the all-ones marker, which tells readers to look in the
// zip64 extra field; for example, 5,000,000,000 becomes 0xffffffff. A value of exactly 0xffffffff
// also becomes the marker, because NeedsZip64 and Finish use the same >= test and so give it a
// zip64 field too.
uint32_t Clamp32(uint64_t value)
{
    return value >= kMax32 ? kMax32 : static_cast<uint32_t>(value);
}

// The local date and time of when in DOS form, as (date << 16) | time; DOS
// keeps seconds in 2-second steps.
uint32_t DosTime(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    // The year counts from 1980, and the month is 1-based. For example, 14:30:45 packs into the
    // time half as (14 << 11) | (30 << 5) | 22 = 29654; the odd second is lost.
    const uint32_t date = static_cast<uint32_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    const uint32_t time = static_cast<uint32_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    return (date << 16) | time;
}

// The UTF-8 flag for a name beyond ASCII, only where readers will take it as
// UTF-8: libzip refuses the whole archive when a flagged name is not
// well-formed or holds a control character other than tab and line breaks.
// Such a name goes unflagged and is read as the old DOS code page, garbled
// but readable.
uint16_t NameFlags(const std::string& name)
{
    bool beyondAscii = false;
    for (unsigned char c : name) {
        // Any control character other than tab, CR or LF drops the flag at once, even when the
        // rest of the name is well-formed UTF-8. A pure ASCII name also gets 0, since it reads the
        // same under both encodings.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return 0;
        beyondAscii |= c >= 0x80;
    }
    return beyondAscii && StringIsWellFormedUtf8(name) ? kUtf8NameFlag : 0;
}

bool NeedsZip64(uint64_t size, uint64_t compressedSize)
{
    return size >= kMax32 || compressedSize >= kMax32;
}

}  // namespace

// The first failure sticks: later calls keep the first message, and every write method returns it
// without touching the file again.
std::string ZipStreamWriter::Fail(const std::string& message)
{
    if (_status == "ok")
        _status = message;
    return _status;
}

std::string ZipStreamWriter::Put(const std::string& bytes)
{
    if (_status != "ok")
        return _status;
    // _offset counts only bytes that reached the stream, so entry offsets and the directory start
    // stay true to the file.
    if (std::fwrite(bytes.data(), 1, bytes.size(), _out) != bytes.size())
        return Fail(std::string("ZipStreamWriter could not write the archive: ") + std::strerror(errno));
    _offset += bytes.size();
    return "ok";
}

// The local header goes out with zero CRC and sizes, and version 20. For a file entry it ends with
// a 20-byte padding extra field, which EndEntry overwrites in place, so the data can follow at
// once without knowing its size. A folder gets no extra field, no compression method and is never
// patched.
std::string ZipStreamWriter::WriteLocalHeader(const Entry& entry)
{
    std::string header;
    Add32(header, kLocalHeader);
    Add16(header, kVersionPlain);
    Add16(header, NameFlags(entry.name) | (entry.folder ? 0 : kMaximumCompressionFlag));
    Add16(header, entry.folder ? 0 : kDeflated);
    Add16(header, entry.dosTime & 0xffff);
    Add16(header, entry.dosTime >> 16);
    Add32(header, 0);  // CRC and sizes: patched when the entry ends
    Add32(header, 0);
    Add32(header, 0);
    Add16(header, static_cast<uint32_t>(entry.name.size()));
    Add16(header, entry.folder ? 0 : 4 + kReservedExtraData);
    header += entry.name;
    if (!entry.folder) {
        Add16(header, kPaddingExtraId);
        Add16(header, kReservedExtraData);
        header.append(kReservedExtraData, '\0');
    }
    return Put(header);
}

std::string ZipStreamWriter::AddEntry(const std::string& name, bool folder, const char* caller)
{
    if (_inEntry)
        return Fail(std::string("ZipStreamWriter::") + caller + "() an entry is still open");
    // The name length is a 16-bit field in both headers, so 65535 bytes or more cannot be stored.
    if (name.size() >= kMax16)
        return Fail(std::string("ZipStreamWriter::") + caller + "() the name is too long: " + name);
    Entry entry;
    entry.name = name;
    // The entry's offset is taken before its header is written, so it points at the local header
    // signature that EndEntry and the central directory refer to.
    entry.dosTime = DosTime(_clock());
    entry.offset = _offset;
    entry.folder = folder;
    _entries.push_back(entry);
    // A folder has no data and needs no EndEntry, so only a file entry leaves the writer open.
    _inEntry = !folder;
    return WriteLocalHeader(entry);
}

std::string ZipStreamWriter::AddFolder(const std::string& name)
{
    return AddEntry(name, true, "AddFolder");
}

std::string ZipStreamWriter::BeginEntry(const std::string& name)
{
    return AddEntry(name, false, "BeginEntry");
}

// The bytes are written as given: the caller supplies already deflated data and reports its CRC
// and both sizes to EndEntry.
std::string ZipStreamWriter::WriteEntryBytes(const unsigned char* data, size_t size)
{
    if (_status != "ok")
        return _status;
    if (std::fwrite(data, 1, size, _out) != size)
        return Fail(std::string("ZipStreamWriter could not write the archive: ") + std::strerror(errno));
    _offset += size;
    return "ok";
}

std::string ZipStreamWriter::EndEntry(uint32_t crc, uint64_t size, uint64_t compressedSize)
{
    if (!_inEntry)
        return Fail("ZipStreamWriter::EndEntry() no entry is open");
    // The entry is closed before the status check, so a writer that has already failed does not
    // also report an open entry.
    _inEntry = false;
    if (_status != "ok")
        return _status;
    Entry& entry = _entries.back();
    entry.crc = crc;
    entry.size = size;
    entry.compressedSize = compressedSize;
    // Three patches go into the local header: the version needed (45 when zip64 is used), the CRC
    // and sizes at byte 14, and the reserved extra field right after the name. For a zip64 entry
    // the 16 reserved bytes hold the 8-byte size and compressed size, and the 32-bit fields hold
    // the marker.
    const bool zip64 = NeedsZip64(size, compressedSize);
    std::string version;
    Add16(version, zip64 ? kVersionZip64 : kVersionPlain);
    std::string fields;
    Add32(fields, crc);
    Add32(fields, zip64 ? kMax32 : static_cast<uint32_t>(compressedSize));
    Add32(fields, zip64 ? kMax32 : static_cast<uint32_t>(size));
    std::string extra;
    Add16(extra, zip64 ? kZip64ExtraId : kPaddingExtraId);
    Add16(extra, kReservedExtraData);
    if (zip64) {
        Add64(extra, size);
        Add64(extra, compressedSize);
    } else {
        extra.append(kReservedExtraData, '\0');
    }
    const struct {
        uint64_t at;
        const std::string& bytes;
    } patches[] = {{entry.offset + 4, version}, {entry.offset + 14, fields}, {entry.offset + 30 + entry.name.size(), extra}};
    for (const auto& patch : patches) {
        if (fseeko(_out, static_cast<off_t>(patch.at), SEEK_SET) != 0 ||
            std::fwrite(patch.bytes.data(), 1, patch.bytes.size(), _out) != patch.bytes.size())
            return Fail(std::string("ZipStreamWriter could not complete an entry's header: ") + std::strerror(errno));
    }
    // Seeking back to _offset after the patches makes the next header or data append at the end
    // instead of overwriting the patched area.
    if (fseeko(_out, static_cast<off_t>(_offset), SEEK_SET) != 0)
        return Fail(std::string("ZipStreamWriter could not return to the archive's end: ") + std::strerror(errno));
    return "ok";
}

std::string ZipStreamWriter::Finish()
{
    if (_inEntry)
        return Fail("ZipStreamWriter::Finish() an entry is still open");
    const uint64_t directoryStart = _offset;
    // Each central record's zip64 field lists only the values that overflowed, in the order size,
    // compressed size, local header offset, which is how readers expect to find them.
    for (const Entry& entry : _entries) {
        std::string zip64;
        if (entry.size >= kMax32)
            Add64(zip64, entry.size);
        if (entry.compressedSize >= kMax32)
            Add64(zip64, entry.compressedSize);
        if (entry.offset >= kMax32)
            Add64(zip64, entry.offset);
        std::string extra;
        if (!zip64.empty()) {
            Add16(extra, kZip64ExtraId);
            Add16(extra, static_cast<uint32_t>(zip64.size()));
            extra += zip64;
        }
        const uint16_t version = zip64.empty() ? kVersionPlain : kVersionZip64;
        std::string header;
        Add32(header, kCentralHeader);
        Add16(header, kMadeByUnix | version);
        Add16(header, version);
        Add16(header, NameFlags(entry.name) | (entry.folder ? 0 : kMaximumCompressionFlag));
        Add16(header, entry.folder ? 0 : kDeflated);
        Add16(header, entry.dosTime & 0xffff);
        Add16(header, entry.dosTime >> 16);
        Add32(header, entry.crc);
        Add32(header, Clamp32(entry.compressedSize));
        Add32(header, Clamp32(entry.size));
        Add16(header, static_cast<uint32_t>(entry.name.size()));
        Add16(header, static_cast<uint32_t>(extra.size()));
        Add16(header, 0);  // comment
        Add16(header, 0);  // disk
        Add16(header, 0);  // internal attributes
        // The Unix mode is stored in the high 16 bits: 040755 for a folder, which also sets the
        // DOS folder bit 0x10, and 0100644 for a file.
        Add32(header, entry.folder ? ((040755u << 16) | 0x10) : (0100644u << 16));
        Add32(header, Clamp32(entry.offset));
        header += entry.name;
        header += extra;
        if (Put(header) != "ok")
            return _status;
    }
    const uint64_t directorySize = _offset - directoryStart;
    const uint64_t count = _entries.size();
    std::string end;
    // The zip64 end record and its locator are written only when the entry count reaches 65535 or
    // the directory's start or size no longer fits in 32 bits. The classic end record after them
    // then carries the 0xffff and 0xffffffff markers.
    if (count >= kMax16 || directoryStart >= kMax32 || directorySize >= kMax32) {
        const uint64_t zip64End = _offset;
        Add32(end, kZip64EndOfCentral);
        Add64(end, 44);
        Add16(end, kMadeByUnix | kVersionZip64);
        Add16(end, kVersionZip64);
        Add32(end, 0);
        Add32(end, 0);
        Add64(end, count);
        Add64(end, count);
        Add64(end, directorySize);
        Add64(end, directoryStart);
        Add32(end, kZip64Locator);
        Add32(end, 0);
        // The locator points back at the zip64 end record, whose offset was saved before the
        // record was built.
        Add64(end, zip64End);
        Add32(end, 1);
    }
    Add32(end, kEndOfCentral);
    Add16(end, 0);
    Add16(end, 0);
    Add16(end, count >= kMax16 ? kMax16 : static_cast<uint32_t>(count));
    Add16(end, count >= kMax16 ? kMax16 : static_cast<uint32_t>(count));
    Add32(end, Clamp32(directorySize));
    Add32(end, Clamp32(directoryStart));
    Add16(end, 0);
    return Put(end);
}
