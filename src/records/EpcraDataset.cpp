// EpcraDataset.cpp
//
// JSON and move assignment of a dataset.
#include "records/EpcraDataset.h"

#include "util/GenericTreeElement.h"

EpcraDataset& EpcraDataset::operator=(EpcraDataset&& other)
{
    // Casting other to a const base reference selects the base's copy assignment, so other keeps
    // its base fields while the three members below are moved out of it.
    DatabaseRecord::operator=(static_cast<const DatabaseRecord&>(other));
    reportYear = std::move(other.reportYear);
    facilities = std::move(other.facilities);
    contacts = std::move(other.contacts);
    return *this;
}

void EpcraDataset::GetAsJson(GenericTreeElement& node)
{
    node = GenericTreeElement(GENERIC_TREE_OBJECT);
    node.SetObjectPropertyS("reportYear", reportYear);
    // Facilities and contacts are written as arrays built by ChildrenAsJson, one element per list
    // entry in list order.
    node.SetObjectPropertyE("facilities", ChildrenAsJson(facilities));
    node.SetObjectPropertyE("contacts", ChildrenAsJson(contacts));
}

void EpcraDataset::SetFromJson(GenericTreeElement& node)
{
    reportYear = node.O("reportYear").GetAsString(true);
    GenericTreeElement& facilityArray = node.O("facilities");
    for (int i = 0; i < facilityArray.GetArraySize(); ++i) {
        // Each element is read into a fresh local, so no value from the previous element carries
        // over; the local is destroyed at the end of the pass.
        EpcraFacility facility;
        facility.SetFromJson(facilityArray.GetArrayElement(i));
    }
    GenericTreeElement& contactArray = node.O("contacts");
    for (int i = 0; i < contactArray.GetArraySize(); ++i) {
        // The contacts are handled the same way as the facilities: a fresh local for each element,
        // destroyed after the read.
        EpcraContact contact;
        contact.SetFromJson(contactArray.GetArrayElement(i));
    }
}
