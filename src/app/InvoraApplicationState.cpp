// InvoraApplicationState.cpp
//
// The lower layers' view of the application object: each answer comes from
// gQVF, which the lower layers do not include.
#include "app/InvoraApplicationState.h"

#include "app/InvoraApplication.h"
#include "search/ListingState.h"
#include "util/ApplicationState.h"

namespace {

class InvoraApplicationState : public ApplicationState {
public:
    int DataReportingYear() override { return gQVF.GetDataReportingYear(); }
    const GenericTreeElement& Settings() override { return gQVF._settingsRecord.jsonTree; }
    const std::map<std::string, bool>& ListedChemicals() override { return gQVF._listOfListsChemicals; }
    const std::set<std::string>& FlaggedCasNumbers() override { return gQVF._listOfListsFlaggedCasNumbers; }
    const std::set<std::string>& NaicsCodes() override { return gQVF._naicsCodeSet; }
    const CountyInfo& Counties() override { return gQVF._countyInfo; }
    void NoteDatabaseNeedsRevalidation() override
    {
        gQVF._settingsRecord.jsonTree.SetObjectPropertyB("databaseNeedsRevalidation", true);
        // A new request for revalidation lets list pages try again after a failed pass.
        gQVF._deferredRevalidationFailed = false;
        gQVF._settingsRecord.Changed();
        gQVF.SaveSettings();
    }
};

class InvoraListingState : public ListingState {
public:
    std::vector<ListedRecord>& GetListedRecords(const std::string& module) override
    {
        return gQVF.GetListedRecords(module);
    }
    int GetModulePageSize(const std::string& module) override { return gQVF.GetModulePageSize(module); }
    void GetModuleHeadingSortField(const std::string& module, GenericTreeElement& out) override
    {
        gQVF.GetModuleHeadingSortField(module, out);
    }
};

}  // namespace

void RegisterInvoraApplicationState()
{
    static InvoraApplicationState state;
    static InvoraListingState listing;
    SetApplicationState(&state);
    SetListingState(&listing);
}
