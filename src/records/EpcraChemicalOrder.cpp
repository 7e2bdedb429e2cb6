// EpcraChemicalOrder.cpp
//
// Display order of a chemical's storage locations (description, type, amount
// to within 1, record id) and mixture components (name, CAS number, amount
// code as a number, record id), written into the mini-list order map.
#include "records/ChildRecordOrder.h"
#include "records/EpcraChemical.h"

using namespace ChildOrder;

namespace {

// The first non-zero key decides.
bool Before(std::initializer_list<int> results)
{
    for (int result : results)
        if (result != 0)
            return result < 0;
    return false;
}

}  // namespace

// The amount key does not order transitively, so the storage locations go
// through the insertion sort, which ends whatever the keys say.
void EpcraChemical::SortChildRecords(ChildRecordOrder& childOrder)
{
    SafeSort(storageLocations, [](const EpcraStorageLocation& a, const EpcraStorageLocation& b) {
        return Before({CompareText(a.locationDescription, b.locationDescription),
                       CompareText(a.storageType, b.storageType), CompareAmount(a.amount.amount, b.amount.amount),
                       CompareRecordId(a.recordId, b.recordId)});
    });
    WriteOrder(childOrder, "storageLocations", storageLocations);

    SafeSort(mixtureComponents, [](const EpcraMixtureComponent& a, const EpcraMixtureComponent& b) {
        return Before({CompareText(a.componentName, b.componentName), CompareText(a.casNumber, b.casNumber),
                       CompareCode(a.maxAmountCode, b.maxAmountCode), CompareRecordId(a.recordId, b.recordId)});
    });
    WriteOrder(childOrder, "mixtureComponents", mixtureComponents);
}
