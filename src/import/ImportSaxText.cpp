// ImportSaxText.cpp
//
// The text of the XML data-standard file's simple elements turned into record
// fields: one table row per element naming its field and conversion. A bad
// value is filed as an import problem and leaves the field unset or neutral;
// reading always goes on.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <array>
#include <unordered_map>
#include <utility>

#include "app/InvoraApplication.h"
#include "import/ImportSaxReader.h"
#include "records/XmlValueChecks.h"
#include "util/AmountCodes.h"
#include "util/Dates.h"
#include "util/NumberText.h"
#include "util/TextHelpers.h"

namespace {

// This reports whether the text begins or ends with a space, CR or LF. A tab does not count, so
// text with a tab at its edge is not trimmed.
bool StartsOrEndsWithLineOrSpace(const std::string& text)
{
    auto edge = [](char c) { return c == '\n' || c == '\r' || c == ' '; };
    return !text.empty() && (edge(text.front()) || edge(text.back()));
}

// The vocabulary of the table: one element's text and the conversions that
// store it into a field, filing what cannot be stored.
class ElementText {
public:
    // One ElementText is built for each completed element. It owns the text and the rule consumes
    // it.
    ElementText(SaxReaderState& run, const char* element, std::string text, const Poco::XML::Locator* locator)
        : s(run), name(element), text(std::move(text)), _locator(locator)
    {}

    SaxReaderState& s;
    const char* const name;  // a static element name: nothing to copy per value
    std::string text;

    // When a value is completed, the element itself is on top of the stack, so up 1 is its parent.
    SaxElement Parent() const { return s.Ancestor(1); }
    // "street", "city", "state" and "zipcode" belong to the street address
    // only directly inside "streetAddress".
    EpcraStreetAddress& Address() const
    {
        // Any other parent, including a missing one, sends the value to the mailing address.
        if (Parent() == SaxElement::streetAddress)
            return s.streetAddress;
        return s.mailingAddress;
    }

    // The text is moved out here, so a rule must not read `text` after calling Plain.
    void Plain(std::string& field) { field = std::move(text); }
    void Corrected(std::string& field, std::string (*correct)(const std::string&)) { field = correct(text); }

    // False, with the problem filed, when the text is not a number.
    bool Decimal(double& field, bool keepOnFailure = false)
    {
        // The text is tidied first, and the problem message shows the tidied form rather than the
        // raw text.
        const std::string tidied = CleanDecimalString(text, true);
        if (IsDecimalString(tidied, true)) {
            const double value = std::atof(tidied.c_str());
            // "1e999" passes the form test but is no number the record can hold.
            if (std::isfinite(value)) {
                field = value;
                return true;
            }
        }
        // Text that tidies to nothing is not filed. The field is still reset to
        // EMPTY_NUMERIC_VALUE unless the caller asked to keep it.
        if (!tidied.empty())
            Problem(std::string("<b>") + name + " is not a valid number: " + tidied + "</b>",
                    kImportProblemNumberFormat);
        // Only Coordinate keeps the earlier value. For example, a latitude of "abc" is filed and
        // leaves latLong.latitude unchanged.
        if (!keepOnFailure)
            field = EMPTY_NUMERIC_VALUE;
        return false;
    }

    void WholeNumber(int32_t& field)
    {
        const std::string tidied = CleanIntegerString(text, true);
        // A count beyond the int range would wrap into a wrong value: it is
        // filed like any other unreadable number and left unset.
        if (IsIntegerString(tidied, false, true, 19) && std::strtoll(tidied.c_str(), nullptr, 10) <= INT_MAX) {
            field = my_atoi(tidied.c_str());
            return;
        }
        // The empty-number marker text counts as no value: the field is unset but nothing is
        // filed.
        if (!tidied.empty() && tidied != kEmptyNumericText)
            Problem(std::string("<b>") + name + " is not a valid number: " + tidied + "</b>",
                    kImportProblemNumberFormat);
        field = EMPTY_NUMERIC_VALUE;
    }

    // `subject` names the value in the problem text; the element's name by default.
    template <class Field>
    void Flag(Field& field, const std::string& subject = "")
    {
        // Any text that is not a boolean is filed, but the field is still set.
        if (!IsXmlBooleanString(text))
            Problem("<b>" + (subject.empty() ? std::string(name) : subject) +
                        " is not a valid true/false value: " + text + "</b>",
                    kImportProblemBooleanForm);
        // Only an answer of 1 gives 1. Unreadable text such as "yes" stores 0, the same as
        // "false".
        field = Answer() == 1 ? 1 : 0;
    }

    void YesNo(int8_t& field)
    {
        if (!IsXmlBooleanString(text))
            Problem(std::string("<b>") + name + " is not a valid true/false value: " + text + "</b>",
                    kImportProblemBooleanForm);
        // Unlike Flag, this leaves the field as it was when the text gives no answer. For example,
        // "maybe" is filed and the field keeps its earlier value.
        const int answer = Answer();
        if (answer >= 0)
            field = static_cast<int8_t>(answer);
    }

    void Date(std::string& field)
    {
        // The text is copied rather than moved because the problem message quotes it.
        std::string date = text;
        if (!IsXmlDateString(date)) {
            // Text that stands for an empty date is cleared without being filed. Any other bad
            // date is filed and then cleared.
            if (!IsXmlDateStringEquivalentToEmpty(date))
                Problem(std::string("<b>") + name + " does not have a valid date format: " + date + "</b>",
                        kImportProblemDateFormat);
            date.clear();
        }
        field = NormalizeDateStringForStorage(date);
    }

    void LastModified(std::string& field)
    {
        // A missing or unreadable modification date is stored as the current date.
        Date(field);
        if (field.empty())
            field = GetCurrentDateStringForStorage();
    }

    void AmountCode(std::string& field)
    {
        // The code is auto-corrected before it is validated, so the problem text shows the
        // corrected code rather than the file's own.
        const std::string code = InvoraApplication::ImportAutoCorrectAmountCode(text);
        if (IsValidAmountCodeString(code, true)) {
            field = code;
            return;
        }
        if (!code.empty())
            Problem(std::string("<b>") + name + " is not a valid amount code: " + code + "</b>",
                    kImportProblemUnrecognizedConstant);
        field.clear();
    }

    void Coordinate(double& field, double limit, const char* what)
    {
        // The range is checked only after a number was read. For example, a latitude of 95 is
        // stored as 95 and filed as out of range, with "between -90 and 90" in the message.
        if (!Decimal(field, true))
            return;
        if (field < -limit || field > limit)
            Problem(std::string("<b>number is not a valid ") + what + " (must be between -" +
                        std::to_string(static_cast<int>(limit)) + " and " + std::to_string(static_cast<int>(limit)) +
                        "): " + text + "</b>",
                    kImportProblemNumberRange);
    }

    // Every problem raised for this value is filed at the parser's place when the element's text
    // was completed.
    void Problem(const std::string& message, ImportProblemType type) { SaxPrintError(s, message, _locator, type); }

private:
    const Poco::XML::Locator* _locator;
    // The yes/no answer of the text, -1 when it gives none; read only by the
    // elements that hold one, not for every element.
    int Answer() const
    {
        // Only these four exact spellings give an answer. For example, "True" gives -1.
        if (text == "1" || text == "true")
            return 1;
        if (text == "0" || text == "false")
            return 0;
        return -1;
    }
};

using TextRule = void (*)(ElementText&);

// The field each element's text sets. Names used by two owners look at the
// parent element.
const std::array<TextRule, kSaxElementCount>& TextRules()
{
    using A = InvoraApplication;
    // Each pair maps an element to its rule. An element that is not listed has no rule, so
    // SaxElementHasText is false for it and its text is dropped.
    static const std::pair<SaxElement, TextRule> list[] = {
        {SaxElement::facilityName, [](ElementText& t) { t.Plain(t.s.facility.facilityName); }},
        {SaxElement::street, [](ElementText& t) { t.Plain(t.Address().street); }},
        {SaxElement::city, [](ElementText& t) { t.Plain(t.Address().city); }},
        {SaxElement::state, [](ElementText& t) { t.Corrected(t.Address().state, A::ImportAutoCorrectState); }},
        {SaxElement::zipcode, [](ElementText& t) { t.Plain(t.Address().zipcode); }},
        {SaxElement::country, [](ElementText& t) { t.Plain(t.s.mailingAddress.country); }},
        {SaxElement::county, [](ElementText& t) { t.Plain(t.s.facility.county); }},
        {SaxElement::fireDistrict, [](ElementText& t) { t.Plain(t.s.facility.fireDistrict); }},
        {SaxElement::latitude, [](ElementText& t) { t.Coordinate(t.s.latLong.latitude, 90, "latitude"); }},
        {SaxElement::longitude, [](ElementText& t) { t.Coordinate(t.s.latLong.longitude, 180, "longitude"); }},
        {SaxElement::department, [](ElementText& t) { t.Plain(t.s.facility.department); }},
        // Checked only: a staged record starts with validation flags 0.
        {SaxElement::failedInvoraValidation,
         [](ElementText& t) {
             // The value is checked and filed when bad, but the result is thrown away.
             bool ignored = false;
             t.Flag(ignored);
         }},
        {SaxElement::facilityInfoSameAsLastYear,
         [](ElementText& t) { t.Flag(t.s.facility.facilityInfoSameAsLastYear); }},
        {SaxElement::sitePlanAttached, [](ElementText& t) { t.Flag(t.s.facility.sitePlanAttached); }},
        {SaxElement::siteCoordAbbrevAttached, [](ElementText& t) { t.Flag(t.s.facility.siteCoordAbbrevAttached); }},
        {SaxElement::dikeDescriptionAttached, [](ElementText& t) { t.Flag(t.s.facility.dikeDescriptionAttached); }},
        {SaxElement::manned, [](ElementText& t) { t.YesNo(t.s.facility.manned); }},
        {SaxElement::subjectToChemAccidentPrevention,
         [](ElementText& t) { t.YesNo(t.s.facility.subjectToChemAccidentPrevention); }},
        {SaxElement::subjectToEmergencyPlanning,
         [](ElementText& t) { t.YesNo(t.s.facility.subjectToEmergencyPlanning302); }},
        {SaxElement::subjectToEmergencyPlanning302,
         [](ElementText& t) { t.YesNo(t.s.facility.subjectToEmergencyPlanning302); }},
        {SaxElement::notes, [](ElementText& t) { t.Plain(t.s.facility.notes); }},
        {SaxElement::nameAndTitleOfCertifier, [](ElementText& t) { t.Plain(t.s.facility.nameAndTitleOfCertifier); }},
        {SaxElement::dateSigned, [](ElementText& t) { t.Date(t.s.facility.dateSigned); }},
        {SaxElement::feesTotal, [](ElementText& t) { t.Decimal(t.s.facility.feesTotal); }},
        {SaxElement::maxNumOccupants, [](ElementText& t) { t.WholeNumber(t.s.facility.maxNumOccupants); }},
        {SaxElement::lastModified,
         [](ElementText& t) {
             // A lastModified directly in a facility or contact sets that record's date; under any
             // other parent it sets the chemical's date.
             const SaxElement parent = t.Parent();
             if (parent == SaxElement::facility)
                 t.LastModified(t.s.facility.lastModified);
             else if (parent == SaxElement::contact)
                 t.LastModified(t.s.contact.lastModified);
             else
                 t.LastModified(t.s.chemical.lastModified);
         }},
        {SaxElement::phoneNumber, [](ElementText& t) { t.Plain(t.s.phone.phoneNumber); }},
        {SaxElement::phoneType,
         [](ElementText& t) { t.Corrected(t.s.phone.phoneType, A::ImportAutoCorrectPhoneType); }},
        {SaxElement::qvfFieldname, [](ElementText& t) { t.Plain(t.s.stateFieldName); }},
        {SaxElement::data, [](ElementText& t) { t.Plain(t.s.stateFieldValue); }},
        {SaxElement::contactId,
         [](ElementText& t) {
             // The id is stored and expected only after it has been passed through
             // UpdateDataReportingYearInImportRecordId. An empty id is stored but not added to the
             // expected contacts, so it is never reported as missing.
             gQVF.UpdateDataReportingYearInImportRecordId(t.text);
             t.s.contactLink.contactRecordId = t.text;
             if (!t.text.empty())
                 t.s.expectedContactRecordIds.insert(t.text);
         }},
        {SaxElement::chemName, [](ElementText& t) { t.Plain(t.s.chemical.chemName); }},
        {SaxElement::casNumber,
         [](ElementText& t) {
             // The parent decides the record: a CAS number directly in a chemical sets the
             // chemical's, and any other sets the mixture component's.
             std::string& field =
                 t.Parent() == SaxElement::chemical ? t.s.chemical.casNumber : t.s.mixtureComponent.casNumber;
             field = A::ImportAutoCorrectCasNumber(t.text, nullptr);
         }},
        {SaxElement::ehs,
         [](ElementText& t) {
             // As with casNumber, only a chemical parent sets the chemical's flag; every other
             // parent sets the mixture component's.
             if (t.Parent() == SaxElement::chemical)
                 t.Flag(t.s.chemical.ehs);
             else
                 t.Flag(t.s.mixtureComponent.ehs);
         }},
        {SaxElement::pure, [](ElementText& t) { t.Flag(t.s.chemical.pure); }},
        {SaxElement::mixture, [](ElementText& t) { t.Flag(t.s.chemical.mixture); }},
        {SaxElement::solid, [](ElementText& t) { t.Flag(t.s.chemical.solid); }},
        {SaxElement::liquid, [](ElementText& t) { t.Flag(t.s.chemical.liquid); }},
        {SaxElement::gas, [](ElementText& t) { t.Flag(t.s.chemical.gas); }},
        {SaxElement::sameAsLastYear, [](ElementText& t) { t.Flag(t.s.chemical.sameAsLastYear); }},
        {SaxElement::belowReportingThresholds, [](ElementText& t) { t.Flag(t.s.chemical.belowReportingThresholds); }},
        {SaxElement::confidentialStorageLocs, [](ElementText& t) { t.Flag(t.s.chemical.confidentialStorageLocs); }},
        {SaxElement::tradeSecret, [](ElementText& t) { t.Flag(t.s.chemical.tradeSecret); }},
        {SaxElement::category,
         [](ElementText& t) {
             // Older spellings of a category give the index of today's name.
             const int index = SaxHazardIndex(t.text);
             // The index is stored even when it is -1, so an unknown category clears the one read
             // before it.
             t.s.hazardIndex = index;
             if (index < 0)
                 t.Problem("<b>constant is not a recognized hazard category: " + t.text + "</b>",
                           kImportProblemUnrecognizedConstant);
         }},
        {SaxElement::value, [](ElementText& t) { t.Flag(t.s.hazardValue, "hazard setting"); }},
        {SaxElement::aveAmount, [](ElementText& t) { t.Decimal(t.s.chemical.aveAmount); }},
        {SaxElement::aveAmountCode, [](ElementText& t) { t.AmountCode(t.s.chemical.aveAmountCode); }},
        {SaxElement::maxAmount, [](ElementText& t) { t.Decimal(t.s.chemical.maxAmount); }},
        {SaxElement::maxAmountCode,
         [](ElementText& t) {
             // A chemical parent sets the chemical's code; any other parent sets the mixture
             // component's.
             if (t.Parent() == SaxElement::chemical)
                 t.AmountCode(t.s.chemical.maxAmountCode);
             else
                 t.AmountCode(t.s.mixtureComponent.maxAmountCode);
         }},
        {SaxElement::daysOnSite, [](ElementText& t) { t.WholeNumber(t.s.chemical.daysOnSite); }},
        {SaxElement::maxAmtLargestContainer, [](ElementText& t) { t.Decimal(t.s.chemical.maxAmtLargestContainer); }},
        {SaxElement::locationDescription, [](ElementText& t) { t.Plain(t.s.storageLocation.locationDescription); }},
        {SaxElement::storageType,
         [](ElementText& t) { t.Corrected(t.s.storageLocation.storageType, A::ImportAutoCorrectStorageType); }},
        {SaxElement::pressure,
         [](ElementText& t) { t.Corrected(t.s.storageLocation.pressure, A::ImportAutoCorrectPressure); }},
        {SaxElement::temperature,
         [](ElementText& t) { t.Corrected(t.s.storageLocation.temperature, A::ImportAutoCorrectTemperature); }},
        {SaxElement::amount, [](ElementText& t) { t.Decimal(t.s.amount.amount); }},
        {SaxElement::componentName, [](ElementText& t) { t.Plain(t.s.mixtureComponent.componentName); }},
        {SaxElement::componentPercentage,
         [](ElementText& t) {
             // A trailing percent sign is dropped before the number is read. For example, "12.5%"
             // becomes "12.5".
             if (StringEndsWith(t.text, "%"))
                 t.text.pop_back();
             t.Decimal(t.s.componentPercentage.componentPercentage);
         }},
        {SaxElement::id, [](ElementText& t) { t.Plain(t.s.facilityId.id); }},
        {SaxElement::description, [](ElementText& t) { t.Plain(t.s.facilityId.description); }},
        {SaxElement::fileName, [](ElementText& t) { t.Plain(t.s.attachment.fileName); }},
        {SaxElement::firstName, [](ElementText& t) { t.Plain(t.s.contact.firstName); }},
        {SaxElement::lastName, [](ElementText& t) { t.Plain(t.s.contact.lastName); }},
        {SaxElement::title, [](ElementText& t) { t.Plain(t.s.contact.title); }},
        {SaxElement::email, [](ElementText& t) { t.Plain(t.s.contact.email); }},
        {SaxElement::contactType,
         [](ElementText& t) { t.Corrected(t.s.contactType, A::ImportAutoCorrectContactType); }},
        {SaxElement::parentCompanyDunAndBradstreet,
         [](ElementText& t) { t.Plain(t.s.contact.parentCompanyDunAndBradstreet); }},
    };
    // The table is built on the first call and then reused. The array is indexed by
    // SaxElementIndex, and it starts as all nulls so unlisted elements have no rule.
    static const std::array<TextRule, kSaxElementCount> rules = [] {
        std::array<TextRule, kSaxElementCount> byElement{};
        for (const auto& [element, rule] : list)
            byElement[SaxElementIndex(element)] = rule;
        return byElement;
    }();
    return rules;
}

}  // namespace

// Unknown names are cached as -1 too. Once 1024 distinct names are kept, each further new name is
// looked up on every call.
int SaxHazardIndex(const std::string& name)
{
    // A file names a few categories many times over: each distinct text is
    // matched once, up to a bound on how many are kept.
    constexpr size_t kMaxKept = 1024;
    static std::unordered_map<std::string, int> known;
    const auto found = known.find(name);
    if (found != known.end())
        return found->second;
    const int index = EpcraChemical::GetHazardIndex(name.c_str());
    if (known.size() < kMaxKept)
        known.emplace(name, index);
    return index;
}

bool SaxElementHasText(SaxElement element)
{
    return TextRules()[SaxElementIndex(element)] != nullptr;
}

void MySaxContentHandler::characters_complete()
{
    // The text belongs to the element on top of the stack; Characters collected it into _text.
    const SaxElement element = _run.Ancestor(0);
    const TextRule rule = TextRules()[SaxElementIndex(element)];
    // With an empty stack, or for an element without a rule, the collected text is discarded so it
    // cannot reach the next element.
    if (_run.depth == 0 || !rule) {
        _text.clear();
        return;
    }
    // The text is moved out and _text is then cleared, which leaves it empty for the next element,
    // since a moved-from string's contents are unspecified.
    std::string text = std::move(_text);
    _text.clear();
    // Notes and file names keep their line breaks; every other value becomes one tidy line.
    InvoraApplication::CleanImportString(text, !(element == SaxElement::notes || element == SaxElement::fileName));
    // Trimming copies the string, so it is done only when an edge is a space or line break.
    if (StartsOrEndsWithLineOrSpace(text))
        text = CopyAndTrimString(text);
    // SaxElementName gives a static name, which ElementText keeps as a pointer for its problem
    // messages.
    ElementText elementText(_run, SaxElementName(element), std::move(text), _locator);
    rule(elementText);
}
