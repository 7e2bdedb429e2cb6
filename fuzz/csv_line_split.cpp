// csv_line_split.cpp
//
// Fuzz target for SplitCsvLine. The first byte picks the expected field count,
// bracket mode and separator; the rest is a file read record by record as
// the CSV reader does. Every record must end, consume no more lines than the
// file has, and leave no marker byte in a field. The second byte seeds a round
// trip: fields escaped for CSV and joined must split back to themselves.
// Libraries: util

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "util/ChunkedFile.h"
#include "util/CsvLineSplit.h"
#include "util/Escaping.h"
#include "util/TextHelpers.h"
#include "FuzzSupport.h"

namespace {

const std::string& ScratchFile()
{
    static const std::string path = (access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm") : std::string("/tmp")) +
        "/fuzz_csv_line_split_" + std::to_string(::getpid()) + ".csv";
    return path;
}

bool WriteScratch(const uint8_t* data, size_t size)
{
    FILE* out = std::fopen(ScratchFile().c_str(), "wb");
    if (out == nullptr)
        return false;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    return true;
}

size_t CountLineEnds(const uint8_t* data, size_t size)
{
    size_t count = 0;
    for (size_t i = 0; i < size; ++i)
        count += data[i] == '\n' || data[i] == '\r';
    return count;
}

// Fields over a small alphabet of the bytes that matter to the splitter,
// without the forms the reader takes off on purpose: a field that both
// begins and ends with a quote (a value quoted twice by the program that
// wrote it; a lone quote counts), a lone blank field.
void CheckRoundTrip(const uint8_t* data, size_t size)
{
    static const char alphabet[] = "a ,\"1(;x";
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < size && fields.size() < 12; ++i) {
        if (data[i] % 9 == 8)
            fields.emplace_back();
        else
            fields.back() += alphabet[data[i] % 9];
    }
    std::vector<std::string> expected;
    for (const auto& field : fields) {
        std::string trimmed = CopyAndTrimString(field);
        if (!trimmed.empty() && trimmed.front() == '"' && trimmed.back() == '"')
            return;
        expected.push_back(trimmed);
    }
    if (expected.size() == 1 && expected[0].empty())
        return;
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i)
        line += (i ? "," : "") + GetEscapedCsvString(fields[i]);
    ChunkedFile empty("", 4096);
    std::vector<std::string> split;
    SplitCsvLine(line, ',', empty, nullptr, static_cast<int>(fields.size()), split, false);
    Check(split == expected, "escaped fields split back to themselves");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int expectedFieldCount = data[0] % 8 == 0 ? -1 : data[0] % 8;
    const bool bracketMode = (data[0] & 0x08) != 0;
    const char separators[] = {',', ',', '\t', ';'};
    const char separator = separators[(data[0] >> 4) % 4];
    CheckRoundTrip(data + 1, size - 1);
    if (!WriteScratch(data + 1, size - 1))
        return 0;

    const size_t lineEnds = CountLineEnds(data + 1, size - 1);
    ChunkedFile file(ScratchFile().c_str(), 4096);
    int lineCounter = 0;
    size_t records = 0;
    while (!file.IsEof()) {
        std::string line = file.ReadLine();
        ++lineCounter;
        std::vector<std::string> fields;
        SplitCsvLine(line, separator, file, &lineCounter, expectedFieldCount, fields, bracketMode);
        for (const auto& field : fields)
            Check(field.find('\x01') == std::string::npos, "no marker byte left in a field");
        Check(static_cast<size_t>(lineCounter) <= lineEnds + 1, "no more lines than the file has");
        Check(++records <= lineEnds + 1, "every record consumes a line");
    }
    return 0;
}
