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
