// ApplicationServicesTest.cpp
//
// The lower libraries reach the application only through the services it
// registers: without a registration the defaults answer, no file of records,
// database, validation or search includes an application header, and util
// includes only its own.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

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

// The layers stack: the shared utilities include only their own headers, and
// the libraries below the application reach it only through the interfaces it
// registers, never through its headers.
TEST(ApplicationServices, NoLowerLibraryIncludesAHeaderAboveIt)
{
    const struct {
        const char* folder;
        const char* forbidden;  // an included path starting with this is a violation
        const char* allowed;    // unless it starts with this
    } cases[] = {
        {"util", "", "util/"},
        {"records", "app/", nullptr},
        {"database", "app/", nullptr},
        {"validation", "app/", nullptr},
        {"search", "app/", nullptr},
    };
    for (const auto& c : cases) {
        const std::string folder = std::string(INVORA_SOURCE_DIR "/src/") + c.folder;
        int files = 0;
        for (Poco::DirectoryIterator it(folder), end; it != end; ++it) {
            std::ifstream in(it->path());
            std::string line;
            while (std::getline(in, line)) {
                const std::string prefix = "#include \"";
                if (line.compare(0, prefix.size(), prefix) != 0)
                    continue;
                const std::string included = line.substr(prefix.size());
                const bool forbidden = included.compare(0, std::strlen(c.forbidden), c.forbidden) == 0 &&
                    !(c.allowed && included.compare(0, std::strlen(c.allowed), c.allowed) == 0);
                EXPECT_FALSE(forbidden) << c.folder << "/" << it.name() << ": " << line;
            }
            ++files;
        }
        EXPECT_GT(files, 5) << c.folder;
    }
}
