// Schema.cpp
//
// The tables of a new database file, one per registered record class with
// the columns of its field list, and the record-id, display and drop-down
// indexes, and the contact-link indexes an older file is given when it is
// opened without them; the record-id indexes can also be built later over a
// filled file. Text columns compare without regard to ASCII case.
#include <algorithm>
#include <string>
#include <vector>

#include <Poco/String.h>

#include "database/DatabaseManager.h"
#include "database/Schema.h"
#include "database/Transactions.h"
#include "records/DatabaseRecord.h"
#include "util/Log.h"
#include "util/TextCompare.h"

namespace {

// One index: its name, its table and a column list pasted as written into CREATE INDEX.
struct IndexDefinition {
    const char* name;
    const char* table;
    const char* columns;
};

// Made by CreateTables only for options at or above DisplayIndexes. DisplayIndexStartsWithColumn
// reads the first column of each entry here, so the order of columns inside an entry matters.
const IndexDefinition kDisplayIndexes[] = {
    {"facilities_display_index", "Facilities",
     "facilityName, streetAddressCity, county, streetAddressStreet, streetAddressState, "
     "streetAddressZipcode"},
    {"contacts_display_index", "Contacts", "lastName, firstName, title, contactTypes"},
    {"chemicals_display_index", "Chemicals", "chemName, casNumber"},
    {"attachments_display_index", "Attachments", "fileName"},
    {"mixture_components_display_index", "MixtureComponents", "componentName, casNumber"},
    {"storage_locations_display_index", "StorageLocations", "locationDescription"},
    {"phones_display_index", "Phones", "phoneNumber, phoneType"},
    {"facilities_street_address_state_index", "Facilities", "streetAddressState"},
    {"facilities_mailing_address_state_index", "Facilities", "mailingAddressState"},
    {"facilities_mailing_address_country_index", "Facilities", "mailingAddressCountry"},
    {"facilities_county_index", "Facilities", "county"},
    {"facility_ids_type_index", "FacilityIds", "type"},
    {"contacts_mailing_address_state_index", "Contacts", "mailingAddressState"},
    {"contacts_mailing_address_country_index", "Contacts", "mailingAddressCountry"},
    {"phones_phone_type_index", "Phones", "phoneType"},
    {"storage_locations_amount_units_index", "StorageLocations", "amountUnits"},
    {"storage_locations_storage_type_index", "StorageLocations", "storageType"},
    {"storage_locations_pressure_index", "StorageLocations", "pressure"},
    {"storage_locations_temperature_index", "StorageLocations", "temperature"},
    {"mixture_components_weight_or_volume_index", "MixtureComponents", "componentPercentageWeightOrVolume"},
    {"state_field_facilities_text_01_index", "StateFieldsFacilities", "text01"},
    {"state_field_facilities_text_02_index", "StateFieldsFacilities", "text02"},
    {"state_field_facilities_text_04_index", "StateFieldsFacilities", "text04"},
    {"state_field_facilities_text_06_index", "StateFieldsFacilities", "text06"},
    {"state_field_chemicals_text_02_index", "StateFieldsChemicals", "text02"},
    {"state_field_chemicals_text_04_index", "StateFieldsChemicals", "text04"},
};

// Made by CreateTables only for ContactLinkIndexes, and by EnsureContactLinkIndexes, with IF NOT
// EXISTS, on a file that is opened.
const IndexDefinition kContactLinkIndexes[] = {
    {"contact_links_linkid_index", "ContactLinks", "linkId"},
    {"contact_links_contactrecordid_index", "ContactLinks", "contactRecordId"},
    {"contact_links_facilityrecordid_index", "ContactLinks", "facilityRecordId"},
};

// {"x_index", "T", "a, b"} with ifNotExists gives "CREATE INDEX IF NOT EXISTS x_index ON T ( a, b
// )".
std::string CreateIndexStatement(const IndexDefinition& index, bool ifNotExists)
{
    return std::string("CREATE INDEX ") + (ifNotExists ? "IF NOT EXISTS " : "") + index.name + " ON " + index.table +
        " ( " + index.columns + " )";
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    // The size test comes first, so a text shorter than the suffix is false rather than an offset
    // below zero.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The identifier indexes of a table: on recordId and on parentRecordId,
// for the columns the table has.
std::vector<std::string> RecordIdIndexStatements(const DatabaseRecord& prototype)
{
    const std::string table = prototype.GetTableName();
    // The lower-cased name is used only in index names: Facilities gives
    // facilities_record_id_index.
    const std::string lower = Poco::toLower(table);
    const auto& fields = prototype.GetFieldNames();
    // Field entries match whole, declared type included, so a recordId declared other than
    // "recordId TEXT" gets no index.
    auto has = [&](const char* entry) { return std::find(fields.begin(), fields.end(), entry) != fields.end(); };
    std::vector<std::string> statements;
    if (has("recordId TEXT"))
        statements.push_back("CREATE INDEX " + lower + "_record_id_index ON " + table + " ( recordId )");
    if (has("parentRecordId TEXT"))
        statements.push_back("CREATE INDEX " + lower + "_parent_record_id_index ON " + table + " ( parentRecordId )");
    return statements;
}

}  // namespace

// Plain CREATE INDEX, so on a file that already has these indexes the first statement fails. The
// first failure returns its status without reaching Commit.
std::string DatabaseManager::CreateRecordIdIndexes(sqlite3* connection)
{
    sqlite3* c = Connection(connection);
    DatabaseTransactionObject transaction(c, "CreateRecordIdIndexes()");
    if (transaction.result != "ok")
        return "CreateRecordIdIndexes() could not begin transaction: " + transaction.result;
    for (DatabaseRecord* prototype : DatabaseRecord::AllModuleClasses()) {
        for (const std::string& sql : RecordIdIndexStatements(*prototype)) {
            const std::string status = DoDatabaseExec(sql, sql, c);
            if (status != "ok")
                return "CreateRecordIdIndexes() " + status;
        }
    }
    return transaction.Commit();
}

bool DisplayIndexStartsWithColumn(const std::string& table, const std::string& column)
{
    for (const IndexDefinition& index : kDisplayIndexes) {
        const std::string columns = index.columns;
        // Only the text before the first comma is compared; with one column find gives npos and
        // substr keeps the whole list. ("Contacts", "lastName") is true, ("Contacts", "firstName")
        // false.
        const std::string first = columns.substr(0, columns.find(','));
        if (StringsAreEqualCaseInsensitive(index.table, table) && StringsAreEqualCaseInsensitive(first, column))
            return true;
    }
    return false;
}

std::string CreateTableStatement(const DatabaseRecord& prototype)
{
    // importDateTime leads every table and is declared without a type.
    std::string columns = "importDateTime";
    for (const std::string& entry : prototype.GetFieldNames()) {
        columns += ", " + entry;
        // Only entries ending in " TEXT" get the collation: "name TEXT" becomes "name TEXT COLLATE
        // NOCASE", while "n NUM" stays as it is.
        if (EndsWith(entry, " TEXT"))
            columns += " COLLATE NOCASE";
    }
    return "CREATE TABLE " + prototype.GetTableName() + " ( " + columns + " )";
}

// Unlike the other builders, this one keeps going after a failure: every statement runs and each
// failure is logged, and the first is the result. A failed commit is reported only when nothing
// failed before it.
std::string DatabaseManager::CreateTables(sqlite3* connection, IndexingOption option)
{
    sqlite3* c = Connection(connection);
    std::string firstFailure = "ok";
    auto run = [&](const std::string& sql) {
        std::string status = DoDatabaseExec(sql, sql, c);
        if (status == "ok")
            return;
        PrintError(status);
        if (firstFailure == "ok")
            firstFailure = status;
    };

    DatabaseTransactionObject transaction(c, "CreateTables()");
    for (DatabaseRecord* prototype : DatabaseRecord::AllModuleClasses()) {
        const std::string table = prototype->GetTableName();
        PrintMessage("creating table " + table + " ...", 0);
        run(CreateTableStatement(*prototype));
        // NoIndexes skips the record-id indexes of every table; the display and contact-link
        // indexes then depend on the comparisons below.
        if (option == NoIndexes)
            continue;
        PrintMessage("creating indexes for table " + table + " ...", 0);
        for (const std::string& sql : RecordIdIndexStatements(*prototype))
            run(sql);
    }
    // The message prints for every option, even one that makes no display index.
    PrintMessage("creating display indexes ...", 0);
    auto createIndexes = [&](const IndexDefinition* begin, const IndexDefinition* end) {
        for (const IndexDefinition* index = begin; index != end; ++index)
            run(CreateIndexStatement(*index, false));
    };
    if (option >= DisplayIndexes)
        createIndexes(std::begin(kDisplayIndexes), std::end(kDisplayIndexes));
    // Equality, not ordering: only ContactLinkIndexes adds these, on top of the display indexes it
    // gets if it ranks at or above DisplayIndexes.
    if (option == ContactLinkIndexes)
        createIndexes(std::begin(kContactLinkIndexes), std::end(kContactLinkIndexes));
    std::string commit = transaction.Commit();
    if (commit != "ok" && firstFailure == "ok")
        firstFailure = PrintError(commit);
    return firstFailure;
}

// IF NOT EXISTS lets this run on every open without failing on a file that has the indexes; it
// stops at the first failure, without committing.
std::string DatabaseManager::EnsureContactLinkIndexes(sqlite3* connection)
{
    sqlite3* c = Connection(connection);
    DatabaseTransactionObject transaction(c, "EnsureContactLinkIndexes()");
    if (transaction.result != "ok")
        return "EnsureContactLinkIndexes() could not begin transaction: " + transaction.result;
    for (const IndexDefinition& index : kContactLinkIndexes) {
        const std::string sql = CreateIndexStatement(index, true);
        std::string status = DoDatabaseExec(sql, sql, c);
        if (status != "ok")
            return "EnsureContactLinkIndexes() " + status;
    }
    return transaction.Commit();
}
