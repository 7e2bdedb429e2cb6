// json_parser.cpp
//
// Fuzz target for the JSON reader and writer: any text that parses (as an
// object or an array) must write back to text that parses again and writes
// back to the same bytes, so stored settings and replies always read back.
// Libraries: util

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "util/GenericTreeElement.h"

namespace {

using ParseFunction = void (GenericTreeElement::*)(const std::string&);

bool HoldsDouble(const GenericTreeElement& node)
{
    if (node.GetType() == GENERIC_TREE_DOUBLE)
        return true;
    std::vector<std::string> keys;
    node.GetAllObjectProperties(keys);
    for (const auto& key : keys)
        if (HoldsDouble(node.O(key)))
            return true;
    for (int i = 0; i < node.GetArraySize(); ++i)
        if (HoldsDouble(node.GetArrayElement(i)))
            return true;
    return false;
}

void Fail(const char* what, const std::string& first, const std::string& second)
{
    std::fprintf(stderr, "json_parser: %s\nfirst:  %s\nsecond: %s\n", what, first.c_str(), second.c_str());
    std::abort();
}

// Parses the written text again; it must parse and, written once more, give the same bytes.
std::string Reparse(ParseFunction parse, const std::string& text)
{
    GenericTreeElement again;
    (again.*parse)(text);
    if (again.IsNull())
        Fail("written text does not parse back", text, "");
    return again.GetAsJson(0);
}

void CheckRoundTrip(ParseFunction parse, const std::string& input)
{
    GenericTreeElement tree;
    (tree.*parse)(input);
    if (tree.IsNull())
        return;
    const std::string written = tree.GetAsJson(0);
    const std::string rewritten = Reparse(parse, written);
    // Number text keeps 14 decimals (and writes 5.0 as 5), so a double may
    // change once; after that the text must be stable.
    if (HoldsDouble(tree)) {
        if (Reparse(parse, rewritten) != rewritten)
            Fail("text is not stable after one round", rewritten, Reparse(parse, rewritten));
    } else if (rewritten != written) {
        Fail("text changed on the round trip", written, rewritten);
    }
    // The indented form reads back to the same tree as the compact one.
    if (Reparse(parse, tree.GetAsJson(2)) != rewritten)
        Fail("indented form reads back differently", rewritten, Reparse(parse, tree.GetAsJson(2)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    CheckRoundTrip(&GenericTreeElement::ParseJsonStringToObject, input);
    CheckRoundTrip(&GenericTreeElement::ParseJsonStringToArray, input);
    return 0;
}
