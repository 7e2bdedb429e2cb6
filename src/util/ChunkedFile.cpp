// ChunkedFile.cpp
//
// Line reading through one fixed buffer, with the byte-order mark skipped and
// UTF-16 decoded to UTF-8 chunk by chunk; and the FILE owner TextFileObject.
// A UTF-16 character split between two reads is carried over to the next one,
// so chunk boundaries never damage the text.
#include "util/ChunkedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <Poco/TextConverter.h>
#include <Poco/UTF16Encoding.h>
#include <Poco/UTF8Encoding.h>

#include "util/Files.h"

namespace {

constexpr int kSmallestChunk = 16;

Poco::TextConverter& Utf16Converter(bool littleEndian)
{
    static Poco::UTF8Encoding utf8;
    static Poco::UTF16Encoding little(Poco::UTF16Encoding::LITTLE_ENDIAN_BYTE_ORDER);
    static Poco::UTF16Encoding big(Poco::UTF16Encoding::BIG_ENDIAN_BYTE_ORDER);
    static Poco::TextConverter fromLittle(little, utf8, '?');
    static Poco::TextConverter fromBig(big, utf8, '?');
    return littleEndian ? fromLittle : fromBig;
}

bool IsHighSurrogateUnit(const std::string& bytes, size_t at, bool littleEndian)
{
    const unsigned char high = static_cast<unsigned char>(bytes[littleEndian ? at + 1 : at]);
    return high >= 0xD8 && high <= 0xDB;
}

// Where the last whole character of raw UTF-16 ends. The converter takes a
// high surrogate together with the unit after it (a valid pair or one "?"),
// so the bytes are walked the same way: what follows the returned length
// belongs to a character that the next read completes.
size_t WholeUtf16Length(const std::string& raw, bool littleEndian)
{
    size_t at = 0;
    while (at + 2 <= raw.size()) {
        const size_t unitBytes = IsHighSurrogateUnit(raw, at, littleEndian) ? 4 : 2;
        if (at + unitBytes > raw.size())
            break;
        at += unitBytes;
    }
    return at;
}

}  // namespace

// ---------------------------------------------------------------- TextFileObject

TextFileObject::TextFileObject(const Poco::Path& path, std::string mode)
{
    Open(path, mode);
}

TextFileObject::~TextFileObject()
{
    Close();
}

void TextFileObject::Open(const Poco::Path& path, std::string mode)
{
    OpenFile(path.toString().c_str(), mode.c_str());
}

void TextFileObject::OpenFile(const char* path, const char* mode)
{
    Close();  // never leak a handle when the object is reused
    size = GetFileSize(path);
    file = my_fopen(path, mode);
}

std::string TextFileObject::Close()
{
    if (file == nullptr)
        return "ok";
    const int closed = std::fclose(file);
    file = nullptr;
    if (closed != 0)
        return "TextFileObject::Close() could not write the end of the file (" + std::string(std::strerror(errno)) +
            ")";
    return "ok";
}

std::string TextFileObject::ReadEntireFile(std::vector<unsigned char>& out)
{
    out.clear();
    if (file == nullptr)
        return "TextFileObject::ReadEntireFile() no file is open";
    out.resize(static_cast<size_t>(std::max<int64_t>(size, 0)));
    // A file that shrank since it was measured gives fewer bytes, never garbage.
    out.resize(std::fread(out.data(), 1, out.size(), file));
    return "ok";
}

std::string TextFileObject::WriteEntireFile(std::string& text)
{
    if (file == nullptr)
        return "TextFileObject::WriteEntireFile() no file is open";
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0)
        return "TextFileObject::WriteEntireFile() could not write every byte (" + std::string(std::strerror(errno)) +
            ")";
    return "ok";
}

// ---------------------------------------------------------------- ChunkedFile

ChunkedFile::ChunkedFile(const char* path, int chunkSize_)
    : chunkSize(std::max(chunkSize_, kSmallestChunk)), buffer(static_cast<size_t>(chunkSize))
{
    if (path != nullptr && *path != '\0')
        Open(path);
}

void ChunkedFile::Open(const char* path)
{
    size = position = bytesRead = 0;
    bufferIndex = _bufferEnd = 0;
    utf16LittleEndian = utf16BigEndian = utf8Mark = false;
    errorText.clear();
    _utf16Carry.clear();

    file.OpenFile(path, "rb");
    if (file.file == nullptr)
        return;  // reads as empty
    size = file.size;

    unsigned char mark[3];
    if (size >= 2) {
        if (std::fread(mark, 1, 2, file.file) == 2) {
            utf16LittleEndian = mark[0] == 0xFF && mark[1] == 0xFE;
            utf16BigEndian = mark[0] == 0xFE && mark[1] == 0xFF;
        }
        if (utf16LittleEndian || utf16BigEndian)
            size -= 2;
        else
            std::fseek(file.file, 0, SEEK_SET);
    }
    // Only an 8-bit file can carry the UTF-8 mark; in a UTF-16 file those
    // bytes are text.
    if (size >= 3 && !utf16LittleEndian && !utf16BigEndian) {
        if (std::fread(mark, 1, 3, file.file) == 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) {
            utf8Mark = true;
            size -= 3;
        } else {
            std::fseek(file.file, 0, SEEK_SET);
        }
    }
}

void ChunkedFile::ReadNextChunk()
{
    if (utf16LittleEndian || utf16BigEndian) {
        ReadNextUtf16Chunk();
        return;
    }
    const size_t wanted = static_cast<size_t>(std::min<int64_t>(chunkSize, size - bytesRead));
    const size_t got = file.file != nullptr ? std::fread(buffer.data(), 1, wanted, file.file) : 0;
    if (got < wanted)
        size = bytesRead + static_cast<int64_t>(got);  // the file is shorter than it measured
    bytesRead += static_cast<int64_t>(got);
    bufferIndex = 0;
    _bufferEnd = static_cast<int>(got);
    if (replaceNul)
        std::replace(buffer.begin(), buffer.begin() + _bufferEnd, '\0', ' ');
}

void ChunkedFile::ReadNextUtf16Chunk()
{
    std::string raw;
    raw.swap(_utf16Carry);
    const size_t wanted =
        static_cast<size_t>(std::min<int64_t>(chunkSize / 2 - static_cast<int>(raw.size()), size - bytesRead));
    const size_t carried = raw.size();
    raw.resize(carried + wanted);
    const size_t got = file.file != nullptr ? std::fread(&raw[carried], 1, wanted, file.file) : 0;
    raw.resize(carried + got);
    if (got < wanted)
        size = bytesRead + static_cast<int64_t>(got);
    bytesRead += static_cast<int64_t>(got);

    // Unless this is the end of the file, keep back an odd byte and a high
    // surrogate whose partner has not been read yet.
    if (bytesRead < size) {
        const size_t whole = WholeUtf16Length(raw, utf16LittleEndian);
        _utf16Carry = raw.substr(whole);
        raw.resize(whole);
    }

    std::string decoded;
    if (Utf16Converter(utf16LittleEndian).convert(raw.data(), static_cast<int>(raw.size()), decoded) != 0)
        errorText = "error converting from UTF-16 to UTF-8";
    if (decoded.size() > buffer.size())
        buffer.resize(decoded.size());
    std::memcpy(buffer.data(), decoded.data(), decoded.size());
    bufferIndex = 0;
    _bufferEnd = static_cast<int>(decoded.size());
}

bool ChunkedFile::FillBuffer()
{
    while (bufferIndex >= _bufferEnd) {
        if (bytesRead >= size)
            return false;
        ReadNextChunk();
    }
    return true;
}

bool ChunkedFile::IsEof()
{
    return bytesRead >= size && bufferIndex >= _bufferEnd;
}

std::string ChunkedFile::ReadLine()
{
    std::string line;
    while (FillBuffer()) {
        const char* start = buffer.data() + bufferIndex;
        const char* end = buffer.data() + _bufferEnd;
        const char* stop = start;
        while (stop < end && *stop != '\n' && *stop != '\r')
            ++stop;
        line.append(start, stop);
        const int taken = static_cast<int>(stop - start);
        bufferIndex += taken;
        position += taken;
        if (stop == end)
            continue;

        // LF CR and CR LF are one line end; LF LF and CR CR are two.
        const char ending = *stop;
        ++bufferIndex;
        ++position;
        if (FillBuffer()) {
            const char next = buffer[static_cast<size_t>(bufferIndex)];
            if ((next == '\n' || next == '\r') && next != ending) {
                ++bufferIndex;
                ++position;
            }
        }
        return line;
    }
    return line;
}

void ChunkedFile::ReadEntireFile(std::vector<unsigned char>& out)
{
    while (FillBuffer()) {
        out.insert(out.end(), buffer.begin() + bufferIndex, buffer.begin() + _bufferEnd);
        position += _bufferEnd - bufferIndex;
        bufferIndex = _bufferEnd;
    }
}

std::string ChunkedFile::ReadEntireFileAsString()
{
    std::vector<unsigned char> bytes;
    ReadEntireFile(bytes);
    return std::string(bytes.begin(), bytes.end());
}
