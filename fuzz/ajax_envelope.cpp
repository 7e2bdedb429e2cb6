// ajax_envelope.cpp
//
// Fuzz target for the whole request path: raw bytes go over a loopback socket
// to the real HTTP server, request handler and AJAX envelope running in this
// process. "{PORT}" in an input stands for the listening port so that seeds
// with a valid Host header stay valid. Every 64 inputs the server must still
// answer a well-formed AJAX request.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <Poco/File.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>

#include <fstream>

#include "app/HttpServer.h"
#include "app/ZorvanApplication.h"

namespace {

int gPort = 0;
std::string gRoot;

void RemoveRoot()
{
    try {
        Poco::File(gRoot).remove(true);
    } catch (...) {
    }
}

std::string Exchange(const std::string& bytes)
{
    std::string received;
    try {
        Poco::Net::StreamSocket socket;
        socket.connect(Poco::Net::SocketAddress("127.0.0.1", static_cast<Poco::UInt16>(gPort)));
        socket.setReceiveTimeout(Poco::Timespan(2, 0));
        socket.setSendTimeout(Poco::Timespan(2, 0));
        if (!bytes.empty())
            socket.sendBytes(bytes.data(), static_cast<int>(bytes.size()));
        socket.shutdownSend();
        char buffer[8192];
        for (;;) {
            int n = socket.receiveBytes(buffer, sizeof(buffer));
            if (n <= 0)
                break;
            received.append(buffer, static_cast<size_t>(n));
        }
    } catch (const Poco::Exception&) {
    }
    return received;
}

void CheckStillServing()
{
    const std::string probe = "POST /ajax/FastNoThread_Probe/-1 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(gPort) +
        "\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
    std::string reply = Exchange(probe);
    if (reply.find("Unknown AJAX operation: Probe") == std::string::npos) {
        std::fprintf(stderr, "the server stopped answering; reply: %s\n", reply.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string root =
        Poco::Path::temp() + "invora-fuzz-" + Poco::TemporaryFile::tempName().substr(Poco::Path::temp().size());
    gRoot = root;
    std::atexit(RemoveRoot);
    Poco::File(root + "/html").createDirectories();
    Poco::File(root + "/data/attachments").createDirectories();
    std::ofstream(root + "/html/index.html") << "<html></html>";
    std::ofstream(root + "/data/attachments/a.txt") << "attachment";
    gZorvanApplication._htmlFilePath = root + "/html";
    gZorvanApplication._dataFilePath = root + "/data";
    gZorvanApplication._port = 0;
    gHttpServer.Start();
    gPort = gHttpServer.GetListeningPort();
    if (gPort == 0)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static unsigned long long count = 0;
    std::string input(reinterpret_cast<const char*>(data), size);
    const std::string token = "{PORT}";
    for (size_t at = input.find(token); at != std::string::npos; at = input.find(token, at))
        input.replace(at, token.size(), std::to_string(gPort));
    Exchange(input);
    if (++count % 64 == 0)
        CheckStillServing();
    return 0;
}
