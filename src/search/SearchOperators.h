// SearchOperators.h
//
// The codes of the comparisons a search field asks for ("operator" in a
// search's JSON) and of the way a search joins its fields. The numbers are
// those the client sends and stores; only the names are ours.
#pragma once

namespace SearchOperators {

// Any field: no value / some value.
constexpr int kIsEmpty = 0;
constexpr int kIsNotEmpty = 1;

// Numbers (amounts converted to the search's unit).
constexpr int kNumberEqual = 100;
constexpr int kNumberNotEqual = 101;
constexpr int kNumberGreater = 102;
constexpr int kNumberGreaterOrEqual = 103;
constexpr int kNumberLess = 104;
constexpr int kNumberLessOrEqual = 105;

// Texts; the four comparisons read the text as a whole number.
constexpr int kTextEqual = 200;
constexpr int kTextNotEqual = 201;
constexpr int kIntegerGreater = 202;
constexpr int kIntegerGreaterOrEqual = 203;
constexpr int kIntegerLess = 204;
constexpr int kIntegerLessOrEqual = 205;
constexpr int kTextContains = 206;
constexpr int kTextDoesNotContain = 207;
constexpr int kTextHasWordStartingWith = 208;

// Yes/no fields.
constexpr int kBooleanIs = 300;

// Dates, from kDateEqual to kDateOnOrAfter.
constexpr int kDateEqual = 400;
constexpr int kDateBefore = 401;
constexpr int kDateOnOrBefore = 402;
constexpr int kDateAfter = 403;
constexpr int kDateOnOrAfter = 404;

constexpr bool IsDateComparison(int code)
{
    return code >= kDateEqual && code <= kDateOnOrAfter;
}

// How a search joins its fields ("and" / "or" in JSON).
constexpr int kJoinAnd = 1;
constexpr int kJoinOr = 2;

}  // namespace SearchOperators
