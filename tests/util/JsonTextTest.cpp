// JsonTextTest.cpp
//
// The JSON writer's exact bytes (compact and indented), the parser's mapping of
// JSON values to node kinds, and how bad or hostile text fails.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "util/GenericTreeElement.h"

namespace {

// Parses the text as a JSON object into a fresh node and returns it; on bad text the node comes
// back null, which the failure tests check through IsNull.
GenericTreeElement Parsed(const std::string& text)
{
    GenericTreeElement node;
    node.ParseJsonStringToObject(text);
    return node;
}

// Like Parsed, but the text's top level must be an array; an object at the top fails, as one of
// the bad-text cases shows.
GenericTreeElement ParsedArray(const std::string& text)
{
    GenericTreeElement node;
    node.ParseJsonStringToArray(text);
    return node;
}

}  // namespace

TEST(JsonText, CompactForm)
{
    GenericTreeElement object(GENERIC_TREE_OBJECT);
    // At indent 0, empty containers keep one space between their brackets: "{ }" and "[ ]".
    EXPECT_EQ(object.GetAsJson(0), "{ }");
    EXPECT_EQ(GenericTreeElement(GENERIC_TREE_ARRAY).GetAsJson(0), "[ ]");

    object.SetObjectPropertyI("a", 1);
    object.SetObjectPropertyS("b", "x");
    // The compact form puts a space inside each brace and ", " between members; a and b come out
    // in byte order, which here is also the order they were set.
    EXPECT_EQ(object.GetAsJson(0), "{ \"a\": 1, \"b\": \"x\" }");

    GenericTreeElement list(GENERIC_TREE_ARRAY);
    GenericTreeElement flag(GENERIC_TREE_BOOLEAN);
    flag.SetBoolean(true, false);
    list.PushArrayElement(flag);
    // A default-constructed node inside an array is written as null.
    list.PushArrayElement(GenericTreeElement());
    GenericTreeElement inner(GENERIC_TREE_OBJECT);
    inner.SetObjectPropertyE("b", list);
    GenericTreeElement outer(GENERIC_TREE_OBJECT);
    outer.SetObjectPropertyE("a", inner);
    EXPECT_EQ(outer.GetAsJson(0), "{ \"a\": { \"b\": [ true, null ] } }");

    GenericTreeElement actions(GENERIC_TREE_ARRAY);
    GenericTreeElement action(GENERIC_TREE_OBJECT);
    action.SetObjectPropertyS("action", "none");
    actions.PushArrayElement(action);
    // An object inside an array is written exactly as it is written alone, so the expected text is
    // built from the element's own compact form.
    EXPECT_EQ(actions.GetAsJson(0), "[ " + action.GetAsJson(0) + " ]");

    // Members of a node that is not an object are not written; elements of a non-array neither.
    list.SetObjectPropertyI("hidden", 1);
    // The member is still stored on the array node, so HasObjectProperty finds it; only the writer
    // leaves it out.
    EXPECT_TRUE(list.HasObjectProperty("hidden"));
    EXPECT_EQ(list.GetAsJson(0), "[ true, null ]");
    // A node constructed from 42 writes as empty text, unlike the typed scalar nodes in
    // ScalarText.
    EXPECT_EQ(GenericTreeElement(42).GetAsJson(0), "");
}

TEST(JsonText, IndentedForm)
{
    GenericTreeElement object(GENERIC_TREE_OBJECT);
    object.SetObjectPropertyI("a", 1);
    GenericTreeElement list(GENERIC_TREE_ARRAY);
    GenericTreeElement flag(GENERIC_TREE_BOOLEAN);
    flag.SetBoolean(true, false);
    list.PushArrayElement(flag);
    object.SetObjectPropertyE("b", list);
    // With width 2, each member gets its own line at 2 spaces. A container under a key starts on
    // the next line one level deeper than the key: "[" at 4 spaces and its elements at 6.
    EXPECT_EQ(object.GetAsJson(2), "{\n  \"a\": 1,\n  \"b\":\n    [\n      true\n    ]\n}");

    // An object inside an array and an empty object under a key: each closes
    // on its own line at the indentation it opened with.
    GenericTreeElement inner(GENERIC_TREE_OBJECT);
    inner.SetObjectPropertyS("c", "x");
    list.PushArrayElement(inner);
    object.SetObjectPropertyE("b", list);
    object.SetObjectPropertyE("d", GenericTreeElement(GENERIC_TREE_OBJECT));
    // Elements are joined by ",\n" and the last one has no comma. The empty object under d still
    // takes two lines, both at 4 spaces.
    EXPECT_EQ(object.GetAsJson(2),
              "{\n"
              "  \"a\": 1,\n"
              "  \"b\":\n"
              "    [\n"
              "      true,\n"
              "      {\n"
              "        \"c\": \"x\"\n"
              "      }\n"
              "    ],\n"
              "  \"d\":\n"
              "    {\n"
              "    }\n"
              "}");
}

TEST(JsonText, ScalarText)
{
    const struct {
        double value;
        const char* text;
    } doubles[] = {
        {2.5, "2.5"},           {100.0, "100"},
        {0.1, "0.1"},           {1e-19, "1.000000e-19"},
        {1e20, "1.000000e+20"}, {std::numeric_limits<double>::infinity(), "null"},
        {std::nan(""), "null"},
    };
    // Whole doubles lose their point (100.0 gives "100"), and 0.1 is not written out to its full
    // binary expansion. Below or above the range, the value switches to %e with six decimals, as
    // 1e-19 and 1e20 do. Infinity and NaN have no JSON text, so they become null.
    for (const auto& d : doubles) {
        GenericTreeElement node(GENERIC_TREE_DOUBLE);
        node.SetDouble(d.value, false);
        EXPECT_EQ(node.GetAsJson(0), d.text) << d.value;
    }
    GenericTreeElement integer(GENERIC_TREE_INTEGER);
    integer.SetInteger(100, false);
    EXPECT_EQ(integer.GetAsJson(0), "100");

    GenericTreeElement text(GENERIC_TREE_STRING);
    // The explicit length of 12 covers "line", the newline, "quote", the quote mark and the byte
    // 0x01, each counted as one.
    text.SetString(std::string("line\nquote\"\x01", 12), false);
    EXPECT_EQ(text.GetAsJson(0), "\"line\\nquote\\\"\\u0001\"");
}

TEST(JsonText, KeysAreEscapedSoTheTextParsesBack)
{
    GenericTreeElement object(GENERIC_TREE_OBJECT);
    // The key holds a quote, a backslash and a newline. Each is escaped just as it would be in a
    // string value, so the output reads back to the same key.
    object.SetObjectPropertyS("say \"hi\"\\\n", "v");
    std::string text = object.GetAsJson(0);
    EXPECT_EQ(text, "{ \"say \\\"hi\\\"\\\\\\n\": \"v\" }");
    GenericTreeElement back = Parsed(text);
    ASSERT_FALSE(back.IsNull());
    EXPECT_EQ(back.O("say \"hi\"\\\n").GetAsString(false), "v");
}

TEST(JsonText, ParsedKinds)
{
    // A number with a point or an exponent becomes a double even when it is whole (5.0, 1e3); one
    // without becomes an integer. The most negative 64-bit value still fits an integer node, and
    // for the duplicate key k the later value 2 wins.
    GenericTreeElement node =
        Parsed("{\"i\": 5, \"d\": 5.0, \"e\": 1e3, \"s\": \"caf\\u00e9\\n\", \"t\": true, \"n\": null, "
               "\"o\": {}, \"a\": [1, \"x\"], \"big\": -9223372036854775808, \"k\": 1, \"k\": 2}");
    ASSERT_FALSE(node.IsNull());
    const struct {
        const char* key;
        GenericTreeElementType type;
    } kinds[] = {
        {"i", GENERIC_TREE_INTEGER}, {"d", GENERIC_TREE_DOUBLE},  {"e", GENERIC_TREE_DOUBLE},
        {"s", GENERIC_TREE_STRING},  {"t", GENERIC_TREE_BOOLEAN}, {"n", GENERIC_TREE_NULL},
        {"o", GENERIC_TREE_OBJECT},  {"a", GENERIC_TREE_ARRAY},   {"big", GENERIC_TREE_INTEGER},
    };
    for (const auto& k : kinds)
        EXPECT_EQ(node.O(k.key).GetType(), k.type) << k.key;
    EXPECT_EQ(node.O("i").GetAsInteger(), 5);
    EXPECT_EQ(node.O("d").GetAsDouble(), 5.0);
    EXPECT_EQ(node.O("e").GetAsDouble(), 1000.0);
    EXPECT_EQ(node.O("s").GetAsString(false), "caf\xc3\xa9\n");
    EXPECT_EQ(node.O("big").GetAsInteger(), std::numeric_limits<long long>::min());
    EXPECT_EQ(node.O("k").GetAsInteger(), 2);
    EXPECT_EQ(node.O("a").GetArrayElement(1).GetAsString(false), "x");

    // Keys come out in byte order; 5.0 is written without a point and reads back as an integer.
    GenericTreeElement small = Parsed("{\"b\": 5.0, \"B\": 1, \"a\": \"x\"}");
    // B (0x42) sorts before a and b because upper-case letters precede lower-case ones in byte
    // order.
    EXPECT_EQ(small.GetAsJson(0), "{ \"B\": 1, \"a\": \"x\", \"b\": 5 }");
    // The round trip changes b's kind: it was parsed as a double and comes back as an integer.
    EXPECT_EQ(Parsed(small.GetAsJson(0)).O("b").GetType(), GENERIC_TREE_INTEGER);

    GenericTreeElement list = ParsedArray("[1, [2], {\"a\": null}]");
    ASSERT_EQ(list.GetType(), GENERIC_TREE_ARRAY);
    EXPECT_EQ(list.GetAsJson(0), "[ 1, [ 2 ], { \"a\": null } ]");
}

TEST(JsonText, BadTextLeavesTheNodeNullAndLogsOneLine)
{
    const struct {
        const char* text;
        bool asObject;
        const char* logged;
    } cases[] = {
        {"", true, "GenericTreeElement::ParseJsonStringToObject() Could not parse json string: , "},
        {"[1, 2]", true, "GenericTreeElement::ParseJsonStringToObject() Could not parse json string: [1, 2], "},
        {"{\"a\": 1,", true, "GenericTreeElement::ParseJsonStringToObject() Could not parse json string: {\"a\": 1,, "},
        {"{\"a\": 1, \"big\": 9223372036854775808}", true,
         "GenericTreeElement::ParseJsonStringToObject() Could not parse json string: {\"a\": 1, \"big\": "
         "9223372036854775808}, "},
        {"{\"a\": 1}", false, "GenericTreeElement::ParseJsonStringToArray() Could not parse json string: {\"a\": 1}\n"},
        {"[1,", false, "GenericTreeElement::ParseJsonStringToArray() Could not parse json string: [1,\n"},
    };
    for (const auto& c : cases) {
        // The node starts with a member, old, so the test can show that a failed parse clears
        // earlier content instead of keeping it.
        GenericTreeElement node(GENERIC_TREE_OBJECT);
        node.SetObjectPropertyI("old", 1);
        testing::internal::CaptureStdout();
        if (c.asObject)
            node.ParseJsonStringToObject(c.text);
        else
            node.ParseJsonStringToArray(c.text);
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(node.IsNull()) << c.text;
        EXPECT_FALSE(node.HasObjectProperty("old")) << c.text;
        EXPECT_FALSE(node.HasObjectProperty("a")) << c.text;  // nothing half-converted
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.text << "\nlog: " << log;
    }
}

TEST(JsonText, BadTextIsQuotedByItsFirst200BytesOnly)
{
    // Request bodies and files reach the parser: a huge one must not fill the log.
    const std::string text = "<" + std::string(1 << 20, 'z');
    for (bool asObject : {true, false}) {
        GenericTreeElement node;
        testing::internal::CaptureStdout();
        if (asObject)
            node.ParseJsonStringToObject(text);
        else
            node.ParseJsonStringToArray(text);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("Could not parse json string: <" + std::string(199, 'z')), std::string::npos);
        EXPECT_EQ(log.find(std::string(200, 'z')), std::string::npos);
        EXPECT_LT(log.size(), 1000u);
    }
}

TEST(JsonText, NestingDepthIsLimited)
{
    // nested(depth) builds depth opening brackets and then depth closing ones; nested(2) is
    // "[[]]".
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // Stdout is captured only to keep the failure lines out of the test output; the captured text
    // is thrown away.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ParsedArray(nested(kMaxJsonNestingDepth)).IsNull());
    // One level past kMaxJsonNestingDepth already fails. Wrapping the arrays in an object adds a
    // level, so that case is over the limit too.
    EXPECT_TRUE(ParsedArray(nested(kMaxJsonNestingDepth + 1)).IsNull());
    EXPECT_TRUE(ParsedArray(nested(100000)).IsNull());
    EXPECT_TRUE(Parsed("{\"a\":" + nested(100000) + "}").IsNull());
    testing::internal::GetCapturedStdout();
}
