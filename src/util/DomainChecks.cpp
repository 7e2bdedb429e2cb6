// DomainChecks.cpp
//
// CAS numbers, US states, ZIP codes, phones, e-mail addresses and yes/no
// words. The state table keeps the names exactly as stored reports and
// imports have always spelled them ("West Virgina" included), because stored
// values match them.
#include "util/DomainChecks.h"

#include "util/NumberText.h"
#include "util/TextCompare.h"
#include "util/TextHelpers.h"

#include <algorithm>
#include <set>
#include <vector>

bool gMachineIsLittleEndian = true;

// The map is keyed by upper-case code, and the lookups below upper-case their input before
// searching. The name lookup builds its reverse map from these entries.
const std::map<std::string, std::string> stateNamesAndAbbreviations = {
    {"AK", "Alaska"},
    {"AL", "Alabama"},
    {"AR", "Arkansas"},
    {"AS", "American Samoa"},
    {"AZ", "Arizona"},
    {"CA", "California"},
    {"CO", "Colorado"},
    {"CT", "Connecticut"},
    {"DC", "District of Columbia"},
    {"DE", "Delaware"},
    {"FL", "Florida"},
    {"GA", "Georgia"},
    {"GU", "Guam"},
    {"HI", "Hawaii"},
    {"IA", "Iowa"},
    {"ID", "Idaho"},
    {"IL", "Illinois"},
    {"IN", "Indiana"},
    {"KS", "Kansas"},
    {"KY", "Kentucky"},
    {"LA", "Louisiana"},
    {"MA", "Massachusetts"},
    {"MD", "Maryland"},
    {"ME", "Maine"},
    {"MI", "Michigan"},
    {"MN", "Minnesota"},
    {"MO", "Missouri"},
    {"MP", "Northern Mariana Islands"},
    {"MS", "Mississippi"},
    {"MT", "Montana"},
    {"NC", "North Carolina"},
    {"ND", "North Dakota"},
    {"NE", "Nebraska"},
    {"NH", "New Hampshire"},
    {"NJ", "New Jersey"},
    {"NM", "New Mexico"},
    {"NV", "Nevada"},
    {"NY", "New York"},
    {"OH", "Ohio"},
    {"OK", "Oklahoma"},
    {"OR", "Oregon"},
    {"PA", "Pennsylvania"},
    {"PR", "Puerto Rico"},
    {"RI", "Rhode Island"},
    {"SC", "South Carolina"},
    {"SD", "South Dakota"},
    {"TN", "Tennessee"},
    {"TX", "Texas"},
    {"UT", "Utah"},
    {"VA", "Virginia"},
    {"VI", "Virgin Islands"},
    {"VT", "Vermont"},
    {"WA", "Washington"},
    {"WI", "Wisconsin"},
    {"WV", "West Virgina"},
    {"WY", "Wyoming"},
};

namespace {

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsPrintableAsciiNonSpace(char c)
{
    // Only bytes 0x21 to 0x7E pass, so a space, a control character or any byte of a UTF-8
    // sequence makes an address fail.
    return c >= 0x21 && c <= 0x7E;
}

std::string DigitsOf(const std::string& text)
{
    std::string digits;
    for (char c : text) {
        if (IsAsciiDigit(c))
            digits += c;
    }
    return digits;
}

bool HasDigit(const std::string& text)
{
    for (char c : text) {
        if (IsAsciiDigit(c))
            return true;
    }
    return false;
}

bool IsSingleEmailAddress(const std::string& text)
{
    if (StringCount(text, "@") != 1)
        return false;
    size_t at = text.find('@');
    if (at == 0 || at + 1 == text.size())
        return false;
    for (char c : text) {
        if (!IsPrintableAsciiNonSpace(c))
            return false;
    }
    std::string domain = text.substr(at + 1);
    size_t lastDot = domain.rfind('.');
    if (lastDot == std::string::npos || lastDot == 0)
        return false;
    return domain.size() - lastDot - 1 >= 2;
}

}  // namespace

bool CasNumberChecksumIsCorrect(const std::string& text)
{
    std::string digits = DigitsOf(text);
    if (digits.size() < 5 || digits.size() > 10)
        return false;
    // The last digit is the check digit, and the others are weighted 1, 2, 3 and so on from the
    // right. For "7732-18-5": 8*1 + 1*2 + 2*3 + 3*4 + 7*5 + 7*6 = 105, and 105 mod 10 = 5 matches.
    int checkDigit = digits.back() - '0';
    int sum = 0;
    int weight = 1;
    // The loop starts at the digit before the check digit. A size of at least 5 keeps size() - 1
    // from wrapping.
    for (size_t i = digits.size() - 1; i-- > 0; ++weight)
        sum += (digits[i] - '0') * weight;
    return sum % 10 == checkDigit;
}

bool StringLooksLikeCasNumber(const std::string& text)
{
    for (char c : text) {
        // Spaces pass here and are then ignored when the digits are extracted, so "7732 18 5" is
        // accepted by its check digit.
        if (!IsAsciiDigit(c) && c != '-' && c != ' ')
            return false;
    }
    if (CasNumberChecksumIsCorrect(text))
        return true;
    std::vector<std::string> parts;
    StringSplit(text, parts, "-");
    // For example, "1234-56-7" has a wrong check digit but the 2-7/2/1 shape, so it still counts.
    if (parts.size() != 3)
        return false;
    // A wrong check digit in the right shape still looks like a CAS number:
    // validation reports the check digit on its own.
    return parts[0].size() >= 2 && parts[0].size() <= 7 && HasDigit(parts[0]) &&
        IsIntegerString(parts[0], false, false, -1) && parts[1].size() == 2 &&
        IsIntegerString(parts[1], false, false, -1) && parts[2].size() == 1 &&
        IsIntegerString(parts[2], false, false, -1);
}

std::string FixDashesInCasNumber(const std::string& text)
{
    std::string result;
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        if (!IsAsciiDigit(*it))
            continue;
        // Walking from the right, a hyphen goes in before the check digit and before the two
        // middle digits: "7732185" builds "5", "8-5", "18-5", "2-18-5" and finally "7732-18-5".
        // Hyphens already in the text are dropped and placed again.
        if (result.size() == 1 || result.size() == 4)
            result.insert(result.begin(), '-');
        result.insert(result.begin(), *it);
    }
    return result;
}

bool StringLooksLikeEmailAddress(const std::string& text)
{
    const char* separator = nullptr;
    if (text.find(',') != std::string::npos)
        separator = ",";
    else if (text.find(';') != std::string::npos)
        separator = ";";
    if (!separator)
        return IsSingleEmailAddress(text);
    std::vector<std::string> pieces;
    StringSplit(text, pieces, separator);
    for (const auto& piece : pieces) {
        // Each piece is trimmed, so spaces after the separators are allowed.
        if (!StringLooksLikeEmailAddress(CopyAndTrimString(piece)))
            return false;
    }
    return true;
}

const std::vector<std::string>& NecStateCodes()
{
    // This is a function-local static, built on the first call (thread-safe since C++11) and
    // returned by reference, so every caller shares one vector.
    static const std::vector<std::string> kNecStates = {"AK", "CT", "MA", "ME", "NH", "RI", "VT", "GA"};
    return kNecStates;
}

bool IsNecState(const std::string& state)
{
    // The comparison is exact, so unlike the abbreviation test, "ga" is not recognised.
    for (const std::string& nec : NecStateCodes())
        if (state == nec)
            return true;
    return false;
}

bool StringIsUSStateAbbreviation(const std::string& text, bool allowTerritories)
{
    static const std::set<std::string> territories = {"AS", "GU", "MP", "PR", "VI"};
    // The text is upper-cased first, so "ny" matches. DC is not in the territory set and is
    // accepted either way, while "pr" needs allowTerritories.
    std::string code = CopyStringToUpper(text);
    if (stateNamesAndAbbreviations.count(code) == 0)
        return false;
    return allowTerritories || territories.count(code) == 0;
}

bool StringIsUSStateName(const std::string& text, std::string* code)
{
    // The map is built once from the table, with lower-cased names as keys, so lookups ignore
    // ASCII case. "washington" alone maps to WA, and the four listed spellings with "dc" map to
    // DC.
    static const std::map<std::string, std::string> codesByLowerName = [] {
        std::map<std::string, std::string> names;
        for (const auto& entry : stateNamesAndAbbreviations)
            names[CopyStringToLower(entry.second)] = entry.first;
        for (const char* dc : {"washington dc", "washington d.c.", "washington, dc", "washington, d.c."})
            names[dc] = "DC";
        return names;
    }();
    auto found = codesByLowerName.find(CopyStringToLower(text));
    if (found == codesByLowerName.end())
        return false;
    if (code)
        *code = found->second;
    return true;
}

std::string GetStateNameFromAbbreviation(const std::string& code)
{
    auto found = stateNamesAndAbbreviations.find(CopyStringToUpper(code));
    // An unknown code, including the empty string, gives an empty name.
    return found == stateNamesAndAbbreviations.end() ? "" : found->second;
}

bool StringLooksLikeUsZipcode(const std::string& text)
{
    size_t hyphen = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '-') {
            // A second hyphen fails at once.
            if (hyphen != std::string::npos)
                return false;
            hyphen = i;
        } else if (!IsAsciiDigit(text[i])) {
            return false;
        }
    }
    if (hyphen == std::string::npos)
        return text.size() == 5;
    size_t after = text.size() - hyphen - 1;
    // The hyphen must follow exactly five digits and be followed by none or four, so "12345-678"
    // and "1234-56789" fail.
    return hyphen == 5 && (after == 0 || after == 4);
}

bool StringLooksLikeUsPhoneNumber(const std::string&)
{
    return true;
}

bool StringLooksLikeInternationalPhoneNumber(const std::string&)
{
    return true;
}

int YesNoWordAnswer(std::string_view text)
{
    static const struct {
        std::string_view word;
        int answer;
    } kWords[] = {
        {"t", 1}, {"true", 1}, {"1", 1}, {"yes", 1}, {"y", 1}, {"f", 0}, {"false", 0}, {"0", 0}, {"no", 0}, {"n", 0},
    };
    // The words are lower case: compared without a lowered copy, as this runs
    // for every yes/no value of an imported file.
    for (const auto& w : kWords) {
        // The size check comes first so that std::equal stays within text, and only the input is
        // lowered. There is no trimming: "YES" gives 1, but "yes " gives -1.
        if (text.size() == w.word.size() &&
            std::equal(w.word.begin(), w.word.end(), text.begin(), [](char c, char t) { return c == AsciiToLower(t); }))
            return w.answer;
    }
    return -1;
}
