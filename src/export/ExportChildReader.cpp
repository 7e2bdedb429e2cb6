// ExportChildReader.cpp
//
// Filling one batch's child records. The owners' list is a temporary table
// of the connection, refilled for each level of owners (the batch's records,
// then their chemicals) under a savepoint, which serves inside the read
// transaction of a connection of the reader's own as well as on the
// operation's connection outside one.
#include "export/ExportChildReader.h"

#include "database/DatabaseManager.h"
#include "database/SqliteHelpers.h"
#include "database/SqliteRows.h"
#include "database/Transactions.h"
#include "export/ExportCsvTwins.h"
#include "export/ExportFiles.h"
#include "records/EpcraChemical.h"
#include "records/EpcraContact.h"
#include "records/EpcraContactLink.h"
#include "records/EpcraFacility.h"
#include "util/ApplicationServices.h"
#include "util/Log.h"

namespace {

const char kChildReaderCaller[] = "ExportFile()";
const char kOwnersTable[] = "temp.ExportBatchOwners";
// A filler's child tables are read by index seeks in owner order, a few
// thousand rows a batch: a page cache of the default size keeps the index
// pages it returns to.
constexpr int kOwnReaderCacheKiB = 2000;

// The column of a child table that names the record it belongs to.
const char* OwnerColumn(const std::string& table)
{
    return table == "ContactLinks" ? "facilityRecordId" : "parentRecordId";
}

// The two ways a child record joins its owner: appended to one of the
// owner's lists, or taking the place of one of its members.
template <class Owner, class Record>
auto AppendTo(std::vector<Record> Owner::*list)
{
    return [list](DatabaseRecord* owner, Record& record) {
        (static_cast<Owner*>(owner)->*list).push_back(std::move(record));
        return std::string("ok");
    };
}

template <class Owner, class Record>
auto StoreIn(Record Owner::*member)
{
    return [member](DatabaseRecord* owner, Record& record) {
        static_cast<Owner*>(owner)->*member = std::move(record);
        return std::string("ok");
    };
}

}  // namespace

std::vector<std::unique_ptr<ExportOwnChildReader>>
OpenOwnChildReaders(const ExportOptions& options, const std::string& module, sqlite3* db, size_t count)
{
    std::vector<std::unique_ptr<ExportOwnChildReader>> readers;
    for (size_t i = 0; i < count; ++i) {
        auto own = std::make_unique<ExportOwnChildReader>();
        if (!OpenOwnReadConnection(db, own->connection, kOwnReaderCacheKiB))
            return {};
        own->reader = std::make_unique<ExportChildReader>(options, module, own->connection.db);
        readers.push_back(std::move(own));
    }
    return readers;
}

ExportChildReader::ExportChildReader(const ExportOptions& options, const std::string& module, sqlite3* db)
    : _options(options), _module(module), _db(db)
{}

ExportChildReader::~ExportChildReader()
{
    if (_ownersListed)
        gDB.DoDatabaseExec(std::string("DROP TABLE IF EXISTS ") + kOwnersTable, "", _db);
}

std::string ExportChildReader::Prepare()
{
    if (_ownersListed)
        return "ok";
    Statement create;
    create.Hold(_db, "CREATE TEMP TABLE IF NOT EXISTS ExportBatchOwners (position INTEGER PRIMARY KEY, recordId TEXT)",
                kChildReaderCaller);
    const std::string created = create.Run();
    if (created != "ok")
        return created;
    _ownersListed = true;
    return "ok";
}

std::string ExportChildReader::ListOwners(const ExportOwners& owners, const char* ownerTable, ExportBatch& batch)
{
    const auto failed = [this](const std::string& why) {
        return PrintError(std::string(kChildReaderCaller) + " could not list a batch's records: " + why);
    };
    const std::string prepared = Prepare();
    if (prepared != "ok")
        return prepared;
    DatabaseSavepoint savepoint(_db, "ExportBatchOwners");
    if (savepoint.result != "ok")
        return failed(savepoint.result);
    std::string status = Statement(_db, std::string("DELETE FROM ") + kOwnersTable, kChildReaderCaller).Run();
    // One statement for the batch's owners: bound and run for each. The
    // position is the owner's index, by which its child rows find it.
    Statement add(_db, std::string("INSERT INTO ") + kOwnersTable + " (position, recordId) VALUES (?, ?)",
                  kChildReaderCaller);
    for (size_t i = 0; status == "ok" && i < owners.size(); ++i) {
        add.BindInt64(1, static_cast<long long>(i));
        add.BindText(2, owners[i]->GetRecordId());
        status = add.Run();
    }
    if (status == "ok" && _options.fileType == "csv")
        status = NoteTwinnedOwners(owners, ownerTable, batch);
    if (status != "ok")
        return status;
    const std::string released = savepoint.Release();
    return released == "ok" ? released : failed(released);
}

std::string ExportChildReader::NoteTwinnedOwners(const ExportOwners& owners, const char* ownerTable,
                                                 ExportBatch& batch)
{
    bool ask = false;
    const std::string status = _twinTables.MustAsk(_db, ownerTable, owners.size(), ask);
    if (status != "ok" || !ask)
        return status;
    Statement twins(_db,
                    std::string("SELECT o.position FROM ") + kOwnersTable + " o WHERE " +
                        IdHasTwinCondition(ownerTable, "o.recordId"),
                    kChildReaderCaller);
    return twins.EachRow([&](const StatementRow& row) {
        const long long position = row.Int64(0);
        if (position >= 0 && static_cast<size_t>(position) < owners.size())
            batch.twinned.insert(owners[static_cast<size_t>(position)]);
    });
}

template <class Record, class OnRecord>
std::string ExportChildReader::ReadChildRows(const std::string& table, const std::string& what,
                                             const ExportOwners& owners, OnRecord onRecord)
{
    // The join compares as the owner column is declared, without regard to
    // case: a row comes once for each listed owner it names, with that
    // owner's position as the last column.
    Statement query(_db,
                    std::string("SELECT c.rowid, c.*, o.position FROM ") + kOwnersTable + " o JOIN " + table +
                        " c ON c." + OwnerColumn(table) + " = o.recordId ORDER BY o.position, c.rowid",
                    kChildReaderCaller);
    const int positionColumn = query.Row().Count() - 1;
    std::string failure = "ok";
    const std::string status = query.EachRow([&](const StatementRow& row) {
        if (GetApplicationServices().IsOperationCanceled())
            return false;
        const long long position = row.Int64(positionColumn);
        if (position < 0 || static_cast<size_t>(position) >= owners.size())
            return true;
        Record record;
        const std::string extracted = record.ExtractFromDatabaseStatement(_db, query.Container());
        failure = extracted == "ok"
            ? onRecord(owners[static_cast<size_t>(position)], record)
            : PrintError(std::string(kChildReaderCaller) + " failed in ExtractFromDatabaseStatement() of " + what +
                         ": " + extracted);
        return failure == "ok";
    });
    return failure != "ok" ? failure : status;
}

std::string ExportChildReader::Fill(ExportBatch& batch)
{
    if (batch.records.empty())
        return "ok";
    ExportOwners owners;
    owners.reserve(batch.records.size());
    for (const auto& record : batch.records)
        owners.push_back(record.get());
    if (_module == "chemicals")
        return FillChemicals(batch, owners);
    std::string status = ListOwners(owners, _module == "facilities" ? "Facilities" : "Contacts", batch);
    if (status != "ok")
        return status;
    if (_module == "facilities")
        return FillFacilities(batch, owners);
    return ReadChildRows<EpcraPhone>("Phones", "phone", owners, AppendTo(&EpcraContact::phones));
}

// The facilities' children; the facilities are the listed owners.
std::string ExportChildReader::FillFacilities(ExportBatch& batch, const ExportOwners& facilities)
{
    std::map<DatabaseRecord*, std::vector<EpcraPhone>> phones;
    std::string status =
        ReadChildRows<EpcraPhone>("Phones", "phone", facilities, [&phones](DatabaseRecord* owner, EpcraPhone& phone) {
            phones[owner].push_back(std::move(phone));
            return std::string("ok");
        });
    if (status != "ok")
        return status;
    for (auto& [owner, ownPhones] : phones)
        static_cast<EpcraFacility*>(owner)->TakeEmergencyPhone(ownPhones);
    if (_options.fileType == "xml") {
        status = ReadChildRows<EpcraContactLink>("ContactLinks", "contact IDs", facilities,
                                                 AppendTo(&EpcraFacility::contactLinks));
        if (status != "ok")
            return status;
    }
    status = ReadChildRows<EpcraStateFieldsFacilities>("StateFieldsFacilities", "facility state fields", facilities,
                                                       StoreIn(&EpcraFacility::stateFieldsFacilities));
    if (status != "ok")
        return status;
    status = ReadChildRows<EpcraFacilityId>("FacilityIds", "facility IDs", facilities,
                                            AppendTo(&EpcraFacility::facilityIds));
    if (status != "ok")
        return status;
    status =
        ReadChildRows<EpcraAttachment>("Attachments", "attachments", facilities, AppendTo(&EpcraFacility::attachments));
    if (status != "ok")
        return status;
    status = ReadChildRows<EpcraChemical>("Chemicals", "chemicals", facilities, AppendTo(&EpcraFacility::chemicals));
    if (status != "ok")
        return status;
    // The chemical lists are complete now, so pointers into them stay valid.
    ExportOwners chemicals;
    for (DatabaseRecord* facility : facilities)
        for (EpcraChemical& chemical : static_cast<EpcraFacility*>(facility)->chemicals)
            chemicals.push_back(&chemical);
    return FillChemicals(batch, chemicals);
}

// The chemicals' own children, listed in the chemicals' order.
std::string ExportChildReader::FillChemicals(ExportBatch& batch, const ExportOwners& chemicals)
{
    std::string status = ListOwners(chemicals, "Chemicals", batch);
    if (status != "ok")
        return status;
    status = ReadChildRows<EpcraStateFieldsChemicals>("StateFieldsChemicals", "chemical state fields", chemicals,
                                                      StoreIn(&EpcraChemical::stateFieldsChemicals));
    if (status != "ok")
        return status;
    status = ReadChildRows<EpcraStorageLocation>("StorageLocations", "storage locations", chemicals,
                                                 AppendTo(&EpcraChemical::storageLocations));
    if (status != "ok")
        return status;
    return ReadChildRows<EpcraMixtureComponent>("MixtureComponents", "mixture components", chemicals,
                                                AppendTo(&EpcraChemical::mixtureComponents));
}
