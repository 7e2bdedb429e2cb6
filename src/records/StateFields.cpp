// StateFields.cpp
//
// The state-field record's values, JSON and row binding. The columns carry no
// meaning of their own; unset numbers and unanswered check boxes are NULL in
// the row and null / -1 in the JSON, and a NULL text reads back as empty.
#include "records/StateFields.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "util/GenericTreeElement.h"
#include "util/TextHelpers.h"

namespace {

// The unset-number sentinel as a double, the value Clear puts in every number slot and the one
// IsEmpty and the JSON methods test for.
const double kEmptyNumber = EMPTY_NUMERIC_VALUE;

std::vector<std::string> BuildFieldNames()
{
    // The names come out as the two identifiers, then all text columns, bools, numbers and dates,
    // 2 + 4 × kValueCount in all; the extract and bind loops walk the members in this same kind
    // order.
    std::vector<std::string> names = {"parentRecordId TEXT", "state TEXT"};
    const struct {
        const char* kind;
        const char* type;
    } kinds[] = {
        {"text", "TEXT"},
        {"bool", "NUM"},
        {"number", "NUM"},
        {"date", "TEXT"},
    };
    for (const auto& kind : kinds) {
        for (int number = 1; number <= EpcraStateFields::kValueCount; ++number) {
            char entry[32];
            // Numbers are zero-padded to two digits, so slot 3 of the bool kind gives "bool03
            // NUM", the form whose last two characters the report code reads back as a number.
            std::snprintf(entry, sizeof entry, "%s%02d %s", kind.kind, number, kind.type);
            names.push_back(entry);
        }
    }
    return names;
}

GenericTreeElement TextArray(const std::array<std::string, EpcraStateFields::kValueCount>& values)
{
    GenericTreeElement array(GENERIC_TREE_ARRAY);
    array.ReserveArrayElements(values.size());
    // Every slot is written, empty ones included, so the array always has kValueCount entries in
    // slot order.
    for (const std::string& value : values) {
        GenericTreeElement element(GENERIC_TREE_STRING);
        element.SetString(value, true);
        array.PushArrayElement(std::move(element));
    }
    return array;
}

// The elements present, at most ten, of the array under key; a missing key
// throws the tree's missing-key error.
int ElementsToRead(GenericTreeElement& node, const std::string& key)
{
    int size = node.O(key).GetArraySize();
    // An array of 3 reads 3 slots and leaves the rest as Clear set them; a longer one stops at
    // kValueCount.
    return size < EpcraStateFields::kValueCount ? size : EpcraStateFields::kValueCount;
}

}  // namespace

EpcraStateFields::EpcraStateFields()
{
    Clear();
}

void EpcraStateFields::Clear()
{
    parentRecordId.clear();
    state.clear();
    for (int i = 0; i < kValueCount; ++i) {
        textValues[i].clear();
        boolValues[i] = 0;
        numberValues[i] = kEmptyNumber;
        dateValues[i].clear();
    }
}

bool EpcraStateFields::IsEmpty() const
{
    // parentRecordId and state are not looked at, and a check counts only when it is 1: a record
    // for state "TX" with every slot blank and its checks at 0 is empty.
    for (int i = 0; i < kValueCount; ++i) {
        // A NaN compares unequal and so counts as a value.
        if (!textValues[i].empty() || boolValues[i] == 1 || !(numberValues[i] == kEmptyNumber) ||
            !dateValues[i].empty())
            return false;
    }
    return true;
}

DatabaseRecord* EpcraStateFields::Generate()
{
    // The shared base makes no records; each of the two table classes below returns a new object
    // of its own type, released from the unique_ptr so the caller owns it.
    return nullptr;
}

DatabaseRecord* EpcraStateFieldsFacilities::Generate()
{
    return std::make_unique<EpcraStateFieldsFacilities>().release();
}

DatabaseRecord* EpcraStateFieldsChemicals::Generate()
{
    return std::make_unique<EpcraStateFieldsChemicals>().release();
}

const std::vector<std::string>& EpcraStateFields::GetFieldNames() const
{
    // Built once on first call and shared by both table classes, so their tables have the same
    // columns.
    static const std::vector<std::string> names = BuildFieldNames();
    return names;
}

bool EpcraStateFields::IsBooleanField(const std::string& field) const
{
    // Only the prefix is tested, so "bool05" and "bool05 NUM" both count, and "parentRecordId"
    // does not.
    return StringStartsWith(field, "bool");
}

bool EpcraStateFields::IsDateField(const std::string& field) const
{
    return StringStartsWith(field, "date");
}

void EpcraStateFields::GetAsJson(GenericTreeElement& node)
{
    node = GenericTreeElement(GENERIC_TREE_OBJECT);
    node.SetObjectPropertyS("parentRecordId", parentRecordId);
    node.SetObjectPropertyS("state", state);
    node.SetObjectPropertyE("textValues", TextArray(textValues));

    GenericTreeElement bools(GENERIC_TREE_ARRAY);
    GenericTreeElement numbers(GENERIC_TREE_ARRAY);
    bools.ReserveArrayElements(kValueCount);
    numbers.ReserveArrayElements(kValueCount);
    // Unset numbers go out as a null element, which SetFromJson turns back into the sentinel;
    // checks go out as stored, unanswered ones included.
    for (int i = 0; i < kValueCount; ++i) {
        GenericTreeElement check(GENERIC_TREE_INTEGER);
        check.SetInteger(boolValues[i], true);
        bools.PushArrayElement(std::move(check));

        GenericTreeElement number;  // null: no value
        if (numberValues[i] != kEmptyNumber)
            number.SetDouble(numberValues[i], true);
        numbers.PushArrayElement(std::move(number));
    }
    node.SetObjectPropertyE("boolValues", std::move(bools));
    node.SetObjectPropertyE("numberValues", std::move(numbers));
    node.SetObjectPropertyE("dateValues", TextArray(dateValues));
}

void EpcraStateFields::SetFromJson(GenericTreeElement& node)
{
    // Clearing first resets the slots a short array does not reach; when a key is missing, the
    // throw leaves the members read before it set and the rest cleared.
    Clear();
    parentRecordId = node.O("parentRecordId").GetAsString(true);
    state = node.O("state").GetAsString(true);

    int count = ElementsToRead(node, "textValues");
    for (int i = 0; i < count; ++i)
        textValues[i] = node.O("textValues").GetArrayElement(i).GetAsString(true);

    count = ElementsToRead(node, "boolValues");
    for (int i = 0; i < count; ++i)
        boolValues[i] = static_cast<int8_t>(node.O("boolValues").GetArrayElement(i).GetAsInteger());

    count = ElementsToRead(node, "numberValues");
    for (int i = 0; i < count; ++i) {
        const GenericTreeElement& element = node.O("numberValues").GetArrayElement(i);
        numberValues[i] = element.IsNull() ? kEmptyNumber : element.GetAsDouble();
    }

    count = ElementsToRead(node, "dateValues");
    for (int i = 0; i < count; ++i)
        dateValues[i] = node.O("dateValues").GetArrayElement(i).GetAsString(true);
}

// Texts read NULL as empty (not as the generic "?"): an unanswered state
// field must come back empty.
void EpcraStateFields::ExtractFromDatabaseColumns(SqliteStmtContainer& stmt)
{
    // The reads run in the column order of GetFieldNames, identifiers first and then each kind's
    // slots 1 to kValueCount.
    parentRecordId = ExtractStringColumnNullAsEmpty(stmt.stmt);
    state = ExtractStringColumnNullAsEmpty(stmt.stmt);
    for (std::string& text : textValues)
        text = ExtractStringColumnNullAsEmpty(stmt.stmt);
    for (int8_t& check : boolValues)
        check = static_cast<int8_t>(ExtractIntegerColumn(stmt.stmt, BOOLEAN_NO_VALUE));
    for (double& number : numberValues)
        number = ExtractDoubleColumn(stmt.stmt);
    for (std::string& date : dateValues)
        date = ExtractStringColumnNullAsEmpty(stmt.stmt);
}

bool EpcraStateFields::BindToDatabaseColumns(SqliteStmtContainer& stmt)
{
    // Without a parent nothing is bound at all, unlike the storage location, which binds every
    // value before reporting its missing identifiers.
    if (parentRecordId.empty())
        return false;
    BindTextValue(stmt, parentRecordId);
    BindTextValue(stmt, state);
    for (const std::string& text : textValues)
        BindTextValue(stmt, text);
    for (int8_t check : boolValues)
        BindIntegerValue(stmt, check, BOOLEAN_NO_VALUE);
    for (double number : numberValues)
        BindDoubleValue(stmt, number);
    for (const std::string& date : dateValues)
        BindTextValue(stmt, date);
    return true;
}
