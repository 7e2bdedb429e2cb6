// ImportSaxElements.cpp
//
// Element starts and ends of the XML data-standard reader: the element
// stack, the record started by each record element with its identifier
// attribute, the root element's namespace and version checks, and the child
// counts checked when an element ends. Elements are known by local name only.
#include <unordered_map>
#include <vector>

#include <Poco/SAX/SAXException.h>

#include "app/InvoraApplication.h"
#include "export/DataStandardNamespace.h"
#include "import/ImportSaxReader.h"
#include "import/XmlImportSupport.h"
#include "util/ApplicationServices.h"
#include "util/NumberText.h"
#include "util/TextCompare.h"
#include "util/TextHelpers.h"

namespace {

// One child count: reset to 0 when `resetAt` starts, raised when `raisedAt`
// starts (or ends), tested when `checkedAt` ends.
struct CounterRule {
    SaxElementCounter counter;
    const char* resetAt;
    const char* raisedAt;
    bool raisedAtEnd;
    const char* checkedAt;
    bool exactlyOne;  // else at least one
    const char* message;
};

const CounterRule kCounterRules[] = {
    {kSaxDatasets, "epcraTier2Dataset", "dataset", false, "epcraTier2Dataset", false,
     "<b>epcraTier2Dataset element did not contain at least one dataset element</b>"},
    {kSaxFacilities, "facilities", "facility", false, "facilities", false,
     "<b>facilities element did not contain at least one facility element</b>"},
    {kSaxLatitudes, "latLong", "latitude", false, "latLong", true,
     "<b>latLong element did not contain one latitude and one longitude</b>"},
    {kSaxLongitudes, "latLong", "longitude", false, "latLong", true,
     "<b>latLong element did not contain one latitude and one longitude</b>"},
    {kSaxPhones, "phones", "phone", true, "phones", false,
     "<b>phones element did not contain at least one phone element</b>"},
    {kSaxPhoneNumbers, "phone", "phoneNumber", false, "phone", true,
     "<b>phone element did not contain exactly one phoneNumber element</b>"},
    {kSaxPhoneTypes, "phone", "phoneType", false, "phone", true,
     "<b>phone element did not contain exactly one phoneType element</b>"},
    {kSaxStateFieldData, "stateField", "data", false, "stateField", true,
     "<b>stateField element did not contain exactly one data element</b>"},
    {kSaxContactIds, "contactIds", "contactId", false, "contactIds", false,
     "<b>contactIds element did not contain at least one contactId element</b>"},
    {kSaxChemicals, "chemicals", "chemical", false, "chemicals", false,
     "<b>chemicals element did not contain at least one chemical element</b>"},
    {kSaxHazards, "hazards", "hazard", false, "hazards", false,
     "<b>hazards element did not contain any hazard elements</b>"},
    {kSaxHazardCategories, "hazard", "category", false, "hazard", true,
     "<b>hazard element did not contain exactly one category element</b>"},
    {kSaxHazardValues, "hazard", "value", false, "hazard", true,
     "<b>hazard element did not contain exactly one value element</b>"},
    {kSaxStorageLocations, "storageLocations", "storageLocation", true, "storageLocations", false,
     "<b>storageLocations element did not contain at least one storageLocation element</b>"},
    {kSaxMixtureComponents, "mixtureComponents", "mixtureComponent", true, "mixtureComponents", false,
     "<b>mixtureComponents element did not contain at least one mixtureComponent element</b>"},
    {kSaxFacilityIds, "facilityIds", "facilityId", false, "facilityIds", false,
     "<b>facilityIds element did not contain at least one facilityId element</b>"},
    {kSaxFacilityIdIds, "facilityId", "id", false, "facilityId", true,
     "<b>facilityId element did not contain exactly one id element</b>"},
    {kSaxAttachments, "attachments", "attachment", true, "attachments", false,
     "<b>attachments element did not contain at least one attachment element</b>"},
    {kSaxAttachmentFileNames, "attachment", "fileName", false, "attachment", true,
     "<b>attachment element did not contain exactly one fileName element</b>"},
    {kSaxContacts, "contacts", "contact", true, "contacts", false,
     "<b>contacts element did not contain at least one contact element</b>"},
    {kSaxContactTypes, "contactTypes", "contactType", false, "contactTypes", false,
     "<b>contactTypes element did not contain at least one contactType element</b>"},
};

// A record element: the record it starts, its identifier attribute and the
// prefix its identifier is registered under.
struct RecordStart {
    const char* element;
    const char* idAttribute;
    const char* prefix;
    // Replaces the record in progress and returns where its identifier goes.
    std::string& (*start)(SaxReaderState& s);
};

const RecordStart kRecordStarts[] = {
    {"facility", "recordid", "FAVR",
     [](SaxReaderState& s) -> std::string& {
         ++gQVF._importRecordCounts.facilities;
         s.facility = EpcraFacility();
         return s.facility.recordId;
     }},
    {"phone", "recordid", "PHVR",
     [](SaxReaderState& s) -> std::string& {
         s.phone = EpcraPhone();
         return s.phone.recordId;
     }},
    {"contactId", "linkId", "CKVR",
     [](SaxReaderState& s) -> std::string& {
         s.contactLink = EpcraContactLink();
         return s.contactLink.linkId;
     }},
    {"chemical", "recordid", "CVVR",
     [](SaxReaderState& s) -> std::string& {
         ++gQVF._importRecordCounts.chemicals;
         s.chemical = EpcraChemical();
         return s.chemical.recordId;
     }},
    {"storageLocation", "recordid", "CLVR",
     [](SaxReaderState& s) -> std::string& {
         s.storageLocation = EpcraStorageLocation();
         return s.storageLocation.recordId;
     }},
    {"mixtureComponent", "recordid", "CMVR",
     [](SaxReaderState& s) -> std::string& {
         s.mixtureComponent = EpcraMixtureComponent();
         return s.mixtureComponent.recordId;
     }},
    {"facilityId", "recordid", "FDVR",
     [](SaxReaderState& s) -> std::string& {
         s.facilityId = EpcraFacilityId();
         return s.facilityId.recordId;
     }},
    {"attachment", "recordid", "SKVR",
     [](SaxReaderState& s) -> std::string& {
         s.attachment = EpcraAttachment();
         return s.attachment.recordId;
     }},
    {"contact", "recordid", "CTVR",
     [](SaxReaderState& s) -> std::string& {
         ++gQVF._importRecordCounts.contacts;
         s.contact = EpcraContact();
         return s.contact.recordId;
     }},
};

// Elements whose start only replaces a record part or clears a scratch value.
const struct {
    const char* element;
    void (*start)(SaxReaderState& s);
} kPartStarts[] = {
    {"streetAddress", [](SaxReaderState& s) { s.streetAddress = EpcraStreetAddress(); }},
    {"mailingAddress", [](SaxReaderState& s) { s.mailingAddress = EpcraMailingAddress(); }},
    {"latLong", [](SaxReaderState& s) { s.latLong = EpcraLatLong(); }},
    {"hazard",
     [](SaxReaderState& s) {
         s.hazardCategory.clear();
         s.hazardValue = 0;
     }},
    {"contactType", [](SaxReaderState& s) { s.contactType.clear(); }},
};

const RecordStart* FindRecordStart(const std::string& element)
{
    for (const RecordStart& start : kRecordStarts)
        if (element == start.element)
            return &start;
    return nullptr;
}

}  // namespace

int MySaxContentHandler::Line() const
{
    return _locator ? _locator->getLineNumber() : 0;
}

int MySaxContentHandler::Column() const
{
    return _locator ? _locator->getColumnNumber() : 0;
}

void MySaxContentHandler::characters(const Poco::XML::XMLChar ch[], int start, int length)
{
    // Text outside every element is dropped.
    if (length != 0 && !gSaxReader.elementStack.empty())
        _text.append(ch + start, static_cast<size_t>(length));
}

void MySaxContentHandler::startElement(const Poco::XML::XMLString& uri, const Poco::XML::XMLString& localName,
                                       const Poco::XML::XMLString& qname, const Poco::XML::Attributes& attributes)
{
    // Text before a child element belongs to no field.
    _text.clear();
    gSaxReader.elementStack.push_back(localName);
    StartElementAction(localName, uri, attributes);
    CountElement(localName, true);
}

void MySaxContentHandler::StartElementAction(const std::string& localName, const Poco::XML::XMLString& uri,
                                             const Poco::XML::Attributes& attributes)
{
    SaxReaderState& s = gSaxReader;
    if (const RecordStart* record = FindRecordStart(localName)) {
        std::string& id = record->start(s);
        const bool found = GetSaxAttribute(attributes, record->element, record->idAttribute, id, _locator, true);
        if (localName == "facility")
            s.facilityOriginalId = id;
        if (found)
            AddSaxUniqueId(record->prefix, id, _locator);
        if (localName == "facilityId") {
            std::string type;
            GetSaxAttribute(attributes, "facilityId", "type", type, _locator, false);
            s.facilityId.SetType(InvoraApplication::ImportAutoCorrectFacilityIdType(type));
        }
        if (localName == "contact" && found)
            StartContact(attributes);
        return;
    }
    for (const auto& part : kPartStarts) {
        if (localName == part.element) {
            part.start(s);
            return;
        }
    }
    if (localName == "epcraTier2Dataset")
        StartRoot(uri, attributes);
    else if (localName == "dataset")
        StartDataset(attributes);
    else if (localName == "amount") {
        s.amount = EpcraAmount();
        std::string unit;
        GetSaxAttribute(attributes, "amount", "unit", unit, _locator, false);
        s.amount.unit = InvoraApplication::ImportAutoCorrectAmountUnits(unit);
    } else if (localName == "componentPercentage")
        StartComponentPercentage(attributes);
}

void MySaxContentHandler::StartRoot(const Poco::XML::XMLString& uri, const Poco::XML::Attributes& attributes)
{
    std::string version;
    GetSaxAttribute(attributes, "epcraTier2Dataset", "version", version, _locator, true);
    if (version.empty())
        SaxPrintError("the <b>version attribute of epcraTier2Dataset is missing</b>", _locator,
                      kImportProblemXmlNamespace);
    if (uri.empty())
        SaxPrintError("the <b>xmlns attribute of epcraTier2Dataset is missing</b>", _locator,
                      kImportProblemXmlNamespace);
    else if (uri != kDataStandardNamespaceUri)
        SaxPrintError(std::string("the <b>xmlns attribute of epcraTier2Dataset is not the expected value</b>, \"") +
                          kDataStandardNamespaceUri + "\"",
                      _locator, kImportProblemXmlNamespace);
    ++gSaxReader.numDocumentEpcraTier2Dataset;
    KeepDocumentProblems();
}

void MySaxContentHandler::StartDataset(const Poco::XML::Attributes& attributes)
{
    SaxReaderState& s = gSaxReader;
    s.dataSet = EpcraDataset();
    std::string year;
    GetSaxAttribute(attributes, "dataset", "reportyear", year, _locator, true);
    SaxStartDataset(my_atoi(year.c_str()));
    ImportProblemType type = kImportProblemReportYear;
    const std::string status = gQVF.SetImportReportYear(year, s.dataSet.reportYear, type);
    if (status != "ok")
        SaxPrintError(status, _locator, type);
}

void MySaxContentHandler::StartContact(const Poco::XML::Attributes& attributes)
{
    SaxReaderState& s = gSaxReader;
    // Facilities come first in the file and name the contacts they expect.
    if (s.expectedContactRecordIds.erase(s.contact.recordId) == 0)
        SaxPrintError("<b>contact with record ID " + s.contact.recordId +
                          " is not associated with any facility in the file</b>",
                      _locator, kImportProblemUnreferencedContact);
}

void MySaxContentHandler::StartComponentPercentage(const Poco::XML::Attributes& attributes)
{
    SaxReaderState& s = gSaxReader;
    s.componentPercentage = EpcraComponentPercentage();
    std::string given;
    const bool present = GetSaxAttribute(attributes, "componentPercentage", "weightOrVolume", given, _locator, false);
    const std::string corrected = InvoraApplication::ImportAutoCorrectWeightOrVolume(given);
    s.componentPercentage.weightOrVolume = corrected;
    if (!present || StringsAreEqualCaseInsensitive(corrected, "weight") ||
        StringsAreEqualCaseInsensitive(corrected, "volume") || StringIsEmptyOrWhitespace(corrected))
        return;
    SaxPrintError("Mixture component <b>weightOrVolume attribute was neither \"weight\" nor \"volume\" and was "
                  "cleared: " +
                      corrected + "</b>",
                  _locator, kImportProblemUnrecognizedConstant);
    s.componentPercentage.weightOrVolume.clear();
}

namespace {

// The counter rules that concern one element name, found with one lookup per
// element event instead of a walk over every rule.
struct CounterRulesOfElement {
    std::vector<const CounterRule*> resets;
    std::vector<const CounterRule*> raisesAtStart;
    std::vector<const CounterRule*> raisesAtEnd;
    std::vector<const CounterRule*> checks;
};

const CounterRulesOfElement* CounterRulesFor(const std::string& localName)
{
    static const std::unordered_map<std::string, CounterRulesOfElement> index = [] {
        std::unordered_map<std::string, CounterRulesOfElement> rules;
        for (const CounterRule& rule : kCounterRules) {
            rules[rule.resetAt].resets.push_back(&rule);
            (rule.raisedAtEnd ? rules[rule.raisedAt].raisesAtEnd : rules[rule.raisedAt].raisesAtStart)
                .push_back(&rule);
            rules[rule.checkedAt].checks.push_back(&rule);
        }
        return rules;
    }();
    const auto found = index.find(localName);
    return found == index.end() ? nullptr : &found->second;
}

}  // namespace

void MySaxContentHandler::CountElement(const std::string& localName, bool atStart)
{
    const CounterRulesOfElement* rules = CounterRulesFor(localName);
    if (!rules)
        return;
    auto& counters = gSaxReader.counters;
    if (atStart)
        for (const CounterRule* rule : rules->resets)
            counters[rule->counter] = 0;
    for (const CounterRule* rule : atStart ? rules->raisesAtStart : rules->raisesAtEnd)
        ++counters[rule->counter];
}

void MySaxContentHandler::CheckElementCounts(const std::string& localName)
{
    const CounterRulesOfElement* rules = CounterRulesFor(localName);
    if (!rules)
        return;
    std::string reported;  // latLong's two counts share one message
    for (const CounterRule* rule : rules->checks) {
        const int count = gSaxReader.counters[rule->counter];
        const bool failed = rule->exactlyOne ? count != 1 : count < 1;
        if (!failed || reported == rule->message)
            continue;
        SaxPrintError(rule->message, _locator, kImportProblemMissingElement);
        reported = rule->message;
    }
}

void MySaxContentHandler::endElement(const Poco::XML::XMLString& uri, const Poco::XML::XMLString& localName,
                                     const Poco::XML::XMLString& qname)
{
    if (GetApplicationServices().IsOperationCanceled()) {
        if (_locator)
            throw Poco::XML::SAXParseException("canceled", *_locator);
        throw Poco::XML::SAXParseException("canceled", "", "", 0, 0);
    }
    if (!_text.empty())
        characters_complete();
    if (localName.empty())
        return;
    std::vector<std::string>& stack = gSaxReader.elementStack;
    if (stack.empty()) {
        SaxPrintError("---- SaxEndElement() got " + localName + " but the stack is empty", _locator,
                      kImportProblemXmlStructure);
        return;
    }
    if (stack.back() != localName) {
        SaxPrintError("---- SaxEndElement() got " + localName + " instead of expected end of element " + stack.back(),
                      _locator, kImportProblemXmlStructure);
        return;
    }
    stack.pop_back();
    CheckElementCounts(localName);
    CountElement(localName, false);
    EndElementAction(localName);
}
