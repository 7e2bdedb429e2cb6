// EpcraLatLong.cpp
//
// JSON and the completeness and range tests of a coordinate pair.
#include "records/EpcraLatLong.h"

#include "util/GenericTreeElement.h"

void EpcraLatLong::GetAsJson(GenericTreeElement& node)
{
    node = GenericTreeElement(GENERIC_TREE_OBJECT);
    node.SetObjectPropertyD("latitude", latitude);
    node.SetObjectPropertyD("longitude", longitude);
}

void EpcraLatLong::SetFromJson(GenericTreeElement& node)
{
    latitude = node.O("latitude").GetAsDouble();
    longitude = node.O("longitude").GetAsDouble();
}

bool EpcraLatLong::IsEmpty() const
{
    return latitude == EMPTY_NUMERIC_VALUE && longitude == EMPTY_NUMERIC_VALUE;
}

bool EpcraLatLong::IsComplete() const
{
    return latitude != EMPTY_NUMERIC_VALUE && longitude != EMPTY_NUMERIC_VALUE;
}

bool EpcraLatLong::IsValid() const
{
    // Written so that a NaN fails every comparison and so the test.
    return latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180;
}
