// ImportSaxElementIds.h
//
// The element names of the XML data-standard file that the reader acts on,
// as small numbers: a name is looked up once when its element starts, and
// every later test of that element compares numbers, not text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Every local name the reader knows, each once.
// clang-format off
#define INVORA_SAX_ELEMENTS(X)                                                                                      \
    X(epcraTier2Dataset) X(dataset) X(facilities) X(facility) X(facilityName) X(streetAddress) X(mailingAddress)    \
    X(street) X(city) X(state) X(zipcode) X(country) X(county) X(fireDistrict) X(latLong) X(latitude) X(longitude)  \
    X(department) X(failedInvoraValidation) X(facilityInfoSameAsLastYear) X(sitePlanAttached)                       \
    X(siteCoordAbbrevAttached) X(dikeDescriptionAttached) X(manned) X(subjectToChemAccidentPrevention)              \
    X(subjectToEmergencyPlanning) X(subjectToEmergencyPlanning302) X(notes) X(nameAndTitleOfCertifier)              \
    X(dateSigned) X(feesTotal) X(maxNumOccupants) X(lastModified) X(phones) X(phone) X(phoneNumber) X(phoneType)    \
    X(stateFields) X(stateField) X(qvfFieldname) X(data) X(contactIds) X(contactId) X(chemicals) X(chemical)        \
    X(chemName) X(casNumber) X(ehs) X(pure) X(mixture) X(solid) X(liquid) X(gas) X(sameAsLastYear)                  \
    X(belowReportingThresholds) X(confidentialStorageLocs) X(tradeSecret) X(hazards) X(hazard) X(category)          \
    X(value) X(aveAmount) X(aveAmountCode) X(maxAmount) X(maxAmountCode) X(daysOnSite) X(maxAmtLargestContainer)    \
    X(storageLocations) X(storageLocation) X(locationDescription) X(storageType) X(pressure) X(temperature)          \
    X(amount) X(mixtureComponents) X(mixtureComponent) X(componentName) X(componentPercentage) X(facilityIds)       \
    X(facilityId) X(id) X(description) X(attachments) X(attachment) X(fileName) X(contacts) X(contact)              \
    X(firstName) X(lastName) X(title) X(email) X(contactTypes) X(contactType) X(parentCompanyDunAndBradstreet)
// clang-format on

enum class SaxElement : uint8_t {
    other,  // a name the reader does not act on
#define INVORA_SAX_ELEMENT_ENUMERATOR(name) name,
    INVORA_SAX_ELEMENTS(INVORA_SAX_ELEMENT_ENUMERATOR)
#undef INVORA_SAX_ELEMENT_ENUMERATOR
};

// The number of SaxElement values, `other` included: the size of a table
// indexed by element.
constexpr size_t kSaxElementCount = 1
#define INVORA_SAX_ELEMENT_ONE(name) +1
    INVORA_SAX_ELEMENTS(INVORA_SAX_ELEMENT_ONE)
#undef INVORA_SAX_ELEMENT_ONE
    ;

inline size_t SaxElementIndex(SaxElement element)
{
    return static_cast<size_t>(element);
}

// The element of a local name (exact, case-sensitive); `other` for any name
// the reader does not know.
SaxElement SaxElementOf(std::string_view localName);
// The local name of a known element; "" for `other`.
const char* SaxElementName(SaxElement element);

// A table of entries that each name their `element`, indexed by element:
// the entry of an element, or null. The handler finds what an element does
// with one index instead of a walk over the table.
template <class Entry, size_t Count>
std::array<const Entry*, kSaxElementCount> EntriesByElement(const Entry (&entries)[Count])
{
    std::array<const Entry*, kSaxElementCount> byElement{};
    for (const Entry& entry : entries)
        byElement[SaxElementIndex(entry.element)] = &entry;
    return byElement;
}
