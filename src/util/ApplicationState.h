// ApplicationState.h
//
// What the lower layers read of the application object's state, reached
// without knowing it: the data reporting year, the user's settings, the
// reference data read at start-up (listed chemicals, NAICS codes, counties),
// and the note that the whole database needs revalidating. The application
// registers its implementation when it is created.
#pragma once

#include <map>
#include <set>
#include <string>

class CountyInfo;
class GenericTreeElement;

class ApplicationState {
public:
    virtual ~ApplicationState() = default;

    // "dataReportingYear" of the settings.
    virtual int DataReportingYear() = 0;
    // The user's settings document.
    virtual const GenericTreeElement& Settings() = 0;
    // The listed chemicals by GetSimplifiedCasPlusChemicalName key, true for
    // the extremely hazardous ones.
    virtual const std::map<std::string, bool>& ListedChemicals() = 0;
    // The simplified CAS numbers of the extremely hazardous listed chemicals.
    virtual const std::set<std::string>& FlaggedCasNumbers() = 0;
    // The current NAICS codes.
    virtual const std::set<std::string>& NaicsCodes() = 0;
    virtual const CountyInfo& Counties() = 0;
    // Sets and stores the settings' "databaseNeedsRevalidation".
    virtual void NoteDatabaseNeedsRevalidation() = 0;
};

// Registers the application's state; it is not owned and must live until
// the process ends. Null brings back the defaults.
void SetApplicationState(ApplicationState* state);

// The registered state; before any registration (a test of one layer),
// defaults with the year 2024, empty settings and no reference data.
ApplicationState& GetApplicationState();
