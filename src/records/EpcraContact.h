// EpcraContact.h
//
// A person or organisation named in a facility's report, stored in
// "Contacts" with its phones as child rows. Its contact types are stored as
// "|A||B|" and each known type carries one bit for validation.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "records/EpcraAddress.h"
#include "records/EpcraPhone.h"
#include "validation/DatabaseValidatedRecord.h"

class ExportFiles;

class EpcraContact : public DatabaseValidatedRecord {
public:
    EpcraContact() = default;
    EpcraContact(const EpcraContact&) = default;
    EpcraContact& operator=(const EpcraContact&) = default;
    EpcraContact(EpcraContact&&) = default;
    EpcraContact& operator=(EpcraContact&&) = default;
    ~EpcraContact() override = default;

    void GetAsJson(GenericTreeElement& node) override;
    // Adds the JSON's contact types and phones to those already held.
    void SetFromJson(GenericTreeElement& node) override;
    DatabaseRecord* Generate() override { return new EpcraContact(); }
    void WriteCsvHeader(CsvExportFiles& files) override;
    void WriteToCsvFile(CsvExportFiles& files) override;
    // One contact element with the phones listed under its recordId.
    void WriteToXmlFile(ExportFiles& files, PhonesByOwner* phonesByContact);
    std::string GetRecordId() const override { return recordId; }
    void SetRecordId(const std::string& id) override { recordId = id; }
    // "Ann Lee"; only the non-blank parts.
    std::string GetName() const override;
    std::string GetLastModifiedDate() const override { return lastModified; }
    std::string GetTableName() const override { return "Contacts"; }
    // Nothing a user typed: names, title, e-mail, D&B, address, types, phones.
    bool IsEmpty() const override;
    const std::vector<std::string>& GetFieldNames() const override;
    bool IsDateField(const std::string& field) const override;
    void ExtractFromDatabaseColumns(SqliteStmtContainer& stmt) override;
    // False without a recordId.
    bool BindToDatabaseColumns(SqliteStmtContainer& stmt) override;
    // Reads the contact's phones from the contact's own database.
    std::string ReadChildRecords(sqlite3* db) override;
    // Orders the phones; writes "phones".
    void SortChildRecords(ChildRecordOrder& childOrder) override;
    // The contact rules belong to validation; until they are linked in, a
    // contact reports no problems.
    void Validate(sqlite3* db, std::vector<ValidationProblem>& problems, ChildRecordOrder& childOrder,
                  const char* state, bool flag1, bool flag2) override;
    // The rules, for the states of the facilities the contact serves (the
    // form above passes the states of its linked facilities).
    void Validate(sqlite3* db, std::vector<ValidationProblem>& problems, ChildRecordOrder& childOrder,
                  const std::set<std::string>& states, bool validateChildren, bool sortChildren);

    // "|A||B|" for the types A and B; each type wrapped in bars.
    static std::string GetContactTypesString(const std::vector<std::string>& types);
    // Replaces `types` by the non-blank types of the stored form.
    static void GetContactTypes(const std::string& stored, std::vector<std::string>& types);
    // The bit of a known type name (ASCII case ignored), 0 for any other.
    static int GetContactTypeForString(const std::string& name);
    // Keeps the first of types equal ignoring case, in order.
    void RemoveDuplicateContactTypes();
    int GetCombinedContactTypes() const;
    // Prints the contact's block of the report (EpcraContactPdf.cpp); in a
    // contact export it ends with the facilities the contact serves.
    void WriteToPdfFile(ExportFiles& files, const PhonesByOwner* phonesByContact);
    // This contact's fields equal the other's, and its types and phones are
    // all among the other's (one direction only).
    bool Equals(const EpcraContact& other) const;

    std::string recordId;
    std::string firstName;
    std::string lastName;
    std::string title;
    std::string email;
    EpcraMailingAddress mailingAddress;
    std::vector<std::string> contactTypes;
    std::string parentCompanyDunAndBradstreet;
    std::string lastModified;
    std::vector<EpcraPhone> phones;
};
