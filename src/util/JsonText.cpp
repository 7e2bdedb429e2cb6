// JsonText.cpp
//
// The text form of GenericTreeElement: the system's own writer, whose bytes the
// front end and the stored settings rely on, and the parser, which reads text
// with POCO JSON and converts the library's values into a tree.

#include "util/GenericTreeElement.h"

#include <cmath>
#include <exception>

#include <Poco/Exception.h>
#include <Poco/JSON/JSONException.h>
#include <Poco/JSON/ParseHandler.h>
#include <Poco/JSON/Parser.h>

#include "util/Escaping.h"
#include "util/Log.h"
#include "util/NumberText.h"
#include "util/TextHelpers.h"

namespace {

// True for the two types that AppendJson writes across several lines when indenting; the rest are
// written inline after the key.
bool IsContainer(GenericTreeElementType type)
{
    return type == GENERIC_TREE_OBJECT || type == GENERIC_TREE_ARRAY;
}

Poco::Dynamic::Var ParseWithPoco(const std::string& text)
{
    // Unordered members: the tree orders its keys itself. The depth limit
    // bounds the parser's recursion on hostile input.
    Poco::JSON::Parser parser(new Poco::JSON::ParseHandler(false));
    parser.setDepth(kMaxJsonNestingDepth);
    return parser.parse(text);
}

// Depth 1 is the outermost object or array, so kMaxJsonNestingDepth levels are accepted and the
// next one throws. The check covers Poco values given to SetFromPocoObject or SetFromPocoArray
// that were not built by ParseWithPoco's limited parser.
void CheckDepth(int depth)
{
    if (depth > kMaxJsonNestingDepth)
        throw Poco::JSON::JSONException("nesting deeper than " + std::to_string(kMaxJsonNestingDepth) + " levels");
}

}  // namespace

// An indent of 0 gives one line, for example { "a": 1, "b": [ 2 ] }, with a space inside each
// bracket and none after the commas.
std::string GenericTreeElement::GetAsJson(int indent) const
{
    return GetAsJsonInternal(indent, 0);
}

std::string GenericTreeElement::GetAsJsonInternal(int indent, int level) const
{
    std::string out;
    AppendJson(out, indent, level);
    return out;
}

void GenericTreeElement::AppendJson(std::string& out, int indent, int level) const
{
    // Only nested values in indented output get leading spaces. Level 0 starts where the caller's
    // text ends, and indent 0 never pads.
    const bool lead = indent > 0 && level > 0;
    if (lead)
        out.append(static_cast<size_t>(level) * indent, ' ');
    switch (_type) {
    case GENERIC_TREE_NULL:
        out += "null";
        return;
    case GENERIC_TREE_BOOLEAN:
        out += _boolean ? "true" : "false";
        return;
    case GENERIC_TREE_INTEGER:
        out += Int64ToString(_integer);
        return;
    case GENERIC_TREE_DOUBLE:
        // JSON has no NaN or infinity; null keeps the text readable by any parser.
        out += std::isfinite(_double) ? DoubleToString(_double, false, true, -1, false) : "null";
        return;
    case GENERIC_TREE_STRING:
        out += '"';
        out += JsonEncodeString(_string);
        out += '"';
        return;
    // Traced with indent 2 at level 0, {"a":1,"b":[2]} becomes "{", then two spaces and "a": 1,
    // then two spaces and "b":, then four spaces and "[", then six spaces and 2, then four spaces
    // and "]", then "}". Each of these is on its own line. An empty object becomes "{" and "}" on
    // two lines.
    case GENERIC_TREE_OBJECT: {
        const char* separator = indent > 0 ? "\n" : " ";
        out += '{';
        out += separator;
        size_t index = 0;
        for (const auto& member : _members) {
            if (indent > 0)
                out.append(static_cast<size_t>(level + 1) * indent, ' ');
            out += '"';
            out += JsonEncodeString(member.first);  // keys escaped like values, so any key parses back
            out += "\":";
            // The key sits at level + 1, so a nested container is written from level + 2 on the
            // next line. Scalars follow the key on the same line and get no padding.
            if (indent > 0 && IsContainer(member.second._type)) {
                out += '\n';
                member.second.AppendJson(out, indent, level + 2);
            } else {
                out += ' ';
                member.second.AppendJson(out, 0, 0);
            }
            // The comma goes before the separator, so the last member has none and the output
            // stays valid JSON.
            if (++index < _members.size())
                out += ',';
            out += separator;
        }
        if (lead)
            out.append(static_cast<size_t>(level) * indent, ' ');
        out += '}';
        return;
    }
    case GENERIC_TREE_ARRAY: {
        const char* separator = indent > 0 ? "\n" : " ";
        out += '[';
        out += separator;
        for (size_t i = 0; i < _elements.size(); ++i) {
            // Elements are written at level + 1 with the same indent, so scalars get their own
            // padded line too.
            _elements[i].AppendJson(out, indent, level + 1);
            if (i + 1 < _elements.size())
                out += ',';
            out += separator;
        }
        if (lead)
            out.append(static_cast<size_t>(level) * indent, ' ');
        out += ']';
        return;
    }
    default:
        return;
    }
}

namespace {

// How much of a text that did not parse its log line quotes: texts come from
// outside (request bodies, files) and may be many megabytes.
constexpr size_t kQuotedUnparsedTextBytes = 200;

}  // namespace

void GenericTreeElement::ParseJsonStringToObject(const std::string& text)
{
    // The object is cleared first: SetFromPocoObjectAtDepth adds to _members without emptying
    // them, so a reused node would otherwise keep its old members.
    Reset();
    try {
        Poco::Dynamic::Var result = ParseWithPoco(text);
        // When the text's top level is not an object, extract throws a Poco exception, and the
        // node ends null.
        SetFromPocoObject(result.extract<Poco::JSON::Object::Ptr>());
    } catch (const Poco::Exception& e) {
        // A half-converted object would pass the callers' IsNull() test as a
        // good parse, so any failure leaves the node null.
        Reset();
        PrintError("GenericTreeElement::ParseJsonStringToObject() Could not parse json string: " +
                   Utf8Prefix(text, kQuotedUnparsedTextBytes) + ", " + e.displayText());
    }
}

void GenericTreeElement::ParseJsonStringToArray(const std::string& text)
{
    Reset();
    try {
        Poco::Dynamic::Var result = ParseWithPoco(text);
        // Any failure here, including a top level that is an object, leaves the node null. Unlike
        // the object parse, the log line quotes the text but not the exception.
        SetFromPocoArray(result.extract<Poco::JSON::Array::Ptr>());
    } catch (...) {
        Reset();
        PrintError("GenericTreeElement::ParseJsonStringToArray() Could not parse json string: " +
                   Utf8Prefix(text, kQuotedUnparsedTextBytes));
    }
}

void GenericTreeElement::SetFromPocoObject(Poco::SharedPtr<Poco::JSON::Object> object)
{
    if (!object)
        throw Poco::NullPointerException("GenericTreeElement::SetFromPocoObject()");
    // Poco may return null from a failed cast, so both entry points reject null before reading the
    // value, and the handlers above catch the exception.
    SetFromPocoObjectAtDepth(*object, 1);
}

void GenericTreeElement::SetFromPocoArray(Poco::SharedPtr<Poco::JSON::Array> array)
{
    if (!array)
        throw Poco::NullPointerException("GenericTreeElement::SetFromPocoArray()");
    SetFromPocoArrayAtDepth(*array, 1);
}

void GenericTreeElement::SetFromPocoObjectAtDepth(const Poco::JSON::Object& object, int depth)
{
    CheckDepth(depth);
    _type = GENERIC_TREE_OBJECT;
    for (auto it = object.begin(); it != object.end(); ++it) {
        GenericTreeElement member;
        member.SetFromPocoValueAtDepth(it->second, depth + 1);
        // Each member is fully converted before it is stored. If a nested value throws, the member
        // is never added.
        _members[it->first] = std::move(member);
    }
}

void GenericTreeElement::SetFromPocoArrayAtDepth(const Poco::JSON::Array& array, int depth)
{
    CheckDepth(depth);
    _type = GENERIC_TREE_ARRAY;
    // Elements keep their order from the source array.
    for (unsigned i = 0; i < array.size(); ++i) {
        GenericTreeElement element;
        element.SetFromPocoValueAtDepth(array.get(i), depth + 1);
        _elements.push_back(std::move(element));
    }
}

void GenericTreeElement::SetFromPocoValueAtDepth(const Poco::Dynamic::Var& value, int depth)
{
    // The exact stored type is compared. The parser hands back Ptr holders, and values built by
    // callers may hold the object or array itself, so both forms are handled.
    const std::type_info& type = value.type();
    if (type == typeid(Poco::JSON::Object::Ptr)) {
        Poco::JSON::Object::Ptr object = value.extract<Poco::JSON::Object::Ptr>();
        if (!object)
            throw Poco::NullPointerException("GenericTreeElement::SetFromPocoObject()");
        SetFromPocoObjectAtDepth(*object, depth);
    } else if (type == typeid(Poco::JSON::Object)) {
        SetFromPocoObjectAtDepth(value.extract<Poco::JSON::Object>(), depth);
    } else if (type == typeid(Poco::JSON::Array::Ptr)) {
        Poco::JSON::Array::Ptr array = value.extract<Poco::JSON::Array::Ptr>();
        if (!array)
            throw Poco::NullPointerException("GenericTreeElement::SetFromPocoArray()");
        SetFromPocoArrayAtDepth(*array, depth);
    } else if (type == typeid(Poco::JSON::Array)) {
        SetFromPocoArrayAtDepth(value.extract<Poco::JSON::Array>(), depth);
    } else {
        // Everything that is not a container, including JSON null, reaches SetFromPocoScalar.
        SetFromPocoScalar(value);
    }
}

void GenericTreeElement::SetFromPocoScalar(const Poco::Dynamic::Var& value)
{
    if (value.isEmpty()) {
        _type = GENERIC_TREE_NULL;
    } else if (value.isBoolean()) {
        _type = GENERIC_TREE_BOOLEAN;
        _boolean = value.convert<bool>();
    } else if (value.isInteger()) {
        _type = GENERIC_TREE_INTEGER;
        try {
            _integer = value.convert<Poco::Int64>();
        } catch (...) {
            try {
                _integer = value.convert<int>();
            } catch (...) {
                try {
                    _integer = value.convert<Poco::Int64>();
                } catch (const std::exception& e) {
                    // The last failed conversion is logged with a time prefix and rethrown, so the
                    // parse as a whole fails and the caller resets the node.
                    PrintMessage(std::string("GenericTreeElement::SetFromPocoScalar() could not parse integer: ") +
                                     e.what(),
                                 kPrintTimePrefix);
                    throw;
                } catch (...) {
                    PrintMessage("GenericTreeElement::SetFromPocoScalar() could not parse integer", kPrintTimePrefix);
                    throw;
                }
            }
        }
    } else if (value.isNumeric()) {
        _type = GENERIC_TREE_DOUBLE;
        _double = value.convert<double>();
    } else {
        _type = GENERIC_TREE_STRING;
        _string = value.convert<std::string>();
    }
}
