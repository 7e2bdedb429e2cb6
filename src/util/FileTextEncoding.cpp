// FileTextEncoding.cpp
//
// The import's rule for the encoding of one value of a CSV or MER file, and
// the choice of the 8-bit encoding from the file's values of 8-bit text. It
// stands on the judgement of UTF-8 cut off at the end (TextEncodingCutOff)
// and the 8-bit detector (TextEncodingDetection).
#include "util/FileTextEncoding.h"

#include "util/TextEncodingCutOff.h"
#include "util/TextEncodingDetection.h"

#include <fstream>
#include <vector>

namespace {

// What ends a value of a CSV file, or a piece of a quoted one.
bool EndsCsvValue(char c)
{
    return c == ',' || c == '"' || c == '\n' || c == '\r';
}

// Gives the detector the pieces of a file that are 8-bit text, each with the
// byte that ended it, so that no piece is weighed beside the next one.
class EightBitPieces {
public:
    void Add(const char* bytes, size_t length)
    {
        size_t start = 0;
        for (size_t i = 0; i < length; ++i) {
            if (!EndsCsvValue(bytes[i])) {
                _highByte |= static_cast<unsigned char>(bytes[i]) >= 0x80;
                continue;
            }
            if (_highByte) {
                _piece.append(bytes + start, i - start);
                Weigh(bytes[i]);
            }
            _piece.clear();
            _highByte = false;
            start = i + 1;
        }
        // A piece cut by the end of the buffer goes on in the next one.
        _piece.append(bytes + start, length - start);
    }

    EightBitEncoding Encoding()
    {
        if (_highByte)
            Weigh('\n');
        return _detector.Encoding();
    }

private:
    void Weigh(char end)
    {
        if (!StringIsEightBitText(_piece))
            return;
        _detector.Add(_piece.data(), _piece.size());
        _detector.Add(&end, 1);
    }

    EightBitEncodingDetector _detector;
    std::string _piece;      // the current piece: its bytes of earlier buffers, whole when weighed
    bool _highByte = false;  // the current piece holds a byte of 0x80 or above
};

}  // namespace

void ConvertFileTextToUtf8(EightBitEncoding eightBitEncoding, std::string* text)
{
    if (StringIsWellFormedUtf8(*text))
        return;
    const size_t tail = JudgedUtf8CutOffLength(*text);
    if (tail > 0) {
        text->resize(text->size() - tail);
        return;
    }
    *text = DecodeEightBitText(eightBitEncoding, *text);
}

bool StringIsEightBitText(const std::string& text)
{
    return !StringIsWellFormedUtf8(text) && JudgedUtf8CutOffLength(text) == 0;
}

EightBitEncoding DetectEightBitEncodingOfCsvValues(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EightBitPieces pieces;
    std::vector<char> buffer(1 << 16);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        pieces.Add(buffer.data(), static_cast<size_t>(in.gcount()));
    }
    return pieces.Encoding();
}
