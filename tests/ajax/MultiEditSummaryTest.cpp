// MultiEditSummaryTest.cpp
//
// "GetMultiEditRecordsSummary" over found sets, selections and whole tables
// (the top 20 values and their counts, the state fields of one state, the
// refusals) and "MultiEditValidateFieldValue" with its members echoed as
// read, against the seeded server.
#include <gtest/gtest.h>

#include "ReadOperationsFixture.h"

namespace {

using readops::ReadOperationsServer;

// Finds the summary entry for a module and field by linear search and returns an empty element
// when none matches.
GenericTreeElement FieldSummary(const GenericTreeElement& result, const std::string& module, const std::string& field)
{
    const GenericTreeElement& fields = result.O("fields");
    for (int i = 0; i < fields.GetArraySize(); ++i)
        if (fields.GetArrayElement(i).O("module").GetAsString(false) == module &&
            fields.GetArrayElement(i).O("field").GetAsString(false) == field)
            return fields.GetArrayElement(i);
    return GenericTreeElement();
}

// Formats an entry as the unique-value count, a colon, then each frequent value as value=count,
// for example "2: TX=2 IA=1". With no values the result is "0:", and a null entry gives "missing".
std::string Values(const GenericTreeElement& summary)
{
    if (summary.IsNull())
        return "missing";
    std::string text = std::to_string(summary.O("numUniqueValues").GetAsInteger()) + ":";
    const GenericTreeElement& values = summary.O("mostFrequentValues");
    for (int i = 0; i < values.GetArraySize(); ++i)
        text += " " + values.GetArrayElement(i).O("value").GetAsString(false) + "=" +
            std::to_string(values.GetArrayElement(i).O("count").GetAsInteger());
    return text;
}

class MultiEditSummary : public ReadOperationsServer {
protected:
    // A null action is returned as it is, so the callers' IsNull checks catch a missing reply;
    // otherwise the action's "result" member is returned.
    GenericTreeElement Summary(const std::string& body)
    {
        GenericTreeElement action = Only(Ajax("GetMultiEditRecordsSummary", body), "multi-edit-records-summary");
        return action.IsNull() ? action : action.O("result");
    }
};

TEST_F(MultiEditSummary, FoundSetAndSelectionOfFacilities)
{
    // The found set is the three facilities opened, F-TX (Texas) selected.
    for (const char* id : {"F-BARE", "F-TX2", "F-TX"})
        Details("facilities", id);

    GenericTreeElement result = Summary("{\"module\": \"facilities\", \"exportSelectionType\": \"found\"}");
    ASSERT_FALSE(result.IsNull());
    EXPECT_EQ(result.O("numSelectedRecords").GetAsInteger(), 3);
    EXPECT_EQ(result.O("stateAbbreviation").GetAsString(false), "TX");
    // 25 facility fields are followed by 40 state fields: index 25 is the first state field,
    // text01, and index 64, the last, is date10.
    EXPECT_EQ(result.O("fields").GetArraySize(), 25 + 40);
    EXPECT_EQ(result.O("fields").GetArrayElement(10).O("field").GetAsString(false), "emergency24HourPhoneNumber");
    EXPECT_EQ(result.O("fields").GetArrayElement(25).O("field").GetAsString(false), "text01");
    EXPECT_EQ(result.O("fields").GetArrayElement(64).O("field").GetAsString(false), "date10");
    const struct {
        const char* module;
        const char* field;
        const char* values;
    } cases[] = {
        {"facilities", "streetAddressState", "2: TX=2 IA=1"},
        {"facilities", "facilityName", "3: Facility F-BARE=1 Facility F-TX=1 Facility F-TX2=1"},
        {"facilities", "emergency24HourPhoneNumber", "1: =3"},
        {"facilities", "dateSigned", "1: 2/1/2024=3"},
        {"facilities", "maxNumOccupants", "1: 10=3"},
        {"facilities", "manned", "1: 1=3"},
        {"facilities", "feesTotal", "1: -1000000=3"},
        {"facilities", "facilityInfoSameAsLastYear", "1: 0=3"},
        {"facilities", "latitude", "2: 30.2672=2 41.5868=1"},
        {"state", "text01", "1: =3"},
    };
    // Frequent values are ordered by count, highest first: latitude 30.2672, held twice, comes
    // before 41.5868, held once. An empty value still counts, as in "1: =3".
    for (const auto& c : cases)
        EXPECT_EQ(Values(FieldSummary(result, c.module, c.field)), c.values) << c.field;

    // An export file type leaves the state fields out.
    result = Summary("{\"module\": \"facilities\", \"exportSelectionType\": \"found\", \"exportFileType\": \"csv\"}");
    // A csv export keeps only the 25 facility fields.
    EXPECT_EQ(result.O("fields").GetArraySize(), 25);
    EXPECT_EQ(result.O("exportFileType").GetAsString(false), "csv");

    // Without a selection type: the one selected record.
    result = Summary("{\"module\": \"facilities\"}");
    // With no selection type, only the selected record, F-TX, is summarised.
    EXPECT_EQ(result.O("numSelectedRecords").GetAsInteger(), 1);
    EXPECT_EQ(Values(FieldSummary(result, "facilities", "facilityName")), "1: Facility F-TX=1");
    std::vector<std::string> keys;
    result.GetAllObjectProperties(keys);
    // The eight keys include the request's members and come back in alphabetical order.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"exportAction", "exportDetailRecordId", "exportFileType", "exportSelectionType",
                                        "fields", "module", "numSelectedRecords", "stateAbbreviation"}));

    // An export of one record is refused, without the tail; of three it is answered.
    GenericTreeElement actions = Ajax("GetMultiEditRecordsSummary",
                                      "{\"module\": \"facilities\", \"exportAction\": \"export\", "
                                      "\"returnObjectToClient\": {\"a\": 1}}");
    // The refusal carries only a message: no internal-error flag and no echo.
    EXPECT_EQ(actions.GetAsJson(),
              readback::Json("[{\"action\": \"show-error\", \"message\": "
                            "\"This function cannot be used when only one record is selected for export.\"}]"));
    result = Summary("{\"module\": \"facilities\", \"exportAction\": \"export\", \"exportSelectionType\": \"found\"}");
    // Asking for the found set makes the same export acceptable, with 3 records.
    EXPECT_EQ(result.O("numSelectedRecords").GetAsInteger(), 3);

    // The state of the selection names the state fields summarised: one
    // state, however many facilities hold it, is named and adds its 40
    // fields; two states name none and add none.
    const struct {
        std::vector<std::string> selected;
        const char* state;
        int fields;
    } selections[] = {
        {{"F-TX", "F-TX2"}, "TX", 25 + 40},
        {{"F-BARE"}, "IA", 25 + 40},
        {{"F-TX", "F-BARE"}, "", 25},
        {{"F-TX", "F-TX2", "F-BARE"}, "", 25},
    };
    // The selections below go through ListRowsSelected after a blank new search over facilities.
    ASSERT_TRUE(HasAction(Ajax("Search", "{\"name\": \"\", \"module\": \"facilities\", \"searchFields\": [], "
                                         "\"options\": \"\", \"viewStackSearchMode\": \"new\"}"),
                          "search-results"));
    // Each selection stands alone: the selected count equals this case's list, so earlier
    // selections do not carry over.
    for (const auto& s : selections) {
        std::string checked;
        for (const std::string& id : s.selected)
            checked += std::string(checked.empty() ? "" : ",") + "{\"recordId\": \"" + id + "\", \"checked\": true}";
        ASSERT_TRUE(HasAction(Ajax("ListRowsSelected",
                                   "{\"module\": \"facilities\", \"pageNumber\": 0, \"pageSize\": "
                                   "100, \"selections\": [" +
                                       checked + "], \"action\": \"Select One\"}"),
                              "list-page-selected-records"))
            << checked;
        result = Summary("{\"module\": \"facilities\"}");
        ASSERT_FALSE(result.IsNull()) << checked;
        // The vector's size is cast to long long for the comparison.
        EXPECT_EQ(result.O("numSelectedRecords").GetAsInteger(), static_cast<long long>(s.selected.size())) << checked;
        EXPECT_EQ(result.O("stateAbbreviation").GetAsString(false), s.state) << checked;
        EXPECT_EQ(result.O("fields").GetArraySize(), s.fields) << checked;
    }
}

TEST_F(MultiEditSummary, WholeTablesAndEmptySelections)
{
    // Contacts: 151 distinct last names, Lee four times, then the 19 smallest
    // of the others in byte order.
    GenericTreeElement result = Summary("{\"module\": \"contacts\", \"exportSelectionType\": \"all\"}");
    ASSERT_FALSE(result.IsNull());
    EXPECT_EQ(result.O("numSelectedRecords").GetAsInteger(), 0);  // the (empty) list's size
    // Contacts have nine fields and no state fields, so no state is named.
    EXPECT_EQ(result.O("fields").GetArraySize(), 9);
    EXPECT_EQ(result.O("stateAbbreviation").GetAsString(false), "");
    std::string expected = "151: Lee=4";
    // Builds " Cand-000=1" through " Cand-018=1", 19 entries that together with Lee fill the 20
    // values; each piece is 11 characters, within the 16-byte buffer.
    for (int i = 0; i < 19; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, " Cand-%03d=1", i);
        expected += name;
    }
    EXPECT_EQ(Values(FieldSummary(result, "contacts", "lastName")), expected);
    // Zoe and Émile tie at 75. Zoe comes first, which fits byte order because the first UTF-8 byte
    // of É is above every ASCII letter.
    EXPECT_EQ(Values(FieldSummary(result, "contacts", "firstName")), "3: Zoe=75 Émile=75 Ann=4");

    result = Summary("{\"module\": \"chemicals\", \"exportSelectionType\": \"all\"}");
    // Chemicals summarise 41 fields, and the hazard names below appear among them as field names.
    EXPECT_EQ(result.O("fields").GetArraySize(), 41);
    const struct {
        const char* field;
        const char* values;
    } cases[] = {
        {"chemName", "2: Water=3 Acetone=1"},
        {"ehs", "1: 0=4"},
        {"pure", "1: 1=4"},
        {"maxAmount", "1: 1000=4"},
        {"daysOnSite", "1: 365=4"},
        {"Explosive", "1: 1=4"},
        {"Hazard not otherwise classified", "1: 0=4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Values(FieldSummary(result, "chemicals", c.field)), c.values) << c.field;

    // Nothing selected, nothing found: an empty summary, not the whole table.
    for (const char* body :
         {"{\"module\": \"chemicals\"}", "{\"module\": \"chemicals\", \"exportSelectionType\": \"found\"}"}) {
        // Neither the default selection nor the found set holds a chemical, because no chemical
        // record is opened in this test.
        result = Summary(body);
        EXPECT_EQ(result.O("numSelectedRecords").GetAsInteger(), 0) << body;
        EXPECT_EQ(Values(FieldSummary(result, "chemicals", "chemName")), "0:") << body;
    }

    const std::string before = readback::FileBytes(dataFile);
    // "phones" is refused here although the explore menu accepts it, and the capitalised name
    // shows that module names must match exactly.
    for (const char* module : {"phones", "Facilities", "facilities; --"}) {
        GenericTreeElement error =
            Only(Ajax("GetMultiEditRecordsSummary",
                      std::string("{\"module\": \"") + module + "\", \"exportSelectionType\": \"all\"}"),
                 "show-error");
        // The module text is echoed verbatim after the fixed message.
        EXPECT_EQ(error.O("message").GetAsString(false),
                  std::string("GetMultiEditRecordsSummary received an invalid module: ") + module);
        EXPECT_TRUE(error.O("isInternalError").GetAsBoolean());
    }
    EXPECT_TRUE(readback::FileBytes(dataFile) == before) << "data.db3 changed";
}

TEST_F(MultiEditSummary, ValidateFieldValueTable)
{
    // A facility date of 2024-02-01 comes back as 2/1/2024, and a chemical state date of 2/1/2024
    // comes back as 2024-02-01. 7732-18-4 fails the CAS check digit, which for 7732-18 is
    // (8×1+1×2+2×3+3×4+7×5+7×6) mod 10 = 105 mod 10 = 5. A four-digit zip and 12.5 occupants are
    // errors, while blank spaces pass unchanged.
    const struct {
        const char* module;
        const char* field;
        const char* state;
        const char* text;
        bool error;
        const char* updated;
    } cases[] = {
        {"facilities", "streetAddressZipcode", "", "12345", false, "12345"},
        {"facilities", "streetAddressZipcode", "", "1234", true, "1234"},
        {"facilities", "streetAddressZipcode", "", "   ", false, "   "},
        {"facilities", "latitude", "", "30.5", false, "30.5"},
        {"facilities", "latitude", "", "north", true, "north"},
        {"facilities", "maxNumOccupants", "", "12.5", true, "12.5"},
        {"facilities", "dateSigned", "", "2024-02-01", false, "2/1/2024"},
        {"facilities", "dateSigned", "", "someday", true, "someday"},
        {"chemicals", "casNumber", "", "7732-18-5", false, "7732-18-5"},
        {"chemicals", "casNumber", "", "7732-18-4", true, "7732-18-4"},
        {"chemicals", "date01", "TX", "2/1/2024", false, "2024-02-01"},
        {"contacts", "email", "", "ann@example.com", false, "ann@example.com"},
        {"contacts", "email", "", "ann", true, "ann"},
        {"contacts", "title", "", "anything", false, "anything"},
    };
    const std::string before = readback::FileBytes(dataFile);
    for (const auto& c : cases) {
        // The body is concatenated without escaping, so the texts avoid quotes; every case sends
        // "replace" as func.
        const std::string body = std::string("{\"module\": \"") + c.module + "\", \"fieldName\": \"" + c.field +
            "\", \"state\": \"" + c.state + "\", \"text\": \"" + c.text + "\", \"func\": \"replace\"}";
        GenericTreeElement reply =
            Only(Ajax("MultiEditValidateFieldValue", body), "multi-edit-validate-field-value-result");
        // The expected result repeats the request's members and adds the error flag and the
        // updated text.
        GenericTreeElement expected(GENERIC_TREE_OBJECT);
        expected.SetObjectPropertyS("module", c.module);
        expected.SetObjectPropertyS("fieldName", c.field);
        expected.SetObjectPropertyS("state", c.state);
        expected.SetObjectPropertyS("func", "replace");
        expected.SetObjectPropertyB("error", c.error);
        expected.SetObjectPropertyS("updatedText", c.updated);
        EXPECT_EQ(reply.O("result").GetAsJson(), expected.GetAsJson()) << body;
    }
    // Every member is read as text, a null as "null", and answered as read.
    GenericTreeElement nulls = Only(Ajax("MultiEditValidateFieldValue",
                                         "{\"module\": null, \"fieldName\": null, \"state\": null, "
                                         "\"text\": null, \"func\": null}"),
                                    "multi-edit-validate-field-value-result");
    // A null in every member is read as the text "null", which the validation accepts.
    EXPECT_EQ(nulls.O("result").GetAsJson(),
              readback::Json(R"({"module": "null", "fieldName": "null", "state": "null", "func": "null", )"
                             R"("error": false, "updatedText": "null"})"));
    // Leaving out "func" makes the request fail.
    EXPECT_TRUE(HasAction(Ajax("MultiEditValidateFieldValue",
                               "{\"module\": \"contacts\", \"fieldName\": \"email\", "
                               "\"state\": \"\", \"text\": \"a\"}"),
                          "show-error"));
    // None of the validations may change the data file.
    EXPECT_TRUE(readback::FileBytes(dataFile) == before) << "data.db3 changed";
}

}  // namespace
