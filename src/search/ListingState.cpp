// ListingState.cpp
//
// The registration point of the application's listing state and the
// defaults that answer before the application has registered it.
#include "search/ListingState.h"

#include <map>

#include "util/GenericTreeElement.h"
#include "util/InterfaceRegistration.h"

namespace {

class DefaultListingState : public ListingState {
public:
    std::vector<ListedRecord>& GetListedRecords(const std::string& module) override { return _lists[module]; }
    int GetModulePageSize(const std::string&) override { return 50; }
    void GetModuleHeadingSortField(const std::string&, GenericTreeElement& out) override
    {
        out = GenericTreeElement(GENERIC_TREE_OBJECT);
        out.SetObjectPropertyS("field", "");
        out.SetObjectPropertyS("direction", "");
    }

private:
    std::map<std::string, std::vector<ListedRecord>> _lists;
};

InterfaceRegistration<ListingState> gRegisteredListingState;

}  // namespace

void SetListingState(ListingState* state)
{
    gRegisteredListingState.Register(state);
}

ListingState& GetListingState()
{
    static DefaultListingState defaults;
    return gRegisteredListingState.RegisteredOr(defaults);
}
