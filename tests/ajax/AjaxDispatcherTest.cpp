// AjaxDispatcherTest.cpp
//
// The operation dispatcher seen from outside: name normalisation, unknown
// operations, and the tail that hands "returnObjectToClient" back.
#include <gtest/gtest.h>

#include "support/RunningServer.h"

namespace {

TEST_F(RunningServer, DispatcherNamesTailAndUnknownOperations)
{
    const struct {
        const char* operation;
        const char* body;
        std::vector<std::string> actions;
        const char* errorMessage;  // of the show-error, when there is one
    } cases[] = {
        {"GetFacilityQuickReport", "{\"returnObjectToClient\": {\"a\": 1}}", {"return-object-to-client"}, nullptr},
        {"FindOnPageClear", "{\"returnObjectToClient\": \"x\"}", {"none"}, nullptr},
        {"FindOnPageClear", "{\"returnObjectToClient\": [1]}", {"none"}, nullptr},
        {"fastNoThread_FindOnPageClear", "{ }", {"show-error"}, "Unknown AJAX operation: fastNoThread_FindOnPageClear"},
        {"FindOnPageClearFastNoThread_",
         "{\"returnObjectToClient\": {\"a\": 1}}",
         {"show-error"},
         "Unknown AJAX operation: FindOnPageClearFastNoThread_"},
    };
    for (const auto& c : cases) {
        GenericTreeElement actions = Ajax(c.operation, c.body);
        EXPECT_EQ(ActionNames(actions), c.actions) << c.operation << " " << actions.GetAsJson();
        if (!c.errorMessage)
            continue;
        GenericTreeElement error = FindAction(actions, "show-error");
        EXPECT_EQ(error.O("message").GetAsString(false), c.errorMessage);
        EXPECT_TRUE(error.O("isInternalError").GetAsBoolean());
    }
    // The unknown-operation error carries the client's object back.
    GenericTreeElement actions = Ajax("NoSuchOperation", "{\"returnObjectToClient\": {\"a\": 1}}");
    ASSERT_EQ(ActionNames(actions), std::vector<std::string>{"show-error"});
    EXPECT_EQ(FindAction(actions, "show-error").O("returnObjectToClient").O("a").GetAsInteger(), 1);

    // The prefix, even twice, is removed before the name is looked up. Such
    // requests take no serial turn, so this one comes last.
    actions = Ajax("FastNoThread_FastNoThread_FindOnPageClear", "{\"returnObjectToClient\": {\"a\": 1}}");
    EXPECT_EQ(ActionNames(actions), std::vector<std::string>{"return-object-to-client"});
}

}  // namespace
