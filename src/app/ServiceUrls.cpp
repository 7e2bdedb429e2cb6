// ServiceUrls.cpp
//
// The base URLs of the outside services, read from the environment.
#include "app/ServiceUrls.h"

#include <Poco/Environment.h>

namespace {

std::string BaseUrlFromEnvironment(const char* name)
{
    // An unset variable gives "". Every trailing "/" is stripped, so "h//" becomes "h" and the
    // paths appended later, which start with "/", are not doubled.
    std::string url = Poco::Environment::get(name, "");
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

}  // namespace

std::string GetConfigurationUrl()
{
    const std::string base = BaseUrlFromEnvironment("INVORA_CONFIG_SERVER_URL");
    // An empty base stays empty, which keeps start-up on the offline path.
    return base.empty() ? base : base + "/api/invora/2024/config.json";
}

std::string GetMapServiceBaseUrl()
{
    return BaseUrlFromEnvironment("INVORA_MAP_SERVICE_URL");
}

std::string GetGeocodeServiceBaseUrl()
{
    return BaseUrlFromEnvironment("INVORA_GEOCODE_SERVICE_URL");
}
