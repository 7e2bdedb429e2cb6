// SqlFragmentTest.cpp
//
// SQL text and its bound values built side by side: every placeholder's
// value travels with it, in placeholder order, through appends and joins.
#include <gtest/gtest.h>

#include "search/SqlFragment.h"

namespace {

// Checks that SqlFragment keeps each bound value with its placeholder: Values flattens the values
// to one string, Equals builds a "column = ?" fragment holding one value, and a table of joins and
// appends is compared by text, values and emptiness.
std::string Values(const SqlFragment& fragment)
{
    std::string text;
    // Text values print as they are, null ones as "NULL" and any other as its integer, separated
    // by "|"; Text("x"), Null() and Integer(9) give "x|NULL|9".
    for (const SqlValue& value : fragment.values)
        text += (text.empty() ? "" : "|") +
            (value.kind == SqlValue::kText ? value.text : value.IsNull() ? "NULL" : std::to_string(value.integer));
    return text;
}

SqlFragment Equals(const std::string& column, const SqlValue& value)
{
    SqlFragment fragment(column + " = ");
    fragment.Bind(value);
    return fragment;
}

}  // namespace

TEST(SqlFragment, ValuesFollowTheirPlaceholdersThroughAppendsAndJoins)
{
    SqlFragment between("n BETWEEN ");
    // Bind answers the fragment, so " AND " lands after the first placeholder, giving "n BETWEEN ?
    // AND ?" with values 1 then 9.
    between.Bind(SqlValue::Integer(1)) << " AND ";
    between.Bind(SqlValue::Integer(9));
    const struct {
        const char* name;
        SqlFragment fragment;
        const char* text;
        const char* values;
    } cases[] = {
        {"none joined", SqlFragment::Join({}, " AND "), "", ""},
        {"one joined", SqlFragment::Join({Equals("a", SqlValue::Text("x"))}, " AND "), "a = ?", "x"},
        {"three joined",
         SqlFragment::Join({Equals("a", SqlValue::Text("x")), SqlFragment("b IS NULL"), between}, " OR "),
         "a = ? OR b IS NULL OR n BETWEEN ? AND ?", "x|1|9"},
        {"a join of joins",
         SqlFragment::Join({SqlFragment::Join({Equals("a", SqlValue::Text("1")), Equals("b", SqlValue::Null())}, " AND "),
                            Equals("c", SqlValue::Text("3"))},
                           " OR "),
         "a = ? AND b = ? OR c = ?", "1|NULL|3"},
        {"appended", SqlFragment("(") << Equals("a", SqlValue::Text("it's")) << std::string(")"), "(a = ?)", "it's"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.fragment.text, c.text) << c.name;
        EXPECT_EQ(Values(c.fragment), c.values) << c.name;
        // Empty() must agree with the text, so a join of no fragments counts as empty.
        EXPECT_EQ(c.fragment.Empty(), std::string(c.text).empty()) << c.name;
    }
}
