// SeededServer.h
//
// The fixture base of the black-box tests whose server starts on a data.db3
// the test seeds first: ready the shared data folder, seed it with the
// builders of Seed.h, start, then post operations and read the file back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/ReadBack.h"
#include "support/RunningServer.h"
#include "support/Seed.h"

// Derived from RunningServer for its server, Ajax and Binary; a derived
// fixture gives its own SetUp, which seeds before it starts.
class SeededServer : public RunningServer {
protected:
    // Copies the bundle's data into the shared data folder. With
    // emptyDatabase the bundle's data.db3 is removed, so the seed makes a
    // new file holding only what the test stores.
    void PrepareDataFolder(bool emptyDatabase = false);
    // Stores the builders' records in data.db3.
    void SeedData(const std::function<void(sqlite3*)>& storeRecords) { seed::File(dataFile, storeRecords); }
    // Starts Binary() on the data folder; fails the test when it does not
    // come up, and does nothing after a failed seed.
    void StartServer();

    // The single action of a reply, which must have that name.
    GenericTreeElement Only(const GenericTreeElement& actions, const std::string& name);
    std::string Query(const std::string& sql) { return readback::QueryText(dataFile, sql); }
    std::string Bytes() { return readback::FileBytes(dataFile); }

    std::string dataFolder;
    std::string dataFile;
};
