// ImportRecognitionGroups.cpp
//
// The file-name groups that tell the files of a CSV/MER file set apart: ours,
// which the import reads, and those of the other data manager, whose file sets
// are recognised only to be refused with a message that says why.
#include "import/ImportRecognition.h"

#include "app/InvoraApplication.h"
#include "util/TextCompare.h"

const std::vector<std::vector<std::string>> merCsvPrefixes = {
    {"Tier2ChemicalsInInventory", "Tier2ChemicalInventory"},
    {"Tier2ChemInvLocations", "Tier2StorageLocations"},
    {"Tier2ChemInvMixtures", "Tier2MixtureComponents"},
    {"Tier2Contacts"},
    {"Tier2ContactsLink"},
    {"Tier2Facilities"},
    {"Tier2FacilityIDs"},
    {"Tier2Phone", "Tier2Phones"},
    {"Tier2SitePlanLink", "Tier2Attachments"},
};

const std::vector<std::vector<std::string>> merCsvPrefixesQuenta = {
    {"Attachments", "SitePlanLink"},
    {"ChemicalInventory", "ChemicalsInInventory"},
    {"ContactLinks", "ContactsLink"},
    {"Contacts"},
    {"Facilities"},
    {"FacilityIDs"},
    {"IncidentMaterials"},
    {"Incidents"},
    {"MapData"},
    {"MixtureComponents", "ChemInvMixtures"},
    {"Phone", "Phones"},
    {"ResourceItems", "ResourceEquipt"},
    {"Resources"},
    {"RouteIntersections"},
    {"Routes"},
    {"ScreeningsAndScenarios", "ScreeningAndScenarios"},
    {"SpecialLocations"},
    {"StorageLocations", "ChemInvLocations"},
};

int FindImportFileGroup(const std::vector<std::vector<std::string>>& groups, const std::string& baseName)
{
    for (size_t i = 0; i < groups.size(); ++i)
        if (VectorContainsString(groups[i], baseName, false))
            return static_cast<int>(i);
    return -1;
}

ImportFileName SplitImportFileName(const std::string& fileName)
{
    const size_t point = fileName.rfind('.');
    if (point == std::string::npos)
        return {fileName, ""};
    return {fileName.substr(0, point), fileName.substr(point + 1)};
}

bool InvoraApplication::IsAQuentaImportFile(const std::string& path)
{
    // The last component is cut by hand: the names of archive entries come
    // here too, and POCO would read a leading "~" as the home folder.
    const size_t slash = path.rfind('/');
    const ImportFileName name = SplitImportFileName(slash == std::string::npos ? path : path.substr(slash + 1));
    const std::string extension = CopyStringToLower(name.extension);
    return (extension == "mer" || extension == "csv") &&
        FindImportFileGroup(merCsvPrefixesQuenta, CopyStringToLower(name.baseName)) >= 0;
}
