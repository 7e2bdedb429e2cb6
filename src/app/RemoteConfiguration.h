// RemoteConfiguration.h
//
// The configuration document: its built-in defaults, fetching it from the
// configuration server (or the "fake_config_json_download.json" control file)
// into "config.json" of the data folder, reading the stored copy over the
// defaults, and the rule that decides whether the announcement is shown.
#pragma once

#include <string>
#include <vector>

class GenericTreeElement;

constexpr char kProgramVersion[] = "2024.0.0";
constexpr int kProgramYear = 2024;

// Sets every default key of the configuration (the object must exist).
void SetDefaultConfiguration(GenericTreeElement& config);

// The program version, the platform letter "m", then as much of the GUID as
// fills 32 characters.
std::string GetInstallationToken(const std::string& installationGuid);
// "Invora/<version>", "uuid/<token>", "platform/darwin".
std::vector<std::string> GetConfigurationUserAgentParts(const std::string& installationGuid);

// True when the text parses as a JSON object.
bool IsJsonObjectText(const std::string& text);

// Replaces "config.json" in the data folder by the control file's bytes when
// that file exists, else by the configuration server's reply. Only a text
// that parses as a JSON object is stored, so a bad reply can never stop a
// later start; otherwise the stored copy stays as it was.
void FetchConfiguration(const std::string& dataFolder, const std::string& installationGuid);

// Reads "config.json" over the defaults already in config: each top-level
// key of a stored JSON object replaces the default of that key, so a key the
// stored copy lacks keeps its default. A stored copy that is not a JSON
// object is logged and ignored.
void ReadStoredConfiguration(const std::string& dataFolder, GenericTreeElement& config);

// Whether the announcement stays: with a "program-version", only when it is
// newer than this program and not the version the user dismissed.
bool AnnouncementStays(const GenericTreeElement& config, const std::string& dismissedVersion);
// Empties the announcement's "title" and "html".
void EmptyAnnouncement(GenericTreeElement& config);
