// Transactions.cpp
//
// Transaction statements, the nesting transaction guard and attachments of
// other database files to the main connection. Open transactions are tracked
// per connection, so a guard on the main connection inside one on the
// staging connection still protects its work. The attached file's path is
// bound as a parameter, so a quote in a folder name stays part of the path.
#include "database/Transactions.h"

#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteHelpers.h"
#include "database/SqliteRows.h"
#include "util/Escaping.h"
#include "util/Log.h"

namespace {

std::string TransactionDescription(const char* what, const std::string& databaseName, const std::string& name)
{
    return std::string("===> ") + what + " transaction on database: " + databaseName + " (" + name + ")";
}

// What the caches answered while the transaction was open may have come from
// its own rows (the connection sees what it has not committed); once those
// rows are rolled back, the answers must not outlive them.
void ForgetAnswersFromRolledBackRows()
{
    Cache::ClearCachesRelatedToModule("");
    Cache::InvalidateRecordCount("");
}

}  // namespace

std::string DatabaseManager::BeginTransaction(const std::string& databaseName, sqlite3* connection,
                                              const std::string& name)
{
    return DoDatabaseExec("BEGIN TRANSACTION", TransactionDescription("begin", databaseName, name), connection);
}

std::string DatabaseManager::CommitTransaction(const std::string& databaseName, sqlite3* connection,
                                               const std::string& name)
{
    return DoDatabaseExec("COMMIT TRANSACTION", TransactionDescription("commit", databaseName, name), connection);
}

std::string DatabaseManager::RollbackTransaction(const std::string& databaseName, sqlite3* connection,
                                                 const std::string& name)
{
    return DoDatabaseExec("ROLLBACK TRANSACTION", TransactionDescription("rollback", databaseName, name), connection);
}

bool DatabaseManager::InTransaction(sqlite3* connection) const
{
    return connectionsInTransaction.count(Connection(connection)) != 0;
}

std::string DatabaseManager::AttachDatabase(const std::string& path, const std::string& alias)
{
    if (attachedDatabases.count(alias))
        return PrintError("The database " + alias + " cannot be attached because it is already attached");
    if (!IsPlainIdentifier(alias))
        return PrintError("unable to attach database: " + path + ", " + alias + ", the alias must be a plain name");
    const std::string status =
        ExecuteBound(db, "ATTACH ? AS " + alias, {path}, "AttachDatabase() of " + path + " as " + alias);
    if (status != "ok")
        return status;
    attachedDatabases.insert(alias);
    return "ok";
}

std::string DatabaseManager::DetachDatabase(const std::string& alias)
{
    if (!attachedDatabases.count(alias))
        return PrintError("The database " + alias + " cannot be detached because it is not attached");
    // Cached statements that name the schema must go before it does.
    StatementsOf(db).FinalizeSchema(alias);
    std::string status = DoDatabaseExec("detach " + alias, "detach " + alias + " database", db);
    if (status != "ok")
        return PrintError("unable to detach database: " + alias + ", " + status + ", " + SqliteErrorText(db));
    attachedDatabases.erase(alias);
    return "ok";
}

DatabaseTransactionObject::DatabaseTransactionObject(sqlite3* connection, std::string transactionName)
    : db(connection), name(std::move(transactionName))
{
    if (gDB.InTransaction(db))
        return;
    result = gDB.BeginTransaction("any", db, name);
    if (result == "ok") {
        active = true;
        gDB.connectionsInTransaction.insert(gDB.Connection(db));
    }
}

DatabaseTransactionObject::~DatabaseTransactionObject()
{
    if (active)
        Rollback();
}

std::string DatabaseTransactionObject::Commit()
{
    if (!active)
        return result;
    gDB.connectionsInTransaction.erase(gDB.Connection(db));
    active = false;
    result = gDB.CommitTransaction("any", db, name);
    if (result != "ok") {
        gDB.RollbackTransaction("any", db, name);
        ForgetAnswersFromRolledBackRows();
    }
    return result;
}

std::string DatabaseTransactionObject::Rollback()
{
    if (!active)
        return result;
    gDB.connectionsInTransaction.erase(gDB.Connection(db));
    active = false;
    result = gDB.RollbackTransaction("any", db, name);
    ForgetAnswersFromRolledBackRows();
    return result;
}

DatabaseSavepoint::DatabaseSavepoint(sqlite3* connection, const char* name) : _db(connection), _name(name)
{
    const std::string begin = "SAVEPOINT " + _name;
    if (sqlite3_exec(_db, begin.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
        _active = true;
    else
        result = SqliteErrorText(_db);
}

DatabaseSavepoint::~DatabaseSavepoint()
{
    if (!_active)
        return;
    const std::string undo = "ROLLBACK TO " + _name + "; RELEASE " + _name;
    sqlite3_exec(_db, undo.c_str(), nullptr, nullptr, nullptr);
}

std::string DatabaseSavepoint::Release()
{
    if (!_active)
        return result;
    const std::string release = "RELEASE " + _name;
    if (sqlite3_exec(_db, release.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return SqliteErrorText(_db);
    _active = false;
    return "ok";
}

DatabaseAttachmentObject::~DatabaseAttachmentObject()
{
    if (attached)
        Detach();
}

std::string DatabaseAttachmentObject::Attach(const std::string& path, const std::string& aliasName)
{
    if (attached)
        Detach();
    alias = aliasName;
    if (gDB.attachedDatabases.count(alias))
        return "ok";
    std::string status = gDB.AttachDatabase(path, alias);
    attached = status == "ok";
    return status;
}

std::string DatabaseAttachmentObject::Detach()
{
    if (!attached)
        return "ok";
    std::string status = gDB.DetachDatabase(alias);
    if (status == "ok")
        attached = false;
    return status;
}
