// SearchModelTest.cpp
//
// The search's parts that need no server: the JSON of searches, criteria and
// listed records, the ORDER BY clauses, the list page's look for the viewed
// record, the SQL functions run through SQLite (on an in-memory database, or
// on a record database for those that read it), and the conditions' SQL with
// bound values.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "search/ListingState.h"
#include "search/Search.h"
#include "search/SearchOperators.h"
#include "search/SearchSqlFunctions.h"
#include "support/DatabaseFixture.h"
#include "support/Seed.h"
#include "util/GenericTreeElement.h"

namespace {

GenericTreeElement Parse(const std::string& json)
{
    GenericTreeElement tree;
    tree.ParseJsonStringToObject(json);
    return tree;
}

TEST(SearchJson, DefaultSearchAndTranslatedCriteriaRoundTrip)
{
    Search search;
    GenericTreeElement out;
    search.GetAsJson(out);
    EXPECT_EQ(out.GetAsJson(),
              Parse(R"({"associatedOriginatingModule":"","associatedOriginatingRecordId":"","caseSensitive":false,
                "module":"","name":"","numFound":0,"searchFields":[],"searchFieldsJoiningOperator":"and","searchType":"all"})")
                  .GetAsJson());

    const struct {
        const char* in;
        const char* storedModule;
        const char* storedField;
        const char* storedSecondary;
        const char* writtenModule;
        const char* writtenField;
    } cases[] = {
        {R"({"module":"facilities","field":"emergency24HourPhoneNumber","secondaryField":"","operator":1})",
         "facilityPhones", "phoneNumber", "", "facilities", "emergency24HourPhoneNumber"},
        {R"({"module":"phones","field":"phoneNumber","secondaryField":"","operator":1})", "contactPhones",
         "phoneNumber", "", "phones", "phoneNumber"},
        {R"({"module":"chemicals","field":"chemNameOrMixtureComponentName","secondaryField":"","operator":1})",
         "chemicals", "chemName", "componentName", "chemicals", "chemNameOrMixtureComponentName"},
        {R"({"module":"attachments","field":"attachmentFileNotFound","secondaryField":"","operator":300})",
         "attachments", "fileName", "attachmentFileNotFound", "attachments", "attachmentFileNotFound"},
        {R"({"module":"storageLocations","field":"quantityAmountPlusUnits","secondaryField":"","operator":102})",
         "storageLocations", "amount", "", "storageLocations", "amount"},
    };
    for (const auto& c : cases) {
        Search::SearchField field;
        GenericTreeElement in = Parse(c.in);
        field.SetFromJson(in);
        EXPECT_EQ(field.module, c.storedModule) << c.in;
        EXPECT_EQ(field.field, c.storedField) << c.in;
        EXPECT_EQ(field.secondaryField, c.storedSecondary) << c.in;
        GenericTreeElement written;
        field.GetAsJson(written);
        EXPECT_EQ(written.O("module").GetAsString(false), c.writtenModule) << c.in;
        EXPECT_EQ(written.O("field").GetAsString(false), c.writtenField) << c.in;
    }

    GenericTreeElement in =
        Parse(R"({"name":"n","module":"facilities","searchFieldsJoiningOperator":"OR","searchType":"Subset",
        "searchFields":[{"module":"facilities","field":"dateSigned","secondaryField":"","operator":400,"dateValue":"3/5/2024"}]})");
    search.SetFromJson(in);
    EXPECT_EQ(search.searchFieldsJoiningOperator, SearchOperators::kJoinAnd);
    EXPECT_EQ(search.searchType, 0);
    EXPECT_EQ(search.searchFields[0].dateValue, "2024-03-05");
    search.GetAsJson(out);
    EXPECT_EQ(out.O("searchFields").GetArrayElement(0).O("dateValue").GetAsString(false), "3/5/2024");
    // The joining operators and search types that are read are written back as they came.
    const struct {
        const char* joiner;
        const char* type;
    } written[] = {{"and", "all"}, {"or", "subset"}, {"or", "append"}, {"and", "difference"}};
    for (const auto& w : written) {
        GenericTreeElement read =
            Parse(std::string(R"({"name":"n","module":"facilities","searchFieldsJoiningOperator":")") + w.joiner +
                  R"(","searchType":")" + w.type + "\"}");
        search.SetFromJson(read);
        search.GetAsJson(out);
        EXPECT_EQ(out.O("searchFieldsJoiningOperator").GetAsString(false), w.joiner) << w.joiner << " " << w.type;
        EXPECT_EQ(out.O("searchType").GetAsString(false), w.type) << w.joiner << " " << w.type;
    }
    GenericTreeElement noFields = Parse(R"({"name":"n","module":"facilities"})");
    search.SetFromJson(noFields);
    EXPECT_TRUE(search.searchFields.empty());

    EXPECT_TRUE(Search::IsComputedField("numberOfChemicals"));
    EXPECT_TRUE(Search::IsComputedField("casSortValue"));
    EXPECT_FALSE(Search::IsComputedField("CasSortValue"));
}

TEST(SearchJson, ListedRecordJson)
{
    // The record is built with its selection set, but only recordId is written, so the copy read
    // back from that JSON is not selected; a numeric recordId is read as its text, and a JSON
    // without recordId throws and leaves the earlier id in place.
    ListedRecord record("FAVR2024X", true);
    GenericTreeElement out;
    record.GetAsJson(out);
    EXPECT_EQ(out.GetAsJson(), Parse(R"({"recordId":"FAVR2024X"})").GetAsJson());
    ListedRecord back;
    back.SetFromJson(out);
    EXPECT_EQ(back.recordId, "FAVR2024X");
    EXPECT_FALSE(back.recordIsSelected);
    GenericTreeElement number = Parse(R"({"recordId":12})");
    back.SetFromJson(number);
    EXPECT_EQ(back.recordId, "12");
    GenericTreeElement missing = Parse(R"({"id":1})");
    EXPECT_THROW(back.SetFromJson(missing), std::runtime_error);
    EXPECT_EQ(back.recordId, "12");
    EXPECT_EQ(ListedRecord().GetAsDebugString(), "[ recordId = , recordIsSelected = false ]");
}

// A chosen heading goes first with its direction and the module's own order follows without it:
// facilities' own order has county third, so county descending gives "county DESC, facilityName,
// streetAddressCity, streetAddressStreet, ...". Field names that are not headings fall back to the
// module's own order.
TEST(SortOrder, ClausesOfTheExamplesAndHeadingsThatAreNotEntries)
{
    // Passed as the extra key: when given, its CAS score leads ascending ahead of the chosen
    // heading, as the fourth case shows.
    const std::string casNumber = "chemicals.casNumber";
    const struct {
        const char* module;
        const char* field;
        const char* direction;
        const std::string* extra;
        const char* clause;
    } cases[] = {
        {"facilities", "county", "descending", nullptr,
         "ORDER BY county DESC, facilityName, streetAddressCity, streetAddressStreet, streetAddressState, "
         "streetAddressZipcode"},
        {"chemicals", "chemicals.casNumber", "ascending", nullptr,
         "ORDER BY ScoreCasNumberForSort( chemicals.casNumber ) ASC, facilityName, chemicals.chemName, "
         "ScoreBitFieldForSort( chemicals.ehs )"},
        {"contacts", "validation", "ascending", nullptr,
         "ORDER BY CASE WHEN ( ( validationFlags & 65280 ) != 0 ) THEN 1 WHEN ( ( validationFlags & 255 ) != 0 ) THEN "
         "2 ELSE 3 END ASC, lastName, firstName, title, contactTypes"},
        {"chemicals", "chemicals.chemName", "descending", &casNumber,
         "ORDER BY ScoreCasNumberForSort( chemicals.casNumber ) ASC, chemicals.chemName DESC, facilityName, "
         "ScoreBitFieldForSort( chemicals.ehs )"},
        {"chemicals", "streetAddressState", "descending", nullptr,
         "ORDER BY facilityName, chemicals.chemName, ScoreBitFieldForSort( chemicals.ehs ), ScoreCasNumberForSort( "
         "chemicals.casNumber )"},
        {"facilities", "county", "Descending", nullptr,
         "ORDER BY county ASC, facilityName, streetAddressCity, streetAddressStreet, streetAddressState, "
         "streetAddressZipcode"},
        // Part of an entry, or SQL of its own, is no heading.
        {"contacts", "Name", "descending", nullptr, "ORDER BY lastName, firstName, title, contactTypes"},
        {"contacts", "lastName, (SELECT 1)", "ascending", nullptr, "ORDER BY lastName, firstName, title, contactTypes"},
        {"facilities", "", "descending", nullptr,
         "ORDER BY facilityName, streetAddressCity, county, streetAddressStreet, streetAddressState, "
         "streetAddressZipcode"},
    };
    // The field name is streamed on failure so the failing case can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(Search::GetOrderByFieldsClause(c.module, c.field, c.direction, c.extra), c.clause) << c.field;
    // An extra key that is not a heading is left out entirely, so the clause is facilities' own
    // order with nothing of the injected text.
    const std::string injected = "county; DROP TABLE facilities";
    EXPECT_EQ(Search::GetOrderByFieldsClause("facilities", "", "", &injected),
              "ORDER BY facilityName, streetAddressCity, county, streetAddressStreet, streetAddressState, "
              "streetAddressZipcode");
}

// A list page read in process from a found set of the test's own, two
// records a page.
class ListPageInProcess : public DatabaseFixture {
protected:
    // Stands in for the listing state: every module gets the test's own records and a page size of
    // two, with no sorted heading.
    class Listing : public ListingState {
    public:
        std::vector<ListedRecord>& GetListedRecords(const std::string&) override { return facilities; }
        int GetModulePageSize(const std::string&) override { return 2; }
        // No heading chosen: the module's own order.
        void GetModuleHeadingSortField(const std::string&, GenericTreeElement& out) override
        {
            // A fresh object each call, so no properties from an earlier value of out survive.
            out = GenericTreeElement(GENERIC_TREE_OBJECT);
            out.SetObjectPropertyS("field", "");
            out.SetObjectPropertyS("direction", "");
        }
        std::vector<ListedRecord> facilities;
    };

    // The listing state is swapped only after the database is up, and the previous one is kept so
    // TearDown can put it back before the database goes away; later tests then see the original
    // state.
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        _previous = &GetListingState();
        SetListingState(&_listing);
    }
    void TearDown() override
    {
        SetListingState(_previous);
        DatabaseFixture::TearDown();
    }

    // Owned by the fixture; its address stays installed only between SetUp and TearDown.
    Listing _listing;
    ListingState* _previous = nullptr;
};

// The viewed record is looked for among the listed records only. The one
// taken off the end of the list is not found: its slot, just past the end,
// still holds its short identifier, so a look one past the end would land
// on the page after the last.
TEST_F(ListPageInProcess, ViewedRecordIsLookedForAmongTheListedOnly)
{
    // Six facilities are seeded and listed in order, F1 to F6.
    for (const char* id : {"F1", "F2", "F3", "F4", "F5", "F6"}) {
        seed::Facility(db, id, "TX");
        _listing.facilities.emplace_back(id);
    }
    _listing.facilities.pop_back();
    Search search;
    search.module = "facilities";
    GenericTreeElement out;

    int page = 0;
    // F3 is third in the list; with two a page, F1 and F2 fill page 0 and F3 and F4 fill page 1,
    // so page becomes 1.
    ASSERT_EQ(search.GetListPage(db, page, "F3", out), "ok");
    EXPECT_EQ(page, 1);
    // Reset first, so the 0 expected below cannot be the 1 left by the call above.
    page = 0;
    ASSERT_EQ(search.GetListPage(db, page, "F6", out), "ok");
    EXPECT_EQ(page, 0);
}

// The value of one SQL expression as text: "NULL" for NULL, "error" when
// it cannot be read.
std::string SelectValue(sqlite3* db, const std::string& expression)
{
    // The expression is run as "SELECT expression"; value stays "error" when it fails to prepare
    // or yields no row. sqlite3_finalize accepts a null statement, so it is called on every path.
    sqlite3_stmt* stmt = nullptr;
    std::string value = "error";
    if (sqlite3_prepare_v2(db, ("SELECT " + expression).c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_type(stmt, 0) == SQLITE_NULL
            ? "NULL"
            : reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    return value;
}

class SqlFunctions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a fresh in-memory database with the search functions registered; nothing
        // is shared between tests.
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        ASSERT_EQ(SearchSqlFunctions::RegisterAll(db), "ok");
    }
    void TearDown() override { sqlite3_close(db); }
    std::string Value(const std::string& expression) { return SelectValue(db, expression); }
    sqlite3* db = nullptr;
};

// Each row is one expression and the exact text SQLite returns for it.
TEST_F(SqlFunctions, ScoresFoldersAndComparisons)
{
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"ScoreCasNumberForSort('50-00-0')", "50000.0"},
        {"ScoreCasNumberForSort('0000050-00-0')", "50000.0"},
        {"ScoreCasNumberForSort('12345678901')", "11.0"},
        {"ScoreCasNumberForSort(NULL)", "1.0e+100"},
        {"ScoreCasNumberForSort(' - ')", "1.0e+100"},
        {"ScoreCasNumberForSort('TRADE SECRET')", "0.0"},
        {"ScoreBitFieldForSort(1)", "0.0"},
        {"ScoreBitFieldForSort(0)", "1.0"},
        {"ScoreBitFieldForSort(NULL)", "1.0"},
        {"ScoreBitFieldForSort(-1)", "1.0e+100"},
        {"ScoreBitFieldForSort(257)", "0.0"},
        {"ScoreEhsForSort(-1)", "1.0"},
        {"ScoreEhsForSort(-1000000)", "1.0e+100"},
        {"JoinMultipleFieldsForSearch('A', '', ' ', 'B')", "|A||B|"},
        {"JoinMultipleFieldsForSearch(' ', '', '\t', NULL)", ""},
        {"StringToLower(RemoveDiacriticalMarks('\xC3\x89mile Stra\xC3\x9F"
         "e'))",
         "emile strasse"},
        {"ContainsWordStartingWith('sodium-hydroxide', 'hyd')", "1"},
        {"ContainsWordStartingWith('sodiumhydroxide', 'hyd')", "0"},
        {"ContainsWordStartingWith('Hydrogen', 'hyd')", "0"},
        {"ContainsWordStartingWith('abc', 'abcd')", "0"},
        {"ContainsWordStartingWith('abc', '')", "1"},
        {"ContainsWordStartingWith('ozone', 'one')", "0"},
        {"ContainsWordStartingWith('lab{ozone}', 'ozo')", "1"},
        {"ContainsWordStartingWith('[1]@home', 'home')", "1"},
        {"CompareCasNumbers('50-00-0', '50000')", "1"},
        {"CompareCasNumbersContains('7732-18-5', '3218')", "1"},
        {"CompareDates('dateSigned', '=', '2024-03-05 10:11:12.123', '2024-03-05')", "1"},
        {"CompareDates('importDateTime', '=', '2024-03-05 10:11:12.123', '2024-03-05')", "0"},
        {"CompareDates('dateSigned', '<', 'soon', '2024-03-05')", "0"},
        {"CompareDates('dateSigned', '<>', '2024-03-05', '2024-03-05')", "0"},
        {"ConvertChemicalUnitsForSearch(10, 'pounds', 'gallons')", "NULL"},
        {"ConvertChemicalUnitsForSearch(1000, 'pounds', 'tons')", "0.5"},
        {"IsInExistingFoundSet('FAVR1')", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Value(c.expression), c.value) << c.expression;
}

// The functions that read the main database: the attachment's file test,
// which takes an attachment it cannot read for one whose file is missing,
// and the linked-record counts, 0 for a record without links.
class SqlFunctionsOnTheDatabase : public DatabaseFixture {
protected:
    // Registered on the fixture's record database, since the functions here read its tables and
    // the attachment folder.
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        ASSERT_EQ(SearchSqlFunctions::RegisterAll(db), "ok");
    }
};

TEST_F(SqlFunctionsOnTheDatabase, AttachmentFilesAndLinkedRecordCounts)
{
    // Links: C1 to F1 and F2, C2 to F1 and to f1.
    seed::Facility(db, "F1", "TX");
    seed::Facility(db, "F2", "TX");
    seed::Contact(db, "C1", {"Other"}, false);
    seed::Contact(db, "C2", {"Other"}, false);
    seed::Link(db, "C1", "F1");
    seed::Link(db, "C2", "F1");
    seed::Link(db, "C1", "F2");
    // A second link of C2 names F1 in small letters: the counts count each
    // spelling of a linked id, as they always have.
    seed::Link(db, "C2", "f1");
    // Both attachments hang off F1, but only here.pdf is created under the fixture's
    // attachments/F1 folder, so A-here has its file and A-gone does not.
    for (const char* name : {"here", "gone"}) {
        EpcraAttachment attachment;
        attachment.parentRecordId = "F1";
        attachment.recordId = std::string("A-") + name;
        attachment.fileName = std::string(name) + ".pdf";
        seed::Store(db, attachment);
    }
    Poco::File(_folder + "/attachments/F1").createDirectories();
    Poco::File(_folder + "/attachments/F1/here.pdf").createFile();

    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"GetAttachmentNotFoundBoolean('A-here')", "0"},
        {"GetAttachmentNotFoundBoolean('A-gone')", "1"},
        {"GetAttachmentNotFoundBoolean('A-none')", "1"},
        {"GetAttachmentNotFoundBoolean(NULL)", "1"},
        {"CountContactsForModuleRecord('facilities', 'F1')", "2"},
        {"CountContactsForModuleRecord('facilities', 'F2')", "1"},
        {"CountContactsForModuleRecord('facilities', 'F9')", "0"},
        {"CountModuleRecordsForContact('facilities', 'C1')", "2"},
        {"CountModuleRecordsForContact('facilities', 'C2')", "2"},
        {"CountModuleRecordsForContact('facilities', 'c2')", "2"},
        {"CountModuleRecordsForContact('facilities', 'C9')", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SelectValue(db, c.expression), c.value) << c.expression;
}

// Conditions are built as SQL text with placeholders and a separate list of bound values.
TEST(SearchConditions, ValuesAreBoundAndTheShapeIsKept)
{
    Search search;
    search.module = "facilities";
    Search::SearchField field;
    field.module = "facilities";
    field.field = "facilityName";
    field.operatorCode = SearchOperators::kTextContains;
    // The quote is kept in the bound value, never in the SQL text.
    field.textValue = "Acme'";
    field.fieldType = 0;
    // The text is matched after removing diacritics and lowering on both sides: the value is
    // lowered and wrapped in percent signs, so "Acme'" binds as "%acme'%".
    SqlFragment condition = search.GetWhereClauseForSearchFieldSimple(field);
    EXPECT_EQ(condition.text, "( StringToLower(RemoveDiacriticalMarks(facilities.facilityName)) LIKE ? )");
    ASSERT_EQ(condition.values.size(), 1u);
    EXPECT_EQ(condition.values[0].text, "%acme'%");

    // With field type 1 the condition first excludes NULL, empty text and -1000000 before the
    // comparison, and the number itself is bound rather than written into the SQL.
    field.field = "x";
    field.operatorCode = SearchOperators::kNumberGreater;
    field.numberValue = 500;
    field.fieldType = 1;
    condition = search.GetWhereClauseForSearchFieldSimple(field);
    EXPECT_EQ(condition.text,
              "( ( facilities.x IS NOT NULL AND facilities.x != '' AND facilities.x != -1000000 ) AND ( facilities.x > "
              "? ) )");

    // Count fields become expressions: contacts and facilities are counted through the registered
    // functions with the module's own recordId, while chemicals are counted by a subquery on
    // parentRecordId.
    field.field = "numberOfContacts";
    EXPECT_EQ(search.GetNumberOfSearchExpression(field),
              "CountContactsForModuleRecord( 'facilities', facilities.recordId )");
    field.field = "numberOfChemicals";
    EXPECT_EQ(search.GetNumberOfSearchExpression(field),
              "( SELECT COUNT(*) FROM chemicals WHERE chemicals.parentRecordId = facilities.recordId )");
    search.module = "contacts";
    field.field = "numberOfFacilities";
    EXPECT_EQ(search.GetNumberOfSearchExpression(field),
              "CountModuleRecordsForContact( 'facilities', contacts.recordId )");
}

}  // namespace
