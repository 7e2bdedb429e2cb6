// DatabaseRecord.h
//
// Base class of every stored record and of the parts embedded in them: the
// virtual interface shared by all record classes, the field description from
// which the tables are created, and the binding of a record to its row.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "database/SqliteContainers.h"
#include "util/GenericTreeElement.h"
#include "util/NumberText.h"

class CsvExportFiles;
class ExportFiles;
class DatabaseRecordsHolder;

// The depth of the export file's open elements: the number of tabs before
// each line the record classes write (the application object's
// exportIndentLevel refers to it).
extern int gExportIndentLevel;

// An unanswered yes/no value; stored as SQL NULL, as the unset number
// EMPTY_NUMERIC_VALUE is.
constexpr int BOOLEAN_NO_VALUE = -1;

using ChildRecordOrder = std::map<std::string, std::vector<std::string>>;

class DatabaseRecord {
public:
    enum FieldType : int {
        kFieldNotFound = -1,
        kFieldText = 0,
        kFieldNumeric = 1,
        kFieldBoolean = 2,
        kFieldDate = 3,
    };

    // Kind and level of a validation finding: the low byte holds the
    // warnings, the second byte the errors (any bit of 0xFF00 is an error).
    using ValidationFlags = uint32_t;
    enum ValidationFlagValue : uint32_t {
        MISSING_VALUE_WARNING = 1,
        MALFORMED_VALUE_WARNING = 2,
        INVALID_VALUE_WARNING = 4,
        ORPHAN_CONTACT_WARNING = 8,
        MISSING_VALUE_ERROR = 256,
        MALFORMED_VALUE_ERROR = 512,
        INVALID_VALUE_ERROR = 1024,
    };

    // One validation finding; specialType is 0 or a ValidationSpecialProblemType.
    struct ValidationProblem {
        ValidationProblem() = default;
        ValidationProblem(const std::string& moduleName, const std::string& field)
            : module(moduleName), fieldName(field)
        {}
        // A JSON object of the members; the two custom texts only when
        // customText is not empty.
        void GetAsJson(GenericTreeElement& out) const;
        std::string module;
        int moduleItemIndex = 0;
        std::string moduleItemName;
        std::string submodule;
        int submoduleItemIndex = 0;
        std::string submoduleItemName;
        std::string fieldName;
        std::string customText;
        std::string customDetailsText;
        ValidationFlags flags = 0;
        uint32_t specialType = 0;
    };

    DatabaseRecord() = default;
    DatabaseRecord(const DatabaseRecord&) = default;
    DatabaseRecord& operator=(const DatabaseRecord&) = default;
    DatabaseRecord(DatabaseRecord&&) = default;
    DatabaseRecord& operator=(DatabaseRecord&&) = default;
    virtual ~DatabaseRecord() = default;

    // ---- virtual operations, in slot order --------------------------------
    virtual void GetAsJson(GenericTreeElement& node) = 0;
    virtual void SetFromJson(GenericTreeElement& node) = 0;
    // A new, empty record of the receiver's class, owned by the caller.
    virtual DatabaseRecord* Generate() = 0;
    virtual void WriteCsvHeader(CsvExportFiles&) {}
    virtual void WriteToCsvFile(CsvExportFiles&) {}
    virtual std::string GetRecordId() const { return ""; }
    virtual void SetRecordId(const std::string&) {}
    virtual std::string GetParentRecordId() const { return ""; }
    virtual void SetParentRecordId(const std::string&) {}
    virtual std::string GetName() const { return ""; }
    virtual std::string GetLastModifiedDate() const { return ""; }
    virtual std::string GetTableName() const { return ""; }
    virtual bool IsEmpty() const { return false; }
    // The class's columns after "importDateTime", each "name TEXT" or
    // "name NUM", built once and kept for the life of the process.
    virtual const std::vector<std::string>& GetFieldNames() const;
    virtual bool IsBooleanField(const std::string& field) const { return false; }
    virtual bool IsDateField(const std::string& field) const { return false; }
    // Read and bind exactly the columns of GetFieldNames, in order, from
    // columnIndex on, through the column functions below.
    virtual void ExtractFromDatabaseColumns(SqliteStmtContainer&) {}
    virtual bool BindToDatabaseColumns(SqliteStmtContainer&) { return true; }
    virtual std::string ReadChildRecords(sqlite3* db) { return "ok"; }
    virtual void SortChildRecords(ChildRecordOrder& childOrder) {}
    virtual bool IsValidatedRecord() const { return false; }
    virtual std::string UpdateValidationFlags(sqlite3* db, std::vector<ValidationProblem>& problems,
                                              ChildRecordOrder& childOrder, const char* state, bool flag)
    {
        return "ok";
    }
    virtual void Validate(sqlite3* db, std::vector<ValidationProblem>& problems, ChildRecordOrder& childOrder,
                          const char* state, bool flag1, bool flag2)
    {}
    virtual std::string GetStateAbbreviation(sqlite3* db) { return ""; }

    // ---- keys --------------------------------------------------------------
    void ClearKeys();

    // ---- field description (matched through the module registry) ---------
    static FieldType GetFieldType(const std::string& module, const std::string& field);
    static bool IsNumericType(FieldType type) { return type == kFieldNumeric; }
    static bool IsIntegerField(const std::string& module, const std::string& field, const std::string& state);
    // The column name of a "name TYPE" entry of GetFieldNames.
    static std::string ColumnNameOfField(const std::string& entry);

    // ---- database binding (a null db means gDB's main connection) ---------
    std::string ReadFromDatabase(sqlite3* db, bool extract);
    std::string ReadManyFromDatabase(sqlite3* db, std::vector<std::unique_ptr<DatabaseRecord>>& out);
    std::string ReadManyFromDatabase(sqlite3* db, DatabaseRecordsHolder& out);
    // The rows of this table, in the record's database, whose parentRecordId
    // is one of parentIds (the storage locations of all chemicals of one
    // facility), in row order within each run of identifiers (ChunksOf); the
    // identifiers are bound.
    std::string ReadManyOfParents(sqlite3* db, const std::vector<std::string>& parentIds,
                                  std::vector<std::unique_ptr<DatabaseRecord>>& out);
    std::string ExtractFromDatabaseStatement(sqlite3* db, SqliteStmtContainer& stmt);
    std::string AddToDatabase(sqlite3* db);
    std::string UpdateOrAddToDatabase(sqlite3* db);

    // Column functions: each uses columnIndex (a column counted from 0 when
    // reading, a parameter counted from 1 when binding) and advances it. The
    // reading ones are for ExtractFromDatabaseColumns, called while
    // ExtractFromDatabaseStatement holds the connection. The text ones
    // give SQLite's own copy of the value, valid only until the statement
    // is stepped again: assigned to a member, it is copied into the
    // member's buffer, so a record read again keeps the buffers it has.
    std::string_view ExtractStringColumn(sqlite3_stmt* stmt);  // NULL reads as "?"
    // For the classes whose text columns read NULL as the empty text.
    std::string_view ExtractStringColumnNullAsEmpty(sqlite3_stmt* stmt);
    int ExtractIntegerColumn(sqlite3_stmt* stmt, int emptyValue);
    // A column's value as ExtractIntegerColumn reads it: NULL and a negative
    // number other than emptyValue (logged) read as emptyValue. For readers
    // of a few columns that must agree with the records.
    static int IntegerAsRead(sqlite3_value* value, int emptyValue);
    double ExtractDoubleColumn(sqlite3_stmt* stmt);
    // SQLite reads a bound value in place: it must not change until the
    // statement has been stepped (the records bind their own members). A
    // temporary is copied.
    void BindTextValue(SqliteStmtContainer& stmt, const std::string& value);
    void BindTextValue(SqliteStmtContainer& stmt, std::string&& value);
    void BindIntegerValue(SqliteStmtContainer& stmt, int value, int emptyValue);
    void BindDoubleValue(SqliteStmtContainer& stmt, double value);

    // ---- XML export lines (ExportXmlLines.cpp) ------------------------------
    // One line each: an opening tag, a closing tag or a whole leaf element,
    // indented by gExportIndentLevel tabs; nothing is written unless the
    // export's fileType is "xml", but openers and closers always keep the
    // depth balanced. Values of the converting forms are made UTF-8 and
    // escaped (in place where the value is a non-const reference).
    static void AddExportXmlTaggedLineOpenerP(ExportFiles& files, const char* tag, const char* name1,
                                              const char* value1, const char* name2, const char* value2);
    static void AddExportXmlTaggedLineOpener(ExportFiles& files, const std::string& tag);
    static void AddExportXmlTaggedLineOpener(ExportFiles& files, const std::string& tag, const std::string& name,
                                             const std::string& value);
    static void AddExportXmlTaggedLineOpener(ExportFiles& files, const std::string& tag, const std::string& name1,
                                             const std::string& value1, const std::string& name2,
                                             const std::string& value2);
    static void AddExportXmlTaggedLineCloser(ExportFiles& files, const std::string& tag);
    static void AddExportXmlTaggedLine(ExportFiles& files, const std::string& tag, std::string& value);
    static void AddExportXmlTaggedLine(ExportFiles& files, const std::string& tag, const std::string& name,
                                       const std::string& attribute, std::string& value);
    static void AddExportXmlTaggedLineCopy(ExportFiles& files, const std::string& tag, const std::string& value);
    static void AddExportXmlTaggedLineCopy(ExportFiles& files, const std::string& tag, const std::string& name,
                                           const std::string& attribute, const std::string& value);
    static void AddExportXmlTaggedLineNC(ExportFiles& files, const std::string& tag, const std::string& value);
    // An attribute value as written: made UTF-8 when convert is set, then
    // escaped for a double-quoted attribute ("&", "<" and the double quote).
    static std::string EscapeXmlAttributeValue(std::string value, bool convert);

    // ---- export value forms (ExportValueForms.cpp) --------------------------
    static std::string GetCsvBooleanString(int8_t value);
    static std::string GetCsvTwoStateBooleanString(int8_t value);
    static std::string GetCsvIntegerString(int value);
    static std::string GetCsvDoubleString(double value, bool twoDecimals);
    static std::string GetCsvDateString(const std::string& date);
    // ---- value forms of the PDF report (DatabaseRecordPdfForms.cpp) -------
    // Empty for EMPTY_NUMERIC_VALUE, else decimal with thousands commas.
    static std::string GetPdfIntegerString(int value);
    // Empty for EMPTY_NUMERIC_VALUE; whole values as integers when asked,
    // two decimals when asked, else up to 14 significant digits; with commas.
    static std::string GetPdfDoubleString(double value, bool twoDecimals, bool wholeAsInteger);
    // "Yes" for 1, "No" for 0, "Unknown" for 2, else empty.
    static std::string GetPdfNumericYesNoString(double value);
    // A storage-form date as month/day/year with the digits as stored; any
    // other text unchanged.
    static std::string GetPdfSignatureDateString(const std::string& date);

    // The registry of the twelve stored record classes' prototypes, in
    // table-creation order (filled in ModuleRegistry.cpp).
    static std::vector<DatabaseRecord*>& AllModuleClasses();

    std::string keyField1;
    std::string keyValue1;
    std::string keyField2;
    std::string keyValue2;
    int64_t rowid = -1;
    std::string importDateTime;
    std::string databaseName;
    int32_t columnIndex = 0;
};

// The JSON array of a record's child records, each written by its own GetAsJson.
template <typename Child>
GenericTreeElement ChildrenAsJson(std::vector<Child>& children)
{
    GenericTreeElement array(GENERIC_TREE_ARRAY);
    array.ReserveArrayElements(children.size());
    for (Child& child : children) {
        GenericTreeElement element;
        child.GetAsJson(element);
        array.PushArrayElement(std::move(element));
    }
    return array;
}
