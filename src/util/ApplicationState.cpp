// ApplicationState.cpp
//
// The registration point of the application's state and the defaults that
// answer before the application has registered it.
#include "util/ApplicationState.h"

#include "util/CountyData.h"
#include "util/GenericTreeElement.h"

#include <atomic>

namespace {

class DefaultApplicationState : public ApplicationState {
public:
    int DataReportingYear() override { return 2024; }
    const GenericTreeElement& Settings() override { return _settings; }
    const std::map<std::string, bool>& ListedChemicals() override { return _listedChemicals; }
    const std::set<std::string>& FlaggedCasNumbers() override { return _none; }
    const std::set<std::string>& NaicsCodes() override { return _none; }
    const CountyInfo& Counties() override { return _counties; }
    void NoteDatabaseNeedsRevalidation() override {}

private:
    GenericTreeElement _settings;
    std::map<std::string, bool> _listedChemicals;
    std::set<std::string> _none;
    CountyInfo _counties;
};

// Registered while static objects are constructed, so the pointer is
// constant-initialised and atomic, as the application's services are.
std::atomic<ApplicationState*> gRegisteredState{nullptr};

}  // namespace

void SetApplicationState(ApplicationState* state)
{
    gRegisteredState.store(state);
}

ApplicationState& GetApplicationState()
{
    static DefaultApplicationState defaults;
    ApplicationState* registered = gRegisteredState.load();
    return registered != nullptr ? *registered : defaults;
}
