// ImportNaicsCodeMap.h
//
// The rows of the NAICS 2017 to 2022 code map: each NAICS 2017 code that the
// 2022 edition retired in favour of one single code, with the old code's
// title and the new code's title. The rows are generated (see the .cpp).
#pragma once

#include <vector>

struct NaicsCodeMapRow {
    const char* oldCode;
    const char* oldTitle;
    const char* newCode;
    const char* newTitle;
};

// The 132 rows, sorted by old code.
const std::vector<NaicsCodeMapRow>& GetNaicsCodeMapRows();
