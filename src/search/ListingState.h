// ListingState.h
//
// The found sets and list settings that searches and list pages read and
// fill, kept by the application object and reached without knowing it. The
// application registers its implementation when it is created.
#pragma once

#include <string>
#include <vector>

#include "records/ListedRecord.h"

class GenericTreeElement;

class ListingState {
public:
    virtual ~ListingState() = default;

    // The found set of "facilities", "contacts" or "chemicals"; any other
    // module gets an empty list.
    virtual std::vector<ListedRecord>& GetListedRecords(const std::string& module) = 0;
    // The module's page size from the settings.
    virtual int GetModulePageSize(const std::string& module) = 0;
    // The module's sort heading from the settings: an object holding the
    // texts "field" and "direction", both always there.
    virtual void GetModuleHeadingSortField(const std::string& module, GenericTreeElement& out) = 0;
};

// Registers the application's listing state; it is not owned and must live
// until the process ends. Null brings back the defaults.
void SetListingState(ListingState* state);

// The registered listing state; before any registration (a test of one
// layer), defaults holding their own found sets, 50 records a page and no
// sort heading (an empty field and direction).
ListingState& GetListingState();
