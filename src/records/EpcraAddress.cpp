// EpcraAddress.cpp
//
// JSON and emptiness of the street and mailing addresses.
#include "records/EpcraAddress.h"

#include "util/GenericTreeElement.h"
#include "util/TextHelpers.h"

void EpcraStreetAddress::GetAsJson(GenericTreeElement& node)
{
    node = GenericTreeElement(GENERIC_TREE_OBJECT);
    node.SetObjectPropertyS("street", street);
    node.SetObjectPropertyS("city", city);
    node.SetObjectPropertyS("state", state);
    node.SetObjectPropertyS("zipcode", zipcode);
}

void EpcraStreetAddress::SetFromJson(GenericTreeElement& node)
{
    street = node.O("street").GetAsString(true);
    city = node.O("city").GetAsString(true);
    state = node.O("state").GetAsString(true);
    zipcode = node.O("zipcode").GetAsString(true);
}

bool EpcraStreetAddress::IsEmpty() const
{
    // Whitespace-only parts count as empty, so an address of blanks is empty.
    return StringIsEmptyOrWhitespace(street) && StringIsEmptyOrWhitespace(city) && StringIsEmptyOrWhitespace(state) &&
        StringIsEmptyOrWhitespace(zipcode);
}

void EpcraMailingAddress::GetAsJson(GenericTreeElement& node)
{
    // The four street keys are written first, and country is added to that same object.
    EpcraStreetAddress::GetAsJson(node);
    node.SetObjectPropertyS("country", country);
}

void EpcraMailingAddress::SetFromJson(GenericTreeElement& node)
{
    EpcraStreetAddress::SetFromJson(node);
    country = node.O("country").GetAsString(true);
}

bool EpcraMailingAddress::IsEmpty() const
{
    // Both the four street parts and the country must be blank for the mailing address to be
    // empty.
    return EpcraStreetAddress::IsEmpty() && StringIsEmptyOrWhitespace(country);
}

bool EpcraMailingAddress::Equals(const EpcraMailingAddress& other) const
{
    // Unlike IsEmpty, this compares exactly, so "Main St" and "Main St " differ and case matters.
    return street == other.street && city == other.city && state == other.state && zipcode == other.zipcode &&
        country == other.country;
}
