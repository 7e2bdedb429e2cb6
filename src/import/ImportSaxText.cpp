// ImportSaxText.cpp
//
// The text of the XML data-standard file's simple elements turned into record
// fields: one table row per element naming its field and conversion. A bad
// value is filed as an import problem and leaves the field unset or neutral;
// reading always goes on.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <unordered_map>

#include "app/InvoraApplication.h"
#include "import/ImportSaxReader.h"
#include "import/XmlImportSupport.h"
#include "util/AmountCodes.h"
#include "util/Dates.h"
#include "util/NumberText.h"
#include "util/TextHelpers.h"

namespace {

bool StartsOrEndsWithLineOrSpace(const std::string& text)
{
    auto edge = [](char c) { return c == '\n' || c == '\r' || c == ' '; };
    return !text.empty() && (edge(text.front()) || edge(text.back()));
}

// The vocabulary of the table: one element's text and the conversions that
// store it into a field, filing what cannot be stored.
class ElementText {
public:
    ElementText(const std::string& element, std::string text, const Poco::XML::Locator* locator)
        : s(gSaxReader), name(element), text(std::move(text)), _locator(locator)
    {
        if (this->text == "1" || this->text == "true") {
            _flag = true;
            _answer = 1;
        } else if (this->text == "0" || this->text == "false") {
            _answer = 0;
        }
    }

    SaxReaderState& s;
    const std::string name;
    std::string text;

    std::string Parent() const { return s.Ancestor(1); }
    // "street", "city", "state" and "zipcode" belong to the street address
    // only directly inside "streetAddress".
    EpcraStreetAddress& Address() const
    {
        if (Parent() == "streetAddress")
            return s.streetAddress;
        return s.mailingAddress;
    }

    void Plain(std::string& field) { field = text; }
    void Corrected(std::string& field, std::string (*correct)(const std::string&)) { field = correct(text); }

    // False, with the problem filed, when the text is not a number.
    bool Decimal(double& field, bool keepOnFailure = false)
    {
        const std::string tidied = CleanDecimalString(text, true);
        if (IsDecimalString(tidied, true)) {
            const double value = std::atof(tidied.c_str());
            // "1e999" passes the form test but is no number the record can hold.
            if (std::isfinite(value)) {
                field = value;
                return true;
            }
        }
        if (!tidied.empty())
            Problem("<b>" + name + " is not a valid number: " + tidied + "</b>", kImportProblemNumberFormat);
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
        if (!tidied.empty() && tidied != kEmptyNumericText)
            Problem("<b>" + name + " is not a valid number: " + tidied + "</b>", kImportProblemNumberFormat);
        field = EMPTY_NUMERIC_VALUE;
    }

    // `subject` names the value in the problem text; the element's name by default.
    template <class Field>
    void Flag(Field& field, const std::string& subject = "")
    {
        if (!IsXmlBooleanString(text))
            Problem("<b>" + (subject.empty() ? name : subject) + " is not a valid true/false value: " + text + "</b>",
                    kImportProblemBooleanForm);
        field = _flag ? 1 : 0;
    }

    void YesNo(int8_t& field)
    {
        if (!IsXmlBooleanString(text))
            Problem("<b>" + name + " is not a valid true/false value: " + text + "</b>", kImportProblemBooleanForm);
        if (_answer >= 0)
            field = static_cast<int8_t>(_answer);
    }

    void Date(std::string& field)
    {
        std::string date = text;
        if (!IsXmlDateString(date)) {
            if (!IsXmlDateStringEquivalentToEmpty(date))
                Problem("<b>" + name + " does not have a valid date format: " + date + "</b>", kImportProblemDateFormat);
            date.clear();
        }
        field = NormalizeDateStringForStorage(date);
    }

    void LastModified(std::string& field)
    {
        Date(field);
        if (field.empty())
            field = GetCurrentDateStringForStorage();
    }

    void AmountCode(std::string& field)
    {
        const std::string code = InvoraApplication::ImportAutoCorrectAmountCode(text);
        if (IsValidAmountCodeString(code, true)) {
            field = code;
            return;
        }
        if (!code.empty())
            Problem("<b>" + name + " is not a valid amount code: " + code + "</b>", kImportProblemUnrecognizedConstant);
        field.clear();
    }

    void Coordinate(double& field, double limit, const char* what)
    {
        if (!Decimal(field, true))
            return;
        if (field < -limit || field > limit)
            Problem(std::string("<b>number is not a valid ") + what + " (must be between -" +
                        std::to_string(static_cast<int>(limit)) + " and " + std::to_string(static_cast<int>(limit)) +
                        "): " + text + "</b>",
                    kImportProblemNumberRange);
    }

    void Problem(const std::string& message, ImportProblemType type) { SaxPrintError(message, _locator, type); }

private:
    const Poco::XML::Locator* _locator;
    bool _flag = false;
    int _answer = -1;  // the yes/no answer, -1 when the text gives none
};

using TextRule = std::function<void(ElementText&)>;

// Element local name to the field its text sets. Names used by two owners
// look at the parent element.
const std::unordered_map<std::string, TextRule>& TextRules()
{
    using A = InvoraApplication;
    static const std::unordered_map<std::string, TextRule> rules = {
        {"facilityName", [](ElementText& t) { t.Plain(t.s.facility.facilityName); }},
        {"street", [](ElementText& t) { t.Plain(t.Address().street); }},
        {"city", [](ElementText& t) { t.Plain(t.Address().city); }},
        {"state", [](ElementText& t) { t.Corrected(t.Address().state, A::ImportAutoCorrectState); }},
        {"zipcode", [](ElementText& t) { t.Plain(t.Address().zipcode); }},
        {"country", [](ElementText& t) { t.Plain(t.s.mailingAddress.country); }},
        {"county", [](ElementText& t) { t.Plain(t.s.facility.county); }},
        {"fireDistrict", [](ElementText& t) { t.Plain(t.s.facility.fireDistrict); }},
        {"latitude", [](ElementText& t) { t.Coordinate(t.s.latLong.latitude, 90, "latitude"); }},
        {"longitude", [](ElementText& t) { t.Coordinate(t.s.latLong.longitude, 180, "longitude"); }},
        {"department", [](ElementText& t) { t.Plain(t.s.facility.department); }},
        // Checked only: a staged record starts with validation flags 0.
        {"failedInvoraValidation",
         [](ElementText& t) {
             bool ignored = false;
             t.Flag(ignored);
         }},
        {"facilityInfoSameAsLastYear", [](ElementText& t) { t.Flag(t.s.facility.facilityInfoSameAsLastYear); }},
        {"sitePlanAttached", [](ElementText& t) { t.Flag(t.s.facility.sitePlanAttached); }},
        {"siteCoordAbbrevAttached", [](ElementText& t) { t.Flag(t.s.facility.siteCoordAbbrevAttached); }},
        {"dikeDescriptionAttached", [](ElementText& t) { t.Flag(t.s.facility.dikeDescriptionAttached); }},
        {"manned", [](ElementText& t) { t.YesNo(t.s.facility.manned); }},
        {"subjectToChemAccidentPrevention",
         [](ElementText& t) { t.YesNo(t.s.facility.subjectToChemAccidentPrevention); }},
        {"subjectToEmergencyPlanning", [](ElementText& t) { t.YesNo(t.s.facility.subjectToEmergencyPlanning302); }},
        {"subjectToEmergencyPlanning302",
         [](ElementText& t) { t.YesNo(t.s.facility.subjectToEmergencyPlanning302); }},
        {"notes", [](ElementText& t) { t.Plain(t.s.facility.notes); }},
        {"nameAndTitleOfCertifier", [](ElementText& t) { t.Plain(t.s.facility.nameAndTitleOfCertifier); }},
        {"dateSigned", [](ElementText& t) { t.Date(t.s.facility.dateSigned); }},
        {"feesTotal", [](ElementText& t) { t.Decimal(t.s.facility.feesTotal); }},
        {"maxNumOccupants", [](ElementText& t) { t.WholeNumber(t.s.facility.maxNumOccupants); }},
        {"lastModified",
         [](ElementText& t) {
             const std::string parent = t.Parent();
             if (parent == "facility")
                 t.LastModified(t.s.facility.lastModified);
             else if (parent == "contact")
                 t.LastModified(t.s.contact.lastModified);
             else
                 t.LastModified(t.s.chemical.lastModified);
         }},
        {"phoneNumber", [](ElementText& t) { t.Plain(t.s.phone.phoneNumber); }},
        {"phoneType", [](ElementText& t) { t.Corrected(t.s.phone.phoneType, A::ImportAutoCorrectPhoneType); }},
        {"qvfFieldname", [](ElementText& t) { t.Plain(t.s.stateFieldName); }},
        {"data", [](ElementText& t) { t.Plain(t.s.stateFieldValue); }},
        {"contactId",
         [](ElementText& t) {
             gQVF.UpdateDataReportingYearInImportRecordId(t.text);
             t.s.contactLink.contactRecordId = t.text;
             if (!t.text.empty())
                 t.s.expectedContactRecordIds.insert(t.text);
         }},
        {"chemName", [](ElementText& t) { t.Plain(t.s.chemical.chemName); }},
        {"casNumber",
         [](ElementText& t) {
             std::string& field =
                 t.Parent() == "chemical" ? t.s.chemical.casNumber : t.s.mixtureComponent.casNumber;
             field = A::ImportAutoCorrectCasNumber(t.text, nullptr);
         }},
        {"ehs",
         [](ElementText& t) {
             if (t.Parent() == "chemical")
                 t.Flag(t.s.chemical.ehs);
             else
                 t.Flag(t.s.mixtureComponent.ehs);
         }},
        {"pure", [](ElementText& t) { t.Flag(t.s.chemical.pure); }},
        {"mixture", [](ElementText& t) { t.Flag(t.s.chemical.mixture); }},
        {"solid", [](ElementText& t) { t.Flag(t.s.chemical.solid); }},
        {"liquid", [](ElementText& t) { t.Flag(t.s.chemical.liquid); }},
        {"gas", [](ElementText& t) { t.Flag(t.s.chemical.gas); }},
        {"sameAsLastYear", [](ElementText& t) { t.Flag(t.s.chemical.sameAsLastYear); }},
        {"belowReportingThresholds", [](ElementText& t) { t.Flag(t.s.chemical.belowReportingThresholds); }},
        {"confidentialStorageLocs", [](ElementText& t) { t.Flag(t.s.chemical.confidentialStorageLocs); }},
        {"tradeSecret", [](ElementText& t) { t.Flag(t.s.chemical.tradeSecret); }},
        {"category",
         [](ElementText& t) {
             // Older spellings of a category are stored under today's name.
             const int index = EpcraChemical::GetHazardIndex(t.text.c_str());
             t.s.hazardCategory = EpcraChemical::GetHazardCategory(index);
             if (index < 0)
                 t.Problem("<b>constant is not a recognized hazard category: " + t.text + "</b>",
                           kImportProblemUnrecognizedConstant);
         }},
        {"value", [](ElementText& t) { t.Flag(t.s.hazardValue, "hazard setting"); }},
        {"aveAmount", [](ElementText& t) { t.Decimal(t.s.chemical.aveAmount); }},
        {"aveAmountCode", [](ElementText& t) { t.AmountCode(t.s.chemical.aveAmountCode); }},
        {"maxAmount", [](ElementText& t) { t.Decimal(t.s.chemical.maxAmount); }},
        {"maxAmountCode",
         [](ElementText& t) {
             if (t.Parent() == "chemical")
                 t.AmountCode(t.s.chemical.maxAmountCode);
             else
                 t.AmountCode(t.s.mixtureComponent.maxAmountCode);
         }},
        {"daysOnSite", [](ElementText& t) { t.WholeNumber(t.s.chemical.daysOnSite); }},
        {"maxAmtLargestContainer", [](ElementText& t) { t.Decimal(t.s.chemical.maxAmtLargestContainer); }},
        {"locationDescription", [](ElementText& t) { t.Plain(t.s.storageLocation.locationDescription); }},
        {"storageType",
         [](ElementText& t) { t.Corrected(t.s.storageLocation.storageType, A::ImportAutoCorrectStorageType); }},
        {"pressure", [](ElementText& t) { t.Corrected(t.s.storageLocation.pressure, A::ImportAutoCorrectPressure); }},
        {"temperature",
         [](ElementText& t) { t.Corrected(t.s.storageLocation.temperature, A::ImportAutoCorrectTemperature); }},
        {"amount", [](ElementText& t) { t.Decimal(t.s.amount.amount); }},
        {"componentName", [](ElementText& t) { t.Plain(t.s.mixtureComponent.componentName); }},
        {"componentPercentage",
         [](ElementText& t) {
             if (StringEndsWith(t.text, "%"))
                 t.text.pop_back();
             t.Decimal(t.s.componentPercentage.componentPercentage);
         }},
        {"id", [](ElementText& t) { t.Plain(t.s.facilityId.id); }},
        {"description", [](ElementText& t) { t.Plain(t.s.facilityId.description); }},
        {"fileName", [](ElementText& t) { t.Plain(t.s.attachment.fileName); }},
        {"firstName", [](ElementText& t) { t.Plain(t.s.contact.firstName); }},
        {"lastName", [](ElementText& t) { t.Plain(t.s.contact.lastName); }},
        {"title", [](ElementText& t) { t.Plain(t.s.contact.title); }},
        {"email", [](ElementText& t) { t.Plain(t.s.contact.email); }},
        {"contactType", [](ElementText& t) { t.Corrected(t.s.contactType, A::ImportAutoCorrectContactType); }},
        {"parentCompanyDunAndBradstreet", [](ElementText& t) { t.Plain(t.s.contact.parentCompanyDunAndBradstreet); }},
    };
    return rules;
}

}  // namespace

void MySaxContentHandler::characters_complete()
{
    if (gSaxReader.elementStack.empty()) {
        _text.clear();
        return;
    }
    const std::string element = gSaxReader.elementStack.back();
    std::string text = std::move(_text);
    _text.clear();
    // Notes and file names keep their line breaks; every other value becomes one tidy line.
    InvoraApplication::CleanImportString(text, !(element == "notes" || element == "fileName"));
    if (StartsOrEndsWithLineOrSpace(text))
        text = CopyAndTrimString(text);

    const auto& rules = TextRules();
    const auto rule = rules.find(element);
    if (rule == rules.end())
        return;
    ElementText elementText(element, std::move(text), _locator);
    rule->second(elementText);
}
