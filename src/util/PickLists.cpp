// PickLists.cpp
//
// The items of every pick list, written out exactly as the state systems and
// the submission file expect them. The lists are built during static
// initialisation and never change afterwards, so any thread may read them.
#include "util/PickLists.h"

namespace StandardMenuItems {

const std::vector<std::string> YesNo = {"Yes", "No"};

const std::vector<std::string> YesNoUnknown = {"Yes", "No", "Unknown"};

const std::vector<std::string> MailingAddressCountry = {"USA", "Canada", "Mexico"};

const std::vector<std::string> PhoneType = {
    "24-hour", "Work", "Emergency", "Mobile - Cell", "Home", "FAX",
};

const std::vector<std::string> AmountUnits = {
    "pounds", "kilograms", "tons", "metric tons", "gallons", "liters", "barrels",
};

const std::vector<std::string> Pressure = {
    "Ambient pressure",
    "Greater than ambient pressure",
    "Less than ambient pressure",
};

// "Less than ambient temp. / not cryog" is cut short on purpose: it is the
// value the submission file carries.
const std::vector<std::string> Temperature = {
    "Greater than ambient temperature",
    "Ambient temperature",
    "Less than ambient temp. / not cryog",
    "Cryogenic conditions",
};

const std::vector<std::string> WeightOrVolume = {"weight", "volume"};

const std::vector<std::string> FacilityIdType = {
    "RMP", "TRI", "EIN", "State ID", "Dun & Bradstreet", "NAICS", "Other",
};

const std::vector<std::string> StorageType = {
    "Above ground tank",
    "Bag",
    "Battery",
    "Below ground tank",
    "Box",
    "Can",
    "Carboy",
    "Cylinder",
    "Fiber drum",
    "Glass bottles or jugs",
    "Outside storage pile",
    "Plastic bottles or jugs",
    "Plastic or non-metallic drum",
    "Rail car",
    "Silo",
    "Steel drum",
    "Tank inside building",
    "Tank wagon",
    "Tote bin",
};

const std::vector<std::string> ContactType = {
    "Emergency Contact",
    "Owner / Operator",
    "Tier II Information Contact",
    "Fac. Emergency Coordinator",
    "Submitter",
    "Chemical Carrier",
    "Billing",
    "Parent Company",
    "Fire Department",
    "Other",
};

const std::vector<std::string> CO_FacilityType = {
    "Retail Motor Fuel Outlet",
    "Federal, State, Local Government or University",
    "Federally Recognized Tribe",
    "Oil and Gas",
    "Agriculture",
    "Other Private Industry/Business",
};

const std::vector<std::string> CT_FacilityType = {
    "Agricultural",
    "Commercial Petroleum Bulk Storage",
    "Commercial Retail",
    "Commercial Warehouse",
    "Retail Petroleum Fuel Dealer",
    "Institutional (e.g., hospitals, schools, government)",
    "Industrial Manufacturing",
    "Tribal (Federally Recognized)",
    "Other",
};

// Region numbers are texts: the field is a text column answered from a menu.
const std::vector<std::string> CT_DEHMSRegion = {"1", "2", "3", "4", "5"};

const std::vector<std::string> HI_Island = {
    "Hawaii", "Kauai", "Lanai", "Maui", "Molokai", "Oahu",
};

const std::vector<std::string> HI_PaymentStatus = {"due", "no payment required", "paid"};

const std::vector<std::string> HI_SubmittalStatus = {
    "Below Limits", "Closed", "Complete", "Complete and Paid", "Finished", "Pending", "Printed", "Submittal Received",
};

const std::vector<std::string> HI_SubmissionType = {"Electronic", "PDF", "Other"};

const std::vector<std::string> IN_FacilityType = {
    "Private Industrial", "Private Agricultural (family farm)", "Local Government (municipal)", "State Government",
    "Federal Government",
};

const std::vector<std::string> KY_FacilityCategory = {
    "1 - Category One Facility",  "2 - Category Two Facility",  "3 - Category Three Facility",
    "4 - Category Four Facility", "5 - Category Five Facility",
};

const std::vector<std::string> NC_FacilityType = {
    "Industrial/Other Private Business",
    "Government (Federal, State, or Local)",
    "Educational",
    "Tribal (Federally Recognized)",
    "Agricultural (Industrial/Commercial)",
    "Agricultural (Fertilizer/Pesticide Storage & Sales)",
    "Agricultural (Family Farm)",
    "Motor Vehicle Dealer",
    "Motor Vehicle Fuel Retailer",
};

const std::vector<std::string> NC_RCRA = {
    "No",
    "Yes; Large Quantity Generator (LQG)",
    "Yes; Small Quantity Generator (SQG)",
    "Yes; Very Small Quantity Generator (VSQG)",
    "Unknown",
};

// Two states ask the same question with the same answers. Defined after
// NC_RCRA in this file, so the copy is made from a built list.
const std::vector<std::string> OK_RCRA = NC_RCRA;

const std::vector<std::string> RI_LEPC = {"LEPC 1", "LEPC 2", "LEPC 3", "LEPC 4", "LEPC 5"};

const std::vector<std::string> VT_LEPC = {"State Wide LEPC"};

const std::vector<std::string> FL_ShipmentFrequency = {
    "Daily", "Weekly", "Monthly", "Annually", "Infrequent", "Not Shipped",
};

const std::vector<std::string> NC_ShipmentFrequency = FL_ShipmentFrequency;

const std::vector<std::string> OH_FeeClassification = {
    "Extremely Hazardous Substance (EHS)",
    "Hazardous Chemical",
    "Voluntary (below threshold)",
};

const std::vector<std::string> NEC_ShipmentFrequency = {"Day", "Week", "Month", "Year"};

const std::vector<std::string> NEC_ShipmentFrequencyMA = {"Week", "Month", "Year"};

const std::vector<std::string> NEC_PhysicalStateInTransit = {"Solid", "Gas", "Liquid"};

}  // namespace StandardMenuItems
