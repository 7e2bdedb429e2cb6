// Transactions.h
//
// Guards for SQLite transactions and attached databases. Only the outermost
// DatabaseTransactionObject begins and commits; inner ones join it, so an
// operation can run alone or inside a larger import.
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

    sqlite3* db = nullptr;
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

    std::string Attach(const std::string& path, const std::string& aliasName);
    std::string Detach();

    std::string alias;
    bool attached = false;
};
