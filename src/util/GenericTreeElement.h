// GenericTreeElement.h
//
// The system's one in-memory JSON value: every request body, reply, record's
// JSON, the settings document and the downloaded configuration are trees of
// these. A node owns its members and elements by value (copies are deep).
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <Poco/Dynamic/Var.h>
#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/SharedPtr.h>

// Node kinds; the values are fixed because callers construct nodes with plain
// numbers (5 for an object, 6 for an array). The fixed underlying type makes
// any other number a valid (unknown) kind.
enum GenericTreeElementType : int {
    GENERIC_TREE_NULL = 0,
    GENERIC_TREE_BOOLEAN = 1,
    GENERIC_TREE_INTEGER = 2,
    GENERIC_TREE_DOUBLE = 3,
    GENERIC_TREE_STRING = 4,
    GENERIC_TREE_OBJECT = 5,
    GENERIC_TREE_ARRAY = 6,
};

// Deepest nesting of objects and arrays that parsing accepts; deeper text is
// refused so that hostile input cannot exhaust the stack.
constexpr int kMaxJsonNestingDepth = 1000;

class GenericTreeElement {
public:
    GenericTreeElement() = default;
    // Takes the kind as a plain number so that GenericTreeElement(5) and
    // GenericTreeElement(GENERIC_TREE_OBJECT) both work.
    explicit GenericTreeElement(int kind);

    // Kind and size.
    GenericTreeElementType GetType() const { return _type; }
    bool IsNull() const { return _type == GENERIC_TREE_NULL; }
    int GetArraySize() const { return static_cast<int>(_elements.size()); }

    // Typed getters: never fail; what cannot be converted gives 0, 0.0, false or a fixed text.
    long long GetAsInteger() const;
    double GetAsDouble() const;
    bool GetAsBoolean() const;
    std::string GetAsString(bool nullAsText) const;

    // Typed setters: store the value; only with setKind does the kind change.
    void SetString(const std::string& value, bool setKind);
    void SetDouble(double value, bool setKind);
    void SetInteger(long long value, bool setKind);
    void SetBoolean(bool value, bool setKind);

    // Object access. A missing key logs one error line and throws std::runtime_error.
    bool HasObjectProperty(const std::string& key) const;
    GenericTreeElement& GetObjectProperty(const std::string& key);
    const GenericTreeElement& GetObjectProperty(const std::string& key) const;
    GenericTreeElement& O(const std::string& key) { return GetObjectProperty(key); }
    const GenericTreeElement& O(const std::string& key) const { return GetObjectProperty(key); }
    void GetAllObjectProperties(std::vector<std::string>& keys) const;
    // The setters add the member or replace it whole. The key is taken by
    // value so that a key spelled as a literal is made once, in its node.
    void SetObjectPropertyS(std::string key, const std::string& value);
    void SetObjectPropertyI(std::string key, long long value);
    void SetObjectPropertyB(std::string key, bool value);
    // Limits the value to the largest finite double in either sign (an infinity is stored as that bound).
    void SetObjectPropertyD(std::string key, double value);
    void SetObjectPropertyE(std::string key, const GenericTreeElement& value);
    // Takes the value over instead of copying it.
    void SetObjectPropertyE(std::string key, GenericTreeElement&& value);
    void ClearObjectProperty(const std::string& key);

    // Array access. A bad index logs one error line and throws std::runtime_error.
    void PushArrayElement(const GenericTreeElement& element);
    // Takes the element over instead of copying it.
    void PushArrayElement(GenericTreeElement&& element);
    // Room for count elements, so that pushing that many moves none.
    void ReserveArrayElements(size_t count) { _elements.reserve(count); }
    GenericTreeElement& GetArrayElement(int index);
    const GenericTreeElement& GetArrayElement(int index) const;

    // Conversions between arrays and plain containers (the member map is untouched).
    void GetAsStringArray(std::vector<std::string>& out) const;
    void SetFromStringArray(const std::vector<std::string>& values);
    void SetFromStringSet(const std::set<std::string>& values);
    void SetFromBoolArray(const std::vector<bool>& values);

    // JSON text. The compact form (indent 0) is what replies and stored settings use.
    std::string GetAsJson(int indent = 0) const;
    std::string GetAsJsonInternal(int indent, int level) const;
    // Replace the node by the parse of the text; a failure is logged and leaves the node null.
    void ParseJsonStringToObject(const std::string& text);
    void ParseJsonStringToArray(const std::string& text);

    // Conversions from the JSON library's values.
    void SetFromPocoObject(Poco::SharedPtr<Poco::JSON::Object> object);
    void SetFromPocoArray(Poco::SharedPtr<Poco::JSON::Array> array);
    void SetFromPocoScalar(const Poco::Dynamic::Var& value);

private:
    void Reset();
    // The member of key, added or emptied, of the given kind: a scalar is set
    // in place rather than built aside and moved in.
    GenericTreeElement& FreshMember(std::string&& key, GenericTreeElementType type);
    void AppendJson(std::string& out, int indent, int level) const;
    void SetFromPocoObjectAtDepth(const Poco::JSON::Object& object, int depth);
    void SetFromPocoArrayAtDepth(const Poco::JSON::Array& array, int depth);
    void SetFromPocoValueAtDepth(const Poco::Dynamic::Var& value, int depth);

    GenericTreeElementType _type = GENERIC_TREE_NULL;
    bool _boolean = false;
    long long _integer = 0;
    double _double = 0.0;
    std::string _string;
    std::map<std::string, GenericTreeElement> _members;  // std::less<string>: unsigned byte order
    std::vector<GenericTreeElement> _elements;
};
