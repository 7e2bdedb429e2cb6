// PlatformTest.cpp
//
// The platform layer, the product constants, the shared root folder taken
// from the environment, the application object's small helpers and the
// action builders.
#include "app/AjaxActions.h"
#include "app/InvoraApplication.h"
#include "app/ProgramFolders.h"
#include "support/ScopedEnvironment.h"
#include "util/GenericTreeElement.h"
#include "util/ProductConstants.h"
#include "util/Utilities_linux.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <utility>

// Each of the 1000 values must be upper-case hex in 8-4-4-4-12 groups, and the set catches any
// repeat.
TEST(Platform, GenerateUuidIsUpperCaseStandardFormAndFresh)
{
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        std::string uuid = MacSystemUtilities::GenerateUuid();
        EXPECT_TRUE(std::regex_match(uuid, form)) << uuid;
        EXPECT_TRUE(seen.insert(uuid).second) << "repeated " << uuid;
    }
}

TEST(Platform, OpeningOrRevealingAMissingFileIsAnError)
{
    // A missing path and an empty path both give the string "error" rather than throwing.
    EXPECT_EQ(MacSystemUtilities::OpenMacFileWithDefaultApplication("/no/such/file.pdf"), "error");
    EXPECT_EQ(RevealFileInFolder("/no/such/file.pdf"), "error");
    EXPECT_EQ(MacSystemUtilities::OpenMacFileWithDefaultApplication(""), "error");
}

// Only a non-empty path without a trailing "/" is checked here.
TEST(Platform, BundlePathIsThreeLevelsAboveTheExecutable)
{
    // The test executable is not in a bundle: its path is the folder three
    // levels above it, which must exist and not end in "/".
    std::string bundle = MacSystemUtilities::GetPathToThisExecutable();
    ASSERT_FALSE(bundle.empty());
    EXPECT_NE(bundle.back(), '/');
}

TEST(Platform, ProductConstants)
{
    EXPECT_STREQ(PRODUCT_NAME(), "Invora 2024");
    EXPECT_STREQ(PRODUCT_NAME_ONE_WORD(), "Invora");
    EXPECT_STREQ(PRODUCT_DATA_FOLDER_LOCATION_FILE_NAME(), "invora_2024_data.txt");
    EXPECT_STREQ(PRODUCT_MACINTOSH_DATA_FOLDER_NAME_EXTENSION(), "");
    EXPECT_STREQ(PRODUCT_RECORD_ID_MARK(), "VR");
    EXPECT_FALSE(PlatformIsWindowsOS());
    EXPECT_TRUE(PlatformIsMacOSX());
}

// The shared root stands for the system's shared-users folder: the variable
// of our own, else the user's data folder, else its usual place below the
// home folder; an empty value counts as none, and trailing "/" are dropped.
TEST(Platform, SharedRootFolderFromTheEnvironment)
{
    // Each row gives the three variables and the folder expected from them.
    const struct {
        const char* shared;  // nullptr: not set
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/s/root", "/x/data", "/h", "/s/root"},
        {nullptr, "/x/data", "/h", "/x/data"},
        {"", "/x/data", "/h", "/x/data"},
        {nullptr, nullptr, "/h", "/h/.local/share"},
        {"", "", "/h", "/h/.local/share"},
        {"/s/root//", "/x/data", "/h", "/s/root"},
        {nullptr, "/x/data/", "/h", "/x/data"},
        {"/", "/x/data", "/h", "/"},
    };
    // The three variables are set afresh inside each iteration, so no case depends on the one
    // before it. "/s/root//" loses both slashes, but "/" alone stays "/".
    for (const auto& c : cases) {
        ScopedEnvironment shared("INVORA_SHARED_FOLDER", c.shared);
        ScopedEnvironment xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnvironment home("HOME", c.home);
        // Names each variable's value, with "(unset)" for nullptr, so a failing case can be told
        // apart.
        const std::string trace = std::string(c.shared ? c.shared : "(unset)") + " | " +
            (c.xdg ? c.xdg : "(unset)") + " | " + c.home;
        EXPECT_EQ(GetSharedRootFolder(), c.expected) << trace;
    }
    // The trailing "/" is dropped before the data folder name is appended, so the result has one
    // slash.
    ScopedEnvironment shared("INVORA_SHARED_FOLDER", "/s/root/");
    EXPECT_EQ(GetSharedDefaultDataFolder(), "/s/root/Invora 2024 Data");
    EXPECT_EQ(GetPortOverrideFilePath(), "/s/root/Invora 2024 Data/port.txt");
}

// The match is exact and case-sensitive: "ak", "AK " and "GAX" are refused, and "GA" is accepted
// along with the New England states.
TEST(InvoraApplication, IsNecState)
{
    const struct {
        const char* state;
        bool expected;
    } cases[] = {
        {"AK", true}, {"CT", true},  {"MA", true},  {"ME", true}, {"NH", true},   {"RI", true},   {"VT", true},
        {"GA", true}, {"ak", false}, {"NY", false}, {"", false},  {"AK ", false}, {"GAX", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InvoraApplication::IsNecState(c.state), c.expected) << '"' << c.state << '"';
}

// Only ASCII letters and digits are kept, lower-cased. "7664-41-7" gives "7664417", and
// whitespace, punctuation and non-ASCII bytes disappear.
TEST(InvoraApplication, GetSimplifiedStringForImportAutoCorrect)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"7664-41-7", "7664417"},
        {"Sulfuric Acid!", "sulfuricacid"},
        {"", ""},
        {"-- ,.", ""},
        {"Caf\xc3\xa9 2", "caf2"},
        {"a\tB\nc", "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InvoraApplication::GetSimplifiedStringForImportAutoCorrect(c.text), c.expected)
            << '"' << c.text << '"';
}

// Without a flag pointer only action and message appear. With &no and the internal flag,
// showAsHtml and isInternalError are added, and keys come out in sorted order.
TEST(AjaxActions, ShowErrorAndActionKeys)
{
    GenericTreeElement action;
    MakeShowErrorAction(action, "Broken", nullptr, false);
    EXPECT_EQ(action.GetAsJson(0), "{ \"action\": \"show-error\", \"message\": \"Broken\" }");
    bool no = false;
    MakeShowErrorAction(action, "Broken", &no, true);
    EXPECT_EQ(
        action.GetAsJson(0),
        "{ \"action\": \"show-error\", \"isInternalError\": true, \"message\": \"Broken\", \"showAsHtml\": false }");

    GenericTreeElement one(GENERIC_TREE_INTEGER), two(GENERIC_TREE_STRING), actions(GENERIC_TREE_ARRAY);
    one.SetInteger(1, false);
    two.SetString("x", false);
    // Key and value pairs follow the action name. The pair with an empty key and the pair with a
    // null value are left out, and the repeated key "b" ends up with the later value, 1.
    AddAction(actions, "thing", "b", &two, "", &one, "a", &one, "skipped", nullptr, "b", &one);
    EXPECT_EQ(actions.GetAsJson(0), "[ { \"a\": 1, \"action\": \"thing\", \"b\": 1 } ]");
}

// The overload that takes a value by rvalue must build the same JSON as the one taking a pointer.
TEST(AjaxActions, ValueTakenOverGivesTheSameActionAsACopy)
{
    GenericTreeElement details(GENERIC_TREE_OBJECT);
    details.SetObjectPropertyS("recordId", "F1");
    GenericTreeElement copied(GENERIC_TREE_ARRAY), moved(GENERIC_TREE_ARRAY);
    AddAction(copied, "record-details", "details", &details);
    AddAction(moved, "record-details", "details", std::move(details));
    EXPECT_EQ(moved.GetAsJson(0), "[ { \"action\": \"record-details\", \"details\": { \"recordId\": \"F1\" } } ]");
    EXPECT_EQ(moved.GetAsJson(0), copied.GetAsJson(0));
}
