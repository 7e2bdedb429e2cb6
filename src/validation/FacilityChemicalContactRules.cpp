// FacilityChemicalContactRules.cpp
//
// The last groups of a facility's validation: its state fields, then each of
// its chemicals and linked contacts validated by their own rules and filed
// under the facility, then whether the linked contacts cover the contact
// types that the federal form and some states demand.
#include <algorithm>
#include <iterator>
#include <memory>
#include <set>

#include "records/DatabaseRecordHolder.h"
#include "records/EpcraContact.h"
#include "records/EpcraFacility.h"
#include "util/DomainChecks.h"
#include "util/Log.h"
#include "util/TextCompare.h"
#include "util/TextHelpers.h"
#include "validation/FacilityRules.h"
#include "validation/FacilityStateFieldRules.h"
#include "validation/FacilityValidationInfo.h"

namespace {

using Flags = DatabaseRecord::ValidationFlagValue;

// Bits of EpcraContact::GetCombinedContactTypes.
constexpr int kEmergencyContact = 2;
constexpr int kFacilityEmergencyCoordinator = 4;
constexpr int kOwnerOperator = 16;
constexpr int kChemicalCarrier = 128;
constexpr int kTierTwoInformationContact = 512;

using ProblemIterator = std::vector<DatabaseRecord::ValidationProblem>::iterator;

// Gives the problems from `first` to `last` the module, position and name of
// the chemical or contact whose own rules added them.
void FileProblemsUnder(ProblemIterator first, ProblemIterator last, const char* module, int index,
                       const std::string& name)
{
    for (; first != last; ++first) {
        first->module = module;
        first->moduleItemIndex = index;
        first->moduleItemName = name;
    }
}

std::string ContactDisplayName(const EpcraContact& contact)
{
    if (contact.firstName.empty())
        return contact.lastName;
    if (contact.lastName.empty())
        return contact.firstName;
    return contact.firstName + " " + contact.lastName;
}

// Last name, first name, the joined types (all ASCII case ignored), then the
// record id as stored.
bool ContactSortsBefore(const EpcraContact& a, const EpcraContact& b)
{
    const std::string keysA[] = {CopyStringToLower(a.lastName), CopyStringToLower(a.firstName),
                                 CopyStringToLower(StringJoin(a.contactTypes, ",", 0, -1)), a.recordId};
    const std::string keysB[] = {CopyStringToLower(b.lastName), CopyStringToLower(b.firstName),
                                 CopyStringToLower(StringJoin(b.contactTypes, ",", 0, -1)), b.recordId};
    return std::lexicographical_compare(std::begin(keysA), std::end(keysA), std::begin(keysB), std::end(keysB));
}

// Rhode Island accepts a supplier, shipper or carrier in place of a Chemical
// Carrier contact; the names are matched exactly.
bool HasRhodeIslandCarrierType(const EpcraContact& contact)
{
    for (const std::string& type : contact.contactTypes)
        if (type == "Supplier" || type == "Shipper" || type == "Carrier")
            return true;
    return false;
}

}  // namespace

void FacilityRuleRun::ValidateStateFields()
{
    const FacilityStateFieldFacts facts = GetFacilityStateFieldFacts(_facility, _attachmentInfo, _chemicalInfo);
    ValidateFacilityStateFields(_facility, _problems, _problem, _stateCode, facts);
}

void FacilityRuleRun::ValidateChemicals(bool& carrierListed)
{
    // Chemicals given as a summary are not in the list: their own problems
    // are the caller's to add, and only their number counts here.
    const bool noChemicals = _chemicalInfo ? _chemicalInfo->numChemicals == 0 : _facility.chemicals.empty();
    if (noChemicals) {
        ClearSubmodule();
        SetField("");
        AddProblem(Flags::MISSING_VALUE_ERROR, VPST_NO_CHEMICALS);
        return;
    }
    for (size_t i = 0; i < _facility.chemicals.size(); ++i) {
        EpcraChemical& chemical = _facility.chemicals[i];
        // Connecticut's "Carrier" state field of the chemical.
        if (!StringIsEmptyOrWhitespace(chemical.stateFieldsChemicals.textValues[7]))
            carrierListed = true;
        _chemicalFlags.push_back(ValidateChemical(chemical, static_cast<int>(i)));
    }
}

DatabaseRecord::ValidationFlags FacilityRuleRun::ValidateChemical(EpcraChemical& chemical, int index)
{
    // The chemical rules put a problem at the front of the list or at its
    // end and never read the list; a marker in an empty list stands for the
    // facility's problems so far. It is the only entry without a module.
    std::vector<ValidationProblem> own(1);
    chemical.Validate(_db, own, _childOrder, _state, _sortChildren, true);
    const auto marker =
        std::find_if(own.begin(), own.end(), [](const ValidationProblem& problem) { return problem.module.empty(); });
    // Filed before they are placed: a problem placed at the front moves every
    // problem already in the facility's list, so the chemical's problems are
    // not the list's tail.
    FileProblemsUnder(own.begin(), marker, "chemicals", index, chemical.chemName);
    FileProblemsUnder(marker + 1, own.end(), "chemicals", index, chemical.chemName);
    ValidationFlags flags = 0;
    for (auto problem = own.begin(); problem != own.end(); ++problem)
        if (problem != marker)
            flags |= problem->flags;
    _problems.insert(_problems.begin(), std::make_move_iterator(own.begin()), std::make_move_iterator(marker));
    _problems.insert(_problems.end(), std::make_move_iterator(marker + 1), std::make_move_iterator(own.end()));
    return flags;
}

void FacilityRuleRun::ValidateContacts(int& allContactTypes, int& emergencyContacts)
{
    std::vector<std::unique_ptr<DatabaseRecordHolder>> holders;
    std::vector<EpcraContact*> contacts;
    bool rhodeIslandCarrierSeen = false;
    for (const EpcraContactLink& link : _facility.contactLinks) {
        auto holder = std::make_unique<DatabaseRecordHolder>("contacts", ListedRecord(link.contactRecordId));
        const std::string status = holder->Read(_db, true);
        auto* contact = dynamic_cast<EpcraContact*>(holder->GetRecord());
        if (status != "ok" || !contact) {
            PrintError("EpcraFacility::Validate() could not read contact " + link.contactRecordId + ", " + status);
            continue;
        }
        if (StateIs("RI") && HasRhodeIslandCarrierType(*contact))
            rhodeIslandCarrierSeen = true;
        contacts.push_back(contact);
        holders.push_back(std::move(holder));
    }

    if (_sortChildren) {
        std::stable_sort(contacts.begin(), contacts.end(),
                         [](const EpcraContact* a, const EpcraContact* b) { return ContactSortsBefore(*a, *b); });
        std::vector<std::string>& order = _childOrder["contacts"];
        order.clear();
        for (const EpcraContact* contact : contacts)
            order.push_back(contact->recordId);
    }

    std::set<std::string> states{_stateCode};
    for (size_t j = 0; j < contacts.size(); ++j) {
        EpcraContact& contact = *contacts[j];
        const size_t first = _problems.size();
        contact.Validate(_db, _problems, _childOrder, states, _sortChildren, true);
        FileProblemsUnder(_problems.begin() + static_cast<std::ptrdiff_t>(first), _problems.end(), "contacts",
                          static_cast<int>(j), ContactDisplayName(contact));
        const int types = contact.GetCombinedContactTypes();
        allContactTypes |= types;
        if (types & kEmergencyContact)
            ++emergencyContacts;
    }
    _rhodeIslandCarrierSeen = rhodeIslandCarrierSeen;
}

void FacilityRuleRun::ValidateContactCoverage(bool carrierListed, int allContactTypes, int emergencyContacts)
{
    ClearSubmodule();
    SetField("");
    if (!(allContactTypes & kOwnerOperator))
        AddProblem(Flags::MISSING_VALUE_ERROR, VPST_NO_OWNER_OPERATOR);
    if (!(allContactTypes & kEmergencyContact))
        AddProblem(Flags::MISSING_VALUE_ERROR, VPST_NO_EMERGENCY_CONTACT);
    else if (StateIs("IA") && emergencyContacts < 2)
        AddProblem(Flags::MISSING_VALUE_ERROR, VPST_IA_NOT_TWO_EMERGENCY_CONTACTS);
    if (!(allContactTypes & kTierTwoInformationContact))
        AddProblem(Flags::MISSING_VALUE_ERROR, VPST_NO_TIER_II_INFORMATION_CONTACT);
    if (_facility.subjectToEmergencyPlanning302 == 1 && !(allContactTypes & kFacilityEmergencyCoordinator))
        AddProblem(Flags::MISSING_VALUE_ERROR, VPST_EMERGENCY_PLANNING_302_REQUIRES_FAC_EMERGENCY_COORDINATOR);

    if (allContactTypes & kChemicalCarrier)
        return;
    const bool carrierRequired = StateIs("AK") || (StateIs("CT") && carrierListed) || (StateIs("MA") && _ehsCount > 0);
    const bool carrierRequested = StateIs("NH") || StateIs("RI") || StateIs("VT");
    const std::string callerStateName = GetStateNameFromAbbreviation(_state ? _state : "");
    if (carrierRequired) {
        _problem.customText = "A contact of type <b>Chemical Carrier</b> is required.";
        if (StateIs("CT"))
            _problem.customDetailsText = GetStateNameFromAbbreviation("CT") +
                " requires that every facility have a Chemical Carrier contact for every Carrier "
                "listed in the chemical state fields.";
        else if (StateIs("MA"))
            _problem.customDetailsText = GetStateNameFromAbbreviation("MA") +
                " requires that every facility with at least one EHS chemical has at least one "
                "Chemical Carrier contact representing the company/companies that ship the "
                "facility's chemicals.";
        else
            _problem.customDetailsText = callerStateName +
                " requires that every facility has at least one Chemical Carrier contact "
                "representing the company/companies that ship the facility's chemicals.";
        AddProblem(Flags::MISSING_VALUE_ERROR, VPST_REQUIRES_CHEMICAL_CARRIER_CONTACT);
    } else if (carrierRequested && !(StateIs("RI") && _rhodeIslandCarrierSeen)) {
        _problem.customText = "This facility should have a contact of type <b>Chemical Carrier</b>.";
        _problem.customDetailsText = callerStateName +
            " requests that every facility has at least one Chemical Carrier contact "
            "representing the company/companies that ship the facility's chemicals.";
        AddProblem(Flags::MISSING_VALUE_WARNING, VPST_REQUESTS_CHEMICAL_CARRIER_CONTACT);
    }
}
