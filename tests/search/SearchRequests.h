// SearchRequests.h
//
// The bodies of the list view's search requests and a seeded server that
// runs a search and reads back the found set, for the search tests that
// drive the built server.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "support/SeededServer.h"

namespace searchrequests {

inline std::string Criterion(const std::string& module, const std::string& field, int op, const std::string& rest = "")
{
    return R"({"module":")" + module + R"(","field":")" + field + R"(","secondaryField":"","operator":)" +
        std::to_string(op) + (rest.empty() ? "" : "," + rest) + "}";
}

inline std::string Text(const std::string& value)
{
    return R"("textValue":")" + value + "\"";
}

inline std::string SearchBody(const std::string& module, const std::string& criteria, const std::string& extra = "")
{
    return R"({"name":"","module":")" + module + R"(","searchFields":[)" + criteria +
        R"(],"options":"","viewStackSearchMode":"new")" + (extra.empty() ? "" : "," + extra) + "}";
}

// A seeded server with the search requests; a derived fixture seeds and
// starts it in its SetUp.
class SearchingServer : public SeededServer {
protected:
    // Runs the search; the reply's actions.
    GenericTreeElement RunSearch(const std::string& body) { return server.Ajax("Search", body); }

    GenericTreeElement Page(const std::string& module, int page, int pageSize, const std::string& extra = "")
    {
        const std::string body = R"({"module":")" + module + R"(","page":)" + std::to_string(page) + R"(,"pageSize":)" +
            std::to_string(pageSize) +
            R"(,"viewStackRecordId":"","selectSingleRecord":false,"viewStackSearchMode":"new")" +
            (extra.empty() ? "" : "," + extra) + "}";
        return server.Ajax("GetListPage", body);
    }

    // The record ids of the module's whole list, in list order, and which are selected.
    std::vector<std::string> ListIds(const std::string& module, std::vector<std::string>* selected = nullptr)
    {
        GenericTreeElement reply = Page(module, 0, 1000);
        GenericTreeElement action = FindAction(reply, "list-page");
        EXPECT_FALSE(action.IsNull()) << reply.GetAsJson();
        std::vector<std::string> ids;
        if (action.IsNull())
            return ids;
        GenericTreeElement& records = action.O("page").O("records");
        for (int i = 0; i < records.GetArraySize(); ++i) {
            GenericTreeElement& row = records.GetArrayElement(i);
            ids.push_back(row.O("fieldValues").GetArrayElement(0).GetAsString(false));
            if (selected && row.O("selected").GetAsBoolean())
                selected->push_back(ids.back());
        }
        return ids;
    }

    std::vector<std::string> Found(const std::string& module, const std::string& criteria,
                                   const std::string& extra = "")
    {
        GenericTreeElement reply = RunSearch(SearchBody(module, criteria, extra));
        EXPECT_TRUE(HasAction(reply, "search-results")) << reply.GetAsJson();
        std::vector<std::string> ids = ListIds(module);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

}  // namespace searchrequests
