// ImportCoreFixture.h
//
// The application object set up for the import's core functions: a data
// reporting year in the settings, a temporary data folder, and the import
// state reset before each test. Restores what it changed afterwards.
#pragma once

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <Poco/File.h>

#include "app/InvoraApplication.h"
#include "app/FrameApplicationServices.h"
#include "app/ZorvanApplication.h"
#include "support/FrameDataFolder.h"
#include "util/ApplicationServices.h"

namespace importcore {

class ImportCoreTest : public FrameDataFolder {
protected:
    void SetUp() override
    {
        FrameDataFolder::SetUp();
        folder = TempPath();
        UseDataFolder(folder + "/data");
        RegisterFrameApplicationServices();
        Poco::File(gZorvanApplication._dataFilePath).createDirectories();
        SetReportingYear(2024);
        gQVF.ResetImportProblemsAndCounts();
        gQVF.ClearImportUniqueIdSets();
    }
    static void SetReportingYear(int year)
    {
        gQVF._settingsRecord.jsonTree = GenericTreeElement(GENERIC_TREE_OBJECT);
        gQVF._settingsRecord.jsonTree.SetObjectPropertyI("dataReportingYear", year);
    }

    // Writes a file below the test folder, creating its folders.
    std::string Write(const std::string& relative, const std::string& bytes) const
    {
        const std::string path = folder + "/" + relative;
        Poco::File(Poco::Path(path).parent()).createDirectories();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static bool Exists(const std::string& path) { return Poco::File(path).exists(); }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    const ImportProblemCategory& Category(int type) const { return gQVF._importProblemCategories.at(type); }

    std::string folder;
};

}  // namespace importcore
