// ServiceUrls.h
//
// Where the configuration server and the outside map and geocoding services
// are. This build names no host of its own: each base URL comes from the
// environment and is empty when unset, which sends start-up down the offline
// path at once.
#pragma once

#include <string>

// INVORA_CONFIG_SERVER_URL + "/api/invora/2024/config.json"; empty when unset.
std::string GetConfigurationUrl();
// INVORA_MAP_SERVICE_URL, without a trailing "/"; empty when unset.
std::string GetMapServiceBaseUrl();
// INVORA_GEOCODE_SERVICE_URL, without a trailing "/"; empty when unset.
std::string GetGeocodeServiceBaseUrl();
