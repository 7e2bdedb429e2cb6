// ContactRules.cpp
//
// The rules of one contact: its contact types and what each type demands
// (names, title, e-mail, mailing address, phones, a 24-hour phone), its
// mailing address, phones, parent company D&B number and whether any facility
// uses it. Maine and Rhode Island facilities change some demands.
#include "records/EpcraContact.h"

#include <set>
#include <utility>

#include "database/Cache.h"
#include "util/DomainChecks.h"
#include "util/TextCompare.h"
#include "util/TextHelpers.h"
#include "validation/ValidationFieldChecks.h"

namespace {

// NoteTypeDemands compares the contact's types to these with exact, case-sensitive equality. A
// type spelled any other way demands nothing.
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
    // This is set when the same non-blank type text appears more than once.
    bool duplicateType = false;
    // This counts every non-blank type, including duplicates.
    int typeCount = 0;
    // ValidatePhones compares this to the number of phones. When too few are present, it reports
    // phoneSpecialType.
    size_t phonesRequired = 0;
    uint32_t phoneSpecialType = VPST_NONE;

    // One-phone types decide the special type only until a phone count is set.
    void RequireOnePhone(uint32_t specialType)
    {
        // Trace of the order: Tier II then Emergency Contact gives 1, then 2, with the two-phone
        // type. Emergency Contact then Tier II keeps 2, because this early return leaves the count
        // and type alone. Either order therefore ends with two phones.
        if (phonesRequired != 0)
            return;
        phonesRequired = 1;
        phoneSpecialType = specialType;
    }
};

// Demands only accumulate, and nothing is ever reset, so a contact with several types owes the
// union of their demands. Maine removes the carrier's two-phone demand and adds the submitter's
// e-mail and phone. Rhode Island adds a 24-hour phone for owner/operators.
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
        // When the count is already 2, the special type set earlier is kept. In Maine a lone
        // carrier demands no phone count at all.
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

// One run of the contact rules: the groups of rules in the order they
// report, sharing one problem template (whose field name and special type
// carry from one group to the next) and the demands of the contact's types.
class ContactRuleRun {
public:
    using ValidationProblem = DatabaseRecord::ValidationProblem;

    // The state flags need the exact codes "ME" and "RI" in the set. An empty set applies neither
    // state's changes.
    ContactRuleRun(const EpcraContact& contact, sqlite3* db, std::vector<ValidationProblem>& problems,
                   const std::set<std::string>& states)
        : _contact(contact), _db(db), _problems(problems), _maine(states.count("ME") != 0),
          _rhodeIsland(states.count("RI") != 0), _problem("contacts", "")
    {}
    ContactRuleRun(const ContactRuleRun&) = delete;
    ContactRuleRun& operator=(const ContactRuleRun&) = delete;

    // ValidateContactTypes must run first, because it fills _demands, which every later group
    // reads. Problems are appended in this order.
    void Run()
    {
        ValidateContactTypes();
        ValidateTypeCountAndNames();
        ValidateEmail();
        ValidateMailingAddress();
        ValidatePhones();
        ValidateParentCompanyAndUse();
    }

private:
    using Checks = ValidationFieldChecks;

    // Appends a copy of the template with these flags and special type.
    void AddProblem(DatabaseRecord::ValidationFlags flags, uint32_t specialType)
    {
        _problem.specialType = specialType;
        Checks::AddValidationProblem(_problems, _problem, flags);
    }

    // Each non-blank type must be a listed one; gathers what the types demand.
    void ValidateContactTypes()
    {
        // This holds the non-blank types seen so far. Each new type is compared linearly against
        // it to spot repeats.
        std::vector<std::string> counted;
        _problem.fieldName = "contactType";
        for (size_t i = 0; i < _contact.contactTypes.size(); ++i) {
            const std::string& type = _contact.contactTypes[i];
            if (type.empty())
                continue;
            // The index is the type's slot in contactTypes, with blank slots counted. In ["",
            // "Submitter"], for example, the problem points at 1.
            _problem.submoduleItemIndex = static_cast<int>(i);
            Checks::AddValidationProblemsForString(_problems, Checks::kRequired, _problem, type);
            // For ["Submitter", "", "Submitter"], typeCount becomes 2 and duplicateType becomes
            // true.
            for (const std::string& earlier : counted)
                if (earlier == type)
                    _demands.duplicateType = true;
            counted.push_back(type);
            NoteTypeDemands(type, _maine, _rhodeIsland, _demands);
        }
        _demands.typeCount = static_cast<int>(counted.size());
        // The index and field name are reset, so the record-level problems that follow do not
        // point at the last type slot.
        _problem.submoduleItemIndex = 0;
        _problem.fieldName.clear();
    }

    void ValidateTypeCountAndNames()
    {
        if (_demands.typeCount == 0)
            AddProblem(DatabaseRecord::MISSING_VALUE_WARNING, VPST_NO_CONTACT_TYPES);
        if (_demands.duplicateType)
            AddProblem(DatabaseRecord::MALFORMED_VALUE_WARNING, VPST_DUPLICATE_CONTACT_TYPES);
        // Title and first name are demanded together by the same types.
        if (_demands.firstNameAndTitle) {
            _problem.fieldName = "title";
            Checks::AddValidationProblemsForString(_problems, Checks::kRequired, _problem, _contact.title);
            _problem.fieldName = "firstName";
            Checks::AddValidationProblemsForString(_problems, Checks::kRequired, _problem, _contact.firstName);
        }
        if (_demands.lastName) {
            _problem.fieldName = "lastName";
            Checks::AddValidationProblemsForString(_problems, Checks::kRequired, _problem, _contact.lastName);
        }
        _problem.fieldName.clear();
        // A parent company alone is a business, not a person.
        if (_demands.parentCompany && _demands.typeCount == 1 &&
            (!_contact.firstName.empty() || !_contact.title.empty()))
            AddProblem(DatabaseRecord::MALFORMED_VALUE_WARNING, VPST_BUSINESS_ONLY_CONTACT_TYPE);
    }

    void ValidateEmail()
    {
        _problem.fieldName = "email";
        // When no type demands an e-mail, it is checked as optional, so a given address is still
        // judged.
        Checks::AddValidationProblemsForEmailString(_problems, _demands.email ? Checks::kRequired : Checks::kOptional,
                                                    _problem, _contact.email);
    }

    void ValidateMailingAddress()
    {
        const EpcraMailingAddress& address = _contact.mailingAddress;
        if (_demands.mailingAddress) {
            // Each of the five parts is required and is reported under its own field name.
            const std::pair<const char*, const std::string*> parts[] = {
                {"mailingAddressStreet", &address.street},   {"mailingAddressCity", &address.city},
                {"mailingAddressState", &address.state},     {"mailingAddressZipcode", &address.zipcode},
                {"mailingAddressCountry", &address.country},
            };
            for (const auto& part : parts) {
                _problem.fieldName = part.first;
                Checks::AddValidationProblemsForString(_problems, Checks::kRequired, _problem, *part.second);
            }
        }
        // The country must equal "USA" exactly. The state and zipcode format checks run only for
        // USA and only when the value is not blank.
        const bool usa = address.country == "USA";
        if (usa && !StringIsEmptyOrWhitespace(address.state) && !StringIsUSStateAbbreviation(address.state, true)) {
            _problem.fieldName = "mailingAddressState";
            Checks::AddValidationProblem(_problems, _problem, DatabaseRecord::INVALID_VALUE_ERROR);
        }
        if (usa && !StringIsEmptyOrWhitespace(address.zipcode) && !StringLooksLikeUsZipcode(address.zipcode)) {
            _problem.fieldName = "mailingAddressZipcode";
            // A Rhode Island facility turns a misformatted zipcode into an error with its own
            // special type. Otherwise it is a warning.
            if (_rhodeIsland)
                AddProblem(DatabaseRecord::MALFORMED_VALUE_ERROR, VPST_RI_ZIPCODE_MISFORMATTED_ERROR);
            else
                AddProblem(DatabaseRecord::MALFORMED_VALUE_WARNING, VPST_ZIPCODE_MISFORMATTED_WARNING);
        }
        // This applies only when no type demands the address. For example, country "USA" with
        // street, city, state and zipcode all blank warns on the country.
        if (!_demands.mailingAddress && !StringIsEmptyOrWhitespace(address.country) &&
            StringIsEmptyOrWhitespace(address.street) && StringIsEmptyOrWhitespace(address.city) &&
            StringIsEmptyOrWhitespace(address.state) && StringIsEmptyOrWhitespace(address.zipcode)) {
            _problem.fieldName = "mailingAddressCountry";
            AddProblem(DatabaseRecord::MISSING_VALUE_WARNING, VPST_CONTACT_ONLY_COUNTRY_FILLED);
        }
        // A blank country also fails the USA test. A recognized state abbreviation with an empty
        // country is therefore an error.
        if (StringIsUSStateAbbreviation(address.state, false) && !usa) {
            _problem.fieldName = "mailingAddressCountry";
            AddProblem(DatabaseRecord::INVALID_VALUE_ERROR, VPST_CONTACT_US_STATE_BUT_NOT_USA);
        }
        _problem.fieldName.clear();
    }

    // The number of phones the types demand, each phone's type and number,
    // and the 24-hour phone.
    void ValidatePhones()
    {
        const std::vector<EpcraPhone>& phones = _contact.phones;
        // The count is checked before the loop, so the problem belongs to the contact, not to a
        // phone. Emergency Contact with one phone gives 2 > 1 and a two-phones error.
        if (_demands.phonesRequired > phones.size())
            AddProblem(DatabaseRecord::MISSING_VALUE_ERROR, _demands.phoneSpecialType);
        bool hasTwentyFourHourPhone = false;
        _problem.submodule = "phones";
        for (size_t i = 0; i < phones.size(); ++i) {
            const EpcraPhone& phone = phones[i];
            _problem.submoduleItemIndex = static_cast<int>(i);
            // A blank phone type only warns; the number is still checked below.
            if (StringIsEmptyOrWhitespace(phone.phoneType)) {
                _problem.fieldName = "phoneType";
                Checks::AddValidationProblem(_problems, _problem, DatabaseRecord::MISSING_VALUE_WARNING);
            }
            _problem.fieldName = "phoneNumber";
            // The number is judged against the contact's mailing-address country.
            Checks::AddValidationProblemsForPhoneNumberString(_problems, Checks::kRequired, _problem,
                                                              phone.phoneNumber,
                                                              _contact.mailingAddress.country.c_str());
            // The type is lowercased before an exact comparison. "24-Hour" counts, but "24 hour"
            // or "24hr" does not.
            if (CopyStringToLower(phone.phoneType) == "24-hour")
                hasTwentyFourHourPhone = true;
        }
        // The phone's submodule, index and name are cleared, so the problems that follow are not
        // attached to the last phone.
        _problem.submodule.clear();
        _problem.submoduleItemIndex = 0;
        _problem.submoduleItemName.clear();
        _problem.fieldName.clear();

        if (_demands.twentyFourHourPhone && !hasTwentyFourHourPhone)
            AddProblem(DatabaseRecord::MISSING_VALUE_ERROR, VPST_EMERGENCY_CONTACTS_REQUIRE_24_HOUR_PHONE);
    }

    // A D&B number needs the Parent Company type; a contact no facility uses
    // is an orphan.
    void ValidateParentCompanyAndUse()
    {
        // A non-blank D&B number needs the Parent Company type among the contact's types.
        if (!StringIsEmptyOrWhitespace(_contact.parentCompanyDunAndBradstreet) && !_demands.parentCompany)
            AddProblem(DatabaseRecord::MISSING_VALUE_ERROR, VPST_PARENT_COMPANY_DB_REQUIRES_PARENT_COMPANY);
        // Both a null result and an empty result from the cache count as no facility.
        const LinkedIds* facilities = Cache::GetFacilitiesForContact(_db, _contact.recordId);
        if (!facilities || facilities->empty())
            AddProblem(DatabaseRecord::MISSING_VALUE_WARNING, VPST_ORPHAN_CONTACT);
    }

    const EpcraContact& _contact;
    sqlite3* _db;
    std::vector<ValidationProblem>& _problems;
    const bool _maine;
    const bool _rhodeIsland;
    ContactTypeDemands _demands;
    ValidationProblem _problem;
};

}  // namespace

// The state argument is ignored.
void EpcraContact::Validate(sqlite3* db, std::vector<ValidationProblem>& problems, ChildRecordOrder& childOrder,
                            const char* /*state*/, bool validateChildren, bool sortChildren)
{
    // A contact answers to the states of the facilities it serves, not to
    // the state its caller holds.
    std::set<std::string> states;
    // A contact with no facilities gets an empty set, so neither Maine nor Rhode Island rules
    // apply.
    Cache::GetContactStates(db, recordId, states);
    Validate(db, problems, childOrder, states, validateChildren, sortChildren);
}

void EpcraContact::Validate(sqlite3* db, std::vector<ValidationProblem>& problems, ChildRecordOrder& childOrder,
                            const std::set<std::string>& states, bool validateChildren, bool sortChildren)
{
    // Children are sorted only when both validateChildren and sortChildren are true. The contact's
    // own rules run either way.
    if (validateChildren && sortChildren)
        SortChildRecords(childOrder);
    // The run is a temporary object. Its problem template and demands exist only for this one
    // validation.
    ContactRuleRun(*this, db, problems, states).Run();
}
