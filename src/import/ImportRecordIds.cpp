// ImportRecordIds.cpp
//
// Record identifiers of an import file: refusing identifiers used twice,
// flagging identifiers of a non-standard form or unusable as a folder name,
// moving identifiers of earlier reporting years to the current one the same
// way for a record and every reference to it, and checking the report year.
#include <cstdlib>
#include <string>

#include "app/InvoraApplication.h"
#include "util/Escaping.h"
#include "util/Files.h"
#include "util/NumberText.h"
#include "util/RecordIdentifiers.h"
#include "util/TextCompare.h"
#include "util/TextHelpers.h"
#include "util/TextNames.h"

namespace {

constexpr int kMaxIntegerDigits = 19;
constexpr int kOldestMovedYear = 2000;
constexpr long long kOldestIdYear = 1900;
constexpr long long kNewestIdYear = 2100;
constexpr size_t kStandardIdMaxLength = 20;
constexpr size_t kIdMinLength = 8;

// An identifier inside a problem text, which the user interface shows as HTML.
std::string HtmlText(const std::string& text)
{
    std::string escaped = text;
    XmlEncodeString(escaped);
    return escaped;
}

bool IsContactLinkPrefix(const std::string& prefix)
{
    return prefix == "CK00" || prefix == "CKVR";
}

// The standard form: 8 to 20 characters, the mark of the prefix in the third
// and fourth characters, a year from 1900 to 2100 in the fifth to eighth.
bool HasStandardForm(const std::string& id, const std::string& prefix)
{
    if (id.size() < kIdMinLength || id.size() > kStandardIdMaxLength || prefix.size() != 4)
        return false;
    if (id.compare(2, 2, prefix, 2, 2) != 0)
        return false;
    // Only four digits can make a year from 1900 to 2100.
    long long value = 0;
    for (size_t i = 4; i < 8; ++i) {
        if (id[i] < '0' || id[i] > '9')
            return false;
        value = value * 10 + (id[i] - '0');
    }
    return value >= kOldestIdYear && value <= kNewestIdYear;
}

}  // namespace

void InvoraApplication::ClearImportUniqueIdSets()
{
    _importUniqueIds.clear();
    _importUpdatedIdToFileId.clear();
    _importFileIdToRegeneratedId.clear();
}

std::string InvoraApplication::AddImportUniqueId(const char* prefix, std::string& id, ImportProblemType& type)
{
    const std::string prefixText = prefix != nullptr ? prefix : "";
    // Identifiers name the folders of attachment files; one that cannot be a
    // single folder name could lead a copy out of its folder.
    if (!IsPlainPathComponent(id)) {
        type = kImportProblemInvalidRecordId;
        std::string shown;
        for (char c : id)
            shown += c == '\0' ? std::string("\\0") : std::string(1, c);
        return "record ID <b>" + HtmlText(shown) + "</b> contains characters that are not allowed in a record ID";
    }
    // Identifiers that differ only in ASCII case are one identifier, as the
    // database compares them: the second is a repeat.
    if (!_importUniqueIds.insert(id).second) {
        if (!IsContactLinkPrefix(prefixText)) {
            type = kImportProblemDuplicateRecordId;
            return "record ID <b>" + HtmlText(id) + "</b> was already used earlier in the file";
        }
        // A contact link is only a pair of references: a repeated identifier
        // gets a fresh one instead of failing the file.
        id = GenerateQuentaId(prefixText, GetDataReportingYear());
        _importUniqueIds.insert(id);
    }
    UpdateDataReportingYearInImportRecordId(id);
    if (!StringIsValidXmlId(id)) {
        type = kImportProblemNonStandardRecordId;
        return "record ID <b>" + HtmlText(id) + "</b> does not satisfy the requirements of a record ID";
    }
    if (HasStandardForm(id, prefixText))
        return "ok";
    type = kImportProblemNonStandardRecordId;
    return "The " + GetQuentaDisplayModuleForIdPrefix(prefixText) +
        " record ID was not in a format compatible with Quentabase (20 characters or fewer, starting with " +
        HtmlText(prefixText) + " followed by a 4-digit year): <b>" + HtmlText(id) + "</b>";
}

int InvoraApplication::ImportReportingYear()
{
    return _importRunReportingYear != 0 ? _importRunReportingYear : GetDataReportingYear();
}

ImportReportingYearScope::ImportReportingYearScope()
{
    gQVF._importRunReportingYear = gQVF.GetDataReportingYear();
}

ImportReportingYearScope::~ImportReportingYearScope()
{
    gQVF._importRunReportingYear = 0;
}

namespace {

// The year an identifier of an earlier reporting year moves to, 0 when it
// stays as it is: only the "xxVR" identifiers of 2000 up to the year before.
int MovedIdYear(const std::string& id, int reportingYear)
{
    if (id.size() < kIdMinLength || id.compare(2, 2, "VR") != 0)
        return 0;
    const int year = my_atoi(id.substr(4, 4).c_str());
    return year >= kOldestMovedYear && year < reportingYear ? reportingYear : 0;
}

}  // namespace

void InvoraApplication::UpdateDataReportingYearInImportRecordIdInternal(std::string& id)
{
    const int year = MovedIdYear(id, ImportReportingYear());
    if (year != 0)
        id.replace(4, 4, GetPaddedIntString(year, 4, '0'));
}

void InvoraApplication::UpdateDataReportingYearInImportRecordId(std::string& id)
{
    // Most identifiers stay as they are; only one that moves is copied.
    std::string moved;
    const bool moves = MovedIdYear(id, ImportReportingYear()) != 0;
    if (moves) {
        moved = id;
        UpdateDataReportingYearInImportRecordIdInternal(moved);
    }
    // One look-up registers a new moved identifier or finds its origin. Both
    // are keyed without regard to ASCII case, as the database compares
    // identifiers: a reference in another case finds its record's entry.
    const auto [origin, added] = _importUpdatedIdToFileId.try_emplace(moves ? moved : id, id);
    if (added || RecordIdsAreEqual(origin->second, id)) {
        if (moves)
            id = std::move(moved);
        return;
    }
    // Two identifiers of the file meet on one moved identifier: the first
    // keeps it, every later one gets a generated identifier of its module,
    // and references to it are translated to the same one.
    auto regenerated = _importFileIdToRegeneratedId.find(id);
    if (regenerated != _importFileIdToRegeneratedId.end()) {
        id = regenerated->second;
        return;
    }
    std::string fresh = GenerateQuentaId("xxVR", ImportReportingYear());
    if (id.size() >= 3)
        fresh.replace(0, 2, id, 0, 2);
    _importFileIdToRegeneratedId.emplace(id, fresh);
    id = fresh;
}

std::string InvoraApplication::SetImportReportYear(std::string year, std::string& yearOut, ImportProblemType& type)
{
    year = CopyAndTrimString(year);
    if (!IsIntegerString(year, true, false, kMaxIntegerDigits)) {
        type = kImportProblemReportYear;
        return "the <b>ReportYear</b> value is not a valid number";
    }
    yearOut = year;
    const long long value = std::strtoll(year.c_str(), nullptr, 10);
    const int reportingYear = GetDataReportingYear();
    if (value >= reportingYear - 2 && value <= reportingYear)
        return "ok";
    type = kImportProblemReportYear;
    return "the report year is <b>" + HtmlText(year) + "</b> but this program only allows years from " +
        std::to_string(reportingYear - 2) + " to " + std::to_string(reportingYear);
}
