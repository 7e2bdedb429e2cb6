// EpcraAmount.cpp
//
// JSON of a storage location's amount. The number is sent as held, so an
// unset amount reaches the page as -1000000 rather than as null.
#include "records/EpcraAmount.h"

#include "util/GenericTreeElement.h"

void EpcraAmount::GetAsJson(GenericTreeElement& node)
{
    node = GenericTreeElement(GENERIC_TREE_OBJECT);
    node.SetObjectPropertyS("unit", unit);
    node.SetObjectPropertyD("amount", amount);
}

void EpcraAmount::SetFromJson(GenericTreeElement& node)
{
    unit = node.O("unit").GetAsString(true);
    amount = node.O("amount").GetAsDouble();
}
