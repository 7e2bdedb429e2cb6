// SearchOperatorsTest.cpp
//
// Every search operator on every kind of column it applies to, through the
// built server's "Search": for each kind a group of records alike but for
// the values one column stores (NULL, the empty text, the empty number,
// unset flags, letter case, values at the bound and one either side), and a
// table of criteria with the records of the group each must find.
#include <gtest/gtest.h>

#include <sstream>

#include "records/EpcraChemical.h"
#include "search/SearchOperators.h"
#include "search/SearchRequests.h"
#include "search/SearchSeed.h"

namespace {

namespace ops = SearchOperators;
using searchrequests::SearchBody;

// One kind of column: the records of its group ("<group>-<index>", in
// `module`), each storing one of the values (SQL literals) in the column.
struct ColumnKind {
    // The id prefix of the group's records and the key an OperatorCase names to pick this kind;
    // SeedColumnKinds names record i "<group>-i", so "INT-4" holds the fifth INT value, 10.
    const char* group;
    // Chooses which seed routine creates each record and which module FoundInGroup searches and
    // lists; any value other than "facilities" or "chemicals" seeds a contact.
    const char* module;
    // Table and column of the generic UPDATE; both are empty for COUNT and STATE, which are seeded
    // by their own branches and never reach that UPDATE.
    const char* table;
    const char* column;
    // One SQL literal per record, so its size is the group's record count; text literals carry
    // their own quotes and NULL stays bare. For COUNT each entry is a child count read with stoi;
    // for STATE only the count matters, one per row of kStateFieldRows.
    std::vector<std::string> stored;
};

// The state-field group's rows: the state of each record's row, then its
// text01, number01, bool01 and date01; the last record is another state's.
const struct {
    // The fifth row's "NH" puts that record outside every criterion whose secondary field is "TX".
    const char* state;
    // SQL literals spliced as they stand into the UPDATE that fills the row, so text is quoted and
    // "NULL" stores NULL.
    const char* text01;
    const char* number01;
    const char* bool01;
    const char* date01;
} kStateFieldRows[] = {
    {"TX", "NULL", "NULL", "NULL", "''"},      {"TX", "'Yes'", "5", "1", "'2024-02-01'"},
    {"TX", "'yes'", "6", "0", "'2024-02-02'"}, {"TX", "'No'", "7", "1", "NULL"},
    {"NH", "'Yes'", "6", "1", "'2024-02-01'"},
};

// Built once as function-local statics; the HAZARD kind keeps explosive.c_str(), which stays valid
// only because explosive is itself static and outlives the vector.
const std::vector<ColumnKind>& ColumnKinds()
{
    // Looks up the hazard column by category name, so the HAZARD group writes whichever column
    // holds "Explosive".
    static const std::string explosive = EpcraChemical::GetHazardFieldName(EpcraChemical::GetHazardIndex("Explosive"));
    static const std::vector<ColumnKind> kinds = {
        {"TEXT",
         "facilities",
         "Facilities",
         "facilityName",
         {"NULL", "''", "'Acme Plant'", "'acme plant'", "'ACME'", "'\xC3\x89mile Works'", "'Plant 50%'", "' '"}},
        {"INT", "facilities", "Facilities", "maxNumOccupants", {"NULL", "-1000000", "0", "9", "10", "11"}},
        {"REAL", "facilities", "Facilities", "latitude", {"NULL", "-1000000", "0", "41.49", "41.5", "41.51", "-41.5"}},
        {"YESNO", "facilities", "Facilities", "manned", {"NULL", "0", "1"}},
        {"CHECK", "facilities", "Facilities", "facilityInfoSameAsLastYear", {"0", "1"}},
        {"DATE",
         "facilities",
         "Facilities",
         "dateSigned",
         {"NULL", "''", "'2024-01-31'", "'2024-02-01'", "'2024-02-02'", "'someday'", "'2024-02-01 10:30'",
          "'2023-12-31'", "' 2024-02-01'"}},
        {"CODE", "chemicals", "Chemicals", "maxAmountCode", {"NULL", "''", "'03'", "'04'", "'05'", "'4'", "'13'"}},
        {"CAS",
         "chemicals",
         "Chemicals",
         "casNumber",
         {"NULL", "''", "'7732-18-5'", "'7732185'", "'50-00-0'", "'1310-73-2'"}},
        {"HAZARD", "chemicals", "Chemicals", explosive.c_str(), {"0", "1"}},
        {"LIST",
         "contacts",
         "Contacts",
         "contactTypes",
         {"NULL", "''", "'|Owner / Operator|'", "'|Owner / Operator Assistant|'",
          "'|Emergency Contact||owner / operator|'", "'|Other|'"}},
        // Counted: the records of this group hold 0, 1 and 2 chemicals.
        {"COUNT", "facilities", "", "", {"0", "1", "2"}},
        // The rows of kStateFieldRows.
        {"STATE", "facilities", "", "", {"", "", "", "", ""}},
    };
    // Returned by reference so the const char* members and the column pointer stay valid for every
    // caller.
    return kinds;
}

// Seeding callback handed to SeedData; each kind's records are created in the order of
// ColumnKinds, and each value is stored after its record exists.
void SeedColumnKinds(sqlite3* db)
{
    // Parent facility for the chemicals-module groups; its id "host" has no "<group>-" prefix, so
    // FoundInGroup never counts it.
    seed::Facility(db, "host", "TX");
    for (const ColumnKind& kind : ColumnKinds()) {
        for (size_t i = 0; i < kind.stored.size(); ++i) {
            // For example group "DATE", index 3 gives "DATE-3", which then stores '2024-02-01'.
            const std::string id = std::string(kind.group) + "-" + std::to_string(i);
            const std::string module = kind.module;
            if (module == "facilities")
                seed::Facility(db, id, "TX");
            else if (module == "chemicals")
                seed::Chemical(db, "host", id, false);
            else
                seed::NamedContact(db, id, "Lee", "Ann");
            // COUNT records are facilities that get stoi(stored[i]) child chemicals: "2" gives
            // "COUNT-2-chemical0" and "COUNT-2-chemical1" under "COUNT-2". The continue skips the
            // generic UPDATE, whose table and column are empty.
            if (std::string(kind.group) == "COUNT") {
                for (int c = 0; c < std::stoi(kind.stored[i]); ++c)
                    seed::Chemical(db, id, id + "-chemical" + std::to_string(c), false);
                continue;
            }
            // Index i reads kStateFieldRows, which has exactly as many rows as this kind's five
            // stored entries.
            if (std::string(kind.group) == "STATE") {
                const auto& row = kStateFieldRows[i];
                // The row is stored through the record class with its parent and state first, so
                // the UPDATE below has a row to change.
                EpcraStateFieldsFacilities fields;
                fields.parentRecordId = id;
                fields.state = row.state;
                seed::Store(db, fields);
                // Matches the row by parentRecordId, not recordId, and sets all four fields at
                // once, which lets NULL and the empty text be stored directly.
                searchseed::Exec(db,
                                 std::string("UPDATE StateFieldsFacilities SET text01 = ") + row.text01 +
                                     ", number01 = " + row.number01 + ", bool01 = " + row.bool01 +
                                     ", date01 = " + row.date01 + " WHERE parentRecordId = '" + id + "'");
                continue;
            }
            // Splices the literal unchanged, e.g. "UPDATE Facilities SET maxNumOccupants = 10
            // WHERE recordId = 'INT-4'".
            searchseed::Exec(db,
                             std::string("UPDATE ") + kind.table + " SET " + kind.column + " = " + kind.stored[i] +
                                 " WHERE recordId = '" + id + "'");
        }
    }
}

// A criterion on a group's column: the field as the interface names it
// (its module, a state as secondary field), the operator and its values.
struct OperatorCase {
    // Selects the ColumnKind, and with it the search module and the id prefix used to read the
    // found set.
    const char* group;
    // Sent in the criterion; it can differ from the kind's module, as "stateFieldsFacilities" does
    // for the STATE group searched in facilities.
    const char* module;
    // The interface's name, not always the column: "Explosive" for the hazard column and
    // "numberOfChemicals" for a count with no column.
    const char* field;
    // A SearchOperators constant, sent as a JSON number.
    int op;
    std::string values;    // the criterion's value members, JSON
    // Ascending indexes separated by single spaces, or "" when nothing is found, the format
    // FoundInGroup returns.
    const char* expected;  // the group's records found, by index
    // When true the search body gets "caseSensitive":true.
    bool caseSensitive = false;
    // Sent as secondaryField; the empty default sends "" for every criterion that is not a state
    // field.
    const char* state = "";
};

// Builds the value member with the text inserted unescaped, e.g. TextValue("04") gives
// "textValue":"04"; the CODE cases use it for integer operators too.
std::string TextValue(const std::string& text)
{
    return R"("textValue":")" + text + "\"";
}

// Uses default stream formatting, so 10 is written as 10 and 41.5 as 41.5.
std::string NumberValue(double number)
{
    std::ostringstream out;
    out << R"("numberValue":)" << number;
    return out.str();
}

std::string BooleanValue(bool value)
{
    return std::string(R"("booleanValue":)") + (value ? "true" : "false");
}

// The date is sent as given; the cases write month/day/year while the seeded columns store
// year-month-day text.
std::string DateValue(const std::string& date)
{
    return R"("dateValue":")" + date + "\"";
}

class SearchOperators : public searchrequests::SearchingServer {
protected:
    // The folder is prepared, then seeded with SeedColumnKinds, and only then is the server
    // started, so the server runs on the seeded records.
    void SetUp() override
    {
        PrepareDataFolder();
        SeedData(SeedColumnKinds);
        StartServer();
    }

    // The indexes of the group's records the criterion finds, in order.
    std::string FoundInGroup(const OperatorCase& c)
    {
        // Linear search by group name; the names in ColumnKinds are distinct, so at most one
        // matches.
        const ColumnKind* kind = nullptr;
        for (const ColumnKind& candidate : ColumnKinds())
            if (std::string(candidate.group) == c.group)
                kind = &candidate;
        // This text can never equal an expected index list, so a mistyped group fails its case
        // visibly.
        if (!kind)
            return "no such group";
        // Same shape as searchrequests::Criterion but with secondaryField filled from c.state; the
        // value members follow a comma only when present, so empty/not-empty criteria carry none.
        const std::string criterion = R"({"module":")" + std::string(c.module) + R"(","field":")" + c.field +
            R"(","secondaryField":")" + c.state + R"(","operator":)" + std::to_string(c.op) +
            (c.values.empty() ? "" : "," + c.values) + "}";
        const std::string extra = c.caseSensitive ? R"("caseSensitive":true)" : "";
        // The search runs in the kind's module (facilities for STATE), while the criterion names
        // c.module.
        GenericTreeElement reply = RunSearch(SearchBody(kind->module, criterion, extra));
        // A refused search returns the reply's JSON, which then appears as the failing value in
        // the expectation.
        if (!HasAction(reply, "search-results"))
            return "refused: " + reply.GetAsJson();
        // A set orders the indexes numerically, so the string does not depend on list order.
        std::set<int> found;
        const std::string prefix = std::string(c.group) + "-";
        // The module's list after the search is the found set; keeping ids that start with
        // "<group>-" and have no further dash drops "host", other groups and any child ids, so
        // "INT-4" yields 4.
        for (const std::string& id : ListIds(kind->module))
            if (id.rfind(prefix, 0) == 0 && id.find('-', prefix.size()) == std::string::npos)
                found.insert(std::stoi(id.substr(prefix.size())));
        // Joins with single spaces, e.g. {2, 3} becomes "2 3"; an empty set gives "".
        std::string indexes;
        for (int index : found)
            indexes += (indexes.empty() ? "" : " ") + std::to_string(index);
        return indexes;
    }
};

// All cases run inside one test against one seeded server; each search replaces the previous found
// set.
TEST_F(SearchOperators, EveryOperatorOnEveryColumnKind)
{
    // INT and REAL index 1 stores -1000000, which these cases treat as the empty number: kIsEmpty
    // finds it and no comparison does, not even kNumberGreater -1, which expects "2 3 4 5".
    // Not-equal criteria include the NULL and empty records, e.g. INT kNumberNotEqual 10 expects
    // "0 1 2 3 5". Check boxes and hazards store only 0 or 1, so kIsEmpty expects "" there and
    // kIsNotEmpty finds both.
    const OperatorCase cases[] = {
        // Text: NULL '' 'Acme Plant' 'acme plant' 'ACME' 'Émile Works' 'Plant 50%' ' '
        {"TEXT", "facilities", "facilityName", ops::kIsEmpty, "", "0 1"},
        {"TEXT", "facilities", "facilityName", ops::kIsNotEmpty, "", "2 3 4 5 6 7"},
        {"TEXT", "facilities", "facilityName", ops::kTextEqual, TextValue("acme plant"), "2 3"},
        {"TEXT", "facilities", "facilityName", ops::kTextEqual, TextValue("Acme Plant"), "2", true},
        {"TEXT", "facilities", "facilityName", ops::kTextEqual, TextValue(""), "0 1"},
        {"TEXT", "facilities", "facilityName", ops::kTextNotEqual, TextValue("ACME PLANT"), "0 1 4 5 6 7"},
        {"TEXT", "facilities", "facilityName", ops::kTextNotEqual, TextValue("acme plant"), "0 1 2 4 5 6 7", true},
        {"TEXT", "facilities", "facilityName", ops::kTextContains, TextValue("plant"), "2 3 6"},
        {"TEXT", "facilities", "facilityName", ops::kTextContains, TextValue("Plant"), "2 6", true},
        {"TEXT", "facilities", "facilityName", ops::kTextContains, TextValue("emile"), "5"},
        {"TEXT", "facilities", "facilityName", ops::kTextContains, TextValue("50%"), "6"},
        {"TEXT", "facilities", "facilityName", ops::kTextDoesNotContain, TextValue("PLANT"), "0 1 4 5 7"},
        {"TEXT", "facilities", "facilityName", ops::kTextHasWordStartingWith, TextValue("pla"), "2 3 6"},
        {"TEXT", "facilities", "facilityName", ops::kTextHasWordStartingWith, TextValue("works"), "5"},
        {"TEXT", "facilities", "facilityName", ops::kTextHasWordStartingWith, TextValue("cme"), ""},
        // Whole numbers: NULL, empty, 0, 9, 10, 11; the bound is 10.
        {"INT", "facilities", "maxNumOccupants", ops::kIsEmpty, "", "0 1"},
        {"INT", "facilities", "maxNumOccupants", ops::kIsNotEmpty, "", "2 3 4 5"},
        {"INT", "facilities", "maxNumOccupants", ops::kNumberEqual, NumberValue(10), "4"},
        {"INT", "facilities", "maxNumOccupants", ops::kNumberEqual, NumberValue(0), "2"},
        {"INT", "facilities", "maxNumOccupants", ops::kNumberNotEqual, NumberValue(10), "0 1 2 3 5"},
        {"INT", "facilities", "maxNumOccupants", ops::kNumberGreater, NumberValue(10), "5"},
        {"INT", "facilities", "maxNumOccupants", ops::kNumberGreaterOrEqual, NumberValue(10), "4 5"},
        {"INT", "facilities", "maxNumOccupants", ops::kNumberLess, NumberValue(10), "2 3"},
        {"INT", "facilities", "maxNumOccupants", ops::kNumberLessOrEqual, NumberValue(10), "2 3 4"},
        {"INT", "facilities", "maxNumOccupants", ops::kNumberGreater, NumberValue(-1), "2 3 4 5"},
        // Decimal numbers: NULL, empty, 0, 41.49, 41.5, 41.51, -41.5; the bound is 41.5.
        {"REAL", "facilities", "latitude", ops::kIsEmpty, "", "0 1"},
        {"REAL", "facilities", "latitude", ops::kIsNotEmpty, "", "2 3 4 5 6"},
        {"REAL", "facilities", "latitude", ops::kNumberEqual, NumberValue(41.5), "4"},
        {"REAL", "facilities", "latitude", ops::kNumberNotEqual, NumberValue(41.5), "0 1 2 3 5 6"},
        {"REAL", "facilities", "latitude", ops::kNumberGreater, NumberValue(41.5), "5"},
        {"REAL", "facilities", "latitude", ops::kNumberGreaterOrEqual, NumberValue(41.5), "4 5"},
        {"REAL", "facilities", "latitude", ops::kNumberLess, NumberValue(41.5), "2 3 6"},
        {"REAL", "facilities", "latitude", ops::kNumberLessOrEqual, NumberValue(41.5), "2 3 4 6"},
        {"REAL", "facilities", "latitude", ops::kNumberLess, NumberValue(-41.5), ""},
        // Yes/no answers: unanswered, no, yes.
        {"YESNO", "facilities", "manned", ops::kBooleanIs, BooleanValue(true), "2"},
        {"YESNO", "facilities", "manned", ops::kBooleanIs, BooleanValue(false), "1"},
        {"YESNO", "facilities", "manned", ops::kIsEmpty, "", "0"},
        {"YESNO", "facilities", "manned", ops::kIsNotEmpty, "", "1 2"},
        // Check boxes: unchecked, checked.
        {"CHECK", "facilities", "facilityInfoSameAsLastYear", ops::kBooleanIs, BooleanValue(true), "1"},
        {"CHECK", "facilities", "facilityInfoSameAsLastYear", ops::kBooleanIs, BooleanValue(false), "0"},
        {"CHECK", "facilities", "facilityInfoSameAsLastYear", ops::kIsEmpty, "", ""},
        {"CHECK", "facilities", "facilityInfoSameAsLastYear", ops::kIsNotEmpty, "", "0 1"},
        // Dates: NULL '' 1/31 2/1 2/2 'someday' '2/1 10:30' 12/31/2023 ' 2/1' (a leading space);
        // the bound is 2/1/2024.
        {"DATE", "facilities", "dateSigned", ops::kIsEmpty, "", "0 1"},
        {"DATE", "facilities", "dateSigned", ops::kIsNotEmpty, "", "2 3 4 5 6 7 8"},
        {"DATE", "facilities", "dateSigned", ops::kDateEqual, DateValue("2/1/2024"), "3 6 8"},
        {"DATE", "facilities", "dateSigned", ops::kDateBefore, DateValue("2/1/2024"), "2 7"},
        {"DATE", "facilities", "dateSigned", ops::kDateOnOrBefore, DateValue("2/1/2024"), "2 3 6 7 8"},
        {"DATE", "facilities", "dateSigned", ops::kDateAfter, DateValue("2/1/2024"), "4"},
        {"DATE", "facilities", "dateSigned", ops::kDateOnOrAfter, DateValue("2/1/2024"), "3 4 6 8"},
        {"DATE", "facilities", "dateSigned", ops::kDateBefore, DateValue("1/1/2024"), "7"},
        {"DATE", "facilities", "dateSigned", ops::kDateOnOrAfter, DateValue("1/1/2024"), "2 3 4 6 8"},
        // Amount codes, compared as whole numbers: NULL '' '03' '04' '05' '4' '13'.
        {"CODE", "chemicals", "maxAmountCode", ops::kIsEmpty, "", "0 1"},
        {"CODE", "chemicals", "maxAmountCode", ops::kIsNotEmpty, "", "2 3 4 5 6"},
        {"CODE", "chemicals", "maxAmountCode", ops::kTextEqual, TextValue("04"), "3 5"},
        {"CODE", "chemicals", "maxAmountCode", ops::kTextNotEqual, TextValue("04"), "0 1 2 4 6"},
        {"CODE", "chemicals", "maxAmountCode", ops::kIntegerGreater, TextValue("04"), "4 6"},
        {"CODE", "chemicals", "maxAmountCode", ops::kIntegerGreaterOrEqual, TextValue("04"), "3 4 5 6"},
        {"CODE", "chemicals", "maxAmountCode", ops::kIntegerLess, TextValue("04"), "2"},
        {"CODE", "chemicals", "maxAmountCode", ops::kIntegerLessOrEqual, TextValue("4"), "2 3 5"},
        // CAS numbers, punctuation ignored: NULL '' 7732-18-5 7732185 50-00-0 1310-73-2.
        {"CAS", "chemicals", "casNumber", ops::kIsEmpty, "", "0 1"},
        {"CAS", "chemicals", "casNumber", ops::kIsNotEmpty, "", "2 3 4 5"},
        {"CAS", "chemicals", "casNumber", ops::kTextEqual, TextValue("7732-18-5"), "2 3"},
        {"CAS", "chemicals", "casNumber", ops::kTextNotEqual, TextValue("7732185"), "0 1 4 5"},
        {"CAS", "chemicals", "casNumber", ops::kTextContains, TextValue("18-5"), "2 3"},
        {"CAS", "chemicals", "casNumber", ops::kTextDoesNotContain, TextValue("7732"), "0 1 4 5"},
        // A hazard category, by its name: unchecked, checked.
        {"HAZARD", "chemicals", "Explosive", ops::kBooleanIs, BooleanValue(true), "1"},
        {"HAZARD", "chemicals", "Explosive", ops::kBooleanIs, BooleanValue(false), "0"},
        {"HAZARD", "chemicals", "Explosive", ops::kIsEmpty, "", ""},
        {"HAZARD", "chemicals", "Explosive", ops::kIsNotEmpty, "", "0 1"},
        // A list of items: NULL '' |Owner / Operator| |... Assistant| |Emergency Contact||owner / operator| |Other|.
        {"LIST", "contacts", "contactTypes", ops::kIsEmpty, "", "0 1"},
        {"LIST", "contacts", "contactTypes", ops::kIsNotEmpty, "", "2 3 4 5"},
        {"LIST", "contacts", "contactTypes", ops::kTextHasWordStartingWith, TextValue("emerg"), "4"},
        {"LIST", "contacts", "contactTypes", ops::kTextEqual, TextValue("Owner / Operator"), "2 4"},
        {"LIST", "contacts", "contactTypes", ops::kTextEqual, TextValue("owner / operator"), "4", true},
        {"LIST", "contacts", "contactTypes", ops::kTextNotEqual, TextValue("Owner / Operator"), "0 1 3 5"},
        {"LIST", "contacts", "contactTypes", ops::kTextContains, TextValue("operator"), "2 3 4"},
        {"LIST", "contacts", "contactTypes", ops::kTextDoesNotContain, TextValue("operator"), "0 1 5"},
        // A count of child records: 0, 1, 2 chemicals; the bound is 1.
        {"COUNT", "facilities", "numberOfChemicals", ops::kNumberEqual, NumberValue(0), "0"},
        {"COUNT", "facilities", "numberOfChemicals", ops::kNumberNotEqual, NumberValue(1), "0 2"},
        {"COUNT", "facilities", "numberOfChemicals", ops::kNumberGreater, NumberValue(1), "2"},
        {"COUNT", "facilities", "numberOfChemicals", ops::kNumberGreaterOrEqual, NumberValue(1), "1 2"},
        {"COUNT", "facilities", "numberOfChemicals", ops::kNumberLess, NumberValue(1), "0"},
        {"COUNT", "facilities", "numberOfChemicals", ops::kNumberLessOrEqual, NumberValue(1), "0 1"},
        {"COUNT", "facilities", "numberOfChemicals", ops::kIsEmpty, "", ""},
        {"COUNT", "facilities", "numberOfChemicals", ops::kIsNotEmpty, "", "0 1 2"},
        // State fields of Texas; the last record's row is New Hampshire's.
        {"STATE", "stateFieldsFacilities", "text01", ops::kIsEmpty, "", "0", false, "TX"},
        {"STATE", "stateFieldsFacilities", "text01", ops::kTextEqual, TextValue("yes"), "1 2", false, "TX"},
        {"STATE", "stateFieldsFacilities", "text01", ops::kTextNotEqual, TextValue("yes"), "0 3", false, "TX"},
        {"STATE", "stateFieldsFacilities", "text01", ops::kTextEqual, TextValue("yes"), "2", true, "TX"},
        {"STATE", "stateFieldsFacilities", "text01", ops::kTextContains, TextValue("E"), "1 2", false, "TX"},
        {"STATE", "stateFieldsFacilities", "text01", ops::kTextDoesNotContain, TextValue("e"), "0 3", false, "TX"},
        {"STATE", "stateFieldsFacilities", "text01", ops::kTextHasWordStartingWith, TextValue("ye"), "1 2", false,
         "TX"},
        {"STATE", "stateFieldsFacilities", "number01", ops::kIsEmpty, "", "0", false, "TX"},
        {"STATE", "stateFieldsFacilities", "number01", ops::kNumberEqual, NumberValue(6), "2", false, "TX"},
        {"STATE", "stateFieldsFacilities", "number01", ops::kNumberLess, NumberValue(6), "1", false, "TX"},
        {"STATE", "stateFieldsFacilities", "number01", ops::kNumberLessOrEqual, NumberValue(6), "1 2", false, "TX"},
        {"STATE", "stateFieldsFacilities", "number01", ops::kNumberGreaterOrEqual, NumberValue(6), "2 3", false, "TX"},
        {"STATE", "stateFieldsFacilities", "number01", ops::kNumberNotEqual, NumberValue(6), "0 1 3", false, "TX"},
        {"STATE", "stateFieldsFacilities", "bool01", ops::kBooleanIs, BooleanValue(true), "1 3", false, "TX"},
        {"STATE", "stateFieldsFacilities", "bool01", ops::kBooleanIs, BooleanValue(false), "2", false, "TX"},
        {"STATE", "stateFieldsFacilities", "bool01", ops::kIsEmpty, "", "0", false, "TX"},
        {"STATE", "stateFieldsFacilities", "bool01", ops::kIsNotEmpty, "", "1 2 3", false, "TX"},
        {"STATE", "stateFieldsFacilities", "date01", ops::kIsEmpty, "", "0 3", false, "TX"},
        {"STATE", "stateFieldsFacilities", "date01", ops::kDateEqual, DateValue("2/1/2024"), "1", false, "TX"},
        {"STATE", "stateFieldsFacilities", "date01", ops::kDateAfter, DateValue("2/1/2024"), "2", false, "TX"},
        {"STATE", "stateFieldsFacilities", "date01", ops::kDateBefore, DateValue("2/2/2024"), "1", false, "TX"},
        {"STATE", "stateFieldsFacilities", "date01", ops::kDateOnOrBefore, DateValue("2/2/2024"), "1 2", false, "TX"},
        {"STATE", "stateFieldsFacilities", "date01", ops::kDateOnOrAfter, DateValue("2/1/2024"), "1 2", false, "TX"},
    };
    // EXPECT_EQ rather than ASSERT lets every case run after a failure; the message names the
    // group, field, operator number, values, case sensitivity and state.
    for (const OperatorCase& c : cases)
        EXPECT_EQ(FoundInGroup(c), c.expected)
            << c.group << " " << c.field << " operator " << c.op << " " << c.values
            << (c.caseSensitive ? " (case-sensitive)" : "") << (*c.state ? std::string(" in ") + c.state : "");
}

}  // namespace
