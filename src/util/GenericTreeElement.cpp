// GenericTreeElement.cpp
//
// The JSON tree's construction, typed access with its conversions between
// kinds, and object and array access. Its text form is in JsonText.cpp.

#include "util/GenericTreeElement.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "util/Log.h"
#include "util/NumberText.h"

namespace {

// Reads a decimal text with its spaces removed, as the standard conversion
// reads the longest valid prefix.
double ReadDecimal(const std::string& text)
{
    // Spaces are dropped before reading because strtod stops at the first one. For example, "1
    // 234.5" becomes "1234.5" and reads 1234.5 rather than 1. Any unreadable tail after the number
    // is ignored.
    std::string compact;
    compact.reserve(text.size());
    for (char c : text)
        if (c != ' ')
            compact += c;
    return std::strtod(compact.c_str(), nullptr);
}

// Truncates toward zero; values beyond the 64-bit range give its bound and NaN gives 0.
long long TruncateToInteger(double value)
{
    // NaN fails both comparisons below, so it is caught here first; converting NaN to an integer
    // would be undefined behaviour.
    if (std::isnan(value))
        return 0;
    // This literal rounds to 2^63 as a double, so every value from 2^63 up, infinity included,
    // gives the maximum. Values inside the range truncate, so -2.7 gives -2.
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<long long>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(value);
}

}  // namespace

// The number is cast without a check, so a kind above 6 is kept as it is and every getter answers
// it through its default branch. All other fields keep their defaults.
GenericTreeElement::GenericTreeElement(int kind) : _type(static_cast<GenericTreeElementType>(kind)) {}

void GenericTreeElement::Reset()
{
    // Every field returns to its default, so a member reused by FreshMember keeps nothing of its
    // former kind: no members, elements or string.
    _type = GENERIC_TREE_NULL;
    _boolean = false;
    _integer = 0;
    _double = 0.0;
    _string.clear();
    _members.clear();
    _elements.clear();
}

long long GenericTreeElement::GetAsInteger() const
{
    switch (_type) {
    case GENERIC_TREE_BOOLEAN:
        return _boolean ? 1 : 0;
    case GENERIC_TREE_INTEGER:
        return _integer;
    case GENERIC_TREE_DOUBLE:
        return TruncateToInteger(_double);
    // A string the integer test refuses but the decimal test accepts goes through ReadDecimal and
    // is truncated, so a text read as 12.9 gives 12.
    case GENERIC_TREE_STRING:
        // At most 19 digits always fit the unsigned read; a minus sign wraps modulo 2^64.
        if (IsIntegerString(_string, true, false, 19))
            return static_cast<long long>(std::strtoull(_string.c_str(), nullptr, 10));
        if (IsDecimalString(_string, true))
            return TruncateToInteger(ReadDecimal(_string));
        return 0;
    // Null, object, array and unknown kinds all give 0.
    default:
        return 0;
    }
}

double GenericTreeElement::GetAsDouble() const
{
    switch (_type) {
    // Integers beyond 2^53 in size may round on the way to double.
    case GENERIC_TREE_INTEGER:
        return static_cast<double>(_integer);
    case GENERIC_TREE_DOUBLE:
        return _double;
    case GENERIC_TREE_STRING:
        return IsDecimalString(_string, true) ? ReadDecimal(_string) : 0.0;
    default:
        return 0.0;  // a boolean too: true gives 0.0, not 1.0
    }
}

// Truthiness goes by kind, and a string counts only by being non-empty, so the text "false" gives
// true.
bool GenericTreeElement::GetAsBoolean() const
{
    switch (_type) {
    case GENERIC_TREE_BOOLEAN:
        return _boolean;
    case GENERIC_TREE_INTEGER:
        return _integer != 0;
    case GENERIC_TREE_DOUBLE:
        return _double != 0.0;
    case GENERIC_TREE_STRING:
        return !_string.empty();
    case GENERIC_TREE_OBJECT:
        return !_members.empty();
    case GENERIC_TREE_ARRAY:
        return !_elements.empty();
    default:
        return false;
    }
}

// Objects and arrays are not serialised here; only a fixed placeholder is returned, and GetAsJson
// gives their text.
std::string GenericTreeElement::GetAsString(bool nullAsText) const
{
    switch (_type) {
    case GENERIC_TREE_NULL:
        return nullAsText ? "null" : "";
    case GENERIC_TREE_BOOLEAN:
        return _boolean ? "true" : "false";
    case GENERIC_TREE_INTEGER:
        return Int64ToString(_integer);
    case GENERIC_TREE_DOUBLE:
        return DoubleToString(_double, false, true, -1, false);
    case GENERIC_TREE_STRING:
        return _string;
    case GENERIC_TREE_OBJECT:
        return "[object]";
    case GENERIC_TREE_ARRAY:
        return "[array]";
    default:
        return "unknown";
    }
}

// Without setKind the value is stored, but the getters read by kind, so it shows only once the
// kind matches. For example, GetAsString returns _string only for a string node.
void GenericTreeElement::SetString(const std::string& value, bool setKind)
{
    _string = value;
    if (setKind)
        _type = GENERIC_TREE_STRING;
}

void GenericTreeElement::SetDouble(double value, bool setKind)
{
    _double = value;
    if (setKind)
        _type = GENERIC_TREE_DOUBLE;
}

void GenericTreeElement::SetInteger(long long value, bool setKind)
{
    _integer = value;
    if (setKind)
        _type = GENERIC_TREE_INTEGER;
}

void GenericTreeElement::SetBoolean(bool value, bool setKind)
{
    _boolean = value;
    if (setKind)
        _type = GENERIC_TREE_BOOLEAN;
}

bool GenericTreeElement::HasObjectProperty(const std::string& key) const
{
    return _members.find(key) != _members.end();
}

// PrintError logs the message and returns it, and that same text becomes the exception's message.
GenericTreeElement& GenericTreeElement::GetObjectProperty(const std::string& key)
{
    auto it = _members.find(key);
    if (it == _members.end())
        throw std::runtime_error(
            PrintError("GenericTreeElement::GetObjectProperty() key " + key + " is not in the object"));
    return it->second;
}

const GenericTreeElement& GenericTreeElement::GetObjectProperty(const std::string& key) const
{
    // The const overload only looks up and changes nothing, so the cast lets one lookup and one
    // error message serve both overloads.
    return const_cast<GenericTreeElement*>(this)->GetObjectProperty(key);
}

void GenericTreeElement::GetAllObjectProperties(std::vector<std::string>& keys) const
{
    // Keys come out in the map's byte order, and the vector is emptied first.
    keys.clear();
    for (const auto& member : _members)
        keys.push_back(member.first);
}

// try_emplace leaves an existing key in place and only resets its node. Replacing an object member
// with an integer therefore drops its nested members before the new kind is set.
GenericTreeElement& GenericTreeElement::FreshMember(std::string&& key, GenericTreeElementType type)
{
    auto [member, added] = _members.try_emplace(std::move(key));
    if (!added)
        member->second.Reset();
    member->second._type = type;
    return member->second;
}

void GenericTreeElement::SetObjectPropertyS(std::string key, const std::string& value)
{
    FreshMember(std::move(key), GENERIC_TREE_STRING)._string = value;
}

void GenericTreeElement::SetObjectPropertyI(std::string key, long long value)
{
    FreshMember(std::move(key), GENERIC_TREE_INTEGER)._integer = value;
}

void GenericTreeElement::SetObjectPropertyB(std::string key, bool value)
{
    FreshMember(std::move(key), GENERIC_TREE_BOOLEAN)._boolean = value;
}

void GenericTreeElement::SetObjectPropertyD(std::string key, double value)
{
    // Only finite overflow is clamped: NaN fails both comparisons and is stored as NaN. An
    // infinity, such as one parsed from 1e309, becomes the largest finite double.
    const double largest = std::numeric_limits<double>::max();
    if (value > largest)
        value = largest;
    else if (value < -largest)
        value = -largest;
    FreshMember(std::move(key), GENERIC_TREE_DOUBLE)._double = value;
}

void GenericTreeElement::SetObjectPropertyE(std::string key, const GenericTreeElement& value)
{
    // A copy first: the value may be this node or lie inside the member it replaces.
    GenericTreeElement copy(value);
    // insert_or_assign replaces the whole member, children included, unlike the typed setters'
    // in-place reset.
    _members.insert_or_assign(std::move(key), std::move(copy));
}

void GenericTreeElement::SetObjectPropertyE(std::string key, GenericTreeElement&& value)
{
    // Moved out first: the value may lie inside the member it replaces.
    GenericTreeElement taken(std::move(value));
    _members.insert_or_assign(std::move(key), std::move(taken));
}

void GenericTreeElement::ClearObjectProperty(const std::string& key)
{
    _members.erase(key);
}

void GenericTreeElement::PushArrayElement(const GenericTreeElement& element)
{
    // A copy first: the element may live in this very sequence, which may reallocate.
    GenericTreeElement copy(element);
    _elements.push_back(std::move(copy));
}

void GenericTreeElement::PushArrayElement(GenericTreeElement&& element)
{
    // Moved out first: the element may live in this very sequence, which may reallocate.
    GenericTreeElement taken(std::move(element));
    _elements.push_back(std::move(taken));
}

GenericTreeElement& GenericTreeElement::GetArrayElement(int index)
{
    // The bound comes from GetArraySize, the element count as an int, so index 0 on an empty array
    // throws.
    if (index < 0 || index >= GetArraySize())
        throw std::runtime_error(
            PrintError("GenericTreeElement::GetArrayElement() index " + std::to_string(index) + " is out of range"));
    return _elements[static_cast<size_t>(index)];
}

const GenericTreeElement& GenericTreeElement::GetArrayElement(int index) const
{
    return const_cast<GenericTreeElement*>(this)->GetArrayElement(index);
}

void GenericTreeElement::GetAsStringArray(std::vector<std::string>& out) const
{
    // Appends without clearing out, unlike GetAllObjectProperties. Each element's _string field is
    // taken whatever its kind, so a non-string element adds whatever text its string field holds.
    for (const auto& element : _elements)
        out.push_back(element._string);
}

void GenericTreeElement::SetFromStringArray(const std::vector<std::string>& values)
{
    // The kind is forced to array and old elements are dropped, while the members are left as they
    // are. The reserve means each push moves nothing.
    _type = GENERIC_TREE_ARRAY;
    _elements.clear();
    _elements.reserve(values.size());
    for (const auto& value : values) {
        GenericTreeElement node(GENERIC_TREE_STRING);
        node._string = value;
        _elements.push_back(std::move(node));
    }
}

void GenericTreeElement::SetFromStringSet(const std::set<std::string>& values)
{
    // The set's order carries over, so the array comes out sorted and without duplicates.
    SetFromStringArray(std::vector<std::string>(values.begin(), values.end()));
}

void GenericTreeElement::SetFromBoolArray(const std::vector<bool>& values)
{
    _type = GENERIC_TREE_ARRAY;
    _elements.clear();
    _elements.reserve(values.size());
    // vector<bool> yields proxies, so each value is copied out as a plain bool before it is stored
    // in a new boolean node.
    for (bool value : values) {
        GenericTreeElement node(GENERIC_TREE_BOOLEAN);
        node._boolean = value;
        _elements.push_back(std::move(node));
    }
}
