// PickListsTest.cpp
//
// The pick lists are binding values: these tests pin each list's length, a
// few exact items at their places (first, last and the tricky ones), and the
// rules every list keeps (plain ASCII, no item twice).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "util/PickLists.h"

namespace {

using namespace StandardMenuItems;

// One row of the table: the list under test, the length it must have, and the exact text expected
// at chosen places, each place below that length.
struct ListCase {
    const char* name;
    // Bound by reference to the list itself, so the checks read the live values, and each
    // referenced list must outlive the static table that holds it.
    const std::vector<std::string>& list;
    size_t count;
    // Only the places worth pinning, not every item; the size assert in the first test runs before
    // any of these places is indexed.
    std::vector<std::pair<size_t, const char*>> items;  // place, exact text
};

// Built once, on first call, as a function-local static and shared by every test below; adding a
// list here also means raising the table count asserted in the first test.
const std::vector<ListCase>& AllLists()
{
    static const std::vector<ListCase> lists = {
        {"YesNo", YesNo, 2, {{0, "Yes"}, {1, "No"}}},
        {"YesNoUnknown", YesNoUnknown, 3, {{0, "Yes"}, {2, "Unknown"}}},
        {"MailingAddressCountry", MailingAddressCountry, 3, {{0, "USA"}, {2, "Mexico"}}},
        {"PhoneType", PhoneType, 6, {{0, "24-hour"}, {3, "Mobile - Cell"}, {5, "FAX"}}},
        {"AmountUnits", AmountUnits, 7, {{0, "pounds"}, {3, "metric tons"}, {6, "barrels"}}},
        {"Pressure", Pressure, 3, {{0, "Ambient pressure"}, {2, "Less than ambient pressure"}}},
        {"Temperature",
         Temperature,
         4,
         {{0, "Greater than ambient temperature"},
          {2, "Less than ambient temp. / not cryog"},
          {3, "Cryogenic conditions"}}},
        {"WeightOrVolume", WeightOrVolume, 2, {{0, "weight"}, {1, "volume"}}},
        {"FacilityIdType", FacilityIdType, 7, {{0, "RMP"}, {3, "State ID"}, {4, "Dun & Bradstreet"}, {6, "Other"}}},
        {"StorageType",
         StorageType,
         19,
         {{0, "Above ground tank"}, {12, "Plastic or non-metallic drum"}, {18, "Tote bin"}}},
        {"ContactType", ContactType, 10, {{1, "Owner / Operator"}, {3, "Fac. Emergency Coordinator"}, {9, "Other"}}},
        {"CO_FacilityType",
         CO_FacilityType,
         6,
         {{1, "Federal, State, Local Government or University"}, {5, "Other Private Industry/Business"}}},
        {"CT_FacilityType",
         CT_FacilityType,
         9,
         {{5, "Institutional (e.g., hospitals, schools, government)"}, {8, "Other"}}},
        {"CT_DEHMSRegion", CT_DEHMSRegion, 5, {{0, "1"}, {4, "5"}}},
        {"HI_Island", HI_Island, 6, {{0, "Hawaii"}, {5, "Oahu"}}},
        {"HI_PaymentStatus", HI_PaymentStatus, 3, {{0, "due"}, {1, "no payment required"}, {2, "paid"}}},
        {"HI_SubmittalStatus", HI_SubmittalStatus, 8, {{3, "Complete and Paid"}, {7, "Submittal Received"}}},
        {"HI_SubmissionType", HI_SubmissionType, 3, {{0, "Electronic"}, {1, "PDF"}, {2, "Other"}}},
        {"IN_FacilityType", IN_FacilityType, 5, {{1, "Private Agricultural (family farm)"}, {4, "Federal Government"}}},
        {"KY_FacilityCategory",
         KY_FacilityCategory,
         5,
         {{0, "1 - Category One Facility"}, {4, "5 - Category Five Facility"}}},
        {"NC_FacilityType",
         NC_FacilityType,
         9,
         {{5, "Agricultural (Fertilizer/Pesticide Storage & Sales)"}, {8, "Motor Vehicle Fuel Retailer"}}},
        {"NC_RCRA", NC_RCRA, 5, {{0, "No"}, {3, "Yes; Very Small Quantity Generator (VSQG)"}, {4, "Unknown"}}},
        {"OK_RCRA", OK_RCRA, 5, {{0, "No"}, {1, "Yes; Large Quantity Generator (LQG)"}, {4, "Unknown"}}},
        {"RI_LEPC", RI_LEPC, 5, {{0, "LEPC 1"}, {4, "LEPC 5"}}},
        {"VT_LEPC", VT_LEPC, 1, {{0, "State Wide LEPC"}}},
        {"FL_ShipmentFrequency", FL_ShipmentFrequency, 6, {{0, "Daily"}, {5, "Not Shipped"}}},
        {"NC_ShipmentFrequency", NC_ShipmentFrequency, 6, {{3, "Annually"}, {4, "Infrequent"}}},
        {"OH_FeeClassification",
         OH_FeeClassification,
         3,
         {{0, "Extremely Hazardous Substance (EHS)"}, {2, "Voluntary (below threshold)"}}},
        {"NEC_ShipmentFrequency", NEC_ShipmentFrequency, 4, {{0, "Day"}, {3, "Year"}}},
        {"NEC_ShipmentFrequencyMA", NEC_ShipmentFrequencyMA, 3, {{0, "Week"}, {2, "Year"}}},
        {"NEC_PhysicalStateInTransit", NEC_PhysicalStateInTransit, 3, {{0, "Solid"}, {1, "Gas"}, {2, "Liquid"}}},
    };
    return lists;
}

}  // namespace

TEST(PickLists, EveryListHasItsCountAndExactItems)
{
    // Pins the table's own size, so a list dropped from the table is noticed rather than silently
    // skipped.
    ASSERT_EQ(AllLists().size(), 31u);
    for (const ListCase& c : AllLists()) {
        // Asserted, not expected, so a short list stops this test before any pinned place is
        // indexed past its end.
        ASSERT_EQ(c.list.size(), c.count) << c.name;
        for (const auto& item : c.items)
            EXPECT_EQ(c.list[item.first], item.second) << c.name << " item " << item.first;
    }
}

TEST(PickLists, ItemsArePlainAsciiAndUnique)
{
    for (const ListCase& c : AllLists()) {
        // Duplicates are checked within one list only; the same text in two lists, such as No, is
        // allowed.
        std::set<std::string> seen;
        for (const std::string& item : c.list) {
            EXPECT_FALSE(item.empty()) << c.name;
            EXPECT_TRUE(seen.insert(item).second) << c.name << " holds twice: " << item;
            // Each byte must lie from space 0x20 up to tilde 0x7E, so tabs, newlines and any
            // multibyte UTF-8 character fail.
            for (unsigned char byte : item)
                EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << c.name << ": " << item;
        }
    }
}

TEST(PickLists, TwinListsHoldTheSameItemsInOrder)
{
    // Whole-vector equality: same length, same text, same order.
    EXPECT_EQ(OK_RCRA, NC_RCRA);
    EXPECT_EQ(NC_ShipmentFrequency, FL_ShipmentFrequency);
}

TEST(PickLists, LetterCaseIsPartOfTheValue)
{
    // These three lists hold only lower-case text, so a capital anywhere in them fails.
    for (const auto* list : {&WeightOrVolume, &HI_PaymentStatus, &AmountUnits})
        for (const std::string& item : *list)
            for (char c : item)
                EXPECT_FALSE(c >= 'A' && c <= 'Z') << item;
    // Upper-case items are pinned as well, so a change of case in either direction is caught.
    EXPECT_EQ(HI_SubmissionType[1], "PDF");
    EXPECT_EQ(PhoneType[5], "FAX");
    // The abbreviated item is exactly 35 characters, counted as Less, than, ambient, temp., /, not
    // and cryog with their six spaces; a spelled-out or shortened text changes the count.
    EXPECT_EQ(Temperature[2].size(), 35u);
    // "No" belongs to several lists, each of which stands on its own.
    for (const auto* list : {&YesNo, &NC_RCRA, &OK_RCRA})
        EXPECT_NE(std::find(list->begin(), list->end(), "No"), list->end());
}
