// LogTest.cpp
//
// Log lines and their options, PrintError's status and streams, the copy of
// the log into the data folder, the output capture and the sleep.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include <unistd.h>

#include <Poco/File.h>

#include "support/TempFolder.h"
#include "util/Log.h"

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

void Touch(const std::string& path)
{
    std::ofstream(path) << "x";
}

// A data folder shared by a test and its death-test child. The "threadsafe"
// style runs the test body again in a fresh process, so the folder made by the
// parent is handed on through the environment; the parent removes it.
class SharedFolder {
public:
    explicit SharedFolder(const std::string& name) : _variable("INVORA_LOG_TEST_" + name)
    {
        if (const char* existing = std::getenv(_variable.c_str())) {
            path = existing;
            return;
        }
        _owned = std::make_unique<TempFolder>();
        path = _owned->path;
        ::setenv(_variable.c_str(), path.c_str(), 1);
    }
    ~SharedFolder()
    {
        if (_owned)
            ::unsetenv(_variable.c_str());
    }
    SharedFolder(const SharedFolder&) = delete;
    SharedFolder& operator=(const SharedFolder&) = delete;
    std::string path;

private:
    std::string _variable;
    std::unique_ptr<TempFolder> _owned;  // the parent's, removed with it
};

}  // namespace

// Run in a fresh process so that this is the first log line of the process.
TEST(LogDeathTest, FirstLineOfTheProcessShowsZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string line = PrintMessage("first", 0);
            std::exit(line == "0.000 : first\n" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Log, LineOptions)
{
    testing::internal::CaptureStdout();
    std::string prefixed = PrintMessage("hello", kPrintTimePrefix);
    std::string ticks = PrintMessage("tick", 1);
    std::string started = PrintMessage("", kPrintStartStopwatch);
    std::string stopped = PrintMessage("step", kPrintStopwatchSuffix);
    std::string nothing = PrintMessage("silent", 7);
    std::string console = testing::internal::GetCapturedStdout();

    EXPECT_TRUE(std::regex_match(prefixed, std::regex("[0-9]+\\.[0-9]{3} : hello\n"))) << prefixed;
    EXPECT_TRUE(std::regex_match(ticks, std::regex("tick -- ticks = [0-9]+\n"))) << ticks;
    EXPECT_EQ(started, "");
    EXPECT_TRUE(std::regex_match(stopped, std::regex("step -- 0\\.0[0-9] sec\n"))) << stopped;
    EXPECT_EQ(nothing, "silent");
    EXPECT_EQ(console, prefixed + ticks + stopped);

    testing::internal::CaptureStdout();
    PrintMessage("raw", 5);
    PrintMessage("raw text");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "raw text");
}

// The counts are 64-bit: as int they turned negative after 24.8 days.
TEST(Log, TickDecorationsKeepCountsBeyondThirtyTwoBits)
{
    const long long thirtyDays = 30LL * 24 * 3600 * 1000;  // above 2^31 milliseconds
    EXPECT_EQ(TicksSuffix(thirtyDays), " -- ticks = 2592000000\n");
    EXPECT_EQ(TicksSuffix(5000000000000LL), " -- ticks = 5000000000000\n");
    EXPECT_EQ(StopwatchSuffix(thirtyDays + 1500), " -- 2592001.50 sec\n");
    EXPECT_EQ(StopwatchSuffix(0), " -- 0.00 sec\n");
}

TEST(Log, PrintErrorReturnsTheStatusWithALineFeed)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::string status = PrintError("x");
    std::string err = testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, "x\n");
    EXPECT_EQ(err, "x\n\n");
    EXPECT_TRUE(std::regex_match(out, std::regex("[0-9]+\\.[0-9]{3} : x\n\n"))) << out;
}

TEST(Log, MyGetTickCountAndSleep)
{
    long long before = MyGetTickCount();
    my_sleep(30);
    my_sleep(0);
    my_sleep(-5);  // refused, returns at once
    long long after = MyGetTickCount();
    EXPECT_GE(after - before, 30);
}

// The flag file is checked once, at the first line after the data folder is
// known, so these run in one fresh process each.
TEST(LogDeathTest, OutputFileCopyStartsOnceTheDataFolderIsKnown)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SharedFolder folder("copy");
    const std::string dir = folder.path + "/";
    Touch(dir + "writeOutputToFile.txt");
    EXPECT_EXIT(
        {
            PrintMessage("before the folder is known", 0);
            SetLogDataFolderPath(folder.path);
            PrintMessage("after", 0);
            PrintMessage("raw");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    std::string copy = ReadFile(dir + "outputFile.txt");
    EXPECT_EQ(copy.find("before"), std::string::npos) << copy;
    EXPECT_TRUE(std::regex_match(copy, std::regex("[0-9]+\\.[0-9]{3} : after\n\nraw\n"))) << copy;
}

TEST(LogDeathTest, CaptureOutputRedirectsUnlessNoiseFileExists)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SharedFolder folder("capture");
    const std::string dir = folder.path + "/";
    Touch(dir + "stdout.txt");
    EXPECT_EXIT(
        {
            SetLogDataFolderPath(folder.path);
            CaptureOutput();
            PrintMessage("to the file", 0);
            std::fprintf(stderr, "error text");
            UncaptureOutput();
            PrintMessage("still the file", 0);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    std::string out = ReadFile(dir + "stdout.txt");
    EXPECT_EQ(out.find("x"), std::string::npos);  // emptied at capture
    EXPECT_NE(out.find("to the file\n"), std::string::npos) << out;
    EXPECT_NE(out.find("still the file\n"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(dir + "stderr.txt"), "error text");

    SharedFolder quiet("quiet");
    Touch(quiet.path + "/noise.txt");
    EXPECT_EXIT(
        {
            SetLogDataFolderPath(quiet.path);
            CaptureOutput();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_FALSE(Poco::File(quiet.path + "/stdout.txt").exists());
    EXPECT_FALSE(Poco::File(quiet.path + "/stderr.txt").exists());
}
