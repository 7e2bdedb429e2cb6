// StateFieldsChemicalsTable.cpp
//
// Every row of the chemical state-field table, which EpcraStateFieldsChemicals
// reads. The NEC states (AK, CT, MA, ME, NH,
// RI, VT and GA) share their shipment questions; GA asks fewer of them and
// words one number differently, and MA offers a shorter frequency menu.
#include "records/StateFieldsChemicalsTable.h"

#include "util/PickLists.h"

namespace {

using namespace StandardMenuItems;

// Builds the chemical table for ChemicalStateFieldsTable. The shared column constants below are
// copied into every group that lists them, so changing one changes the seven-state group and GA
// together.
StateFieldsTable BuildChemicalTable()
{
    // Columns that the seven-state group and GA show with the same label. Where GA words a column
    // differently, as with number02, that column gets its own literal entry in GA's group instead.
    const StateFieldColumn kShipsViaTrucks = {"bool01", "Ships via Trucks", nullptr};
    const StateFieldColumn kShipsViaTankTrucks = {"bool02", "Ships via Tank Trucks", nullptr};
    const StateFieldColumn kShipsViaRailCar = {"bool03", "Ships via Rail Car", nullptr};
    const StateFieldColumn kShipsViaTankCar = {"bool04", "Ships via Tank Car", nullptr};
    const StateFieldColumn kShipsViaPipeline = {"bool05", "Ships via Pipeline", nullptr};
    const StateFieldColumn kShipsViaBarge = {"bool06", "Ships via Barge", nullptr};
    const StateFieldColumn kShipsViaOther = {"bool07", "Ships via Other Shipment Mode", nullptr};
    const StateFieldColumn kOtherShipmentMode = {"text01", "Other shipment mode", nullptr};
    // text04 uses the physical-state pick list in every state that lists it, GA included.
    const StateFieldColumn kPhysicalState = {"text04", "Physical State in Transit", &NEC_PhysicalStateInTransit};
    const StateFieldColumn kAverageShipment = {"number04", "Average Shipment Qty (lbs)", nullptr};
    const StateFieldColumn kCarrier = {"text08", "Carrier", nullptr};

    // Each group gives its states these columns in this display order. GetStateFieldOrder for "AK"
    // returns bool01 to bool07, text01, number02, text02 and so on, while for GA text04 follows
    // text01. A column a state does not list has no label there, and a state in no group has no
    // state fields.
    const std::vector<StateFieldGroup> groups = {
        {{"AK", "CT", "MA", "ME", "NH", "RI", "VT"},
         {
             kShipsViaTrucks,
             kShipsViaTankTrucks,
             kShipsViaRailCar,
             kShipsViaTankCar,
             kShipsViaPipeline,
             kShipsViaBarge,
             kShipsViaOther,
             kOtherShipmentMode,
             {"number02", "Frequency of Shipment", nullptr},
             {"text02", "Shipment Frequency Period", &NEC_ShipmentFrequency},
             {"number01", "Maximum capacity per single vessel (lbs)", nullptr},
             {"number03", "Maximum Shipment Qty (lbs)", nullptr},
             kAverageShipment,
             kPhysicalState,
             kCarrier,
             {"text07", "Comments (please provide both the primary and alternate routes of travel)", nullptr},
         }},
        {{"GA"},
         {
             kShipsViaTrucks,
             kShipsViaTankTrucks,
             kShipsViaRailCar,
             kShipsViaTankCar,
             kShipsViaPipeline,
             kShipsViaBarge,
             kShipsViaOther,
             kOtherShipmentMode,
             kPhysicalState,
             {"number02", "Frequency of Shipments Per Year", nullptr},
             kAverageShipment,
             kCarrier,
         }},
        {{"CO"},
         {
             {"bool01", "Delivered by Rail", nullptr},
             {"text01", "Rail Cars Kept for Over a Week", &YesNo},
             {"bool02", "Delivered by Truck", nullptr},
             {"text02", "Truck Trailers Kept for Over a Week", &YesNo},
             {"bool03", "Delivered by Other Method", nullptr},
         }},
        {{"FL"},
         {
             {"text05", "Frequency of Shipments", &FL_ShipmentFrequency},
             {"bool01", "Ships via Highway", nullptr},
             {"bool02", "Ships via Rail", nullptr},
             {"bool03", "Ships via Pipeline", nullptr},
             {"bool04", "Ships via Ship or Barge", nullptr},
             {"bool05", "Ships via Other Shipment Mode", nullptr},
         }},
        {{"NC"},
         {
             {"text03", "Frequency of Shipments", &NC_ShipmentFrequency},
             {"bool01", "Ships via Highway", nullptr},
             {"text01", "Truck Trailers Kept for Over 48 hours", &YesNo},
             {"bool02", "Ships via Rail", nullptr},
             {"text02", "Rail Cars Kept for Over 48 hours", &YesNo},
             {"bool03", "Ships via Ship or Barge", nullptr},
             {"bool04", "Ships via Other Shipment Mode", nullptr},
         }},
        {{"OH"},
         {
             {"text04", "Fee classification for this reported substance", &OH_FeeClassification},
         }},
        {{"SC"},
         {
             {"bool01", "Dike or spill containment area is present", nullptr},
         }},
        {{"SD"},
         {
             {"bool01", "Voluntary report of exempt chemical", nullptr},
             {"bool02", "Used in custom fertilizer mixture", nullptr},
             {"bool03", "Unblended fertilizer", nullptr},
         }},
        {{"TX"},
         {
             {"date01", "Inactive Date", nullptr},
         }},
    };

    // Applied after the groups, so MA's text02 gets the shorter menu while AK, CT and the rest of
    // its group keep the group's frequency list. GA does not list text02.
    const std::vector<StateFieldChoicesOverride> overrides = {
        {"MA", "text02", &NEC_ShipmentFrequencyMA},
    };

    const StateFieldKind kBool = StateFieldKind::Bool;
    const StateFieldKind kText = StateFieldKind::Text;
    const StateFieldKind kNumber = StateFieldKind::Number;
    // Rules match a state exactly and a 0-based index within an inclusive range. The INT_MIN and
    // INT_MAX bounds require every index of the kind. A state with no rule, such as CT, NH, VT, CO
    // or TX, requires none of its columns.
    std::vector<StateFieldRequiredRule> required;
    // SC lists only bool01, so this rule makes its containment check box required.
    for (const char* state : {"AK", "GA", "MA", "ME", "SC"})
        required.push_back({state, kBool, kAnyIndexFirst, kAnyIndexLast});
    // FL's one text column is text05, its frequency pick list.
    for (const char* state : {"AK", "FL", "GA", "MA", "ME"})
        required.push_back({state, kText, kAnyIndexFirst, kAnyIndexLast});
    // RI requires only text02 and text04: IsTextRequired(1, "RI") is true, IsTextRequired(0, "RI")
    // is false. All of RI's numbers are required by the loop below.
    required.push_back({"RI", kText, 1, 1});
    required.push_back({"RI", kText, 3, 3});
    // NC index 2 is text03, its frequency pick list; its other texts stay optional.
    required.push_back({"NC", kText, 2, 2});
    for (const char* state : {"AK", "GA", "MA", "ME", "RI"})
        required.push_back({state, kNumber, kAnyIndexFirst, kAnyIndexLast});

    // The required rules are moved in. The constructor copies labels and pick lists out of groups
    // and overrides, so these locals may go out of scope once it returns.
    return StateFieldsTable(groups, overrides, std::move(required));
}

}  // namespace

const StateFieldsTable& ChemicalStateFieldsTable()
{
    // A local static, built on the first call and kept until the program ends, so the returned
    // reference stays valid. The language runs this initialization once even when the first calls
    // come from several threads.
    static const StateFieldsTable table = BuildChemicalTable();
    return table;
}
