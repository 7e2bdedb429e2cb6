// SeededServer.cpp
//
// Readying, starting and questioning the server of the seeded black-box
// tests.
#include "support/SeededServer.h"

#include <cstdio>

void SeededServer::PrepareDataFolder(bool emptyDatabase)
{
    server.PrepareSharedDataFolder();
    dataFolder = server.SharedDataFolder();
    dataFile = dataFolder + "/data.db3";
    if (emptyDatabase)
        std::remove(dataFile.c_str());
}

void SeededServer::StartServer()
{
    // A seed that failed leaves nothing worth starting on.
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(server.Start(Binary())) << server.Console();
}

GenericTreeElement SeededServer::Only(const GenericTreeElement& actions, const std::string& name)
{
    EXPECT_EQ(ActionNames(actions), std::vector<std::string>{name}) << actions.GetAsJson();
    return FindAction(actions, name);
}
