// ChildRecordOrder.h
//
// The keys by which child records are shown in their parent's mini lists,
// and the writing of the resulting record-id order into the order map sent
// to the user interface as "miniListRecordIdOrder".
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "records/DatabaseRecord.h"

namespace ChildOrder {

// Text key: ASCII case ignored, an empty text after every other; -1, 0, 1.
int CompareText(const std::string& a, const std::string& b);
// Range code key: the leading whole numbers (0 when none) compared.
int CompareCode(const std::string& a, const std::string& b);
// Amount key: equal when the two differ by less than 1.
int CompareAmount(double a, double b);
// Final key: byte-wise, a proper prefix first; record ids are unique.
int CompareRecordId(const std::string& a, const std::string& b);

// Sorts in place with a plain insertion sort. Unlike std::sort it stays
// within the vector and ends even when the keys are not transitive (the
// amount key: 0, 0.6 and 1.2 tie as neighbours but not as the outer pair).
template <typename Record, typename Less>
void SafeSort(std::vector<Record>& records, Less less)
{
    for (size_t i = 1; i < records.size(); ++i) {
        size_t j = i;
        while (j > 0 && less(records[j], records[j - 1])) {
            std::swap(records[j], records[j - 1]);
            --j;
        }
    }
}

// Replaces the map's list under `module` by the children's record ids.
template <typename Record>
void WriteOrder(ChildRecordOrder& childOrder, const std::string& module, const std::vector<Record>& children)
{
    std::vector<std::string>& ids = childOrder[module];
    ids.clear();
    for (const Record& child : children)
        ids.push_back(child.recordId);
}

}  // namespace ChildOrder
