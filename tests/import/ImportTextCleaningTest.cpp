// ImportTextCleaningTest.cpp
//
// The clean-up of imported and typed text: control bytes in both modes, and
// the folding of lines and blanks into one tidy line in the full mode.
#include <string>

#include <gtest/gtest.h>

#include "app/InvoraApplication.h"

TEST(ImportTextCleaning, LightAndFullModes)
{
    using namespace std::string_literals;
    const struct {
        std::string text;
        const char* light;
        const char* full;
    } cases[] = {
        {"a\x01"
         "b",
         "ab", "ab"},
        {"a\tb\nc\rd", "a\tb\nc\rd", "a b, cd"},
        {"one\r\n\r\ntwo", "one\r\n\r\ntwo", "one, , two"},
        {"one\n\n\ntwo", "one\n\n\ntwo", "one, two"},
        {"  word  ", "  word  ", "word"},
        // One space at one end alone, with nothing else to tidy, is trimmed too.
        {" word", " word", "word"},
        {"word ", "word ", "word"},
        {"\tword", "\tword", " word"},  // a TAB alone at an end does not trim
        {"a\xC2\xA0"
         "b",
         "a\xC2\xA0"
         "b",
         "a b"},
        {"caf\xC3\xA9  au  lait", "caf\xC3\xA9  au  lait", "caf\xC3\xA9 au lait"},
        {"a     b", "a     b", "a b"},
        {"\n\nlines\n", "\n\nlines\n", "lines"},
        {"", "", ""},
        // NUL is a control byte like the others, and does not shield the rest.
        {"a\0b\x02"
         "c"s,
         "abc", "abc"},
    };
    for (const auto& c : cases) {
        std::string light = c.text;
        InvoraApplication::CleanImportString(light, false);
        EXPECT_EQ(light, c.light) << '"' << c.text << '"';
        std::string full = c.text;
        InvoraApplication::CleanImportString(full, true);
        EXPECT_EQ(full, c.full) << '"' << c.text << '"';
    }
}

// Every byte below the space but TAB and the two line breaks is removed in
// both modes, the last of them (0x1F) as much as the first; the space and
// DEL are text.
TEST(ImportTextCleaning, ControlBytesUpToTheSpace)
{
    const struct {
        int byte;
        bool removed;
    } cases[] = {
        {0x00, true},  {0x01, true}, {0x08, true}, {0x09, false}, {0x0A, false}, {0x0B, true},  {0x0C, true},
        {0x0D, false}, {0x0E, true}, {0x1B, true}, {0x1E, true},  {0x1F, true},  {0x20, false}, {0x7F, false},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("a") + static_cast<char>(c.byte) + "b";
        std::string light = text;
        InvoraApplication::CleanImportString(light, false);
        EXPECT_EQ(light, c.removed ? "ab" : text) << "byte " << c.byte;
        if (!c.removed)
            continue;
        std::string full = text;
        InvoraApplication::CleanImportString(full, true);
        EXPECT_EQ(full, "ab") << "byte " << c.byte;
    }
}
