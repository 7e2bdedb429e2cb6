// Transactions.h
//
// Guards for SQLite transactions and attached databases. Only the outermost
// DatabaseTransactionObject on a connection begins and commits; inner ones on
// the same connection join it, so an operation can run alone or inside a
// larger import. A guard on another connection is outermost on its own.
#pragma once

#include <string>

#include <sqlite3.h>

class DatabaseTransactionObject {
public:
    DatabaseTransactionObject(sqlite3* connection, std::string transactionName);
    ~DatabaseTransactionObject();
    DatabaseTransactionObject(const DatabaseTransactionObject&) = delete;
    DatabaseTransactionObject& operator=(const DatabaseTransactionObject&) = delete;

    std::string Commit();
    std::string Rollback();

    sqlite3* db = nullptr;  // as given; null means the main connection
    std::string name;
    std::string result = "ok";
    bool active = false;
};

// A savepoint on a connection: what is written under it is kept by Release
// and undone when it ends unreleased. It serves inside a transaction or
// outside one (where Release commits), including on connections of their
// own whose transactions no DatabaseTransactionObject tracks. name is a
// plain identifier written by the caller, not outside input.
class DatabaseSavepoint {
public:
    DatabaseSavepoint(sqlite3* connection, const char* name);
    ~DatabaseSavepoint();
    DatabaseSavepoint(const DatabaseSavepoint&) = delete;
    DatabaseSavepoint& operator=(const DatabaseSavepoint&) = delete;

    // "ok", or SQLite's message when the savepoint could not be released.
    std::string Release();

    std::string result = "ok";  // SQLite's message when it could not be begun

private:
    sqlite3* _db;
    std::string _name;
    bool _active = false;
};

class DatabaseAttachmentObject {
public:
    DatabaseAttachmentObject() = default;
    ~DatabaseAttachmentObject();
    DatabaseAttachmentObject(const DatabaseAttachmentObject&) = delete;
    DatabaseAttachmentObject& operator=(const DatabaseAttachmentObject&) = delete;

    // "ok" without owning it when the alias is attached already.
    std::string Attach(const std::string& path, const std::string& aliasName);
    std::string Detach();

    std::string alias;
    bool attached = false;
};
