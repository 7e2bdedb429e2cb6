// EpcraComponentPercentage.cpp
//
// JSON of a mixture component's share. The number is sent as held, so an
// unset percentage reaches the page as -1000000 rather than as null.
#include "records/EpcraComponentPercentage.h"

#include "util/GenericTreeElement.h"

void EpcraComponentPercentage::GetAsJson(GenericTreeElement& node)
{
    node = GenericTreeElement(GENERIC_TREE_OBJECT);
    node.SetObjectPropertyS("weightOrVolume", weightOrVolume);
    node.SetObjectPropertyD("componentPercentage", componentPercentage);
}

void EpcraComponentPercentage::SetFromJson(GenericTreeElement& node)
{
    weightOrVolume = node.O("weightOrVolume").GetAsString(true);
    componentPercentage = node.O("componentPercentage").GetAsDouble();
}
