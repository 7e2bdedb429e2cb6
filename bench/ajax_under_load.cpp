// ajax_under_load.cpp
//
// What held connections and a huge body cost the real client. Latency of
// "Poll", "CancelCurrentOperation" and an operation with the lock free, first
// on a quiet server (the bare way), then with 200 idle and 50 trickling
// connections held open; then a 50 MB invalid body: seconds to the answer,
// log bytes written and the server's memory peak. The server binary may be
// given as the argument (to measure another build the same way); the default
// is this build's test server.
#include "support/HeldConnections.h"
#include "support/BenchScale.h"

#include <Poco/File.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Path.h>
#include <Poco/StreamCopier.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
const int kRounds = BenchCount(20, 1);
constexpr int kTimeoutSeconds = 10;

int gPort = 0;

double Milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Milliseconds to the reply of one POST on a fresh connection; -1 when none
// came within the timeout or it was not the expected one.
double TimedPost(const std::string& path, const std::string& expected)
{
    const auto start = Clock::now();
    try {
        Poco::Net::HTTPClientSession session("127.0.0.1", static_cast<Poco::UInt16>(gPort));
        session.setTimeout(Poco::Timespan(kTimeoutSeconds, 0));
        Poco::Net::HTTPRequest request("POST", path, Poco::Net::HTTPMessage::HTTP_1_1);
        request.setContentLength(3);
        session.sendRequest(request) << "{ }";
        Poco::Net::HTTPResponse response;
        std::string body;
        Poco::StreamCopier::copyToString(session.receiveResponse(response), body);
        if (body.find(expected) == std::string::npos)
            return -1;
    } catch (const Poco::Exception&) {
        return -1;
    }
    return Milliseconds(start, Clock::now());
}

struct Figures {
    double median = 0, max = 0;
    int unanswered = 0;
};

// Poll, cancel and an operation (serial 1, restarting the count each
// round). A server that leaves requests unanswered is given up on after a
// few, as each costs the whole timeout.
Figures Measure(int* rounds)
{
    std::vector<double> times;
    Figures figures;
    int round = 0;
    for (; round < kRounds && figures.unanswered < 3; ++round) {
        const double results[] = {TimedPost("/ajax/Poll/1", "none"),
                                  TimedPost("/ajax/CancelCurrentOperation/1", "none"),
                                  TimedPost("/ajax/TestRecordOrder/1", "test-order")};
        for (double result : results) {
            if (result < 0)
                ++figures.unanswered;
            else
                times.push_back(result);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        figures.median = times[times.size() / 2];
        figures.max = times.back();
    }
    *rounds = round;
    return figures;
}

long long FileSize(const std::string& path)
{
    Poco::File file(path);
    return file.exists() ? static_cast<long long>(file.getSize()) : 0;
}

// The server's resident memory peak in KB, from /proc.
long long PeakKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::atoll(line.c_str() + 6);
    return -1;
}

// A 50 MB body that is not JSON; the seconds until the server answers.
double SendHugeInvalidBody()
{
    const auto start = Clock::now();
    try {
        Poco::Net::StreamSocket socket;
        socket.connect(Poco::Net::SocketAddress("127.0.0.1", static_cast<Poco::UInt16>(gPort)));
        socket.setReceiveTimeout(Poco::Timespan(300, 0));
        const long long size = BenchCount(50, 1) * 1024LL * 1024;
        const std::string headers = "POST /ajax/Bad/-1 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(gPort) +
            "\r\nContent-Length: " + std::to_string(size) + "\r\nConnection: close\r\n\r\n";
        socket.sendBytes(headers.data(), static_cast<int>(headers.size()));
        const std::string piece(1 << 20, 'x');
        try {
            for (long long sent = 0; sent < size; sent += static_cast<long long>(piece.size()))
                for (size_t done = 0; done < piece.size();)
                    done += static_cast<size_t>(
                        socket.sendBytes(piece.data() + done, static_cast<int>(piece.size() - done), MSG_NOSIGNAL));
        } catch (const Poco::Exception&) {
            // Refused before the body was sent: the answer is waiting.
        }
        char buffer[65536];
        while (socket.receiveBytes(buffer, sizeof(buffer)) > 0) {
        }
    } catch (const Poco::Exception&) {
    }
    return Milliseconds(start, Clock::now()) / 1000.0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string binary =
        argc > 1 ? argv[1] : Poco::Path(INVORA_SERVER_PATH).parent().toString() + "invora-server-testops";
    std::string root = Poco::Path::temp() + "invora-bench-load-" + std::to_string(getpid());
    std::string data = root + "/Invora 2024 Data";
    Poco::File(data + "/attachments").createDirectories();
    {
        Poco::Net::ServerSocket probe(Poco::Net::SocketAddress("127.0.0.1", 0));
        gPort = probe.address().port();
    }
    std::ofstream(data + "/port.txt") << gPort << "\n";

    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.push_back(*entry);
    environment.push_back("INVORA_SHARED_FOLDER=" + root);
    std::vector<char*> envp;
    for (auto& text : environment)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    char* arguments[] = {binary.data(), nullptr};
    const std::string console = root + "/console.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, console.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, arguments, envp.data()) != 0) {
        std::fprintf(stderr, "could not start %s\n", binary.c_str());
        return 1;
    }
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; i < 500 && TimedPost("/ajax/Poll/1", "none") < 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    std::printf("server: %s\n", binary.c_str());
    int rounds = 0;
    const Figures quiet = Measure(&rounds);
    std::printf("quiet server           : median %.2f ms, max %.2f ms, unanswered %d of %d\n", quiet.median, quiet.max,
                quiet.unanswered, 3 * rounds);
    {
        HeldConnections load(gPort, BenchCount(200, 4), BenchCount(50, 2));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const int open = load.OpenCount();
        const Figures loaded = Measure(&rounds);
        std::printf("200 idle + 50 trickling: median %.2f ms, max %.2f ms, unanswered %d of %d "
                    "(%d held at start, %d reopened after the server closed them)\n",
                    loaded.median, loaded.max, loaded.unanswered, 3 * rounds, open, load.Reopened());
        if (quiet.median > 0 && loaded.unanswered == 0)
            std::printf("ratio (held / quiet): median %.2f, max %.2f\n", loaded.median / quiet.median,
                        loaded.max / quiet.max);
    }

    const std::string logs[] = {data + "/stdout.txt", data + "/stderr.txt", console};
    long long logBefore = 0;
    for (const std::string& log : logs)
        logBefore += FileSize(log);
    const double seconds = SendHugeInvalidBody();
    // The answer may come before the server has finished writing its log.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    long long logAfter = 0;
    for (const std::string& log : logs)
        logAfter += FileSize(log);
    std::printf("50 MB invalid body     : answered in %.2f s, log grew %lld bytes, server memory peak %lld KB\n",
                seconds, logAfter - logBefore, PeakKilobytes(pid));

    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    Poco::File(root).remove(true);
    return 0;
}
