// SearchSqlFunctions.cpp
//
// The search's scalar SQL functions. The sort scores, the text folders and
// the membership test run once per row of a search or ORDER BY, so they
// work in thread-local buffers that keep their capacity from row to row and
// hand SQLite a copy of the result.
#include "search/SearchSqlFunctions.h"

#include <Poco/File.h>
#include <Poco/Path.h>

#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "records/DatabaseRecordHolder.h"
#include "records/EpcraAttachment.h"
#include "util/AmountCodes.h"
#include "util/ApplicationServices.h"
#include "util/DataFolderPaths.h"
#include "util/Dates.h"
#include "util/Log.h"
#include "util/NumberText.h"
#include "util/TextHelpers.h"

namespace SearchSqlFunctions {

namespace {

// Rank given to empty values, so that in an ascending sort they come after every real score.
constexpr double kSortLast = 1e100;

// A SQL NULL becomes an empty view. The length comes from sqlite3_value_bytes, read after
// sqlite3_value_text. The view points into SQLite's memory and is used only within the current
// call.
std::string_view TextArgument(sqlite3_value* value)
{
    const unsigned char* text = sqlite3_value_text(value);
    if (!text)
        return std::string_view();
    return std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_value_bytes(value)));
}

void ResultText(sqlite3_context* context, const std::string& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's thread_local buffer can be
    // overwritten on the next row.
    sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The letters and digits of the text, lower-cased, into out.
void SimplifyInto(std::string_view text, std::string& out)
{
    // The buffer is reused from row to row, so it must be cleared first.
    out.clear();
    for (char c : text)
        if (IsAsciiLetterOrDigit(c))
            out += AsciiToLower(c);
}

// The size of a linked-id set of the cache; 0 when it has none.
size_t LinkedCount(const LinkedIds* ids)
{
    return ids ? ids->SpellingCount() : 0;
}

// One SQL function: its SQL name, the argument count SQLite enforces at call time, and the C++
// entry point.
struct Registration {
    const char* name;
    int arguments;
    void (*function)(sqlite3_context*, int, sqlite3_value**);
};

// The argument count in each row must match the argv entries its function reads. For example,
// CountContactsForModuleRecord is registered with 2 and reads argv[1].
const Registration kFunctions[] = {
    {"ScoreCasNumberForSort", 1, ScoreCasNumberForSort},
    {"ScoreEhsForSort", 1, ScoreEhsForSort},
    {"ScoreBitFieldForSort", 1, ScoreBitFieldForSort},
    {"JoinMultipleFieldsForSearch", 4, JoinMultipleFieldsForSearch},
    {"RemoveDiacriticalMarks", 1, RemoveDiacriticalMarks},
    {"StringToLower", 1, StringToLower},
    {"ContainsWordStartingWith", 2, ContainsWordStartingWith},
    {"CompareCasNumbers", 2, CompareCasNumbers},
    {"CompareCasNumbersContains", 2, CompareCasNumbersContains},
    {"CompareDates", 4, CompareDates},
    {"GetAttachmentNotFoundBoolean", 1, GetAttachmentNotFoundBoolean},
    {"CountContactsForModuleRecord", 2, CountContactsForModuleRecord},
    {"CountModuleRecordsForContact", 2, CountModuleRecordsForContact},
    {"ConvertChemicalUnitsForSearch", 3, ConvertChemicalUnitsForSearch},
    {"IsInExistingFoundSet", 1, IsInExistingFoundSet},
};

}  // namespace

// Function-local static shared by every call. It holds views only, so each entry stays usable only
// while the string it views lives.
std::unordered_set<std::string_view>& RecordIdsInExistingFoundSet()
{
    static std::unordered_set<std::string_view> ids;
    return ids;
}

std::string RegisterAll(sqlite3* db)
{
    // Registration stops at the first failure. Functions registered before it stay on the
    // connection.
    for (const Registration& entry : kFunctions) {
        if (sqlite3_create_function(db, entry.name, entry.arguments, SQLITE_UTF8, nullptr, entry.function, nullptr,
                                    nullptr) != SQLITE_OK)
            return PrintError("InitializeSearch() failed in sqlite3_create_function(): " +
                              std::string(sqlite3_errmsg(db)));
    }
    return "ok";
}

// Only digits count, and dashes and spaces are skipped. For example, "50-00-0" reads the digits
// 5,0,0,0,0 and scores 50000. Any other character scores 0.0, which sorts first.
double ScoreCasNumber(const char* cas, size_t length)
{
    double score = 0.0;
    int digits = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = cas[i];
        if (c == '-' || c == ' ')
            continue;
        if (c < '0' || c > '9')
            return 0.0;
        score = score * 10 + (c - '0');
        ++digits;
    }
    // Empty text, or text made only of dashes and spaces, sorts last.
    if (digits == 0)
        return kSortLast;
    // More than ten digits scores the digit count instead of the number. For example, a 12-digit
    // text scores 12.0.
    return digits <= 10 ? score : static_cast<double>(digits);
}

double ScoreBitField(int value)
{
    // Only the low byte counts, read as signed. 1 or 257 score 0.0. 255 becomes -1 and sorts last.
    // Any other value scores 1.0.
    const signed char low = static_cast<signed char>(value & 0xFF);
    if (low == 1)
        return 0.0;
    return low == -1 ? kSortLast : 1.0;
}

double ScoreEhs(int value)
{
    // 1 sorts first, EMPTY_NUMERIC_VALUE sorts last, and every other value sits between them at
    // 1.0.
    if (value == 1)
        return 0.0;
    return value == EMPTY_NUMERIC_VALUE ? kSortLast : 1.0;
}

bool ContainsWordStartingWith(std::string_view text, std::string_view word)
{
    // After this check, text.size() - word.size() cannot wrap around, so the loop bound is valid.
    // An empty word matches at the start and returns true.
    if (word.size() > text.size())
        return false;
    if (text.compare(0, word.size(), word) == 0)
        return true;
    // A match counts only after a space, a tab or punctuation. For example, in "acetone, benzene",
    // "ben" matches at 9 after the space at 8. "sul" never matches inside "disulfide".
    for (size_t p = 1; p <= text.size() - word.size(); ++p) {
        const char before = text[p - 1];
        if ((before == ' ' || before == '\t' || IsPunctuationCharacter(before)) &&
            text.compare(p, word.size(), word) == 0)
            return true;
    }
    return false;
}

bool CompareDates(const std::string& field, const std::string& op, const std::string& stored, const std::string& value)
{
    std::string compared = stored;
    // importDateTime is compared as stored. Any other field is reduced to its date part and
    // normalised first.
    if (field != "importDateTime") {
        if (compared.find(' ') != std::string::npos) {
            // Trimming first means a leading space doesn't cut the date away. Cutting at the first
            // space then drops a time part.
            compared = CopyAndTrimString(compared);
            compared = compared.substr(0, compared.find(' '));
        }
        compared = NormalizeDateStringForStorage(compared);
        // A stored date that doesn't normalise to the storage format fails every operator.
        if (!IsDateInStorageFormat(compared, ""))
            return false;
    }
    // This is a plain string comparison, so value must already be in the storage format for the
    // order to follow the dates.
    const int order = compared.compare(value);
    if (op == "=")
        return order == 0;
    if (op == "<")
        return order < 0;
    if (op == "<=")
        return order <= 0;
    if (op == ">")
        return order > 0;
    if (op == ">=")
        return order >= 0;
    // An operator other than the five gives false.
    return false;
}

void ScoreCasNumberForSort(sqlite3_context* context, int, sqlite3_value** argv)
{
    const std::string_view cas = TextArgument(argv[0]);
    // A NULL argument gives an empty view of size 0, so the loop doesn't run and the score is
    // kSortLast.
    sqlite3_result_double(context, ScoreCasNumber(cas.data(), cas.size()));
}

void ScoreEhsForSort(sqlite3_context* context, int, sqlite3_value** argv)
{
    sqlite3_result_double(context, ScoreEhs(sqlite3_value_int(argv[0])));
}

void ScoreBitFieldForSort(sqlite3_context* context, int, sqlite3_value** argv)
{
    // A NULL argument reads as 0, which scores 1.0.
    sqlite3_result_double(context, ScoreBitField(sqlite3_value_int(argv[0])));
}

void JoinMultipleFieldsForSearch(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    thread_local std::string joined;
    joined.clear();
    for (int i = 0; i < argc; ++i) {
        const std::string_view part = TextArgument(argv[i]);
        // Arguments that are empty, blank or NULL are skipped. For example, ("x", " ", "y", "z")
        // gives "|x||y||z|", and if every argument is blank the result is empty text, not NULL.
        if (part.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        // Each field gets its own pair of bars, so the start and end of every field are marked in
        // the joined text.
        joined += '|';
        joined += part;
        joined += '|';
    }
    ResultText(context, joined);
}

void RemoveDiacriticalMarks(sqlite3_context* context, int, sqlite3_value** argv)
{
    thread_local std::string folded;
    folded.clear();
    const std::string_view text = TextArgument(argv[0]);
    AppendWithoutDiacriticalMarks(text.data(), text.size(), folded);
    ResultText(context, folded);
}

void StringToLower(sqlite3_context* context, int, sqlite3_value** argv)
{
    thread_local std::string lowered;
    const std::string_view text = TextArgument(argv[0]);
    // assign replaces the previous row's text, so no clear is needed. Each byte then goes through
    // AsciiToLower.
    lowered.assign(text.data(), text.size());
    for (char& c : lowered)
        c = AsciiToLower(c);
    ResultText(context, lowered);
}

void ContainsWordStartingWith(sqlite3_context* context, int, sqlite3_value** argv)
{
    sqlite3_result_int(context, ContainsWordStartingWith(TextArgument(argv[0]), TextArgument(argv[1])) ? 1 : 0);
}

void CompareCasNumbers(sqlite3_context* context, int, sqlite3_value** argv)
{
    thread_local std::string a, b;
    const std::string_view first = TextArgument(argv[0]);
    const std::string_view second = TextArgument(argv[1]);
    // The arguments are copied into strings because the helper takes std::string.
    a.assign(first.data(), first.size());
    b.assign(second.data(), second.size());
    sqlite3_result_int(context, StringsAreEqualIgnoringPunctuation(a, b, false) ? 1 : 0);
}

void CompareCasNumbersContains(sqlite3_context* context, int, sqlite3_value** argv)
{
    thread_local std::string a, b;
    // Both sides are reduced to lower-cased letters and digits. For example, "50-00-0" becomes
    // "50000", which contains "0000", so the result is 1. An empty second argument is always
    // contained.
    SimplifyInto(TextArgument(argv[0]), a);
    SimplifyInto(TextArgument(argv[1]), b);
    sqlite3_result_int(context, a.find(b) != std::string::npos ? 1 : 0);
}

void CompareDates(sqlite3_context* context, int, sqlite3_value** argv)
{
    thread_local std::string field, op, stored, value;
    const auto assign = [](std::string& out, std::string_view text) { out.assign(text.data(), text.size()); };
    assign(field, TextArgument(argv[0]));
    assign(op, TextArgument(argv[1]));
    assign(stored, TextArgument(argv[2]));
    assign(value, TextArgument(argv[3]));
    sqlite3_result_int(context, CompareDates(field, op, stored, value) ? 1 : 0);
}

void GetAttachmentNotFoundBoolean(sqlite3_context* context, int, sqlite3_value** argv)
{
    ListedRecord listed{std::string(TextArgument(argv[0]))};
    DatabaseRecordHolder holder;
    // A record that can't be read counts as missing, so the result is 1.
    if (holder.Read(gDB.db, "attachments", listed, false) != "ok" || !holder.GetRecord()) {
        sqlite3_result_int(context, 1);
        return;
    }
    const auto* attachment = static_cast<const EpcraAttachment*>(holder.GetRecord());
    const Poco::Path path(
        AttachmentFilePath(GetApplicationServices().DataFolderPath(), attachment->parentRecordId, attachment->fileName));
    bool exists = false;
    // An exception while checking the file also counts as missing.
    try {
        exists = Poco::File(path).exists();
    } catch (const std::exception&) {
        exists = false;
    }
    // 1 means not found, so the test is true for missing files.
    sqlite3_result_int(context, exists ? 0 : 1);
}

void CountContactsForModuleRecord(sqlite3_context* context, int, sqlite3_value** argv)
{
    thread_local std::string id;
    // Only argv[1] is read. The SQL function takes two arguments, and argv[0] is ignored.
    const std::string_view text = TextArgument(argv[1]);
    id.assign(text.data(), text.size());
    // A facility the cache has no linked set for counts 0.
    sqlite3_result_int64(context, static_cast<sqlite3_int64>(LinkedCount(Cache::GetContactsForFacility(gDB.db, id))));
}

void CountModuleRecordsForContact(sqlite3_context* context, int, sqlite3_value** argv)
{
    thread_local std::string id;
    const std::string_view text = TextArgument(argv[1]);
    id.assign(text.data(), text.size());
    sqlite3_result_int64(context, static_cast<sqlite3_int64>(LinkedCount(Cache::GetFacilitiesForContact(gDB.db, id))));
}

void ConvertChemicalUnitsForSearch(sqlite3_context* context, int, sqlite3_value** argv)
{
    thread_local std::string units, target;
    const double amount = sqlite3_value_double(argv[0]);
    const std::string_view from = TextArgument(argv[1]);
    const std::string_view to = TextArgument(argv[2]);
    units.assign(from.data(), from.size());
    target.assign(to.data(), to.size());
    // Units that can't be converted give NULL, so a SQL comparison against the result is not true
    // for that row.
    if (!ChemicalUnitsAreCompatible(units, target)) {
        sqlite3_result_null(context);
        return;
    }
    // For example, 10 with "pounds" and "kilograms" gives 10 × 0.45359237 = 4.5359237.
    sqlite3_result_double(context, ConvertChemicalUnits(amount, units, target));
}

void IsInExistingFoundSet(sqlite3_context* context, int, sqlite3_value** argv)
{
    // The lookup uses a view into the argument, so no string is built per row.
    sqlite3_result_int(context, RecordIdsInExistingFoundSet().count(TextArgument(argv[0])) ? 1 : 0);
}

}  // namespace SearchSqlFunctions
