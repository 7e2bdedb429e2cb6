// CountyNames.cpp
//
// The county name rules: the display name the menus show, the simplified key
// that matches names across case, accents, punctuation and county kind, and the
// correction of typed or imported names onto the names the data uses.
#include "util/CountyData.h"

#include "util/TextHelpers.h"

std::string CountyInfo::GetCountyDisplayName(const std::string& state, const std::string& fullName)
{
    if (StringEndsWith(fullName, "County")) {
        // These states also have an independent city of the same name, so the
        // county keeps its "County" to stay apart from the city.
        if (state == "VA" &&
            (StringStartsWith(fullName, "Fairfax") || StringStartsWith(fullName, "Franklin") ||
             StringStartsWith(fullName, "Richmond") || StringStartsWith(fullName, "Roanoke")))
            return fullName;
        if (state == "MD" && StringStartsWith(fullName, "Baltimore"))
            return fullName;
        if (state == "MO" && StringStartsWith(fullName, "St. Louis"))
            return fullName;
        return CopyAndTrimString(fullName.substr(0, fullName.size() - 6));
    }
    if (state == "LA" && StringEndsWith(fullName, "Parish"))
        return CopyAndTrimString(fullName.substr(0, fullName.size() - 6));
    if (state == "PR" && StringEndsWith(fullName, "Municipio"))
        return CopyAndTrimString(fullName.substr(0, fullName.size() - 9));
    return fullName;
}

std::string CountyInfo::GetSimplifiedCountyName(const std::string& state, const std::string& county)
{
    static const std::vector<std::string> knownSuffixes = {
        "census area", "city and borough", "borough",      "county",    "parish",
        "city",        "district",         "municipality", "municipio", "island",
    };
    std::string text = CopyStringToLower(CopyAndTrimString(RemoveDiacriticalMarks(county)));
    for (const std::string& suffix : knownSuffixes) {
        // Only the Virgin Islands name their county equivalents "Island".
        if (suffix == "island" && state != "VI")
            continue;
        if (StringEndsWith(text, suffix.c_str())) {
            text.erase(text.size() - suffix.size());
            break;
        }
    }
    std::string letters;
    for (char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            letters += c;
    }
    return letters;
}

std::string CountyInfo::CorrectCountyName(const std::string& state, const std::string& county) const
{
    std::string name = CopyAndTrimString(county);

    // Areas that were split with no single successor: no county to suggest.
    if (state == "AK" &&
        (StringContainsString(name, "Skagway-Hoonah-Angoon", false) ||
         StringContainsString(name, "Wrangell-Petersburg", false)))
        return "";
    if (name.empty() || StringsAreEqualCaseInsensitive(name, "Other"))
        return county;

    // City and county twins: the name alone cannot say which one is meant, so
    // the word "city" in it decides.
    static const std::vector<std::string> names = {"Fairfax", "Franklin",  "Richmond",
                                                   "Roanoke", "Baltimore", "St. Louis"};
    static const std::vector<std::string> states = {"VA", "VA", "VA", "VA", "MD", "MO"};
    for (size_t i = 0; i < names.size(); i++) {
        if (states[i] == state && StringContainsString(name, names[i], false))
            return names[i] + " " + (StringContainsString(name, "city", false) ? "City" : "County");
    }

    // Counties that were renamed.
    static const std::vector<std::string> renamedStates = {"AK", "AK", "SD", "VA", "MT"};
    static const std::vector<std::string> oldNames = {"Wade Hampton", "Prince of Wales-Outer Ketchikan", "Shannon",
                                                      "Clifton Forge", "Yellowstone National Park"};
    static const std::vector<std::string> newNames = {"Kusilvak", "Prince of Wales-Hyder", "Oglala Lakota", "Alleghany",
                                                      "Yellowstone"};
    for (size_t i = 0; i < renamedStates.size(); i++) {
        if (renamedStates[i] == state)
            ReplaceInString(&name, oldNames[i].c_str(), newNames[i].c_str(), -1, true);
    }

    auto simplified = simplifiedCountyNames.find(state);
    if (simplified == simplifiedCountyNames.end())
        return name;
    auto fullName = simplified->second.find(GetSimplifiedCountyName(state, name));
    if (fullName == simplified->second.end())
        return name;
    auto displayNames = countyDisplayNames.find(state);
    if (displayNames == countyDisplayNames.end())
        return name;
    auto displayName = displayNames->second.find(fullName->second);
    return displayName != displayNames->second.end() ? displayName->second : name;
}
