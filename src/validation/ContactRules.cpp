// ContactRules.cpp
//
// The rules of one contact: its contact types and what each type demands
// (names, title, e-mail, mailing address, phones, a 24-hour phone), its
// mailing address, phones, parent company D&B number and whether any facility
// uses it. Maine and Rhode Island facilities change some demands.
#include "records/EpcraContact.h"

#include "database/Cache.h"
#include "util/DomainChecks.h"
#include "util/TextCompare.h"
#include "util/TextHelpers.h"

namespace {

const char kOwnerOperator[] = "Owner / Operator";
const char kEmergencyContact[] = "Emergency Contact";
const char kFacEmergencyCoordinator[] = "Fac. Emergency Coordinator";
const char kTierIIInformationContact[] = "Tier II Information Contact";
const char kChemicalCarrier[] = "Chemical Carrier";
const char kSubmitter[] = "Submitter";
const char kParentCompany[] = "Parent Company";

// What the contact's types demand of it, gathered while the types are read.
struct ContactTypeDemands {
    bool lastName = false;
    bool firstNameAndTitle = false;
    bool email = false;
    bool mailingAddress = false;
    bool twentyFourHourPhone = false;
    bool parentCompany = false;
    bool duplicateType = false;
    int typeCount = 0;
    size_t phonesRequired = 0;
    uint32_t phoneSpecialType = VPST_NONE;

    // One-phone types decide the special type only until a phone count is set.
    void RequireOnePhone(uint32_t specialType)
    {
        if (phonesRequired != 0)
            return;
        phonesRequired = 1;
        phoneSpecialType = specialType;
    }
};

void NoteTypeDemands(const std::string& type, bool maine, bool rhodeIsland, ContactTypeDemands& demands)
{
    if (type == kOwnerOperator) {
        demands.lastName = demands.email = demands.mailingAddress = true;
        demands.RequireOnePhone(VPST_OWNER_OPERATOR_REQUIRES_PHONE);
        if (rhodeIsland)
            demands.twentyFourHourPhone = true;
    } else if (type == kEmergencyContact || type == kFacEmergencyCoordinator) {
        demands.lastName = demands.firstNameAndTitle = demands.email = true;
        demands.twentyFourHourPhone = true;
        demands.phonesRequired = 2;
        demands.phoneSpecialType = VPST_CONTACT_REQUIRES_TWO_PHONES;
    } else if (type == kTierIIInformationContact) {
        demands.lastName = demands.firstNameAndTitle = demands.email = true;
        demands.RequireOnePhone(VPST_INFORMATION_CONTACT_REQUIRES_PHONE);
    } else if (type == kChemicalCarrier) {
        demands.lastName = demands.mailingAddress = demands.twentyFourHourPhone = true;
        if (demands.phonesRequired < 2 && !maine) {
            demands.phonesRequired = 2;
            demands.phoneSpecialType = VPST_CONTACT_REQUIRES_TWO_PHONES;
        }
    } else if (type == kSubmitter) {
        if (maine) {
            demands.email = true;
            demands.RequireOnePhone(VPST_SUBMITTER_REQUIRES_PHONE);
        }
    } else if (type == kParentCompany) {
        demands.parentCompany = true;
    }
}

}  // namespace

void EpcraContact::Validate(sqlite3* db, std::vector<ValidationProblem>& problems, ChildRecordOrder& childOrder,
                            const char* /*state*/, bool validateChildren, bool sortChildren)
{
    // A contact answers to the states of the facilities it serves, not to
    // the state its caller holds.
    std::set<std::string> states;
    Cache::GetContactStates(db, recordId, states);
    Validate(db, problems, childOrder, states, validateChildren, sortChildren);
}

void EpcraContact::Validate(sqlite3* db, std::vector<ValidationProblem>& problems, ChildRecordOrder& childOrder,
                            const std::set<std::string>& states, bool validateChildren, bool sortChildren)
{
    if (validateChildren && sortChildren)
        SortChildRecords(childOrder);

    const bool maine = states.count("ME") != 0;
    const bool rhodeIsland = states.count("RI") != 0;
    ValidationProblem problem("contacts", "");

    ContactTypeDemands demands;
    std::vector<std::string> counted;
    problem.fieldName = "contactType";
    for (size_t i = 0; i < contactTypes.size(); ++i) {
        const std::string& type = contactTypes[i];
        if (type.empty())
            continue;
        problem.submoduleItemIndex = static_cast<int>(i);
        AddValidationProblemsForString(problems, kRequired, problem, type);
        for (const std::string& earlier : counted)
            if (earlier == type)
                demands.duplicateType = true;
        counted.push_back(type);
        NoteTypeDemands(type, maine, rhodeIsland, demands);
    }
    demands.typeCount = static_cast<int>(counted.size());
    problem.submoduleItemIndex = 0;
    problem.fieldName.clear();

    if (demands.typeCount == 0) {
        problem.specialType = VPST_NO_CONTACT_TYPES;
        AddValidationProblem(problems, problem, DatabaseRecord::MISSING_VALUE_WARNING);
    }
    if (demands.duplicateType) {
        problem.specialType = VPST_DUPLICATE_CONTACT_TYPES;
        AddValidationProblem(problems, problem, DatabaseRecord::MALFORMED_VALUE_WARNING);
    }
    if (demands.firstNameAndTitle) {
        problem.fieldName = "title";
        AddValidationProblemsForString(problems, kRequired, problem, title);
        problem.fieldName = "firstName";
        AddValidationProblemsForString(problems, kRequired, problem, firstName);
    }
    if (demands.lastName) {
        problem.fieldName = "lastName";
        AddValidationProblemsForString(problems, kRequired, problem, lastName);
    }
    problem.fieldName.clear();
    if (demands.parentCompany && demands.typeCount == 1 && (!firstName.empty() || !title.empty())) {
        problem.specialType = VPST_BUSINESS_ONLY_CONTACT_TYPE;
        AddValidationProblem(problems, problem, DatabaseRecord::MALFORMED_VALUE_WARNING);
    }
    problem.fieldName = "email";
    AddValidationProblemsForEmailString(problems, demands.email ? kRequired : kOptional, problem, email);

    const EpcraMailingAddress& address = mailingAddress;
    if (demands.mailingAddress) {
        const std::pair<const char*, const std::string*> parts[] = {
            {"mailingAddressStreet", &address.street},   {"mailingAddressCity", &address.city},
            {"mailingAddressState", &address.state},     {"mailingAddressZipcode", &address.zipcode},
            {"mailingAddressCountry", &address.country},
        };
        for (const auto& part : parts) {
            problem.fieldName = part.first;
            AddValidationProblemsForString(problems, kRequired, problem, *part.second);
        }
    }
    const bool usa = address.country == "USA";
    if (usa && !StringIsEmptyOrWhitespace(address.state) && !StringIsUSStateAbbreviation(address.state, true)) {
        problem.fieldName = "mailingAddressState";
        AddValidationProblem(problems, problem, DatabaseRecord::INVALID_VALUE_ERROR);
    }
    if (usa && !StringIsEmptyOrWhitespace(address.zipcode) && !StringLooksLikeUsZipcode(address.zipcode)) {
        problem.fieldName = "mailingAddressZipcode";
        if (rhodeIsland) {
            problem.specialType = VPST_RI_ZIPCODE_MISFORMATTED_ERROR;
            AddValidationProblem(problems, problem, DatabaseRecord::MALFORMED_VALUE_ERROR);
        } else {
            problem.specialType = VPST_ZIPCODE_MISFORMATTED_WARNING;
            AddValidationProblem(problems, problem, DatabaseRecord::MALFORMED_VALUE_WARNING);
        }
    }
    if (!demands.mailingAddress && !StringIsEmptyOrWhitespace(address.country) &&
        StringIsEmptyOrWhitespace(address.street) && StringIsEmptyOrWhitespace(address.city) &&
        StringIsEmptyOrWhitespace(address.state) && StringIsEmptyOrWhitespace(address.zipcode)) {
        problem.fieldName = "mailingAddressCountry";
        problem.specialType = VPST_CONTACT_ONLY_COUNTRY_FILLED;
        AddValidationProblem(problems, problem, DatabaseRecord::MISSING_VALUE_WARNING);
    }
    if (StringIsUSStateAbbreviation(address.state, false) && !usa) {
        problem.fieldName = "mailingAddressCountry";
        problem.specialType = VPST_CONTACT_US_STATE_BUT_NOT_USA;
        AddValidationProblem(problems, problem, DatabaseRecord::INVALID_VALUE_ERROR);
    }

    problem.fieldName.clear();
    if (demands.phonesRequired > phones.size()) {
        problem.specialType = demands.phoneSpecialType;
        AddValidationProblem(problems, problem, DatabaseRecord::MISSING_VALUE_ERROR);
    }
    bool hasTwentyFourHourPhone = false;
    problem.submodule = "phones";
    for (size_t i = 0; i < phones.size(); ++i) {
        const EpcraPhone& phone = phones[i];
        problem.submoduleItemIndex = static_cast<int>(i);
        if (StringIsEmptyOrWhitespace(phone.phoneType)) {
            problem.fieldName = "phoneType";
            AddValidationProblem(problems, problem, DatabaseRecord::MISSING_VALUE_WARNING);
        }
        problem.fieldName = "phoneNumber";
        AddValidationProblemsForPhoneNumberString(problems, kRequired, problem, phone.phoneNumber,
                                                  address.country.c_str());
        if (CopyStringToLower(phone.phoneType) == "24-hour")
            hasTwentyFourHourPhone = true;
    }
    problem.submodule.clear();
    problem.submoduleItemIndex = 0;
    problem.submoduleItemName.clear();
    problem.fieldName.clear();

    if (demands.twentyFourHourPhone && !hasTwentyFourHourPhone) {
        problem.specialType = VPST_EMERGENCY_CONTACTS_REQUIRE_24_HOUR_PHONE;
        AddValidationProblem(problems, problem, DatabaseRecord::MISSING_VALUE_ERROR);
    }
    if (!StringIsEmptyOrWhitespace(parentCompanyDunAndBradstreet) && !demands.parentCompany) {
        problem.specialType = VPST_PARENT_COMPANY_DB_REQUIRES_PARENT_COMPANY;
        AddValidationProblem(problems, problem, DatabaseRecord::MISSING_VALUE_ERROR);
    }
    const std::set<std::string>* facilities = Cache::GetFacilitiesForContact(db, recordId);
    if (!facilities || facilities->empty()) {
        problem.specialType = VPST_ORPHAN_CONTACT;
        AddValidationProblem(problems, problem, DatabaseRecord::MISSING_VALUE_WARNING);
    }
}
