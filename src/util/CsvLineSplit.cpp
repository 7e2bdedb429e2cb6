// CsvLineSplit.cpp
//
// Splits a CSV or MER record. Every doubled quote becomes the marker byte 0x01
// before the parser sees it, so the parser only meets quotes that open or
// close a field; the marker turns back into one quote when the fields are done.
#include "util/CsvLineSplit.h"

#include "util/ChunkedFile.h"
#include "util/Log.h"
#include "util/NumberText.h"
#include "util/TextHelpers.h"

#include <array>
#include <cstring>
#include <utility>

namespace {

constexpr char kEscapedQuote = '\x01';
constexpr const char* kEscapedQuoteText = "\x01";
constexpr long kBytesPerProgressLine = 10000;

// Only NUL, TAB, LF, CR and spaces so far: a quote may still open the field.
bool FieldIsBlankSoFar(const std::string& field)
{
    for (char c : field) {
        if (c != '\0' && c != '\t' && c != '\n' && c != '\r' && c != ' ')
            return false;
    }
    return true;
}

// Bytes that keep a bracketed list of numbers going, such as (1.5, -80.25).
bool CanStandInBracketedNumbers(char c)
{
    return c == '\0' || std::strchr("e0123456789+-.,()[] ", c) != nullptr;
}

class CsvRecordSplitter {
public:
    CsvRecordSplitter(char separator, bool bracketMode, std::vector<std::string>& fields)
        : _separator(separator), _bracketMode(bracketMode), _fields(fields)
    {
        _plain.fill(true);
        for (char c : {separator, ',', '"', ' ', '\t', '\x0B', '\n', '(', ')', '[', ']'})
            _plain[static_cast<unsigned char>(c)] = false;
    }

    // The first line of a record. A field that opens with an escaped quote
    // ("""abc""") starts with three quotes: the first opens the field and the
    // other two are one escaped quote, which pairing quotes from the left
    // would get wrong. That is read so at the line's start and after a comma
    // (and one space) outside quotes. Inside a quoted field a comma followed
    // by quotes is text, and its quotes pair from the left like all others:
    // the value x,""y is written "x,""""y" and must read back unchanged.
    void ParseFirstLine(const std::string& line)
    {
        std::size_t i = 0;
        if (line.compare(0, 3, "\"\"\"") == 0) {
            ParseBytes("\"\x01");
            i = 3;
        }
        while (i < line.size()) {
            const std::size_t run = PlainRunLength(line.data() + i, line.size() - i);
            if (run != 0) {
                AppendPlainRun(line.data() + i, run);
                i += run;
                continue;
            }
            // Most commas are followed by neither a quote nor a space.
            if (line[i] == ',' && !_inQuotes && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == ' ')) {
                if (line.compare(i, 4, ",\"\"\"") == 0) {
                    ParseBytes(",\"\x01");
                    i += 4;
                    continue;
                }
                if (line.compare(i, 5, ", \"\"\"") == 0) {
                    ParseBytes(", \"\x01");
                    i += 5;
                    continue;
                }
            }
            if (line[i] == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                ParseByte(kEscapedQuote);
                i += 2;
                continue;
            }
            ParseByte(line[i++]);
        }
        EndLine();
    }

    // A continuation line, its doubled quotes already turned into markers.
    void ParseLine(const std::string& line)
    {
        ParseBytes(line);
        EndLine();
    }

    // A record that runs on: a quoted field keeps the line break.
    void ContinueOnNextLine()
    {
        if (_inQuotes)
            _field += '\n';
    }

private:
    void ParseBytes(const std::string& bytes)
    {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const std::size_t run = PlainRunLength(bytes.data() + i, bytes.size() - i);
            if (run != 0) {
                AppendPlainRun(bytes.data() + i, run);
                i += run;
                continue;
            }
            ParseByte(bytes[i++]);
        }
    }

    // The length of the leading bytes that ParseByte() would only append to
    // the field: none while a bracketed list is open.
    std::size_t PlainRunLength(const char* bytes, std::size_t size) const
    {
        if (_bracketDepth != 0)
            return 0;
        std::size_t length = 0;
        while (length < size && _plain[static_cast<unsigned char>(bytes[length])])
            ++length;
        return length;
    }

    // Appends such bytes at once, counted for progress as ParseByte() counts.
    void AppendPlainRun(const char* bytes, std::size_t size)
    {
        const long before = _bytesCounted;
        _bytesCounted += static_cast<long>(size);
        for (long mark = (before / kBytesPerProgressLine + 1) * kBytesPerProgressLine; mark <= _bytesCounted;
             mark += kBytesPerProgressLine)
            PrintMessage("SplitCsvLine() " + Int64ToString(mark), kPrintTimePrefix);
        _field.append(bytes, size);
    }

    void EndLine()
    {
        if (!_inQuotes && _bracketDepth == 0)
            EndField();
    }

    void EndField()
    {
        _fields.push_back(std::move(_field));
        _field.clear();
    }

    void ParseByte(char c)
    {
        if (++_bytesCounted % kBytesPerProgressLine == 0)
            PrintMessage("SplitCsvLine() " + Int64ToString(_bytesCounted), kPrintTimePrefix);
        if (c == '\t' && _separator != '\t')
            c = ' ';
        if (c == '\x0B')  // a line break inside a MER field
            c = '\n';

        if (c == _separator && !_inQuotes && (_separator != ',' || _bracketDepth == 0)) {
            EndField();
            return;
        }
        if (c == '"') {
            if (_inQuotes) {
                _inQuotes = false;
                return;
            }
            if (FieldIsBlankSoFar(_field)) {
                _inQuotes = true;
                return;
            }
            // A quote after other content is an ordinary character.
        } else if (c == ' ' && _field.empty()) {
            return;
        } else if (c == '\n') {
            _field += c;
            return;
        }

        if (_bracketDepth > 0 && !CanStandInBracketedNumbers(c))
            _bracketDepth = 0;
        if (_bracketMode && !_inQuotes) {
            if ((c == '(' || c == '[') && (_bracketDepth > 0 || _field.empty()))
                ++_bracketDepth;
            else if ((c == ')' || c == ']') && _bracketDepth > 0)
                --_bracketDepth;
        }
        _field += c;
    }

    const char _separator;
    const bool _bracketMode;
    std::vector<std::string>& _fields;
    std::array<bool, 256> _plain;  // bytes that never need a decision
    std::string _field;
    bool _inQuotes = false;
    int _bracketDepth = 0;
    long _bytesCounted = 0;
};

// The next line of the record, blank lines skipped while more follow. Empty
// when the file is at its end.
std::string ReadContinuationLine(ChunkedFile& file, int* lineCounter)
{
    while (!file.IsEof()) {
        std::string line = CopyReplaceInString(file.ReadLine(), "\"\"", kEscapedQuoteText, -1, true);
        if (lineCounter)
            ++*lineCounter;
        if (CopyAndTrimString(line).empty() && !file.IsEof())
            continue;
        return line;
    }
    return "";
}

void FinishField(std::string& field)
{
    TrimStringInPlace(field);
    if (field.size() == 1 && field[0] == kEscapedQuote) {
        field.clear();
        return;
    }
    // Most fields hold no escaped quote: one fast search instead of a look at every byte.
    for (size_t at = field.find(kEscapedQuote); at != std::string::npos; at = field.find(kEscapedQuote, at + 1))
        field[at] = '"';
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
        field.pop_back();
        field.erase(0, 1);
    }
}

}  // namespace

void SplitCsvLine(const std::string& line, char separator, ChunkedFile& file, int* lineCounter, int expectedFieldCount,
                  std::vector<std::string>& fields, bool bracketMode)
{
    CsvRecordSplitter splitter(separator, bracketMode, fields);
    splitter.ParseFirstLine(line);
    while (expectedFieldCount != -1 && static_cast<long>(fields.size()) < expectedFieldCount) {
        splitter.ContinueOnNextLine();
        if (file.IsEof())
            break;
        std::string next = ReadContinuationLine(file, lineCounter);
        if (next.empty() && file.IsEof())
            break;
        splitter.ParseLine(next);
    }

    for (auto& field : fields)
        FinishField(field);
    if (fields.size() == 1 && CopyAndTrimString(fields[0]).empty())
        fields.clear();
}
