// ajax_latency.cpp
//
// AJAX round-trip latency of the built test server: 200 operations with
// consecutive serials sent from 4 concurrent clients (each waits in the
// envelope for its turn), against the same 200 sent by one client in turn.
// Prints median and p99 per request, requests per second, and the ratio.
#include <Poco/File.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Path.h>
#include <Poco/StreamCopier.h>
#include <Poco/TemporaryFile.h>

#include <algorithm>
#include <atomic>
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

#include "support/BenchScale.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
const int kRequests = BenchCount(200, 8);
constexpr int kClients = 4;

int gPort = 0;

double Milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// One AJAX request on the client's own kept-alive session; the reply body.
std::string Post(Poco::Net::HTTPClientSession& session, const std::string& path)
{
    Poco::Net::HTTPRequest request("POST", path, Poco::Net::HTTPMessage::HTTP_1_1);
    request.setKeepAlive(true);
    request.setContentLength(3);
    session.sendRequest(request) << "{ }";
    Poco::Net::HTTPResponse response;
    std::string body;
    Poco::StreamCopier::copyToString(session.receiveResponse(response), body);
    return body;
}

// Sends serials first, first + step, ... up to kRequests; latency of each.
void RunClient(int first, int step, int offset, std::vector<double>& latencies, std::atomic<int>& failures)
{
    Poco::Net::HTTPClientSession session("127.0.0.1", static_cast<Poco::UInt16>(gPort));
    session.setKeepAlive(true);
    session.setTimeout(Poco::Timespan(30, 0));
    for (int serial = first; serial <= kRequests; serial += step) {
        auto start = Clock::now();
        std::string body;
        try {
            body = Post(session, "/ajax/TestRecordOrder/" + std::to_string(serial + offset));
        } catch (const Poco::Exception&) {
            session.reset();
        }
        latencies.push_back(Milliseconds(start, Clock::now()));
        if (body.find("test-order") == std::string::npos)
            ++failures;
    }
}

struct Figures {
    double median, p99, perSecond;
    int failures;
};

Figures Measure(int clients, int offset)
{
    std::vector<std::vector<double>> latencies(clients);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    auto start = Clock::now();
    for (int c = 0; c < clients; ++c)
        threads.emplace_back(RunClient, c + 1, clients, offset, std::ref(latencies[c]), std::ref(failures));
    for (auto& thread : threads)
        thread.join();
    double seconds = Milliseconds(start, Clock::now()) / 1000.0;
    std::vector<double> all;
    for (auto& list : latencies)
        all.insert(all.end(), list.begin(), list.end());
    std::sort(all.begin(), all.end());
    return {all[all.size() / 2], all[std::min(all.size() - 1, all.size() * 99 / 100)], all.size() / seconds,
            failures.load()};
}

}  // namespace

int main()
{
    std::string root = Poco::Path::temp() + "invora-bench-" + std::to_string(getpid());
    std::string data = root + "/Invora 2024 Data";
    Poco::File(data + "/attachments").createDirectories();
    {
        Poco::Net::ServerSocket probe(Poco::Net::SocketAddress("127.0.0.1", 0));
        gPort = probe.address().port();
    }
    std::ofstream(data + "/port.txt") << gPort << "\n";
    std::ofstream(data + "/noise.txt") << "";

    std::string binary = Poco::Path(INVORA_SERVER_PATH).parent().toString() + "invora-server-testops";
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.push_back(*entry);
    environment.push_back("INVORA_SHARED_FOLDER=" + root);
    std::vector<char*> envp;
    for (auto& text : environment)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    char* argv[] = {binary.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
        std::fprintf(stderr, "could not start %s\n", binary.c_str());
        return 1;
    }
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; i < 500; ++i) {
        try {
            Poco::Net::StreamSocket(Poco::Net::SocketAddress("127.0.0.1", static_cast<Poco::UInt16>(gPort)));
            break;
        } catch (const Poco::Exception&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Serials 1..200 from one client in turn (no waiting in the envelope),
    // then 201..400 from 4 clients at once. Continuing the count matters:
    // restarting at 1 would race with serials 2..4 sent beside it, which
    // would be dropped as passed and leave the later ones waiting forever.
    Figures alone = Measure(1, 0);
    Figures shared = Measure(kClients, kRequests);
    std::printf("ajax 1 client : median %.3f ms, p99 %.3f ms, %.0f requests/s, failures %d\n", alone.median, alone.p99,
                alone.perSecond, alone.failures);
    std::printf("ajax %d clients: median %.3f ms, p99 %.3f ms, %.0f requests/s, failures %d\n", kClients, shared.median,
                shared.p99, shared.perSecond, shared.failures);
    std::printf("ratio (4 clients / 1 client): median %.2f, throughput %.2f\n", shared.median / alone.median,
                shared.perSecond / alone.perSecond);

    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    Poco::File(root).remove(true);
    return 0;
}
