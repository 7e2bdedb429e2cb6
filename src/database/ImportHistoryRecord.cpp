// ImportHistoryRecord.cpp
//
// The JSON form in which the history operations send an import history row.
#include "database/ImportHistoryRecord.h"

#include "util/GenericTreeElement.h"

void ImportHistoryRecord::GetAsJson(GenericTreeElement& node) const
{
    node = GenericTreeElement(GENERIC_TREE_OBJECT);
    node.SetObjectPropertyS("importDateTime", importDateTime);
    node.SetObjectPropertyS("fileName", fileName);
    node.SetObjectPropertyI("numFacilities", numFacilities);
}
