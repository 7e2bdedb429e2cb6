// LinkedIds.h
//
// The ids that the stored links of one record name: a contact's facilities,
// or a facility's contacts. A link names its record without regard to ASCII
// case, so the ids are a RecordIdSet, and whether a record is linked is one
// look-up, whatever case the link or the question spells the id in.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "util/TextCompare.h"

// The multi-edit summary's ChosenIds has the same shape (each id once, its
// other spellings apart) but is kept apart: these ids are owned and ordered
// as the id columns are, for the cache that keeps them and the callers that
// walk them in that order; ChosenIds hashes views into a set that outlives
// it, for one look-up per row of a whole table.
class LinkedIds {
public:
    // Adds the id one link names. Each id is held once, spelled as the
    // smallest byte for byte of the spellings the links give it, so the
    // set does not depend on the order the links were read in.
    void Add(const std::string& id);

    bool Contains(std::string_view id) const { return _ids.count(id) > 0; }
    bool empty() const { return _ids.empty(); }
    // Each id once, in the order of the id columns.
    RecordIdSet::const_iterator begin() const { return _ids.begin(); }
    RecordIdSet::const_iterator end() const { return _ids.end(); }
    // Each id once, in byte order: the order a report or map lists the
    // linked records in.
    std::vector<std::string> InByteOrder() const;

    // How many different spellings the links give, each counted once: what
    // the counts shown to the user and the orphan checks count. Links that
    // name "F-1" and "f-1" count two, as do twins (two records whose ids
    // differ only in case); two links that spell an id alike count one.
    size_t SpellingCount() const { return _ids.size() + _otherSpellings.size(); }
    // Calls visit(id) for each spelling SpellingCount counts, for the answers
    // that are given per spelling: the records a deletion names in its
    // reply, the emergency contacts a facility's rules count.
    template <class Visit>
    void ForEachSpelling(Visit visit) const
    {
        for (const std::string& id : _ids)
            visit(id);
        for (const std::string& spelling : _otherSpellings)
            visit(spelling);
    }

private:
    RecordIdSet _ids;
    // The links' other spellings of ids in _ids, compared exactly; usually none.
    std::set<std::string> _otherSpellings;
};
