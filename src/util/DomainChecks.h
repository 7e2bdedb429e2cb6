// DomainChecks.h
//
// Tests of values with a fixed shape: CAS registry numbers (with their check
// digit), US state and territory codes and names, ZIP codes, phone numbers,
// e-mail addresses and yes/no words. Tests answer false rather than report
// errors.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// Always true on the platforms this server is built for; the county point
// file reader swaps bytes when it is false.
extern bool gMachineIsLittleEndian;

// The 56 two-letter codes (50 states, DC, five territories) and their names.
extern const std::map<std::string, std::string> stateNamesAndAbbreviations;

// The digits of the text (5 to 10 of them) pass the CAS check digit.
bool CasNumberChecksumIsCorrect(const std::string& text);

// Digits, hyphens and spaces only, and either the check digit passes or the
// text has the 2-7/2/1 hyphenated shape.
bool StringLooksLikeCasNumber(const std::string& text);

// The digits of the text with hyphens where a CAS number has them ("7732185"
// gives "7732-18-5").
std::string FixDashesInCasNumber(const std::string& text);

// One address, or a list separated by commas or semicolons where every piece
// is an address.
bool StringLooksLikeEmailAddress(const std::string& text);

// One of the 56 codes, ignoring ASCII case; territories only when allowed.
bool StringIsUSStateAbbreviation(const std::string& text, bool allowTerritories);

// True for exactly "AK", "CT", "MA", "ME", "NH", "RI", "VT" and "GA", the
// states whose chemicals carry the NEC state fields.
bool IsNecState(const std::string& state);
// Those states' codes, in a fixed order (the one in which chemical state
// fields counted together as "NEC" are read).
const std::vector<std::string>& NecStateCodes();

// One of the state names (ignoring ASCII case, not trimmed); stores the code
// into *code when found and code is not null.
bool StringIsUSStateName(const std::string& text, std::string* code);

// The name for the code (ignoring ASCII case), or an empty string.
std::string GetStateNameFromAbbreviation(const std::string& code);

// 12345, 12345-6789 or 12345- (a bare hyphen is tolerated).
bool StringLooksLikeUsZipcode(const std::string& text);

// No format is required of phone numbers: both always answer true.
bool StringLooksLikeUsPhoneNumber(const std::string& text);
bool StringLooksLikeInternationalPhoneNumber(const std::string& text);

// 1 for a yes word ("t", "true", "1", "yes", "y"), 0 for a no word ("f",
// "false", "0", "no", "n"), either in any ASCII case; -1 for anything else.
int YesNoWordAnswer(std::string_view text);
