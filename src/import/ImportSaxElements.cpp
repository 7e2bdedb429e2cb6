// ImportSaxElements.cpp
//
// Element starts and ends of the XML data-standard reader: the element
// stack, the record started by each record element with its identifier
// attribute, the root element's namespace and version checks, and the child
// counts checked when an element ends. Elements are known by local name only.
#include <array>
#include <cstring>
#include <vector>

#include "app/InvoraApplication.h"
#include "export/DataStandardNamespace.h"
#include "import/ImportSaxReader.h"
#include "records/XmlValueChecks.h"
#include "util/ApplicationServices.h"
#include "util/NumberText.h"
#include "util/TextCompare.h"
#include "util/TextHelpers.h"

namespace {

// One child count: reset to 0 when `resetAt` starts, raised when `raisedAt`
// starts (or ends), tested when `checkedAt` ends.
struct CounterRule {
    // Index into the run's counters array.
    SaxElementCounter counter;
    // Resetting at each start makes every instance count only its own children.
    SaxElement resetAt;
    // The child element whose start, or whose end when raisedAtEnd is set, adds one to the count.
    SaxElement raisedAt;
    bool raisedAtEnd;
    // CheckElementCounts tests the count when this element ends, before any end-time raises of
    // that same element.
    SaxElement checkedAt;
    bool exactlyOne;  // else at least one
    // Rules that share a message are reported once per element end.
    const char* message;
};

// For example, a latLong resets both latitude and longitude counts at its start, and each child
// start raises its own count. A latLong holding two latitudes and no longitude fails both
// exactly-one checks at its end, but the shared message appears once.
const CounterRule kCounterRules[] = {
    {kSaxDatasets, SaxElement::epcraTier2Dataset, SaxElement::dataset, false, SaxElement::epcraTier2Dataset, false,
     "<b>epcraTier2Dataset element did not contain at least one dataset element</b>"},
    {kSaxFacilities, SaxElement::facilities, SaxElement::facility, false, SaxElement::facilities, false,
     "<b>facilities element did not contain at least one facility element</b>"},
    {kSaxLatitudes, SaxElement::latLong, SaxElement::latitude, false, SaxElement::latLong, true,
     "<b>latLong element did not contain one latitude and one longitude</b>"},
    {kSaxLongitudes, SaxElement::latLong, SaxElement::longitude, false, SaxElement::latLong, true,
     "<b>latLong element did not contain one latitude and one longitude</b>"},
    {kSaxPhones, SaxElement::phones, SaxElement::phone, true, SaxElement::phones, false,
     "<b>phones element did not contain at least one phone element</b>"},
    {kSaxPhoneNumbers, SaxElement::phone, SaxElement::phoneNumber, false, SaxElement::phone, true,
     "<b>phone element did not contain exactly one phoneNumber element</b>"},
    {kSaxPhoneTypes, SaxElement::phone, SaxElement::phoneType, false, SaxElement::phone, true,
     "<b>phone element did not contain exactly one phoneType element</b>"},
    {kSaxStateFieldData, SaxElement::stateField, SaxElement::data, false, SaxElement::stateField, true,
     "<b>stateField element did not contain exactly one data element</b>"},
    {kSaxContactIds, SaxElement::contactIds, SaxElement::contactId, false, SaxElement::contactIds, false,
     "<b>contactIds element did not contain at least one contactId element</b>"},
    {kSaxChemicals, SaxElement::chemicals, SaxElement::chemical, false, SaxElement::chemicals, false,
     "<b>chemicals element did not contain at least one chemical element</b>"},
    {kSaxHazards, SaxElement::hazards, SaxElement::hazard, false, SaxElement::hazards, false,
     "<b>hazards element did not contain any hazard elements</b>"},
    {kSaxHazardCategories, SaxElement::hazard, SaxElement::category, false, SaxElement::hazard, true,
     "<b>hazard element did not contain exactly one category element</b>"},
    {kSaxHazardValues, SaxElement::hazard, SaxElement::value, false, SaxElement::hazard, true,
     "<b>hazard element did not contain exactly one value element</b>"},
    {kSaxStorageLocations, SaxElement::storageLocations, SaxElement::storageLocation, true,
     SaxElement::storageLocations, false,
     "<b>storageLocations element did not contain at least one storageLocation element</b>"},
    {kSaxMixtureComponents, SaxElement::mixtureComponents, SaxElement::mixtureComponent, true,
     SaxElement::mixtureComponents, false,
     "<b>mixtureComponents element did not contain at least one mixtureComponent element</b>"},
    {kSaxFacilityIds, SaxElement::facilityIds, SaxElement::facilityId, false, SaxElement::facilityIds, false,
     "<b>facilityIds element did not contain at least one facilityId element</b>"},
    {kSaxFacilityIdIds, SaxElement::facilityId, SaxElement::id, false, SaxElement::facilityId, true,
     "<b>facilityId element did not contain exactly one id element</b>"},
    {kSaxAttachments, SaxElement::attachments, SaxElement::attachment, true, SaxElement::attachments, false,
     "<b>attachments element did not contain at least one attachment element</b>"},
    {kSaxAttachmentFileNames, SaxElement::attachment, SaxElement::fileName, false, SaxElement::attachment, true,
     "<b>attachment element did not contain exactly one fileName element</b>"},
    {kSaxContacts, SaxElement::contacts, SaxElement::contact, true, SaxElement::contacts, false,
     "<b>contacts element did not contain at least one contact element</b>"},
    {kSaxContactTypes, SaxElement::contactTypes, SaxElement::contactType, false, SaxElement::contactTypes, false,
     "<b>contactTypes element did not contain at least one contactType element</b>"},
};

// A record element: the record it starts, its identifier attribute and the
// prefix its identifier is registered under.
struct RecordStart {
    // Each element may appear only once here, because the index built by EntriesByElement keeps
    // one entry per element.
    SaxElement element;
    // The attribute read into the new record's identifier: linkId for a contact link, recordid for
    // the rest.
    const char* idAttribute;
    // The prefix the identifier is registered under. For the contact-link prefix, a repeated
    // identifier is replaced by a generated one instead of failing the file.
    const char* prefix;
    // Replaces the record in progress and returns where its identifier goes.
    std::string& (*start)(SaxReaderState& s);
};

// Each start replaces the record in progress with a fresh one and returns a reference to its
// identifier, so the attribute is read straight into the new record.
const RecordStart kRecordStarts[] = {
    {SaxElement::facility, "recordid", "FAVR",
     [](SaxReaderState& s) -> std::string& {
         // Facilities, chemicals and contacts are counted at their start, whether or not their
         // dataset is written or their identifier is valid.
         ++gQVF._importRecordCounts.facilities;
         s.facility = EpcraFacility();
         // EndContactId checks for repeated links against this set, so a contact can be linked
         // again by the next facility.
         s.contactsOfFacility.clear();
         return s.facility.recordId;
     }},
    {SaxElement::phone, "recordid", "PHVR",
     [](SaxReaderState& s) -> std::string& {
         s.phone = EpcraPhone();
         return s.phone.recordId;
     }},
    {SaxElement::contactId, "linkId", "CKVR",
     [](SaxReaderState& s) -> std::string& {
         // A contact link's identifier is its link ID; the linked contact's identifier is filled
         // in later.
         s.contactLink = EpcraContactLink();
         return s.contactLink.linkId;
     }},
    {SaxElement::chemical, "recordid", "CVVR",
     [](SaxReaderState& s) -> std::string& {
         ++gQVF._importRecordCounts.chemicals;
         s.chemical = EpcraChemical();
         return s.chemical.recordId;
     }},
    {SaxElement::storageLocation, "recordid", "CLVR",
     [](SaxReaderState& s) -> std::string& {
         s.storageLocation = EpcraStorageLocation();
         return s.storageLocation.recordId;
     }},
    {SaxElement::mixtureComponent, "recordid", "CMVR",
     [](SaxReaderState& s) -> std::string& {
         s.mixtureComponent = EpcraMixtureComponent();
         return s.mixtureComponent.recordId;
     }},
    {SaxElement::facilityId, "recordid", "FDVR",
     [](SaxReaderState& s) -> std::string& {
         s.facilityId = EpcraFacilityId();
         return s.facilityId.recordId;
     }},
    {SaxElement::attachment, "recordid", "SKVR",
     [](SaxReaderState& s) -> std::string& {
         s.attachment = EpcraAttachment();
         return s.attachment.recordId;
     }},
    {SaxElement::contact, "recordid", "CTVR",
     [](SaxReaderState& s) -> std::string& {
         ++gQVF._importRecordCounts.contacts;
         s.contact = EpcraContact();
         return s.contact.recordId;
     }},
};

// Elements whose start only replaces a record part or clears a scratch value.
const struct PartStart {
    // The element whose start resets a part.
    SaxElement element;
    // Gets only the run state, so it cannot read attributes or report problems.
    void (*start)(SaxReaderState& s);
} kPartStarts[] = {
    {SaxElement::streetAddress, [](SaxReaderState& s) { s.streetAddress = EpcraStreetAddress(); }},
    {SaxElement::mailingAddress, [](SaxReaderState& s) { s.mailingAddress = EpcraMailingAddress(); }},
    {SaxElement::latLong, [](SaxReaderState& s) { s.latLong = EpcraLatLong(); }},
    {SaxElement::hazard,
     [](SaxReaderState& s) {
         // Reset at every hazard start so a hazard never inherits the previous one's category or
         // value. -1 stands for no category.
         s.hazardIndex = -1;
         s.hazardValue = 0;
     }},
    {SaxElement::contactType, [](SaxReaderState& s) { s.contactType.clear(); }},
};

// The record entry of an element, or null. The index is built once on first use.
const RecordStart* FindRecordStart(SaxElement element)
{
    static const auto byElement = EntriesByElement(kRecordStarts);
    return byElement[SaxElementIndex(element)];
}

const PartStart* FindPartStart(SaxElement element)
{
    static const auto byElement = EntriesByElement(kPartStarts);
    return byElement[SaxElementIndex(element)];
}

}  // namespace

// 0 when no locator has been set.
int MySaxContentHandler::Line() const
{
    return _locator ? _locator->getLineNumber() : 0;
}

int MySaxContentHandler::Column() const
{
    return _locator ? _locator->getColumnNumber() : 0;
}

// Text of one element may arrive in several pieces. They are joined here until the element ends or
// a child starts.
void MySaxContentHandler::Characters(const char* text, int length)
{
    _text.append(text, static_cast<size_t>(length));
}

void MySaxContentHandler::StartElement(SaxElement element, std::string_view otherName, std::string_view uri,
                                       const char* const* attributes)
{
    // Text before a child element belongs to no field.
    _text.clear();
    // The element is pushed before its action, so Ancestor(0) inside the action is the element
    // itself.
    _run.PushElement(element, otherName);
    // The attributes come in Expat's form: a null-terminated array of alternating names and
    // values.
    StartElementAction(element, uri, SaxAttributes{attributes});
    // Counting runs after the action and resets this element's counts before raising any of its
    // own.
    CountElement(element, true);
}

// Record elements are tried first, then part elements, then the few elements with their own
// handling. An element matches at most one of these.
void MySaxContentHandler::StartElementAction(SaxElement element, std::string_view uri, const SaxAttributes& attributes)
{
    SaxReaderState& s = _run;
    if (const RecordStart* record = FindRecordStart(element)) {
        // After this call the old record is gone; the attribute is written into the new one.
        std::string& id = record->start(s);
        const bool found =
            GetSaxAttribute(_run, attributes, SaxElementName(element), record->idAttribute, id, _locator, true);
        // The identifier is kept exactly as read, before it is registered. EndAttachment passes it
        // along with the registered form.
        if (element == SaxElement::facility)
            s.facilityOriginalId = id;
        // An element without its identifier attribute is not registered, and a contact without one
        // skips the facility check.
        if (found)
            AddSaxUniqueId(_run, record->prefix, id, _locator);
        if (element == SaxElement::facilityId) {
            std::string type;
            GetSaxAttribute(_run, attributes, "facilityId", "type", type, _locator, false);
            // The facilityId type is read after the record reset, and only its corrected form is
            // kept.
            s.facilityId.SetType(InvoraApplication::ImportAutoCorrectFacilityIdType(type));
        }
        if (element == SaxElement::contact && found)
            StartContact();
        return;
    }
    if (const PartStart* part = FindPartStart(element)) {
        part->start(s);
        return;
    }
    if (element == SaxElement::epcraTier2Dataset)
        StartRoot(uri, attributes);
    else if (element == SaxElement::dataset)
        StartDataset(attributes);
    else if (element == SaxElement::amount) {
        // A fresh amount with the corrected form of its unit attribute. Its value is filled in
        // later.
        s.amount = EpcraAmount();
        std::string unit;
        GetSaxAttribute(_run, attributes, "amount", "unit", unit, _locator, false);
        s.amount.unit = InvoraApplication::ImportAutoCorrectAmountUnits(unit);
    } else if (element == SaxElement::componentPercentage)
        StartComponentPercentage(attributes);
}

void MySaxContentHandler::StartRoot(std::string_view uri, const SaxAttributes& attributes)
{
    std::string version;
    GetSaxAttribute(_run, attributes, "epcraTier2Dataset", "version", version, _locator, true);
    // A missing version and a missing or wrong namespace are reported separately, so one root
    // element can raise several problems.
    if (version.empty())
        SaxPrintError(_run, "the <b>version attribute of epcraTier2Dataset is missing</b>", _locator,
                      kImportProblemXmlNamespace);
    if (uri.empty())
        SaxPrintError(_run, "the <b>xmlns attribute of epcraTier2Dataset is missing</b>", _locator,
                      kImportProblemXmlNamespace);
    else if (uri != kDataStandardNamespaceUri)
        SaxPrintError(_run,
                      std::string("the <b>xmlns attribute of epcraTier2Dataset is not the expected value</b>, \"") +
                          kDataStandardNamespaceUri + "\"",
                      _locator, kImportProblemXmlNamespace);
    // Counts every root element start.
    ++_run.numDocumentEpcraTier2Dataset;
    KeepDocumentProblems(_run);
}

void MySaxContentHandler::StartDataset(const SaxAttributes& attributes)
{
    SaxReaderState& s = _run;
    s.dataSet = EpcraDataset();
    std::string year;
    GetSaxAttribute(_run, attributes, "dataset", "reportyear", year, _locator, true);
    // The dataset is started with the raw attribute text converted to a number, before the year
    // has been checked.
    SaxStartDataset(_run, my_atoi(year.c_str()));
    ImportProblemType type = kImportProblemReportYear;
    // For example, with a reporting year of 2024, " 2023 " is trimmed to 2023 and accepted. "2020"
    // is still stored but reported as outside 2022 to 2024. A non-number leaves reportYear as the
    // fresh dataset has it.
    const std::string status = gQVF.SetImportReportYear(year, s.dataSet.reportYear, type);
    // The dataset year used by later steps comes from the stored year, not the raw attribute.
    s.datasetYear = my_atoi(s.dataSet.reportYear.c_str());
    if (status != "ok")
        SaxPrintError(_run, status, _locator, type);
}

void MySaxContentHandler::StartContact()
{
    SaxReaderState& s = _run;
    // Facilities come first in the file and name the contacts they expect.
    if (s.expectedContactRecordIds.erase(s.contact.recordId) == 0)
        SaxPrintError(_run,
                      "<b>contact with record ID " + s.contact.recordId +
                          " is not associated with any facility in the file</b>",
                      _locator, kImportProblemUnreferencedContact);
}

// weightOrVolume is accepted when absent, blank, or equal to weight or volume in any case after
// correction. For example, "mass" is reported and cleared if the correction leaves it unchanged.
void MySaxContentHandler::StartComponentPercentage(const SaxAttributes& attributes)
{
    SaxReaderState& s = _run;
    s.componentPercentage = EpcraComponentPercentage();
    std::string given;
    const bool present =
        GetSaxAttribute(_run, attributes, "componentPercentage", "weightOrVolume", given, _locator, false);
    const std::string corrected = InvoraApplication::ImportAutoCorrectWeightOrVolume(given);
    s.componentPercentage.weightOrVolume = corrected;
    if (!present || StringsAreEqualCaseInsensitive(corrected, "weight") ||
        StringsAreEqualCaseInsensitive(corrected, "volume") || StringIsEmptyOrWhitespace(corrected))
        return;
    SaxPrintError(_run,
                  "Mixture component <b>weightOrVolume attribute was neither \"weight\" nor \"volume\" and was "
                  "cleared: " +
                      corrected + "</b>",
                  _locator, kImportProblemUnrecognizedConstant);
    s.componentPercentage.weightOrVolume.clear();
}

namespace {

// The counter rules that concern one element, found by its number instead of
// a walk over every rule.
struct CounterRulesOfElement {
    // Rules whose counter this element resets at its start.
    std::vector<const CounterRule*> resets;
    // Rules whose counter this element raises when it starts.
    std::vector<const CounterRule*> raisesAtStart;
    // Rules whose counter this element raises when it ends, such as phones counting each phone at
    // its end.
    std::vector<const CounterRule*> raisesAtEnd;
    // Rules tested when this element ends.
    std::vector<const CounterRule*> checks;
};

const CounterRulesOfElement& CounterRulesFor(SaxElement element)
{
    // Built once. Each rule is filed under its reset, raise and check elements, with raises split
    // by start or end.
    static const std::array<CounterRulesOfElement, kSaxElementCount> index = [] {
        std::array<CounterRulesOfElement, kSaxElementCount> rules;
        for (const CounterRule& rule : kCounterRules) {
            rules[SaxElementIndex(rule.resetAt)].resets.push_back(&rule);
            CounterRulesOfElement& raised = rules[SaxElementIndex(rule.raisedAt)];
            (rule.raisedAtEnd ? raised.raisesAtEnd : raised.raisesAtStart).push_back(&rule);
            rules[SaxElementIndex(rule.checkedAt)].checks.push_back(&rule);
        }
        return rules;
    }();
    return index[SaxElementIndex(element)];
}

}  // namespace

// Resets happen only at starts. Raises take the list matching the phase, so a rule with
// raisedAtEnd is ignored at its element's start.
void MySaxContentHandler::CountElement(SaxElement element, bool atStart)
{
    const CounterRulesOfElement& rules = CounterRulesFor(element);
    auto& counters = _run.counters;
    if (atStart)
        for (const CounterRule* rule : rules.resets)
            counters[rule->counter] = 0;
    for (const CounterRule* rule : atStart ? rules.raisesAtStart : rules.raisesAtEnd)
        ++counters[rule->counter];
}

// Only the element's own checks run. An exactly-one rule fails on any count other than 1; the
// others fail on 0.
void MySaxContentHandler::CheckElementCounts(SaxElement element)
{
    const CounterRulesOfElement& rules = CounterRulesFor(element);
    const char* reported = nullptr;  // latLong's two counts share one message
    for (const CounterRule* rule : rules.checks) {
        const int count = _run.counters[rule->counter];
        const bool failed = rule->exactlyOne ? count != 1 : count < 1;
        // Only the previous reported message is compared. This suffices because the latLong rules
        // with the shared message sit next to each other in the table.
        if (!failed || (reported && std::strcmp(reported, rule->message) == 0))
            continue;
        SaxPrintError(_run, rule->message, _locator, kImportProblemMissingElement);
        reported = rule->message;
    }
}

void MySaxContentHandler::EndElement()
{
    // Text collected since the last start or end is completed while the element is still on the
    // stack.
    if (!_text.empty())
        characters_complete();
    // Expat refuses an end tag that does not match its start tag before it
    // reports it, so the element ending is always the one on top.
    SaxReaderState& s = _run;
    // With nothing on the stack, the problem is reported and no counts or actions run.
    if (s.depth == 0) {
        SaxPrintError(_run, "---- SaxEndElement() got an end of element but the stack is empty", _locator,
                      kImportProblemXmlStructure);
        return;
    }
    // The element is taken from the top before the pop. Once popped, every end action sees its
    // parent as Ancestor(0).
    const SaxElement element = s.Ancestor(0);
    s.PopElement();
    // Counts are checked before this element's own end raises, which count toward its parent's
    // rules.
    CheckElementCounts(element);
    CountElement(element, false);
    EndElementAction(element);
}

void MySaxContentHandler::File(const std::string& message, ImportProblemType type)
{
    // Reports the message at the parser's current position, or at 0 and 0 when there is no
    // locator.
    SaxPrintError(_run, message, _locator, type);
}
