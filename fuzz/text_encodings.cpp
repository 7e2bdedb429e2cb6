// text_encodings.cpp
//
// Fuzz target for the text encodings. Whatever the bytes, ConvertToUtf8 and
// ConvertFileTextToUtf8 must give well-formed UTF-8, leave well-formed UTF-8
// alone and be idempotent, for Mac OS Roman and Windows-1252 alike; a value
// that is not 8-bit text loses at most its last broken character, and 8-bit
// text is read whole; ConvertUtf8ToWindows1252 of well-formed UTF-8 reports
// nothing invalid and writes one byte per character.
// Libraries: util

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "util/FileTextEncoding.h"
#include "util/TextEncodings.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t characters = 0;
    const bool inputIsUtf8 = IsUtf8(input, &characters);

    for (EightBitEncoding encoding : {EightBitEncoding::kMacRoman, EightBitEncoding::kWindows1252}) {
        std::string text = input;
        ConvertToUtf8(encoding, &text, false);
        Check(IsUtf8(text, &characters), "ConvertToUtf8 gives UTF-8");
        if (inputIsUtf8)
            Check(text == input, "well-formed UTF-8 stays unchanged");
        std::string again = text;
        ConvertToUtf8(encoding, &again, false);
        Check(again == text, "ConvertToUtf8 is idempotent");

        std::string windows;
        Check(ConvertUtf8ToWindows1252(text, &windows) == 0, "no invalid sequence in UTF-8");
        Check(windows.size() == characters, "one Windows-1252 byte per character");
    }

    const bool eightBit = StringIsEightBitText(input);
    Check(!(eightBit && inputIsUtf8), "well-formed UTF-8 is not 8-bit text");
    for (EightBitEncoding eightBitEncoding : {EightBitEncoding::kMacRoman, EightBitEncoding::kWindows1252}) {
        std::string text = input;
        ConvertFileTextToUtf8(eightBitEncoding, &text);
        Check(IsUtf8(text, &characters), "ConvertFileTextToUtf8 gives UTF-8");
        if (!eightBit)
            Check(input.compare(0, text.size(), text) == 0 && input.size() - text.size() <= 3,
                  "UTF-8 loses at most its last broken character");
        else
            Check(text.size() > input.size(), "8-bit text is read whole, every byte beyond ASCII widened");
        std::string again = text;
        ConvertFileTextToUtf8(eightBitEncoding, &again);
        Check(again == text, "ConvertFileTextToUtf8 is idempotent");
    }

    std::string windows;
    int invalid = ConvertUtf8ToWindows1252(input, &windows);
    Check(invalid >= 0 && static_cast<size_t>(invalid) <= size, "at most one invalid count per byte");
    Check(windows.size() <= size, "never longer than the input");
    return 0;
}
