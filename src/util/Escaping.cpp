// Escaping.cpp
//
// Escaping of text values for XML markup and element text, JSON strings, and
// CSV and MER fields. The bytes produced here are read by other programs, so
// each form is exactly the one its format's readers expect.

#include "util/Escaping.h"

#include <cstdio>
#include <cstring>

#include <Poco/TextIterator.h>
#include <Poco/UTF8Encoding.h>

#include "util/TextHelpers.h"

namespace {

// The code points XML 1.0 allows in a document.
bool IsXmlCharacter(int c)
{
    return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
        (c >= 0x10000 && c <= 0x10FFFF);
}

// Only a control byte other than TAB, LF and CR, or a non-ASCII byte, can be a character XML forbids.
bool MayHoldNonXmlCharacters(const char* text)
{
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if ((*p < 0x20 && *p != 0x09 && *p != 0x0A && *p != 0x0D) || *p >= 0x80)
            return true;
    return false;
}

}  // namespace

void XmlEncodeString(std::string& text)
{
    // A byte at a time with a switch: a search for any of a set of bytes
    // would look each byte up in the set.
    auto entityOf = [](char c) -> const char* {
        switch (c) {
        case '&':
            return "&amp;";
        case '"':
            return "&quot;";
        case '\'':
            return "&#39;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        default:
            return nullptr;
        }
    };
    size_t first = 0;
    while (first < text.size() && !entityOf(text[first]))
        ++first;
    if (first == text.size())
        return;
    std::string out;
    out.reserve(text.size() + 16);
    out.append(text, 0, first);
    for (size_t i = first; i < text.size(); ++i) {
        if (const char* entity = entityOf(text[i]))
            out += entity;
        else
            out += text[i];
    }
    text.swap(out);
}

void XmlEncodeTextString(std::string& text)
{
    if (MayHoldNonXmlCharacters(text.c_str())) {
        const std::string source(text.c_str());  // up to the first NUL
        Poco::UTF8Encoding utf8;
        Poco::TextIterator it(source, utf8);
        Poco::TextIterator end(source);
        std::string out;
        out.reserve(source.size());
        unsigned char buffer[8];
        for (; it != end; ++it) {
            int c = *it;  // negative: a byte sequence the decoder cannot read
            int length = IsXmlCharacter(c) ? utf8.convert(c, buffer, sizeof(buffer)) : 0;
            if (length > 0)
                out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
            else
                out += '.';
        }
        text.swap(out);
    }
    if (text.find_first_of("&<") == std::string::npos)
        return;
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else
            out += c;
    }
    text.swap(out);
}

std::string JsonEncodeString(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof(escape), "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += escape;
            } else {
                out += c;
            }
            break;
        }
    }
    return out;
}

std::string GetEscapedCsvString(const std::string& text)
{
    if (std::strpbrk(text.c_str(), "\",\r\n") == nullptr)
        return text;
    std::string out = text;
    ReplaceInString(&out, "\"", "\"\"", -1, true);
    return "\"" + out + "\"";
}

std::string GetEscapedMerString(const std::string& text)
{
    std::string out = text;
    if (out.find_first_of("\r\n") != std::string::npos) {
        ReplaceInString(&out, "\r", "", -1, true);
        ReplaceInString(&out, "\n", "\x0B", -1, true);
    }
    if (out.find('"') != std::string::npos)
        ReplaceInString(&out, "\"", "\"\"", -1, true);
    return "\"" + out + "\"";
}

bool IsPlainIdentifier(const std::string& name)
{
    if (name.empty())
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}
