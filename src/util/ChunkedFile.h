// ChunkedFile.h
//
// The system's own text file input and output. ChunkedFile reads a text file
// line by line through one fixed buffer, skips a byte-order mark, turns UTF-16
// into UTF-8 on the way and never delivers a NUL byte. TextFileObject owns one
// FILE stream and closes it when it goes out of scope.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <Poco/Path.h>

class TextFileObject {
public:
    TextFileObject() = default;
    TextFileObject(const Poco::Path& path, std::string mode);
    ~TextFileObject();
    TextFileObject(const TextFileObject&) = delete;
    TextFileObject& operator=(const TextFileObject&) = delete;

    // Records the file's size, then opens it with the fopen mode ("w", "wb",
    // "a", "r", "rb"). A handle already held is closed first.
    void Open(const Poco::Path& path, std::string mode);
    // The same for a path given as plain text, taken as it stands.
    void OpenFile(const char* path, const char* mode);
    // "ok", or a message when closing failed (the last buffered bytes could
    // not be written); closing nothing is "ok".
    std::string Close();

    // Replaces out with the file's bytes (as many as could be read).
    // "ok", or a message when no file is open.
    std::string ReadEntireFile(std::vector<unsigned char>& out);
    // "ok", or a message when no file is open or not every byte was written.
    std::string WriteEntireFile(std::string& text);

    FILE* file = nullptr;
    int64_t size = 0;
};

class ChunkedFile {
public:
    // An empty path opens nothing; call Open later. Every caller passes 4096.
    ChunkedFile(const char* path, int chunkSize);
    ~ChunkedFile() = default;
    ChunkedFile(const ChunkedFile&) = delete;
    ChunkedFile& operator=(const ChunkedFile&) = delete;

    // A file that does not open reads as empty.
    void Open(const char* path);
    bool IsOpen() const { return file.file != nullptr; }

    // The next line without its line end (LF, CR, CR LF or LF CR); an empty
    // string at the end of the file. Tell an empty line from the end by IsEof.
    std::string ReadLine();
    bool IsEof();
    // Append every byte not yet delivered, decoded as ReadLine delivers them.
    void ReadEntireFile(std::vector<unsigned char>& out);
    std::string ReadEntireFileAsString();

    int64_t size = 0;       // bytes of the file after its byte-order mark
    int64_t position = 0;   // bytes delivered so far
    int64_t bytesRead = 0;  // bytes read from the file so far (mark excluded)
    TextFileObject file;
    int chunkSize = 0;
    std::vector<char> buffer;
    int bufferIndex = 0;  // next byte to deliver
    bool utf16LittleEndian = false;
    bool utf16BigEndian = false;
    bool utf8Mark = false;
    bool replaceNul = true;
    std::string errorText;  // "error converting from UTF-16 to UTF-8" once a chunk did not decode

private:
    void ReadNextChunk();
    void ReadNextUtf16Chunk();
    bool FillBuffer();  // true when a byte is ready at bufferIndex

    int _bufferEnd = 0;       // end of the valid bytes in buffer
    std::string _utf16Carry;  // bytes of a UTF-16 character split between two reads
};
