// ListingState.cpp
//
// The registration point of the application's listing state and the
// defaults that answer before the application has registered it.
#include "search/ListingState.h"

#include <atomic>
#include <map>

namespace {

class DefaultListingState : public ListingState {
public:
    std::vector<ListedRecord>& GetListedRecords(const std::string& module) override { return _lists[module]; }
    int GetModulePageSize(const std::string&) override { return 50; }
    void GetModuleHeadingSortField(const std::string&, GenericTreeElement&) override {}

private:
    std::map<std::string, std::vector<ListedRecord>> _lists;
};

// Registered while static objects are constructed, so the pointer is
// constant-initialised and atomic, as the application's services are.
std::atomic<ListingState*> gRegisteredListingState{nullptr};

}  // namespace

void SetListingState(ListingState* state)
{
    gRegisteredListingState.store(state);
}

ListingState& GetListingState()
{
    static DefaultListingState defaults;
    ListingState* registered = gRegisteredListingState.load();
    return registered != nullptr ? *registered : defaults;
}
