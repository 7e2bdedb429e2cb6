// ChildRecordOrder.cpp
//
// Display order of child records: the comparison keys, and the sorts of a
// facility's identifiers, attachments and chemicals, of a contact's phones
// and of a facility's contacts for its report.
#include "records/ChildRecordOrder.h"

#include <algorithm>

#include "records/EpcraContact.h"
#include "records/EpcraFacility.h"
#include "util/NumberText.h"
#include "util/TextHelpers.h"

namespace ChildOrder {

// Folds strcmpnocase's result to -1, 0 or 1 for the text keys below.
int CompareText(const std::string& a, const std::string& b)
{
    return strcmpnocase(a.c_str(), b.c_str(), true);
}

int CompareCode(const std::string& a, const std::string& b)
{
    // Compares the integers that my_atoi reads, so the order is numeric: 9 against 10 gives -1,
    // where text order would put "10" first.
    const int first = my_atoi(a.c_str());
    const int second = my_atoi(b.c_str());
    return first < second ? -1 : (first > second ? 1 : 0);
}

int CompareAmount(double a, double b)
{
    // Worked: 5.4 and 4.6 differ by 0.8 and tie; 5.6 and 4.6 differ by exactly 1.0, and the first
    // comes after.
    const double difference = a - b;
    if (difference >= 1)
        return 1;
    if (difference <= -1)
        return -1;
    return 0;
}

int CompareRecordId(const std::string& a, const std::string& b)
{
    // string::compare may return any negative or positive value; it is folded to -1, 0 or 1 like
    // the other keys, so "ab" against "abc" gives -1.
    const int result = a.compare(b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

}  // namespace ChildOrder

using namespace ChildOrder;

namespace {

// The first non-zero key decides.
template <typename... Results>
bool Before(Results... results)
{
    // The keys are function arguments, so all of them are computed before the loop, which looks
    // only at the first non-zero one. When every key is zero the result is false, so a record
    // never sorts before itself, as std::sort requires.
    for (int result : {results...})
        if (result != 0)
            return result < 0;
    return false;
}

void MoveFirstOfTypeToFront(std::vector<EpcraFacilityId>& ids, const char* type)
{
    // The type is matched exactly, case included, unlike the case-blind CompareText used by the
    // sort.
    auto found = std::find_if(ids.begin(), ids.end(), [&](const EpcraFacilityId& id) { return id.type == type; });
    // std::rotate moves the one found element to the front and shifts the elements before it back
    // by one, keeping their order: [A, B, NAICS, C] becomes [NAICS, A, B, C]. Any later entries of
    // the same type stay where the sort put them.
    if (found != ids.end())
        std::rotate(ids.begin(), found, found + 1);
}

}  // namespace

void EpcraContact::SortChildRecords(ChildRecordOrder& childOrder)
{
    // Phones go by type, then by number; the record id decides between phones that are otherwise
    // equal.
    std::sort(phones.begin(), phones.end(), [](const EpcraPhone& a, const EpcraPhone& b) {
        return Before(CompareText(a.phoneType, b.phoneType), CompareText(a.phoneNumber, b.phoneNumber),
                      CompareRecordId(a.recordId, b.recordId));
    });
    WriteOrder(childOrder, "phones", phones);
}

void EpcraFacility::SortChildRecords(ChildRecordOrder& childOrder)
{
    // Every comparator here uses text, code and record-id keys and never CompareAmount, so
    // std::sort is used rather than SafeSort.
    std::sort(facilityIds.begin(), facilityIds.end(), [](const EpcraFacilityId& a, const EpcraFacilityId& b) {
        return Before(CompareText(a.type, b.type), CompareText(a.id, b.id), CompareText(a.description, b.description),
                      CompareRecordId(a.recordId, b.recordId));
    });
    // NAICS first, then Dun & Bradstreet before it: D&B leads, NAICS follows.
    MoveFirstOfTypeToFront(facilityIds, "NAICS");
    MoveFirstOfTypeToFront(facilityIds, "Dun & Bradstreet");
    // The order is written after both moves, so the two leading identifiers are first in what the
    // user interface receives.
    WriteOrder(childOrder, "facilityIds", facilityIds);

    std::sort(attachments.begin(), attachments.end(), [](const EpcraAttachment& a, const EpcraAttachment& b) {
        return Before(CompareText(a.fileName, b.fileName), CompareRecordId(a.recordId, b.recordId));
    });
    WriteOrder(childOrder, "attachments", attachments);

    std::sort(chemicals.begin(), chemicals.end(), [](const EpcraChemical& a, const EpcraChemical& b) {
        // Chemicals with the same name and CAS number are ordered by the leading number of
        // maxAmountCode, not by its text.
        return Before(CompareText(a.chemName, b.chemName), CompareText(a.casNumber, b.casNumber),
                      CompareCode(a.maxAmountCode, b.maxAmountCode), CompareRecordId(a.recordId, b.recordId));
    });
    WriteOrder(childOrder, "chemicals", chemicals);
}

void EpcraFacility::SortContactRecords(std::vector<EpcraContact>& contacts)
{
    // Sorts the caller's vector in place and, unlike SortChildRecords, writes nothing to an order
    // map.
    std::sort(contacts.begin(), contacts.end(), [](const EpcraContact& a, const EpcraContact& b) {
        return Before(CompareText(a.lastName, b.lastName), CompareText(a.firstName, b.firstName),
                      CompareText(a.title, b.title), CompareRecordId(a.recordId, b.recordId));
    });
}
