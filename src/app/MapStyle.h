// MapStyle.h
//
// The street map's style: downloaded from the configuration's
// "street-style-url", edited by its optional search-and-replace pair, kept in
// the data folder as "base-map-esri-streets.json" for offline starts, and
// handed to the user interface as "street-tiles-style-json".
#pragma once

#include <string>

class GenericTreeElement;

// With an array of exactly two texts, the first non-empty one, replaces every
// occurrence of it in the style by the second; anything else changes nothing.
void ApplyMapStyleSubstitution(std::string& style, const GenericTreeElement& substitution);

// Sets "street-tiles-style-json" in config from a fresh download or, failing
// that, from the stored copy; leaves it unset when neither exists. Always "ok".
std::string DownloadOrReadMapStyle(GenericTreeElement& config, const std::string& dataFolder);
