// ApplicationServicesTest.cpp
//
// The shared utilities reach the application only through the services it
// registers: without a registration the defaults answer, and no file here
// includes an application header.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <Poco/DirectoryIterator.h>

#include "util/ApplicationServices.h"

namespace {

class RecordingServices : public ApplicationServices {
public:
    std::string DataFolderPath() override { return "/data folder"; }
    std::string ResourceFilePath(const std::string& name) override { return "/resources/" + name; }
    void SetProgressMessage(const std::string& operation, const std::string& message) override
    {
        progress = operation + ": " + message;
    }
    bool IsOperationCanceled() override { return true; }
    std::string progress;
};

}  // namespace

TEST(ApplicationServices, DefaultsUntilRegisteredThenTheRegisteredOnes)
{
    SetApplicationServices(nullptr);
    EXPECT_EQ(GetApplicationServices().DataFolderPath(), "");
    EXPECT_FALSE(GetApplicationServices().IsOperationCanceled());
    GetApplicationServices().SetProgressMessage("Op", "shown nowhere");

    RecordingServices services;
    SetApplicationServices(&services);
    EXPECT_EQ(GetApplicationServices().DataFolderPath(), "/data folder");
    EXPECT_EQ(GetApplicationServices().ResourceFilePath("county_boundaries.txt"), "/resources/county_boundaries.txt");
    EXPECT_TRUE(GetApplicationServices().IsOperationCanceled());
    GetApplicationServices().SetProgressMessage("Op", "half done");
    EXPECT_EQ(services.progress, "Op: half done");
    SetApplicationServices(nullptr);
}

// The layers stack: the shared utilities know nothing of the application.
TEST(ApplicationServices, NoUtilityIncludesAnApplicationHeader)
{
    const std::string folder = INVORA_SOURCE_DIR "/src/util";
    int files = 0;
    for (Poco::DirectoryIterator it(folder), end; it != end; ++it) {
        std::ifstream in(it->path());
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str().find("#include \"app/"), std::string::npos) << it.name();
        ++files;
    }
    EXPECT_GT(files, 10);
}
