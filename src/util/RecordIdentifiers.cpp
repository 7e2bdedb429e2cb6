// RecordIdentifiers.cpp
//
// Makes record identifiers and names their modules. The twelve characters
// after the year are the seconds (six base-34 digits), a run-wide counter
// that restarts after 39303 identifiers and then moves the seconds on by one,
// and a per-run value seeded from a UUID, so that runs and installations differ.
#include "util/RecordIdentifiers.h"

#include "util/Log.h"
#include "util/NumberText.h"
#include "util/ProductConstants.h"
#include "util/TextHelpers.h"
#include "util/Utilities_linux.h"

#include <Poco/Timestamp.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr char kBase34Digits[] = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr unsigned kThreeBase34Digits = 39304;  // 34 * 34 * 34
// The seconds value is the Unix time plus this offset (the number of seconds
// from 1970 to 2000); the identifiers already stored were made this way.
constexpr long long kSecondsOffset = 946684800;

struct ModuleRow {
    const char* module;
    const char* code;
    const char* displayName;
    const char* displayWords;
};

// The first nine rows are the modules this product stores; the rest name
// record kinds it only recognises in identifiers made elsewhere.
const ModuleRow kModuleRows[] = {
    {"facilities", "FA", "Facility", "facilities"},
    {"contacts", "CT", "Contact", "contacts"},
    {"contactLinks", "CK", "Contact Link", "contact links"},
    {"facilityIds", "FD", "Facility ID", "facility IDs"},
    {"attachments", "SK", "Attachment", "attachments"},
    {"phones", "PH", "Phone", "phones"},
    {"chemicals", "CV", "Chemical", "chemicals"},
    {"storageLocations", "CL", "Storage Location", "storage locations"},
    {"mixtureComponents", "CM", "Mixture Component", "mixture components"},
    {"incidents", "IN", "Incident", "incidents"},
    {"incidentMaterials", "IM", "Incident Material", "incident materials"},
    {"resources", "RE", "Resource", "resources"},
    {"resourceItems", "RQ", "Resource Item", "resource items"},
    {"Routes", "RT", "Route", "routes"},
    {"routeIntersections", "RN", "Route Intersection", "route intersections"},
    {"screeningsAndScenarios", "SS", "Screening/Scenario", "screenings and scenarios"},
    {"specialLocations", "SP", "Special Location", "special locations"},
    {"mapData", "MD", "Map Data", "map link records"},
};

const ModuleRow* FindModule(const std::string& module)
{
    for (const auto& row : kModuleRows) {
        if (StringsAreEqualCaseInsensitive(module, row.module))
            return &row;
    }
    return nullptr;
}

// XOR of the 32-bit values of each run of eight hexadecimal digits of a
// fresh UUID.
uint32_t SeedFromUuid()
{
    std::string hex = CopyReplaceInString(MacSystemUtilities::GenerateUuid(), "-", "", -1, true);
    uint32_t seed = 0;
    for (size_t start = 0; start + 8 <= hex.size(); start += 8)
        seed ^= static_cast<uint32_t>(std::strtoul(hex.substr(start, 8).c_str(), nullptr, 16));
    return seed;
}

}  // namespace

std::string GetNumAsBase34Str(unsigned long long value, int width)
{
    if (width <= 0)
        return "";
    char digits[8];
    for (int i = 7; i >= 0; --i) {
        digits[i] = kBase34Digits[value % 34];
        value /= 34;
    }
    int count = width < 8 ? width : 8;
    return std::string(digits + 8 - count, count);
}

std::string GenerateQuentaId(const std::string& prefix, int year)
{
    static bool seeded = false;
    static uint32_t uniqueValue = 0;
    static uint64_t counter = 0;
    static long long secondIncrement = 0;
    static long long currentSecond = 0;
    static long long numGeneratedLastSecond = 0;

    if (!seeded) {
        uniqueValue = SeedFromUuid();
        seeded = true;
    }

    std::string id = prefix + GetPaddedIntString(year, 4, '0');

    ++counter;
    if (counter == kThreeBase34Digits) {
        ++secondIncrement;
        counter = 1;
    }

    long long seconds = Poco::Timestamp().epochMicroseconds() / 1000000 + kSecondsOffset + secondIncrement;
    if (seconds != currentSecond) {
        if (numGeneratedLastSecond >= 2)
            PrintMessage("GenerateQuentaId() called " + Int64ToString(numGeneratedLastSecond) +
                             " times in the last second",
                         kPrintTimePrefix);
        currentSecond = seconds;
        numGeneratedLastSecond = 1;
    } else {
        ++numGeneratedLastSecond;
    }

    id += GetNumAsBase34Str(static_cast<unsigned long long>(seconds), 6);
    id += GetNumAsBase34Str(counter, 3);
    id += GetNumAsBase34Str(uniqueValue % kThreeBase34Digits, 3);
    ++uniqueValue;
    return id;
}

std::string GetQuentaIdPrefixForModule(const std::string& module)
{
    const ModuleRow* row = FindModule(module);
    if (!row)
        return "";
    return std::string(row->code) + PRODUCT_RECORD_ID_MARK();
}

std::string GetQuentaDisplayModuleForIdPrefix(const std::string& idOrPrefix)
{
    if (idOrPrefix.size() < 2)
        return "";
    std::string code = idOrPrefix.substr(0, 2);
    for (const auto& row : kModuleRows) {
        if (StringsAreEqualCaseInsensitive(code, row.code))
            return row.displayName;
    }
    return "";
}

std::string GetQuentaDisplayNameForModule(const std::string& module)
{
    // An older spelling of the contact-link module still reaches us.
    if (StringsAreEqualCaseInsensitive(module, "contactsLink"))
        return "contact links";
    const ModuleRow* row = FindModule(module);
    return row ? row->displayWords : "";
}
