// HttpHardeningTest.cpp
//
// The server against requests a foreign web page, a misbehaving client or a
// busy machine sends: other methods than POST to an operation, markup in an
// operation's name, repeated Host and Origin headers, absolute targets,
// bodies that pause, stop short or are huge, connections kept alive between
// requests, and hundreds of idle and trickling connections held while the
// real client works.
#include "app/HttpConnections.h"
#include "app/RequestBody.h"
#include "support/HeldConnections.h"
#include "support/RunningServer.h"

#include <Poco/File.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/StreamCopier.h>
#include <Poco/String.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

long long Sequence(const GenericTreeElement& actions)
{
    GenericTreeElement order = FindAction(actions, "test-order");
    return order.IsNull() ? -1 : order.O("sequence").GetAsInteger();
}

// Whether the text holds a reply's headers and the whole body they announce.
bool ReplyIsWhole(const std::string& reply)
{
    const size_t end = reply.find("\r\n\r\n");
    if (end == std::string::npos)
        return false;
    const std::string headers = Poco::toLower(reply.substr(0, end));
    const size_t length = headers.find("\r\ncontent-length: ");
    const size_t body = length == std::string::npos ? 0 : std::stoul(headers.substr(length + 18));
    return reply.size() >= end + 4 + body;
}

// A raw connection, for requests an HTTP client library will not send.
class RawClient {
public:
    explicit RawClient(int port)
    {
        _socket.connect(Poco::Net::SocketAddress("127.0.0.1", static_cast<Poco::UInt16>(port)));
    }
    // Sends what the server still takes; a server that has closed is not an error here.
    void Send(const std::string& bytes)
    {
        size_t sent = 0;
        try {
            while (sent < bytes.size()) {
                const int n =
                    _socket.sendBytes(bytes.data() + sent, static_cast<int>(bytes.size() - sent), MSG_NOSIGNAL);
                if (n <= 0)
                    return;
                sent += static_cast<size_t>(n);
            }
        } catch (const Poco::Exception&) {
        }
    }
    void StopSending() { _socket.shutdownSend(); }
    // One whole reply (headers and the body its Content-Length gives), or
    // what came before the server closed or the timeout passed; the
    // connection stays open for the next request.
    std::string ReceiveReply(int timeoutMilliseconds = 10000) { return ReceiveUntil(true, timeoutMilliseconds); }
    // True when within the wait the server has closed the connection or
    // sent something (a refusal before it closes).
    bool ClosedOrAnswered(int waitMilliseconds)
    {
        try {
            if (!_socket.poll(Poco::Timespan(0, waitMilliseconds * 1000), Poco::Net::Socket::SELECT_READ))
                return false;
            char byte;
            _socket.receiveBytes(&byte, 1);
        } catch (const Poco::Exception&) {
        }
        return true;
    }
    // Whatever arrives until the server closes or the timeout passes.
    std::string Receive(int timeoutMilliseconds = 10000) { return ReceiveUntil(false, timeoutMilliseconds); }

private:
    // Reads until the server closes, the timeout passes or, when asked, a
    // whole reply is in.
    std::string ReceiveUntil(bool wholeReply, int timeoutMilliseconds)
    {
        std::string received;
        try {
            _socket.setReceiveTimeout(Poco::Timespan(0, timeoutMilliseconds * 1000));
            char buffer[8192];
            while (!(wholeReply && ReplyIsWhole(received))) {
                const int n = _socket.receiveBytes(buffer, sizeof(buffer));
                if (n <= 0)
                    break;
                received.append(buffer, static_cast<size_t>(n));
            }
        } catch (const Poco::Exception&) {
        }
        return received;
    }

    Poco::Net::StreamSocket _socket;
};

// The status of a raw reply, 0 when there is none.
int StatusOf(const std::string& reply)
{
    if (reply.compare(0, 9, "HTTP/1.1 ") != 0 && reply.compare(0, 9, "HTTP/1.0 ") != 0)
        return 0;
    return std::atoi(reply.c_str() + 9);
}

// The reply body of a POST, or "" when none came within the guard time.
std::string PostWithin(int port, const std::string& path, const std::string& body, int seconds)
{
    try {
        Poco::Net::HTTPClientSession session("127.0.0.1", static_cast<Poco::UInt16>(port));
        session.setTimeout(Poco::Timespan(seconds, 0));
        Poco::Net::HTTPRequest request("POST", path, Poco::Net::HTTPMessage::HTTP_1_1);
        request.setContentLength(static_cast<std::streamsize>(body.size()));
        session.sendRequest(request) << body;
        Poco::Net::HTTPResponse response;
        std::string reply;
        Poco::StreamCopier::copyToString(session.receiveResponse(response), reply);
        return reply;
    } catch (const Poco::Exception&) {
        return "";
    }
}

long long FileSize(const std::string& path)
{
    Poco::File file(path);
    return file.exists() ? static_cast<long long>(file.getSize()) : 0;
}

}  // namespace

class HttpHardening : public RunningTestServer {
protected:
    std::string HostLine() { return "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"; }
    long long LogBytes()
    {
        return FileSize(server.SharedDataFolder() + "/stdout.txt") +
            FileSize(server.SharedDataFolder() + "/stderr.txt");
    }
};

TEST_F(HttpHardening, OperationsAnswerOnlyPostAndOtherMethodsRunNothing)
{
    // Serials 1..6 are sent by other methods first; had any run or been
    // counted, serial 1 and 2 by POST would not run next.
    const char* methods[] = {"GET", "HEAD", "PUT", "OPTIONS", "DELETE", "PATCH"};
    int serial = 0;
    for (const char* method : methods) {
        HttpReply reply =
            server.Request(method, "/ajax/TestRecordOrder/" + std::to_string(++serial), "",
                           {{"Origin", "http://evil.example"}, {"Access-Control-Request-Method", "POST"}});
        EXPECT_EQ(reply.status, 405) << method;
        EXPECT_EQ(reply.Header("Allow"), "POST") << method;
        EXPECT_EQ(reply.Header("X-Content-Type-Options"), "nosniff") << method;
        EXPECT_EQ(Poco::toLower(reply.Header("Connection")), "close") << method;
        EXPECT_FALSE(Contains(reply.body, "TestRecordOrder")) << method;
        for (const auto& header : reply.headers)
            EXPECT_FALSE(Contains(Poco::toLower(header.first), "access-control")) << method << " " << header.first;
    }
    EXPECT_EQ(Sequence(server.AjaxWithSerial("TestRecordOrder", 1)), 1);
    EXPECT_EQ(Sequence(server.AjaxWithSerial("TestRecordOrder", 2)), 2);
    EXPECT_FALSE(Contains(server.CapturedLog(), "request received: ajax/TestRecordOrder/3")) << server.CapturedLog();
}

TEST_F(HttpHardening, MarkupInAnOperationNameIsNeverAPage)
{
    const std::string path = "/ajax/%3Cimg%20src=x%20onerror=alert(1)%3E/1";
    HttpReply navigated = server.Request("GET", path);
    EXPECT_EQ(navigated.status, 405);
    EXPECT_EQ(navigated.Header("X-Content-Type-Options"), "nosniff");
    EXPECT_FALSE(Contains(navigated.body, "<img")) << navigated.body;
    EXPECT_FALSE(Contains(navigated.body, "onerror")) << navigated.body;

    // Only the page's own POST reaches the name; it comes back inside JSON.
    HttpReply posted = server.Request("POST", path, "{ }");
    EXPECT_EQ(posted.status, 200);
    EXPECT_EQ(posted.Header("Content-Type"), "text/html");
    EXPECT_EQ(posted.Header("X-Content-Type-Options"), "nosniff");
    GenericTreeElement actions;
    actions.ParseJsonStringToArray(posted.body);
    EXPECT_EQ(FindAction(actions, "show-error").O("message").GetAsString(false),
              "Unknown AJAX operation: <img src=x onerror=alert(1)>")
        << posted.body;

    HttpReply file = server.Request("GET", "/index.html");
    EXPECT_EQ(file.Header("X-Content-Type-Options"), "nosniff");
}

TEST_F(HttpHardening, RepeatedHostOrOriginAndForeignTargetsAreRefused)
{
    const std::string port = std::to_string(server.Port());
    const std::string own = "127.0.0.1:" + port;
    const std::string body = "Content-Length: 2\r\n\r\n{}";
    const struct {
        std::string request;
        int status;
    } cases[] = {
        {"POST /ajax/TestRecordOrder/-1 HTTP/1.1\r\nHost: " + own + "\r\nHost: evil.example\r\n" + body, 400},
        {"POST /ajax/TestRecordOrder/-1 HTTP/1.1\r\nHost: evil.example\r\nHost: " + own + "\r\n" + body, 400},
        {"POST /ajax/TestRecordOrder/-1 HTTP/1.1\r\nHost: " + own + "\r\nOrigin: http://" + own +
             "\r\nOrigin: http://evil.example\r\n" + body,
         400},
        {"POST http://evil.example/ajax/TestRecordOrder/-1 HTTP/1.1\r\nHost: " + own + "\r\n" + body, 403},
        {"POST https://" + own + "/ajax/TestRecordOrder/-1 HTTP/1.1\r\nHost: " + own + "\r\n" + body, 403},
        {"POST http://user@" + own + "/ajax/TestRecordOrder/-1 HTTP/1.1\r\nHost: " + own + "\r\n" + body, 403},
        {"POST http://" + own + "/ajax/TestRecordOrder/-1 HTTP/1.1\r\nHost: " + own + "\r\n" + body, 200},
    };
    int ran = 0;
    for (const auto& c : cases) {
        const std::string reply = server.SendRaw(c.request, 3000);
        EXPECT_EQ(StatusOf(reply), c.status) << c.request;
        EXPECT_FALSE(Contains(reply, "evil")) << reply;
        if (c.status == 200) {
            EXPECT_TRUE(Contains(reply, "\"sequence\": " + std::to_string(++ran))) << reply;
        }
    }
    EXPECT_EQ(Sequence(server.AjaxWithSerial("TestRecordOrder", -1)), ran + 1) << "a refused request ran";
}

TEST_F(HttpHardening, BodiesAreReadWholeOrTheOperationDoesNotRun)
{
    const std::string text = "not json, and the second half of it";
    const std::string headers = "POST /ajax/TestRecordOrder/-1 HTTP/1.1\r\n" + HostLine() + "Content-Length: ";

    // A pause far longer than any single read used to be allowed, well
    // inside the request's deadline: the whole body is read.
    RawClient paused(server.Port());
    paused.Send("POST /ajax/Echo/-1 HTTP/1.1\r\n" + HostLine() + "Content-Length: " + std::to_string(text.size()) +
                "\r\nConnection: close\r\n\r\n" + text.substr(0, 9));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    paused.Send(text.substr(9));
    const std::string whole = paused.Receive();
    EXPECT_EQ(StatusOf(whole), 200);
    EXPECT_TRUE(Contains(whole, "got invalid json text: " + text)) << whole;

    // A body that stops short.
    RawClient shortBody(server.Port());
    shortBody.Send(headers + "100\r\n\r\n{ }");
    shortBody.StopSending();
    EXPECT_EQ(StatusOf(shortBody.Receive()), 400);

    // A body still incomplete at the deadline.
    RawClient late(server.Port());
    late.Send(headers + "40\r\n\r\n{ \"a\": ");
    std::this_thread::sleep_for(std::chrono::milliseconds(6500));
    late.Send("1 }                               ");
    const std::string lateReply = late.Receive();
    EXPECT_EQ(StatusOf(lateReply), 408) << lateReply;

    EXPECT_EQ(Sequence(server.AjaxWithSerial("TestRecordOrder", -1)), 1) << "an incomplete body ran";
}

TEST_F(HttpHardening, OversizedBodiesAreRefusedAtOnceAndNotLogged)
{
    const long long logBefore = LogBytes();
    const auto start = std::chrono::steady_clock::now();

    // Declared 50 MB: refused from the headers, before the body is read.
    RawClient declared(server.Port());
    declared.Send("POST /ajax/TestRecordOrder/-1 HTTP/1.1\r\n" + HostLine() + "Content-Length: 52428800\r\n\r\n");
    declared.Send(std::string(1 << 20, 'x'));
    EXPECT_EQ(StatusOf(declared.Receive()), 413);

    // Chunked: refused once the chunks pass the cap.
    RawClient chunked(server.Port());
    chunked.Send("POST /ajax/TestRecordOrder/-1 HTTP/1.1\r\n" + HostLine() + "Transfer-Encoding: chunked\r\n\r\n");
    const std::string chunk = "100000\r\n" + std::string(0x100000, 'y') + "\r\n";
    for (int i = 0; i < 17; ++i)
        chunked.Send(chunk);
    EXPECT_EQ(StatusOf(chunked.Receive()), 413);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 30.0) << "generous guard only; the figure is in the report";

    // An invalid body under the cap is quoted by its first 200 bytes only.
    const std::string invalid = "<" + std::string(1 << 20, 'z');
    const std::string reply = server.AjaxText("Bad", -1, invalid);
    EXPECT_TRUE(Contains(reply, "got invalid json text: <" + std::string(199, 'z') + "\"")) << reply.substr(0, 400);
    EXPECT_LT(reply.size(), 1000u);

    server.Stop();
    EXPECT_LT(LogBytes() - logBefore, 20000) << "the log grew by the bodies";
    EXPECT_FALSE(Contains(server.CapturedLog(), "yyyyyyyyyy"));
    EXPECT_FALSE(Contains(server.CapturedLog(), "test-order"));
}

TEST_F(HttpHardening, PollCancelAndAnOperationAreAnsweredUnderHeldConnections)
{
    HeldConnections load(server.Port(), 200, 50);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_GE(load.OpenCount(), 240);
    const int port = server.Port();
    // Guards of seconds only; bench_ajax_under_load measures the latency.
    EXPECT_EQ(PostWithin(port, "/ajax/Poll/1", "", 5), "[ { \"action\": \"none\" } ]");
    EXPECT_EQ(PostWithin(port, "/ajax/CancelCurrentOperation/1", "", 5), "[ { \"action\": \"none\" } ]");
    EXPECT_TRUE(Contains(PostWithin(port, "/ajax/TestRecordOrder/1", "{ }", 5), "\"sequence\": 1"));
    // Still answered once the server has cut the first idle ones off.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_TRUE(Contains(PostWithin(port, "/ajax/TestRecordOrder/2", "{ }", 5), "\"sequence\": 2"));
}

// A body of exactly the cap is read and answered; one byte more is refused
// with 413, whether its length is declared or comes in chunks.
TEST_F(HttpHardening, BodyAtTheCapIsReadAndOneByteMoreIsRefused)
{
    const std::string headers = "POST /ajax/Echo/-1 HTTP/1.1\r\n" + HostLine() + "Connection: close\r\n";
    for (const bool chunked : {false, true}) {
        for (const long long size : {kMaxRequestBodyBytes, kMaxRequestBodyBytes + 1}) {
            SCOPED_TRACE(std::to_string(size) + (chunked ? " bytes in chunks" : " bytes declared"));
            const std::string body = "<" + std::string(static_cast<size_t>(size - 1), 'z');
            RawClient client(server.Port());
            if (chunked) {
                client.Send(headers + "Transfer-Encoding: chunked\r\n\r\n");
                for (size_t at = 0; at < body.size(); at += 1 << 20) {
                    const size_t length = std::min<size_t>(1 << 20, body.size() - at);
                    char sizeLine[32];
                    std::snprintf(sizeLine, sizeof sizeLine, "%zx\r\n", length);
                    client.Send(sizeLine + body.substr(at, length) + "\r\n");
                }
                client.Send("0\r\n\r\n");
            } else {
                client.Send(headers + "Content-Length: " + std::to_string(size) + "\r\n\r\n" + body);
            }
            const std::string reply = client.Receive();
            if (size <= kMaxRequestBodyBytes) {
                EXPECT_EQ(StatusOf(reply), 200) << reply.substr(0, 300);
                EXPECT_TRUE(Contains(reply, "got invalid json text: <zzz")) << reply.substr(0, 300);
            } else {
                EXPECT_EQ(StatusOf(reply), 413) << reply.substr(0, 300);
            }
        }
    }
}

// A connection kept alive after a reply takes its next request when it
// begins within the idle timeout, and that request then has the whole read
// deadline to come in. The pauses keep a second or more from every bound.
TEST_F(HttpHardening, KeptAliveConnectionTakesItsNextRequestsInTime)
{
    static_assert(kKeepAliveIdleTimeout == std::chrono::milliseconds(2000) &&
                      kRequestReadDeadline == std::chrono::milliseconds(5000),
                  "the pauses below are chosen for these bounds");
    const std::string poll = "POST /ajax/Poll/1 HTTP/1.1\r\n" + HostLine() + "Content-Length: 0\r\n\r\n";
    const std::string none = "[ { \"action\": \"none\" } ]";
    RawClient client(server.Port());
    client.Send(poll);
    std::string reply = client.ReceiveReply();
    ASSERT_EQ(StatusOf(reply), 200) << reply;

    // Reused after a short pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    client.Send(poll);
    reply = client.ReceiveReply();
    ASSERT_EQ(StatusOf(reply), 200) << reply;
    EXPECT_TRUE(Contains(reply, none)) << reply;

    // Begun a second after the reply, finished 5 s later: past the idle
    // timeout and past the read deadline counted from the reply alone, a
    // second inside the two of them added.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const size_t half = poll.size() / 2;
    client.Send(poll.substr(0, half));
    std::this_thread::sleep_for(std::chrono::milliseconds(5000));
    client.Send(poll.substr(half));
    reply = client.ReceiveReply();
    EXPECT_EQ(StatusOf(reply), 200) << reply;
    EXPECT_TRUE(Contains(reply, none)) << reply;
}

// A connection kept alive after a reply that trickles its next request a
// byte at a time is cut off once the idle timeout and the read deadline
// have passed: it gives its worker thread back.
TEST_F(HttpHardening, KeptAliveConnectionTricklingItsNextRequestIsCutOff)
{
    RawClient client(server.Port());
    client.Send("POST /ajax/Poll/1 HTTP/1.1\r\n" + HostLine() + "Content-Length: 0\r\n\r\n");
    const std::string reply = client.ReceiveReply();
    ASSERT_EQ(StatusOf(reply), 200) << reply;

    const std::string endless = "POST /ajax/Poll/2 HTTP/1.1\r\n" + HostLine() + "X-Slow: " + std::string(400, 'a');
    const auto limit = std::chrono::steady_clock::now() + 3 * (kKeepAliveIdleTimeout + kRequestReadDeadline);
    bool cut = false;
    for (size_t sent = 0; !cut && sent < endless.size() && std::chrono::steady_clock::now() < limit; ++sent) {
        client.Send(endless.substr(sent, 1));
        cut = client.ClosedOrAnswered(100);
    }
    EXPECT_TRUE(cut) << "the trickle was never cut off";
}
