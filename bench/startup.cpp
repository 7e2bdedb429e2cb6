// startup.cpp
//
// Start-up time of the built server: from launching the process to the first
// answered AJAX request, with an empty data folder and with a database of
// 10,000 facilities, 100,000 chemicals and 20,000 contacts. Beside each, the
// bare way in the same run: opening the same SQLite file and counting every
// table's rows. Prints both, and the ratio.
#include "support/DatabaseGenerator.h"
#include "support/BenchScale.h"

#include <Poco/File.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/StreamCopier.h>
#include <Poco/TemporaryFile.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Declared here so that Launch can copy the parent's environment, because posix_spawn is given an
// explicit envp rather than inheriting it.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
const int kRuns = BenchCount(5, 1);

double Milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Binds to port 0 so the system picks an unused port, reads that port back, and releases it when
// the socket goes out of scope, leaving it free for the server to bind.
int FreePort()
{
    Poco::Net::ServerSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0));
    return socket.address().port();
}

pid_t Launch(const std::string& root)
{
    // The parent's variables are copied into owned strings, and INVORA_SHARED_FOLDER is then added
    // as the root of this run.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.push_back(*entry);
    environment.push_back("INVORA_SHARED_FOLDER=" + root);
    // envp points into the strings held by environment, so environment must outlive the
    // posix_spawn call.
    std::vector<char*> envp;
    for (auto& text : environment)
        envp.push_back(&text[0]);
    envp.push_back(nullptr);
    std::string binary = INVORA_SERVER_PATH;
    char* argv[] = {&binary[0], nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The open must come before the dup2: stdout goes to /dev/null first, then stderr is made a
    // copy of it, which keeps the server's output out of the benchmark's own.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    // posix_spawn returns an error number rather than -1, so pid is reset to -1 on failure;
    // TimeOneStart takes a negative pid to mean that no process started.
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Posts one operation until an answer comes; false after 30 s.
bool WaitForFirstAnswer(int port)
{
    const auto give_up = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < give_up) {
        try {
            Poco::Net::HTTPClientSession session("127.0.0.1", static_cast<Poco::UInt16>(port));
            // The content length of 3 matches the body "{ }" sent on the next line.
            Poco::Net::HTTPRequest request("POST", "/ajax/FindOnPageClear/1", Poco::Net::HTTPMessage::HTTP_1_1);
            request.setContentLength(3);
            session.sendRequest(request) << "{ }";
            Poco::Net::HTTPResponse response;
            std::string body;
            // Exceptions from a connection refused before the server listens are caught, and the
            // loop polls again after 1 ms, so the measured time is within about a millisecond of
            // the first 200.
            Poco::StreamCopier::copyToString(session.receiveResponse(response), body);
            if (response.getStatus() == 200)
                return true;
        } catch (const Poco::Exception&) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// One start of the server on the data folder; milliseconds to the first answer.
double TimeOneStart(const std::string& root, const std::string& data)
{
    const int port = FreePort();
    // The port is written to the data folder before the launch, and WaitForFirstAnswer then polls
    // that same port.
    std::ofstream(data + "/port.txt") << port << "\n";
    // The clock starts before the spawn, so the time includes creating the process.
    const auto start = Clock::now();
    const pid_t pid = Launch(root);
    if (pid < 0)
        return -1;
    const bool answered = WaitForFirstAnswer(port);
    const double ms = Milliseconds(start, Clock::now());
    // The server is stopped and reaped whether or not it answered, so no process is left running
    // between runs.
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return answered ? ms : -1;
}

// Opening the file and counting every table's rows, the bare way.
double TimeBareOpen(const std::string& path, long long& rows)
{
    const auto start = Clock::now();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    std::vector<std::string> tables;
    sqlite3_stmt* stmt = nullptr;
    // Every table in sqlite_master is counted, and each name is double-quoted when it is put into
    // the count query.
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        tables.push_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    // The count is reset on each call, so Measure prints the total from the last run.
    rows = 0;
    for (const std::string& table : tables) {
        sqlite3_prepare_v2(db, ("SELECT count(*) FROM \"" + table + "\"").c_str(), -1, &stmt, nullptr);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            rows += sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return Milliseconds(start, Clock::now());
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // For an even count this takes the upper middle value: sorted {1,2,3,4} gives index 2, which
    // is 3. For five runs, index 2 is the true median.
    return values[values.size() / 2];
}

void Measure(const char* label, bool generate)
{
    const std::string root = Poco::TemporaryFile::tempName();
    const std::string data = root + "/Invora 2024 Data";
    Poco::File(data).createDirectories();
    if (generate) {
        std::printf("%s: generating the database ...\n", label);
        const std::string status = GenerateDatabaseInFolder(data, GeneratedDatabaseSize());
        if (status != "ok") {
            std::printf("%s: generator failed: %s\n", label, status.c_str());
            return;
        }
    }
    // The first start creates the files (and, for the empty folder, the schema).
    TimeOneStart(root, data);
    std::vector<double> server, bare;
    long long rows = 0;
    // Server starts and bare opens alternate within each run, so both are measured under the same
    // load.
    for (int i = 0; i < kRuns; ++i) {
        server.push_back(TimeOneStart(root, data));
        bare.push_back(TimeBareOpen(data + "/data.db3", rows));
    }
    // A bare median of 0 prints a ratio of 0 instead of dividing by zero.
    const double s = Median(server), b = Median(bare);
    std::printf("%s: start to first answer %.1f ms (median of %d); bare open + count(*) of %lld rows "
                "%.2f ms; ratio %.0f\n",
                label, s, kRuns, rows, b, b > 0 ? s / b : 0.0);
    // Removes the whole temporary tree, generated database included.
    Poco::File(root).remove(true);
}

}  // namespace

int main()
{
    // The empty folder is measured first, then the generated database in a fresh folder.
    Measure("empty database", false);
    Measure("10,000 facilities / 100,000 chemicals / 20,000 contacts", true);
    return 0;
}
