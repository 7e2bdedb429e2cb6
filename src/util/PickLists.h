// PickLists.h
//
// The fixed pick lists of allowed values for the report's menu fields, shared
// by validation, the state-field menus and auto-correction. Every item is a
// binding value: the state systems compare them byte for byte, in this order.
#pragma once

#include <string>
#include <vector>

namespace StandardMenuItems {

// Lists shared by several record kinds.
extern const std::vector<std::string> YesNo;
extern const std::vector<std::string> YesNoUnknown;
extern const std::vector<std::string> MailingAddressCountry;
extern const std::vector<std::string> PhoneType;
extern const std::vector<std::string> AmountUnits;
extern const std::vector<std::string> Pressure;
extern const std::vector<std::string> Temperature;
extern const std::vector<std::string> WeightOrVolume;
extern const std::vector<std::string> FacilityIdType;
extern const std::vector<std::string> StorageType;
extern const std::vector<std::string> ContactType;

// Menus of state-specific facility fields (prefix: the state's code).
extern const std::vector<std::string> CO_FacilityType;
extern const std::vector<std::string> CT_FacilityType;
extern const std::vector<std::string> CT_DEHMSRegion;
extern const std::vector<std::string> HI_Island;
extern const std::vector<std::string> HI_PaymentStatus;
extern const std::vector<std::string> HI_SubmittalStatus;
extern const std::vector<std::string> HI_SubmissionType;
extern const std::vector<std::string> IN_FacilityType;
extern const std::vector<std::string> KY_FacilityCategory;
extern const std::vector<std::string> NC_FacilityType;
extern const std::vector<std::string> NC_RCRA;
extern const std::vector<std::string> OK_RCRA;
extern const std::vector<std::string> RI_LEPC;
extern const std::vector<std::string> VT_LEPC;

// Menus of state-specific chemical fields ("NEC": the group of states that
// share one set of chemical fields).
extern const std::vector<std::string> FL_ShipmentFrequency;
extern const std::vector<std::string> NC_ShipmentFrequency;
extern const std::vector<std::string> OH_FeeClassification;
extern const std::vector<std::string> NEC_ShipmentFrequency;
extern const std::vector<std::string> NEC_ShipmentFrequencyMA;
extern const std::vector<std::string> NEC_PhysicalStateInTransit;

}  // namespace StandardMenuItems
