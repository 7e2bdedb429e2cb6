// RecordIdentifiersTest.cpp
//
// Record identifiers: their shape, base-34 digits, uniqueness over many ids
// made in a tight loop, the counter's restart after 39303 ids, the log line
// for busy seconds, and the module codes and names.
#include "util/RecordIdentifiers.h"

#include <Poco/Timestamp.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>

namespace {

const char kBase34[] = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ";

// Reads digits most significant first; every character must come from kBase34, so 11 reads as
// 1*34+1 = 35.
unsigned long long FromBase34(const std::string& digits)
{
    unsigned long long value = 0;
    for (char c : digits)
        value = value * 34 + (std::string(kBase34).find(c));
    return value;
}

long long ClockSeconds()
{
    // Whole seconds from the Poco clock plus a fixed offset, giving the scale that AddedSeconds
    // compares an id's seconds part against.
    return Poco::Timestamp().epochMicroseconds() / 1000000 + 946684800;
}

// The seconds part minus the clock's seconds, both taken modulo 34^6 (the
// part keeps six digits): the seconds the generator has added so far.
long long AddedSeconds(const std::string& id, long long clockSeconds)
{
    // 34^6 = 1544804416, the range of a six-digit base-34 part.
    const long long modulus = 34LL * 34 * 34 * 34 * 34 * 34;
    long long part = static_cast<long long>(FromBase34(id.substr(8, 6)));
    // The double modulus keeps the result non-negative: part 12 with clock remainder 10 gives 2,
    // part 3 with remainder 10 gives 34^6 - 7.
    return ((part - clockSeconds % modulus) % modulus + modulus) % modulus;
}

}  // namespace

// Per the cases, a value is written modulo 34^width with zero padding, so 39304 wraps to 000 at
// width 3, widths above 8 give 8 digits, and width 0 gives empty text.
TEST(RecordIdentifiers, GetNumAsBase34Str)
{
    const struct {
        unsigned long long value;
        int width;
        const char* expected;
    } cases[] = {
        {0, 3, "000"},
        {39303, 3, "ZZZ"},
        {39304, 3, "000"},
        {34, 8, "00000010"},
        {18, 1, "J"},
        {23, 1, "P"},
        {33, 1, "Z"},
        {34, 12, "00000010"},
        {5, 0, ""},
        {35, 2, "11"},
        {34ULL * 34 * 34 * 34 * 34 * 34 * 34 * 34, 8, "00000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetNumAsBase34Str(c.value, c.width), c.expected) << c.value << " width " << c.width;
}

TEST(RecordIdentifiers, ShapeForEveryStoredModule)
{
    const std::regex shape("^(FA|CT|CK|FD|SK|PH|CV|CL|CM)VR2024[0-9A-HJ-NP-Z]{12}$");
    for (const char* module : {"facilities", "contacts", "contactLinks", "facilityIds", "attachments", "phones",
                               "chemicals", "storageLocations", "mixtureComponents"}) {
        std::string id = GenerateQuentaId(GetQuentaIdPrefixForModule(module), 2024);
        EXPECT_TRUE(std::regex_match(id, shape)) << module << ": " << id;
    }
    EXPECT_EQ(GenerateQuentaId("FAVR", 7).substr(0, 8), "FAVR0007");
}

TEST(RecordIdentifiers, ConsecutiveIdsDifferInCounterAndUniquePart)
{
    std::string first = GenerateQuentaId("CVVR", 2024);
    std::string second = GenerateQuentaId("CVVR", 2024);
    // Characters 14-16 must change between consecutive ids, and characters 17-19, read as a
    // number, must step by one modulo 34^3 = 39304, so ZZZ is followed by 000.
    EXPECT_NE(first.substr(14, 3), second.substr(14, 3));
    unsigned long long a = FromBase34(first.substr(17, 3));
    unsigned long long b = FromBase34(second.substr(17, 3));
    EXPECT_EQ((a + 1) % 39304, b) << first << " " << second;
}

TEST(RecordIdentifiers, UniqueOverAHundredThousandIdsInATightLoop)
{
    const std::regex shape("^FAVR2024[0-9A-HJ-NP-Z]{12}$");
    std::set<std::string> ids;
    // A hundred thousand ids span more than two full cycles of a three-digit base-34 counter of
    // 39304 values.
    for (int i = 0; i < 100000; ++i) {
        std::string id = GenerateQuentaId("FAVR", 2024);
        ASSERT_TRUE(ids.insert(id).second) << "duplicate " << id << " at " << i;
        if (i % 997 == 0) {
            ASSERT_TRUE(std::regex_match(id, shape)) << id;
        }
    }
}

TEST(RecordIdentifiers, CounterRestartMovesTheSecondsOn)
{
    // Run to the restart: the id whose counter part is 001 again carries one
    // more added second than the id before it.
    std::string previous = GenerateQuentaId("PHVR", 2024);
    long long previousAdded = AddedSeconds(previous, ClockSeconds());
    // 39304 calls cover a full cycle of the counter part, so a restart to 001 must appear unless
    // FAIL below is reached.
    for (int i = 0; i < 39304; ++i) {
        long long before = ClockSeconds();
        std::string id = GenerateQuentaId("PHVR", 2024);
        long long after = ClockSeconds();
        // Until the restart, keep the latest id and its added seconds, measured against the clock
        // read just before it was made.
        if (id.substr(14, 3) != "001") {
            previous = id;
            previousAdded = AddedSeconds(id, before);
            continue;
        }
        EXPECT_EQ(previous.substr(14, 3), "ZZZ") << previous;
        long long added = AddedSeconds(id, before);
        // The clock may tick during the call, so the added seconds are also taken against the
        // later reading, and either may show the step of one.
        long long addedIfClockTicked = AddedSeconds(id, after);
        EXPECT_TRUE(added == previousAdded + 1 || addedIfClockTicked == previousAdded + 1) << previous << " -> " << id;
        return;
    }
    FAIL() << "the counter never restarted within 39304 identifiers";
}

TEST(RecordIdentifiers, BusySecondIsLoggedWhenTheNextSecondBegins)
{
    // Three ids inside one clock second, then one in a later second.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Waits for a fresh second so that the three ids below start near its beginning and are
        // likely to share it.
        long long start = ClockSeconds();
        while (ClockSeconds() == start)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        long long second = ClockSeconds();
        testing::internal::CaptureStdout();
        GenerateQuentaId("SKVR", 2024);
        GenerateQuentaId("SKVR", 2024);
        GenerateQuentaId("SKVR", 2024);
        // Records whether the three ids fell in one second; if not, the attempt does not count
        // even when the log matches.
        bool sameSecond = ClockSeconds() == second;
        while (ClockSeconds() == second)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        GenerateQuentaId("SKVR", 2024);  // logs the busy second
        GenerateQuentaId("SKVR", 2024);
        // More than a second passes, so the next id falls in a later second than the pair before
        // it.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        GenerateQuentaId("SKVR", 2024);  // logs the second with two ids
        long long lone = ClockSeconds();
        while (ClockSeconds() == lone)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        GenerateQuentaId("SKVR", 2024);  // after a single id nothing is logged
        std::string log = testing::internal::GetCapturedStdout();
        // A counter restart in between would move the seconds: try again.
        bool logged3 = log.find("GenerateQuentaId() called 3 times in the last second") != std::string::npos;
        bool logged2 = log.find("GenerateQuentaId() called 2 times in the last second") != std::string::npos;
        bool logged1 = log.find("called 1 times") != std::string::npos;
        // All three log conditions and the shared second must hold in one attempt; otherwise up to
        // five attempts run before failing.
        if (sameSecond && logged3 && logged2 && !logged1)
            return;
    }
    FAIL() << "the busy seconds were not logged as expected";
}

TEST(RecordIdentifiers, ModuleCodesAndNames)
{
    const struct {
        const char* module;
        const char* prefix;
        const char* words;
    } modules[] = {
        {"Facilities", "FAVR", "facilities"},
        {"FACILITIES", "FAVR", "facilities"},
        {"contacts", "CTVR", "contacts"},
        {"contactLinks", "CKVR", "contact links"},
        {"CONTACTLINKS", "CKVR", "contact links"},
        {"contactsLink", "", "contact links"},
        {"facilityIds", "FDVR", "facility IDs"},
        {"attachments", "SKVR", "attachments"},
        {"phones", "PHVR", "phones"},
        {"chemicals", "CVVR", "chemicals"},
        {"storageLocations", "CLVR", "storage locations"},
        {"mixtureComponents", "CMVR", "mixture components"},
        {"routes", "RTVR", "routes"},
        {"Routes", "RTVR", "routes"},
        {"mapData", "MDVR", "map link records"},
        {"settings", "", ""},
        {"facility", "", ""},
        {"", "", ""},
    };
    for (const auto& m : modules) {
        // Per the table, module names match in any letter case, unknown names give empty text, and
        // contactsLink has a display name but no prefix.
        EXPECT_EQ(GetQuentaIdPrefixForModule(m.module), m.prefix) << '"' << m.module << '"';
        EXPECT_EQ(GetQuentaDisplayNameForModule(m.module), m.words) << '"' << m.module << '"';
    }

    const struct {
        const char* idOrPrefix;
        const char* expected;
    } codes[] = {
        {"clVR2024000000000000", "Storage Location"},
        {"FAVR", "Facility"},
        {"ss", "Screening/Scenario"},
        {"md", "Map Data"},
        {"F", ""},
        {"", ""},
        {"XXVR2024", ""},
    };
    // Per the table, the module comes from the first two letters in either case; a single letter,
    // empty text or an unknown pair gives empty text.
    for (const auto& c : codes)
        EXPECT_EQ(GetQuentaDisplayModuleForIdPrefix(c.idOrPrefix), c.expected) << '"' << c.idOrPrefix << '"';
}
