// ApplicationState.cpp
//
// The registration point of the application's state and the defaults that
// answer before the application has registered it.
#include "util/ApplicationState.h"

#include "util/CountyData.h"
#include "util/GenericTreeElement.h"
#include "util/InterfaceRegistration.h"

namespace {

// The answers given before any registration: reporting year 2024, empty settings, no listed
// chemicals, codes or counties, and a revalidation note that is dropped.
class DefaultApplicationState : public ApplicationState {
public:
    int DataReportingYear() override { return 2024; }
    const GenericTreeElement& Settings() override { return _settings; }
    const std::map<std::string, bool>& ListedChemicals() override { return _listedChemicals; }
    // FlaggedCasNumbers and NaicsCodes share this one empty set.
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

InterfaceRegistration<ApplicationState> gRegisteredState;

}  // namespace

void SetApplicationState(ApplicationState* state)
{
    gRegisteredState.Register(state);
}

ApplicationState& GetApplicationState()
{
    // Made once on the first call and kept until the process ends, so the reference returned stays
    // valid even after a state is registered.
    static DefaultApplicationState defaults;
    return gRegisteredState.RegisteredOr(defaults);
}
