// ImportCsvValues.cpp
//
// Turning one text value of a CSV or MER row into a typed field. A value that
// cannot be used is filed as an import problem under the kind's module name
// and leaves the field empty or unchanged; nothing here stops a file.
#include "import/ImportCsvReader.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "app/InvoraApplication.h"
#include "import/ImportProblemCategory.h"
#include "records/EpcraChemical.h"
#include "util/AmountCodes.h"
#include "util/ChunkedFile.h"
#include "util/Dates.h"
#include "util/DomainChecks.h"
#include "util/Log.h"
#include "util/NumberText.h"
#include "util/RecordIdentifiers.h"
#include "util/TextHelpers.h"

namespace {

// Every byte of the value as it arrived is data, but a message quotes at most
// this much of it so that one huge cell cannot fill the log.
constexpr size_t kQuotedValueBytes = 200;

std::string Quoted(const std::string& value)
{
    return Utf8Prefix(value, kQuotedValueBytes);
}

// Drops one trailing character from the set, then trims; true when dropped.
bool DropTrailingLetter(std::string& text, const char* letters)
{
    if (text.empty() || std::string(letters).find(text.back()) == std::string::npos)
        return false;
    text.pop_back();
    text = CopyAndTrimString(text);
    return true;
}

// "38.5 S" is -38.5: the hemisphere letter of the southern or western half
// turns into a minus sign.
void ApplyHemisphereLetters(std::string& text, const char* positive, const char* negative)
{
    DropTrailingLetter(text, positive);
    if (DropTrailingLetter(text, negative) && !StringStartsWith(text, "-"))
        text = "-" + text;
}

// A mixture component's percentage may be written "40%". The record field's
// name and the column label of the CSV and MER files both mark that value.
bool IsPercentageField(const std::string& fieldName)
{
    return fieldName == "componentPercentagePercentage" || fieldName == "Percentage";
}

}  // namespace

std::string CsvTrueFalseProblem(const std::string& fieldName, const std::string& value)
{
    return "<b>" + fieldName + " is not a valid true/false value: " + Quoted(value) + "</b>";
}

std::string CsvPrintError(const CsvImportState& run, const std::string& message, const std::string& moduleName,
                          int lineNumber, ImportProblemType type)
{
    std::string suffix = ", " + moduleName;
    if (lineNumber > 0)
        suffix += ", line " + std::to_string(lineNumber);
    std::string plain = message;
    ReplaceInString(&plain, "<b>", "");
    ReplaceInString(&plain, "</b>", "");
    gQVF.LogImportProblem(type, message + suffix, plain + suffix, run.outputFile);
    if (type != kImportProblemLogOnly) {
        ImportProblem problem;
        problem.text = moduleName + ": " + message;
        problem.lineNumber = lineNumber;
        problem.columnNumber = 0;
        gQVF.AddImportProblem(type, problem);
    }
    return message;
}

void AddCsvUniqueId(const CsvImportState& run, const std::string& moduleName, const char* prefix, std::string& id,
                    int lineNumber)
{
    ImportProblemType type = kImportProblemNonStandardRecordId;
    const std::string status = gQVF.AddImportUniqueId(prefix, id, type);
    if (status != "ok")
        CsvPrintError(run, status, moduleName, lineNumber, type);
}

std::string ReadCsvRecordId(const CsvImportState& run, const std::string& moduleName, const char* prefix,
                            std::string value, int lineNumber)
{
    if (CopyAndTrimString(value).empty())
        return GenerateQuentaId(prefix, gQVF.GetDataReportingYear());
    AddCsvUniqueId(run, moduleName, prefix, value, lineNumber);
    return value;
}

std::string ReadCsvReferenceId(std::string value)
{
    gQVF.UpdateDataReportingYearInImportRecordId(value);
    return value;
}

void SetCsvIntegerValue(const CsvImportState& run, int32_t& out, std::string& value, const std::string& moduleName,
                        const std::string& fieldName, int lineNumber)
{
    if (value.empty()) {
        out = EMPTY_NUMERIC_VALUE;
        return;
    }
    std::string text = CleanIntegerString(value, true);
    if (IsPercentageField(fieldName) && StringEndsWith(text, "%"))
        text.pop_back();
    if (IsIntegerString(text, false, true, 19)) {
        // Nineteen digits pass the text test but not an int: such a value is
        // reported and left unset rather than stored wrapped around.
        errno = 0;
        const long long number = std::strtoll(text.c_str(), nullptr, 10);
        if (errno != ERANGE && number <= INT_MAX) {
            out = static_cast<int32_t>(number);
            return;
        }
    }
    out = EMPTY_NUMERIC_VALUE;
    if (text.empty() || text == kEmptyNumericText || text == "-1")
        return;
    CsvPrintError(run, "<b>" + fieldName + " not a valid number: " + Quoted(value) + "</b>", moduleName, lineNumber,
                  kImportProblemNumberFormat);
}

void SetCsvDoubleValue(const CsvImportState& run, double& out, std::string& value, const std::string& moduleName,
                       const std::string& fieldName, int lineNumber)
{
    std::string text = CleanDecimalString(value, true);
    if (IsPercentageField(fieldName) && StringEndsWith(text, "%")) {
        text.pop_back();
        text = CopyAndTrimString(text);
    }
    if (fieldName == "Latitude")
        ApplyHemisphereLetters(text, "nN", "sS");
    if (fieldName == "Longitude")
        ApplyHemisphereLetters(text, "eE", "wW");
    if (text.empty()) {
        out = EMPTY_NUMERIC_VALUE;
        return;
    }
    if (IsDecimalString(text, true)) {
        // An exponent past the range of a double reads as infinity, which no
        // amount or coordinate can be: reported like any other bad number.
        const double number = std::atof(text.c_str());
        if (std::isfinite(number)) {
            out = number;
            return;
        }
    }
    out = EMPTY_NUMERIC_VALUE;
    CsvPrintError(run, "<b>" + fieldName + " is not a valid number: " + Quoted(value) + "</b>", moduleName, lineNumber,
                  kImportProblemNumberFormat);
}

void SetCsvDateValue(const CsvImportState& run, std::string& out, const std::string& value,
                     const std::string& moduleName, const std::string& fieldName, int lineNumber)
{
    if (value == "--" || value == "//") {
        out.clear();
        return;
    }
    if (!value.empty() && !IsDateInStorageFormat(value, "/-") && !IsDateInDisplayFormat(value, "/-") &&
        !IsDateInFlexibleFormat(value, "/-")) {
        out.clear();
        CsvPrintError(run, "<b>" + fieldName + " does not have a valid date format: " + Quoted(value) + "</b>",
                      moduleName, lineNumber, kImportProblemDateFormat);
        return;
    }
    out = NormalizeDateStringForStorage(value);
}

void SetCsvLastModified(const CsvImportState& run, std::string& out, const std::string& value,
                        const std::string& moduleName, int lineNumber)
{
    SetCsvDateValue(run, out, value, moduleName, "LastModified", lineNumber);
    if (out.empty())
        out = GetCurrentDateStringForStorage();
}

namespace {

constexpr int kNotYesNo = -2;

// The single answer of a value: 1 for a yes, 0 for a no, -1 for an empty
// value and kNotYesNo for anything else (a list of answers among it): the
// answers IsCsvBooleanString accepts and GetCsvBooleanValue gives for them.
int CsvYesNoAnswer(const std::string& value)
{
    if (value.empty())
        return -1;
    const int answer = YesNoWordAnswer(value);
    return answer == -1 ? kNotYesNo : answer;
}

// The answer of a yes/no column, kNotYesNo after filing the problem. The
// names become texts only for a problem, not for each of the many values.
int ReadCsvYesNo(const CsvImportState& run, const std::string& value, std::string_view moduleName,
                 std::string_view fieldName, int lineNumber)
{
    const int answer = CsvYesNoAnswer(value);
    if (answer == kNotYesNo)
        CsvPrintError(run, CsvTrueFalseProblem(std::string(fieldName), value), std::string(moduleName), lineNumber,
                      kImportProblemBooleanForm);
    return answer;
}

}  // namespace

bool IsCsvBooleanString(const std::string& value)
{
    return CsvYesNoAnswer(value) != kNotYesNo;
}

int GetCsvBooleanValue(const std::string& value)
{
    const std::string answer = InvoraApplication::ImportAutoCorrectYesNoValue(value);
    if (answer == "Yes")
        return 1;
    if (answer == "No")
        return 0;
    return -1;
}

void SetCsvTwoStateBoolean(const CsvImportState& run, int8_t& out, const std::string& value,
                           const std::string& moduleName, const std::string& fieldName, int lineNumber)
{
    const int answer = ReadCsvYesNo(run, value, moduleName, fieldName, lineNumber);
    if (answer != kNotYesNo)
        out = answer == 1 ? 1 : 0;
}

void SetCsvTwoStateBoolean(const CsvImportState& run, bool& out, const std::string& value,
                           const std::string& moduleName, const std::string& fieldName, int lineNumber)
{
    const int answer = ReadCsvYesNo(run, value, moduleName, fieldName, lineNumber);
    if (answer != kNotYesNo)
        out = answer == 1;
}

void SetCsvFacilityPropertyThreeStateBoolean(const CsvImportState& run, int8_t& out, const std::string& value,
                                             const std::string& fieldName, int lineNumber)
{
    const int answer = ReadCsvYesNo(run, value, "Facilities", fieldName, lineNumber);
    if (answer == 0 || answer == 1)
        out = static_cast<int8_t>(answer);
}

void SetCsvChemicalHazardBoolean(const CsvImportState& run, EpcraChemical& chemical, const std::string& value,
                                 const char* columnName, int hazardIndex, int lineNumber)
{
    const int answer = ReadCsvYesNo(run, value, "Chemicals", columnName, lineNumber);
    if (answer != kNotYesNo)
        chemical.SetHazard(hazardIndex, answer == 1);
}

void SetCsvAmountCode(const CsvImportState& run, std::string& field, std::string& value, const std::string& moduleName,
                      const std::string& fieldName, int lineNumber)
{
    value = InvoraApplication::ImportAutoCorrectAmountCode(value);
    if (!IsValidAmountCodeString(value, true)) {
        if (!value.empty())
            CsvPrintError(run, "<b>" + fieldName + " is not a valid amount code: " + Quoted(value) + "</b>", moduleName,
                          lineNumber, kImportProblemUnrecognizedConstant);
        value.clear();
    }
    field = value;
}
