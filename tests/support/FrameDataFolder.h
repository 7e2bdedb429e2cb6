// FrameDataFolder.h
//
// The fixture base of the in-process tests whose code reads the frame's data
// folder and the settings record: a fresh temporary folder, and the data
// folder and settings given back as they were when the test ends, since every
// test of an executable shares the one application object.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/InvoraApplication.h"
#include "app/ZorvanApplication.h"
#include "support/TempFolder.h"
#include "util/GenericTreeElement.h"

class FrameDataFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        _savedDataFolder = gZorvanApplication._dataFilePath;
        _savedSettings = gQVF._settingsRecord.jsonTree;
        _temp = std::make_unique<TempFolder>();
    }
    void TearDown() override
    {
        gZorvanApplication._dataFilePath = _savedDataFolder;
        gQVF._settingsRecord.jsonTree = _savedSettings;
        _temp.reset();
    }

    // Points the frame's data folder at the path.
    static void UseDataFolder(const std::string& path) { gZorvanApplication._dataFilePath = path; }

    // A new folder for each SetUp, removed with its contents by TearDown
    // (a derived TearDown closes its databases first).
    const std::string& TempPath() const { return _temp->path; }

private:
    std::unique_ptr<TempFolder> _temp;
    std::string _savedDataFolder;
    GenericTreeElement _savedSettings;
};
