// csv_line_split.cpp
//
// Reads a CSV file of 200,000 records of eight plain fields through
// ChunkedFile and SplitCsvLine, as the importers do, beside the bare way (the
// same lines cut at every comma), checks both gave the same fields, and
// prints both rates and the ratio.
#include "util/ChunkedFile.h"
#include "util/CsvLineSplit.h"

#include <Poco/TemporaryFile.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>
#include "support/BenchTiming.h"
#include "support/BenchScale.h"

namespace {

const int kRecords = BenchCount(200000, 1000);
constexpr int kFields = 8;

void BareSplit(const std::string& line, std::vector<std::string>& fields)
{
    size_t start = 0;
    for (size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
        fields.push_back(line.substr(start, comma - start));
    fields.push_back(line.substr(start));
}

}  // namespace

int main()
{
    Poco::TemporaryFile temporary;
    {
        std::ofstream out(temporary.path(), std::ios::binary);
        for (int r = 0; r < kRecords; ++r) {
            for (int f = 0; f < kFields; ++f)
                out << (f ? "," : "") << "value" << r << "_" << f;
            out << "\r\n";
        }
    }

    std::vector<std::vector<std::string>> ours, bare;
    ours.reserve(kRecords);
    bare.reserve(kRecords);
    double oursSeconds = Seconds([&] {
        ChunkedFile file(temporary.path().c_str(), 4096);
        int lineCounter = 0;
        while (!file.IsEof()) {
            std::string line = file.ReadLine();
            std::vector<std::string> fields;
            SplitCsvLine(line, ',', file, &lineCounter, kFields, fields, false);
            ours.push_back(std::move(fields));
        }
    });
    double bareSeconds = Seconds([&] {
        ChunkedFile file(temporary.path().c_str(), 4096);
        while (!file.IsEof()) {
            std::vector<std::string> fields;
            BareSplit(file.ReadLine(), fields);
            bare.push_back(std::move(fields));
        }
    });
    if (ours != bare) {
        std::printf("csv_line_split: the two ways gave different fields\n");
        return 1;
    }
    std::printf("csv_line_split: %.0f records/s, bare %.0f records/s, ratio %.2f\n", kRecords / oursSeconds,
                kRecords / bareSeconds, oursSeconds / bareSeconds);
    return 0;
}
