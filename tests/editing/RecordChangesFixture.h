// RecordChangesFixture.h
//
// The built server started on a seeded data.db3 for the black-box tests of
// adding, deleting, linking, copying and attachment files: two Texas
// facilities sharing a contact, a contact of one facility only, an unlinked
// contact, and two Utah facilities carrying the same State ID.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "records/EpcraMixtureComponent.h"
#include "support/SeededServer.h"

namespace recordchanges {

inline void SeedEditingDatabase(sqlite3* db)
{
    seed::Facility(db, "F-A", "TX");
    seed::FacilityIdentifier(db, "F-A", "Dun & Bradstreet", "123456789");
    seed::Chemical(db, "F-A", "F-A-c1", true);
    EpcraMixtureComponent component;
    component.parentRecordId = "F-A-c1";
    component.recordId = "F-A-c1-mix";
    component.componentName = "Salt";
    seed::Store(db, component);
    seed::Facility(db, "F-B", "TX");
    seed::Chemical(db, "F-B", "F-B-c1", false);
    seed::Contact(db, "C-only", {"Emergency Contact"});
    seed::Contact(db, "C-shared", {"Billing"});
    seed::Contact(db, "C-orphan", {"Other"});
    seed::Link(db, "C-only", "F-A");
    seed::Link(db, "C-shared", "F-A");
    seed::Link(db, "C-shared", "F-B");
    seed::Facility(db, "F-UT", "UT");
    seed::FacilityIdentifier(db, "F-UT", "State ID", "UT-77");
    seed::FacilityIdentifier(db, "F-UT", "NAICS", "111110");
    seed::Facility(db, "F-UT2", "UT");
    seed::FacilityIdentifier(db, "F-UT2", "State ID", "UT-77");
}

class RecordChangesServer : public SeededServer {
protected:
    void SetUp() override
    {
        PrepareDataFolder();
        SeedData(SeedEditingDatabase);
        StartServer();
    }

    std::string ArchiveQuery(const std::string& sql)
    {
        return readback::QueryText(dataFolder + "/data_deleted.db3", sql);
    }

    static std::string AddBody(const std::string& mode, const std::string& selectedRecordId,
                               const std::string& recordType = "", int numDuplicates = 0,
                               const std::string& forcedParent = "", bool useSelected = false,
                               const std::string& activeModule = "facilities")
    {
        return R"({"activeModule":")" + activeModule + R"(","selectedRecordId":")" + selectedRecordId +
            R"(","recordTypeToCreate":")" + recordType + R"(","forcedParentRecordId":")" + forcedParent +
            R"(","useSelectedRecords":)" + (useSelected ? "true" : "false") + R"(,"mode":")" + mode +
            R"(","numDuplicates":)" + std::to_string(numDuplicates) + R"(,"subRecordIndex":2})";
    }
    // A "DeleteSubRecords" body: the record `id` of `module`, deleted from
    // the page of the context record.
    static std::string SubBody(const std::string& contextModule, const std::string& contextId,
                               const std::string& module, const std::string& id)
    {
        return R"({"contextModule":")" + contextModule + R"(","contextRecordId":")" + contextId + R"(","module":")" +
            module + R"(","selectedRecordId":")" + id + "\"}";
    }
    GenericTreeElement Add(const std::string& mode, const std::string& selectedRecordId,
                           const std::string& recordType = "", int numDuplicates = 0)
    {
        return Ajax("AddRecord", AddBody(mode, selectedRecordId, recordType, numDuplicates));
    }
    // Makes the module's list the active search, everything listed.
    void SearchAll(const std::string& module)
    {
        GenericTreeElement reply = Ajax("Search",
                                        R"({"name":"","module":")" + module +
                                            R"(","searchFields":[],"options":"","viewStackSearchMode":"new"})");
        ASSERT_TRUE(HasAction(reply, "search-results")) << reply.GetAsJson();
    }
    // Checks exactly the given records of the active list.
    void Select(const std::string& module, const std::vector<std::string>& ids)
    {
        std::string selections;
        for (const std::string& id : ids)
            selections +=
                (selections.empty() ? "" : ",") + std::string(R"({"recordId":")") + id + R"(","checked":true})";
        GenericTreeElement reply =
            Ajax("ListRowsSelected",
                 R"({"module":")" + module + R"(","pageNumber":0,"pageSize":100,"selections":[)" + selections +
                     R"(],"action":"check"})");
        ASSERT_TRUE(HasAction(reply, "list-page-selected-records")) << reply.GetAsJson();
    }
    // The server's whole-database revalidation, when one is due.
    void RevalidateDatabase()
    {
        GenericTreeElement actions = Ajax("RevalidateDatabaseIfRequired");
        ASSERT_TRUE(HasAction(actions, "revalidated-database-if-required")) << actions.GetAsJson();
    }
    // An edit of several contacts at once leaves the whole database to be
    // revalidated. The edited contact, `contactId`, should be linked to no
    // facility.
    void MarkDatabaseForRevalidation(const std::string& contactId)
    {
        SearchAll("contacts");
        Select("contacts", {contactId});
        GenericTreeElement edited = Ajax(
            "ApplyMultiEditValue", R"({"module":"contacts","fieldName":"title","value":"Clerk","func":"replace"})");
        ASSERT_FALSE(HasAction(edited, "show-error")) << edited.GetAsJson();
    }
};

}  // namespace recordchanges
