// LinkedIds.cpp
//
// The ids one record's links name, each once, with the links' other
// spellings of them kept apart for the answers that count spellings.
#include "database/LinkedIds.h"

#include <algorithm>

void LinkedIds::Add(const std::string& id)
{
    const auto [held, added] = _ids.insert(id);
    if (added || *held == id)
        return;
    if (*held < id) {
        _otherSpellings.insert(id);
        return;
    }
    // A smaller spelling takes the held one's place; every spelling already
    // set apart is larger than the held one, so none of them is this one.
    auto larger = _ids.extract(held);
    _otherSpellings.insert(std::move(larger.value()));
    _ids.insert(id);
}

std::vector<std::string> LinkedIds::InByteOrder() const
{
    std::vector<std::string> ids(_ids.begin(), _ids.end());
    std::sort(ids.begin(), ids.end());
    return ids;
}
