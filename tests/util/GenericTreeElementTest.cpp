// GenericTreeElementTest.cpp
//
// The JSON tree: typed getters and their conversions between kinds, setters,
// object and array access, deep copies, and how a missing key or a bad index fails.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "util/GenericTreeElement.h"

namespace {

// Builds a string node for the cases below; since the node is created as GENERIC_TREE_STRING,
// passing false to SetString leaves its kind as a string.
GenericTreeElement StringNode(const std::string& text)
{
    GenericTreeElement node(GENERIC_TREE_STRING);
    node.SetString(text, false);
    return node;
}

}  // namespace

// Each case gives a text and the integer and double it is expected to read as. For example, "1 2"
// reads as 1 for the integer but 12.0 for the double, and "-2.9" truncates toward zero to -2.
// "1e300" is beyond long long, so the integer is clamped to its maximum, while "1,000" reads as 0
// for both.
TEST(GenericTreeElement, StringToNumberConversions)
{
    const struct {
        const char* text;
        long long integer;
        double number;
    } cases[] = {
        {"12.0", 12, 12.0},
        {"-7", -7, -7.0},
        {" 42 ", 42, 42.0},
        {"abc", 0, 0.0},
        {"", 0, 0.0},
        {"1 2", 1, 12.0},
        {"-2.9", -2, -2.9},
        {"1 000.5", 1000, 1000.5},
        {"2.5e3", 2500, 2500.0},
        {"9223372036854775807", 9223372036854775807LL, 9223372036854775807.0},
        {"1e300", std::numeric_limits<long long>::max(), 1e300},  // beyond 64 bits: the bound
        {"1,000", 0, 0.0},
    };
    for (const auto& c : cases) {
        GenericTreeElement node = StringNode(c.text);
        EXPECT_EQ(node.GetAsInteger(), c.integer) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(node.GetAsDouble(), c.number) << '"' << c.text << '"';
    }
}

// A true boolean reads as 1 through GetAsInteger but as 0.0 through GetAsDouble, so the two
// getters disagree on booleans.
TEST(GenericTreeElement, GettersByKind)
{
    GenericTreeElement yes(GENERIC_TREE_BOOLEAN);
    yes.SetBoolean(true, false);
    EXPECT_EQ(yes.GetAsInteger(), 1);
    EXPECT_EQ(yes.GetAsDouble(), 0.0);
    EXPECT_EQ(yes.GetAsString(false), "true");

    const struct {
        GenericTreeElement node;
        bool boolean;
        std::string text;
    } cases[] = {
        {StringNode("false"), true, "false"},
        {StringNode("0"), true, "0"},
        {StringNode(""), false, ""},
        {GenericTreeElement(GENERIC_TREE_OBJECT), false, "[object]"},
        {GenericTreeElement(GENERIC_TREE_ARRAY), false, "[array]"},
        {GenericTreeElement(GENERIC_TREE_NULL), false, ""},
        {GenericTreeElement(9), false, "unknown"},
    };
    // A string is expected to be true whenever it is non-empty, even "false" or "0". Objects,
    // arrays, null and the unknown kind 9 read as false, and each kind has its own fixed text.
    for (const auto& c : cases) {
        EXPECT_EQ(c.node.GetAsBoolean(), c.boolean) << c.text;
        EXPECT_EQ(c.node.GetAsString(false), c.text);
    }
    // With true, a default node gives "null", whereas the null-kind case above, read with false,
    // gave an empty string.
    EXPECT_EQ(GenericTreeElement().GetAsString(true), "null");

    // One node is reused for every value. Integers truncate toward zero, whole values print
    // without a fraction, 1e17 switches to exponent form, and 1/3 prints 14 digits. For NaN only
    // the integer and boolean are checked, since its text is left unchecked.
    GenericTreeElement number(GENERIC_TREE_DOUBLE);
    const struct {
        double value;
        long long integer;
        const char* text;
    } doubles[] = {
        {-2.7, -2, "-2.7"},
        {2.0, 2, "2"},
        {1e17, 100000000000000000LL, "1.000000e+17"},
        {1.0 / 3, 0, "0.33333333333333"},
        {std::nan(""), 0, nullptr},
    };
    for (const auto& d : doubles) {
        number.SetDouble(d.value, false);
        EXPECT_EQ(number.GetAsInteger(), d.integer) << d.value;
        EXPECT_TRUE(number.GetAsBoolean()) << d.value;  // NaN counts as true
        if (d.text) {
            EXPECT_EQ(number.GetAsString(false), d.text);
        }
    }
    GenericTreeElement integer(GENERIC_TREE_INTEGER);
    integer.SetInteger(-12, false);
    EXPECT_EQ(integer.GetAsString(false), "-12");
    EXPECT_EQ(integer.GetAsDouble(), -12.0);
}

// SetString with false stores the text but keeps the integer kind, so the integer still reads 0;
// with true the kind becomes string.
TEST(GenericTreeElement, SettersKeepTheKindUnlessAsked)
{
    GenericTreeElement node(GENERIC_TREE_INTEGER);
    node.SetString("hello", false);
    EXPECT_EQ(node.GetType(), GENERIC_TREE_INTEGER);
    EXPECT_EQ(node.GetAsInteger(), 0);
    node.SetString("hello", true);
    EXPECT_EQ(node.GetType(), GENERIC_TREE_STRING);
    node.SetInteger(5, true);
    EXPECT_EQ(node.GetAsString(false), "5");
}

// Keys come back in byte order, so uppercase "Zeta" sorts before "alpha". The expected list shows
// that the stale entry in the vector is replaced rather than kept.
TEST(GenericTreeElement, ObjectMembers)
{
    GenericTreeElement object(GENERIC_TREE_OBJECT);
    object.SetObjectPropertyI("alphabet", 1);
    object.SetObjectPropertyS("alpha", "x");
    object.SetObjectPropertyB("Zeta", true);
    std::vector<std::string> keys = {"stale"};
    object.GetAllObjectProperties(keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"Zeta", "alpha", "alphabet"}));

    // Replacing a member drops everything it held.
    GenericTreeElement inner(GENERIC_TREE_OBJECT);
    inner.SetObjectPropertyI("deep", 1);
    object.SetObjectPropertyE("alpha", inner);
    object.SetObjectPropertyD("alpha", 2.5);
    EXPECT_EQ(object.O("alpha").GetType(), GENERIC_TREE_DOUBLE);
    EXPECT_FALSE(object.O("alpha").HasObjectProperty("deep"));

    // Infinities are expected to read back as the largest finite double of the same sign, while
    // NaN stays NaN.
    object.SetObjectPropertyD("inf", std::numeric_limits<double>::infinity());
    object.SetObjectPropertyD("-inf", -std::numeric_limits<double>::infinity());
    object.SetObjectPropertyD("nan", std::nan(""));
    EXPECT_EQ(object.O("inf").GetAsDouble(), std::numeric_limits<double>::max());
    EXPECT_EQ(object.O("inf").GetAsString(false), "1.797693e+308");
    EXPECT_EQ(object.O("-inf").GetAsDouble(), -std::numeric_limits<double>::max());
    EXPECT_TRUE(std::isnan(object.O("nan").GetAsDouble()));

    object.ClearObjectProperty("alpha");
    // Clearing a key that is not present must not fail.
    object.ClearObjectProperty("absent");
    EXPECT_FALSE(object.HasObjectProperty("alpha"));

    // A member copied from inside itself, and the node stored into itself.
    object.SetObjectPropertyE("nest", inner);
    // The argument is a reference into the very member being replaced, so the test checks that its
    // integer 1 survives the replacement.
    object.SetObjectPropertyE("nest", object.O("nest").O("deep"));
    EXPECT_EQ(object.O("nest").GetAsInteger(), 1);
    // Storing the object into itself is expected to capture its state before "self" exists, so the
    // stored copy has "nest" but no "self".
    object.SetObjectPropertyE("self", object);
    EXPECT_TRUE(object.O("self").HasObjectProperty("nest"));
    EXPECT_FALSE(object.O("self").HasObjectProperty("self"));
}

TEST(GenericTreeElement, CopiesAreDeep)
{
    GenericTreeElement original(GENERIC_TREE_OBJECT);
    GenericTreeElement list(GENERIC_TREE_ARRAY);
    list.PushArrayElement(StringNode("a"));
    original.SetObjectPropertyE("list", list);
    GenericTreeElement copy = original;
    copy.O("list").GetArrayElement(0).SetString("changed", false);
    // The pushed element is a reference into the array it is appended to; the copy is expected to
    // end up with "changed" twice and the original to stay untouched.
    copy.O("list").PushArrayElement(copy.O("list").GetArrayElement(0));
    EXPECT_EQ(original.O("list").GetArrayElement(0).GetAsString(false), "a");
    EXPECT_EQ(original.O("list").GetArraySize(), 1);
    EXPECT_EQ(copy.O("list").GetArraySize(), 2);
    EXPECT_EQ(copy.O("list").GetArrayElement(1).GetAsString(false), "changed");
}

// A missing key throws a runtime_error with the message and also writes it to stdout after a " : "
// prefix, followed by an extra blank line. The object is left as it was afterwards.
TEST(GenericTreeElement, MissingKeyAndBadIndexThrowAfterOneLogLine)
{
    GenericTreeElement object(GENERIC_TREE_OBJECT);
    object.SetObjectPropertyI("a", 1);
    testing::internal::CaptureStdout();
    try {
        object.O("missing");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "GenericTreeElement::GetObjectProperty() key missing is not in the object\n");
    }
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find(" : GenericTreeElement::GetObjectProperty() key missing is not in the object\n\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(object.GetArraySize(), 0);
    EXPECT_TRUE(object.HasObjectProperty("a"));

    GenericTreeElement array(GENERIC_TREE_ARRAY);
    array.PushArrayElement(StringNode("x"));
    // Both a negative index and one past the last element are expected to throw with the index in
    // the message.
    for (int index : {-1, 1}) {
        try {
            array.GetArrayElement(index);
            FAIL() << "no exception for " << index;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "GenericTreeElement::GetArrayElement() index " + std::to_string(index) + " is out of range\n");
        }
    }
}

// SetFromStringSet makes the node an array and drops the earlier "old" element, yet the object
// member "kept" remains. The set orders in bytes, so "B" precedes "a" and "b", and
// GetAsStringArray appends after the existing "first".
TEST(GenericTreeElement, ArraysFromContainers)
{
    GenericTreeElement node(GENERIC_TREE_OBJECT);
    node.SetObjectPropertyI("kept", 1);
    node.PushArrayElement(StringNode("old"));
    node.SetFromStringSet({"b", "B", "a"});
    EXPECT_EQ(node.GetType(), GENERIC_TREE_ARRAY);
    EXPECT_TRUE(node.HasObjectProperty("kept"));
    std::vector<std::string> out = {"first"};
    node.GetAsStringArray(out);
    EXPECT_EQ(out, (std::vector<std::string>{"first", "B", "a", "b"}));

    node.SetFromBoolArray({true, false});
    ASSERT_EQ(node.GetArraySize(), 2);
    EXPECT_EQ(node.GetArrayElement(0).GetType(), GENERIC_TREE_BOOLEAN);
    EXPECT_FALSE(node.GetArrayElement(1).GetAsBoolean());
    // The vector is cleared first because GetAsStringArray appends rather than replaces.
    out.clear();
    node.GetAsStringArray(out);  // non-string elements give their unconverted string slot
    EXPECT_EQ(out, (std::vector<std::string>{"", ""}));
}
