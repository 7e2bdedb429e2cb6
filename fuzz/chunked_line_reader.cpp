// chunked_line_reader.cpp
//
// Fuzz target for ChunkedFile. The first byte picks the buffer size, the rest
// is the file. Whatever the buffer size, the file must decode to the same
// text, an 8-bit file must never deliver a NUL byte, and ReadLine must give
// exactly the lines of that text split at LF, CR, CR LF and LF CR.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "util/ChunkedFile.h"
#include "FuzzSupport.h"

namespace {

// The scratch file of this process, removed when the process exits.
struct ScratchFileOwner {
    std::string path = "/tmp/fuzz_chunked_line_reader_" + std::to_string(::getpid()) + ".txt";
    ~ScratchFileOwner() { std::remove(path.c_str()); }
};

const std::string& ScratchFile()
{
    static const ScratchFileOwner owner;
    return owner.path;
}

std::vector<std::string> ReferenceLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\n' && c != '\r') {
            line += c;
            continue;
        }
        lines.push_back(line);
        line.clear();
        if (i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r') && text[i + 1] != c)
            ++i;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int chunkSize = 16 << (data[0] % 9);  // 16 to 4096
    {
        FILE* out = std::fopen(ScratchFile().c_str(), "wb");
        if (out == nullptr)
            return 0;
        std::fwrite(data + 1, 1, size - 1, out);
        std::fclose(out);
    }

    ChunkedFile whole(ScratchFile().c_str(), 4096);
    const std::string text = whole.ReadEntireFileAsString();
    Check(whole.IsEof(), "IsEof after ReadEntireFileAsString");
    const bool utf16 = whole.utf16LittleEndian || whole.utf16BigEndian;
    if (!utf16)
        Check(text.find('\0') == std::string::npos, "no NUL byte from an 8-bit file");

    ChunkedFile small(ScratchFile().c_str(), chunkSize);
    Check(small.ReadEntireFileAsString() == text, "the same text whatever the buffer size");

    ChunkedFile byLine(ScratchFile().c_str(), chunkSize);
    std::vector<std::string> lines;
    while (!byLine.IsEof()) {
        lines.push_back(byLine.ReadLine());
        Check(lines.size() <= size + 1, "ReadLine reaches the end");
    }
    Check(byLine.ReadLine().empty(), "an empty line after the end");
    Check(lines == ReferenceLines(text), "lines split at LF, CR, CR LF and LF CR");
    return 0;
}
