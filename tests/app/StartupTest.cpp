// StartupTest.cpp
//
// The server process from outside: start-up log lines, the order in which the
// data folder is chosen, the html and port overrides, a busy port, failed
// start-ups, the end of the process with its parent, and output capture.
#include "support/RunningServer.h"

#include <Poco/File.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

// True when part occurs anywhere in text.
bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

bool Exists(const std::string& path)
{
    return Poco::File(path).exists();
}

}  // namespace

TEST(ServerStartup, LogsItsStartAndCapturesOutput)
{
    ServerProcess server;
    // The console output is printed on failure to show why start-up did not complete.
    ASSERT_TRUE(server.Start()) << server.Console();
    server.Ajax("SomeOperation");
    EXPECT_EQ(server.Stop(), 0);
    const std::string console = server.Console();
    // These lines come before capture begins, so they stay on the console. ServerProcess writes
    // port.txt into the shared data folder, which is why the override line names it.
    EXPECT_TRUE(Contains(console, "0.000 : Invora server starting in directory ")) << console;
    EXPECT_TRUE(Contains(console, "this->_moduleFilePath = " INVORA_BUNDLE_DIR)) << console;
    EXPECT_TRUE(Contains(console, "assume html directory is: " INVORA_BUNDLE_DIR "/Contents/Resources/html"));
    EXPECT_TRUE(Contains(console,
                         "override server port using " + server.SharedDataFolder() +
                             "/port.txt: " + std::to_string(server.Port())));
    EXPECT_TRUE(Contains(console, "Listening on port " + std::to_string(server.Port()) + "."));
    // Without noise.txt, output is captured. Later lines, such as the request line, appear only in
    // the captured log, which the final check confirms.
    EXPECT_TRUE(Contains(console, "capturing output (noise.txt not found) ..."));
    const std::string log = server.CapturedLog();
    EXPECT_TRUE(Contains(log, "HandleAjaxRequest() request received: ajax/SomeOperation/1")) << log;
    EXPECT_TRUE(Contains(log, "HTTP handler threads running at termination: 0")) << log;
    EXPECT_FALSE(Contains(console, "HandleAjaxRequest()")) << "logged after capture went to the console";
}

TEST(ServerStartup, NoiseFileLeavesOutputAloneAndFlagFileCopiesTheLog)
{
    ServerProcess server;
    server.PrepareSharedDataFolder();
    // noise.txt keeps output on the console. writeOutputToFile.txt asks for a copy in
    // outputFile.txt.
    server.WriteFile(server.SharedDataFolder() + "/noise.txt", "");
    server.WriteFile(server.SharedDataFolder() + "/writeOutputToFile.txt", "");
    ASSERT_TRUE(server.Start()) << server.Console();
    server.Ajax("SomeOperation");
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_TRUE(Contains(server.Console(), "not capturing output"));
    EXPECT_TRUE(Contains(server.Console(), "HandleAjaxRequest() request received: ajax/SomeOperation/1"));
    // With capture off, no stdout.txt is created.
    EXPECT_FALSE(Exists(server.SharedDataFolder() + "/stdout.txt"));
    const std::string copy = server.ReadFile(server.SharedDataFolder() + "/outputFile.txt");
    EXPECT_TRUE(Contains(copy, "HandleAjaxRequest() request received: ajax/SomeOperation/1")) << copy;
}

TEST(ServerStartup, SharedDefaultDataFolderIsCreatedFromTheInitialData)
{
    // No port.txt can exist before the folder does, so this run uses the
    // default port; whether it is free does not matter here.
    ServerProcess server;
    // The shared data folder is not prepared first, so the server must create it and fill it from
    // the initial data.
    server.Launch(ServerProcess::ReleaseBinary());
    // Polls for stdout.txt for up to 500 × 10 ms = 5 s.
    for (int i = 0; i < 500 && !Exists(server.SharedDataFolder() + "/stdout.txt"); ++i)
        usleep(10000);
    EXPECT_TRUE(Exists(server.SharedDataFolder() + "/attachments")) << server.Console();
    EXPECT_TRUE(Exists(server.SharedDataFolder() + "/stdout.txt"));
    EXPECT_EQ(server.Stop(), 0);
}

TEST(ServerStartup, DataFolderOrderOfPreference)
{
    // Location file in the shared root's product folder, path with a trailing slash.
    {
        ServerProcess server;
        server.PrepareSharedDataFolder();
        const std::string chosen = server.SharedRoot() + "/chosen data";
        Poco::File(chosen).createDirectories();
        // The location file's path ends in a slash and a newline. The server must accept both and
        // use the folder.
        server.WriteFile(server.SharedRoot() + "/Invora 2024/invora_2024_data.txt", chosen + "/\n");
        ASSERT_TRUE(server.Start()) << server.Console();
        EXPECT_EQ(server.Stop(), 0);
        EXPECT_TRUE(Exists(chosen + "/stdout.txt")) << "location file not followed:\n" << server.Console();
    }
    // A location file naming a missing folder leads to the shared default folder.
    {
        ServerProcess server;
        server.PrepareSharedDataFolder();
        // The named folder does not exist, so the server falls back to the shared default folder
        // instead of failing.
        server.WriteFile(server.SharedRoot() + "/Invora 2024/invora_2024_data.txt", "/no/such/folder\n");
        ASSERT_TRUE(server.Start()) << server.Console();
        EXPECT_EQ(server.Stop(), 0);
        EXPECT_TRUE(Exists(server.SharedDataFolder() + "/stdout.txt"));
    }
    // A bundle-local data folder holding data.db3 wins over the location file.
    {
        ServerProcess server;
        server.PrepareSharedDataFolder();
        // A copy of the bundle lets the test add InvoraDataLocal inside it without touching the
        // built one.
        const std::string binary = server.CopyBundle(ServerProcess::ReleaseBinary());
        const std::string local = server.SharedRoot() + "/bundle/Contents/Resources/InvoraDataLocal";
        server.WriteFile(local + "/data.db3", "");
        server.WriteFile(server.SharedRoot() + "/Invora 2024/invora_2024_data.txt", "/no/such/folder\n");
        ASSERT_TRUE(server.Start(binary)) << server.Console();
        EXPECT_EQ(server.Stop(), 0);
        // The local folder is reported with a trailing slash and wins even though a location file
        // is present.
        EXPECT_TRUE(Contains(server.Console(), "found data folder in application directory: " + local + "/"));
        EXPECT_TRUE(Exists(local + "/stdout.txt"));
    }
}

TEST(ServerStartup, HtmlOverrideFromHtmlTxt)
{
    ServerProcess server;
    server.PrepareSharedDataFolder();
    const std::string binary = server.CopyBundle(ServerProcess::ReleaseBinary());
    const std::string contents = server.SharedRoot() + "/bundle/Contents";
    server.WriteFile(contents + "/other-html/page.html", "<p>other</p>");
    // html.txt in Contents names a folder relative to Contents. The GET must be served from that
    // folder.
    server.WriteFile(contents + "/html.txt", "other-html\n");
    ASSERT_TRUE(server.Start(binary)) << server.Console();
    EXPECT_TRUE(
        Contains(server.Console(), "override html directory from path in html.txt: " + contents + "/other-html"));
    EXPECT_EQ(server.Request("GET", "/page.html").body, "<p>other</p>");
    EXPECT_EQ(server.Stop(), 0);
}

TEST(ServerStartup, BusyPortIsReportedAndTheProcessStaysUp)
{
    ServerProcess server;
    server.PrepareSharedDataFolder();
    // Port 0 makes the system choose a free loopback port, and the socket holds it for the test's
    // length. port.txt then forces the server onto the same busy port.
    Poco::Net::ServerSocket holder(Poco::Net::SocketAddress("127.0.0.1", 0));
    const int port = holder.address().port();
    server.WriteFile(server.SharedDataFolder() + "/port.txt", std::to_string(port) + "\n");
    server.Launch(ServerProcess::ReleaseBinary());
    const std::string message = "Unable to start the internal HTTP server. The port " + std::to_string(port) +
        " may be in use by another process.";
    // Polls console and log together for up to 5 s, but the message must reach the console.
    for (int i = 0; i < 500 && !Contains(server.Console() + server.CapturedLog(), message); ++i)
        usleep(10000);
    EXPECT_TRUE(Contains(server.Console(), message)) << server.Console();
    // Waits 300 ms more to show the process stays up after reporting the busy port.
    usleep(300000);
    EXPECT_TRUE(server.IsRunning());
    EXPECT_EQ(server.Stop(), 0);
}

TEST(ServerStartup, FailedStartUpsEndWithStatusZero)
{
    // The html folder is missing.
    {
        ServerProcess server;
        server.PrepareSharedDataFolder();
        const std::string binary = server.CopyBundle(ServerProcess::ReleaseBinary());
        Poco::File(server.SharedRoot() + "/bundle/Contents/Resources/html").remove(true);
        server.Launch(binary);
        // A failed start-up must still end on its own within 15 s with status 0.
        EXPECT_EQ(server.WaitForExit(15000), 0);
        EXPECT_TRUE(Contains(server.Console(), "could not find the html directory")) << server.Console();
    }
    // The location file's first line is empty: alert on standard error, no capture.
    {
        ServerProcess server;
        server.PrepareSharedDataFolder();
        const std::string location = server.SharedRoot() + "/Invora 2024/invora_2024_data.txt";
        // An empty first line in the location file is an error, not a fallback. Capture never
        // starts, so no stdout.txt appears.
        server.WriteFile(location, "\n");
        server.Launch(ServerProcess::ReleaseBinary());
        EXPECT_EQ(server.WaitForExit(15000), 0);
        const std::string console = server.Console();
        EXPECT_TRUE(Contains(console, "Invora 2024 cannot start because it is not able read the file " + location));
        EXPECT_TRUE(Contains(console, "Invora 2024 Cannot Start")) << console;
        EXPECT_TRUE(Contains(console, "can't find data folder"));
        EXPECT_FALSE(Exists(server.SharedDataFolder() + "/stdout.txt"));
    }
}

TEST(ServerStartup, EndsWhenItsParentIsKilled)
{
    // Killed once the server answers, and killed while it is still starting:
    // the parent is taken before start-up, so an early end is seen too. The
    // figure is printed, not asserted: the watch looks every 100 ms.
    for (bool duringStartUp : {false, true}) {
        ServerProcess server;
        server.PrepareSharedDataFolder();
        // The true argument launches the server under an intermediate parent, which
        // KillIntermediateParent removes later.
        server.Launch(ServerProcess::ReleaseBinary(), true);
        if (duringStartUp) {
            // Polls for the first start-up line for up to 1500 × 10 ms = 15 s, then kills the
            // parent before the server answers.
            for (int i = 0; i < 1500 && !Contains(server.Console(), "Invora server starting"); ++i)
                usleep(10000);
            ASSERT_TRUE(Contains(server.Console(), "Invora server starting")) << server.Console();
        } else {
            ASSERT_TRUE(server.WaitUntilAnswering()) << server.Console();
        }
        server.KillIntermediateParent();
        double seconds = 0;
        EXPECT_EQ(server.WaitForExit(15000, &seconds), 0) << "killed during start-up: " << duringStartUp;
        std::printf("server ended %.3f s after its parent was killed%s\n", seconds,
                    duringStartUp ? " during start-up" : "");
        // Only a server that had started serving logs the thread count at termination.
        if (!duringStartUp) {
            EXPECT_TRUE(Contains(server.CapturedLog(), "HTTP handler threads running at termination: "));
        }
    }
}
