// AjaxEnvelopeTest.cpp
//
// The AJAX envelope against the running test build: serial order, passed and
// restarted serials, "FastNoThread_", progress polls and cancellation while an
// operation runs, bad bodies, the exact reply text, and refused origins.
#include "support/RunningServer.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

// Reads the "sequence" value of the "test-order" action, or -1 when the reply has none, as with a
// dropped request answered only by a "none" action; the sequence counts operations that actually
// ran, not serials.
long long Sequence(const GenericTreeElement& actions)
{
    GenericTreeElement order = FindAction(actions, "test-order");
    return order.IsNull() ? -1 : order.O("sequence").GetAsInteger();
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

// Serial 2 runs in its own thread because its reply cannot come back until serial 1 has been
// handled.
TEST_F(RunningTestServer, SerialsSentOutOfOrderRunInOrder)
{
    // Serial 2 is sent first (its arrival is in the log) and must wait for serial 1.
    auto second = std::async(std::launch::async, [&] { return server.AjaxWithSerial("TestRecordOrder", 2); });
    const std::string arrived = "request received: ajax/TestRecordOrder/2";
    // Polls the captured log for up to 1500 × 10 ms = 15 s, so serial 1 is sent only after serial
    // 2 has arrived and is waiting. Without this wait, serial 1 could simply arrive first and the
    // test would not check the reordering.
    for (int i = 0; i < 1500 && !Contains(server.CapturedLog(), arrived); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(Contains(server.CapturedLog(), arrived)) << server.CapturedLog();
    GenericTreeElement first = server.AjaxWithSerial("TestRecordOrder", 1);
    // Blocks until serial 2 has run, which can happen only after serial 1 has run.
    GenericTreeElement secondActions = second.get();
    GenericTreeElement third = server.AjaxWithSerial("TestRecordOrder", 3);
    EXPECT_EQ(Sequence(first), 1);
    EXPECT_EQ(Sequence(secondActions), 2);
    EXPECT_EQ(Sequence(third), 3);
}

// After serials 1 to 5 have run, the next expected serial is 6, so serial 3 is behind and is
// answered with a bare "none". Serial 1 then runs as the sixth operation, and serial 2 follows it
// as the seventh.
TEST_F(RunningTestServer, PassedSerialIsDroppedAndSerialOneRestartsTheCount)
{
    for (int serial = 1; serial <= 5; ++serial)
        server.AjaxWithSerial("TestRecordOrder", serial);
    GenericTreeElement late = server.AjaxWithSerial("TestRecordOrder", 3);
    EXPECT_EQ(late.GetAsJson(0), "[ { \"action\": \"none\" } ]");
    GenericTreeElement restarted = server.AjaxWithSerial("TestRecordOrder", 1);
    EXPECT_EQ(Sequence(restarted), 6);
    EXPECT_EQ(Sequence(server.AjaxWithSerial("TestRecordOrder", 2)), 7);
    // The log is checked only after the server stops; the logged message shows the expected serial
    // as 6, one past the last serial that ran.
    server.Stop();
    EXPECT_TRUE(Contains(server.CapturedLog(),
                         "_nextAjaxSerialNumberToProcess is 6 but this handler's serial "
                         "number is 3: aborting this handler"))
        << server.CapturedLog();
}

// Serial 40 would normally wait forever on a fresh server, but the "FastNoThread_" prefix makes it
// run at once.
TEST_F(RunningTestServer, FastNoThreadSkipsTheTurnAndDoesNotAdvanceTheCount)
{
    // The count is 0 on a fresh server; a fast operation with any serial runs.
    EXPECT_EQ(Sequence(server.AjaxWithSerial("FastNoThread_TestRecordOrder", 40)), 1);
    // Serial -1 also runs at once and leaves the count at 0. Serial 0 on the next line still runs
    // instead of being dropped as passed.
    EXPECT_EQ(Sequence(server.AjaxWithSerial("TestRecordOrder", -1)), 2);
    EXPECT_EQ(Sequence(server.AjaxWithSerial("TestRecordOrder", 0)), 3);
    // Serial 0 advanced the count to 1: serial 1 is next.
    EXPECT_EQ(Sequence(server.AjaxWithSerial("TestRecordOrder", 1)), 4);
}

// Poll (serial 7) and CancelCurrentOperation (serial 9) are far ahead of the count, yet both are
// answered while serial 1 is still running, so they do not wait their turn.
TEST_F(RunningTestServer, PollAndCancelAreAnsweredWhileAnOperationRuns)
{
    EXPECT_EQ(server.AjaxText("Poll", 1, ""), "[ { \"action\": \"none\" } ]");
    auto slow = std::async(std::launch::async, [&] {
        return server.AjaxWithSerial("TestSlowOperation", 1,
                                     "{ \"milliseconds\": 20000, \"message\": \"Checking the database ...\" }");
    });
    std::string poll;
    // Polls for up to 15 s until the slow operation has published its progress.
    for (int i = 0; i < 1500 && !Contains(poll, "modal-progress"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        poll = server.AjaxText("Poll", 7, "");
    }
    // The progress message comes from the request body, with operation "Test" and percent 0,
    // followed by a trailing "none" action.
    EXPECT_EQ(poll,
              "[ { \"action\": \"modal-progress\", \"values\": { \"message\": \"Checking the database ...\", "
              "\"operation\": \"Test\", \"percent\": 0 } }, { \"action\": \"none\" } ]");
    EXPECT_EQ(server.AjaxText("CancelCurrentOperation", 9, ""), "[ { \"action\": \"none\" } ]");
    GenericTreeElement done = slow.get();
    ASSERT_TRUE(HasAction(done, "test-slow-done")) << done.GetAsJson(0);
    EXPECT_TRUE(FindAction(done, "test-slow-done").O("canceled").GetAsBoolean());
    // Once the canceled operation has finished, no progress remains to report.
    EXPECT_EQ(server.AjaxText("Poll", 10, ""), "[ { \"action\": \"none\" } ]");
}

// A cancel sent while nothing runs is kept. It stops the 5000 ms operation, is used up by it, and
// leaves the 20 ms operation on serial 2 uncanceled.
TEST_F(RunningTestServer, CancelWithNothingRunningStopsTheNextOperation)
{
    server.AjaxWithSerial("CancelCurrentOperation", 1);
    GenericTreeElement done = server.AjaxWithSerial("TestSlowOperation", 1, "{ \"milliseconds\": 5000 }");
    EXPECT_TRUE(FindAction(done, "test-slow-done").O("canceled").GetAsBoolean());
    done = server.AjaxWithSerial("TestSlowOperation", 2, "{ \"milliseconds\": 20 }");
    EXPECT_FALSE(FindAction(done, "test-slow-done").O("canceled").GetAsBoolean());
}

TEST_F(RunningServer, RepliesAreExactCompactJson)
{
    // Each case pairs a request path and body with the exact reply text.
    const struct {
        const char* path;
        const char* body;
        const char* reply;
    } cases[] = {
        {"/ajax/NoSuchOperation/1", "{ }",
         "[ { \"action\": \"show-error\", \"isInternalError\": true, \"message\": \"Unknown AJAX operation: "
         "NoSuchOperation\" } ]"},
        {"/ajax/FastNoThread_Other/2", "",
         "[ { \"action\": \"show-error\", \"isInternalError\": true, \"message\": \"Unknown AJAX operation: "
         "Other\" } ]"},
        {"/ajax", "", "[ { \"action\": \"show-error\", \"message\": \"*** No function parameter in ajax request\" } ]"},
        {"/ajax/Bad/2", "not json",
         "[ { \"action\": \"show-error\", \"isInternalError\": true, \"message\": \"HttpServer::ParsePostBody() Bad "
         "got invalid json text: not json\" }, { \"action\": \"show-error\", \"isInternalError\": true, "
         "\"message\": \"Unknown AJAX operation: Bad\" } ]"},
        // Names are compared whole and with regard to case.
        {"/ajax/getUrls/3", "{ }",
         "[ { \"action\": \"show-error\", \"isInternalError\": true, \"message\": \"Unknown AJAX operation: "
         "getUrls\" } ]"},
        {"/ajax/GetUrls%20/4", "{ }",
         "[ { \"action\": \"show-error\", \"isInternalError\": true, \"message\": \"Unknown AJAX operation: "
         "GetUrls \" } ]"},
        // An operation without a serial segment counts as serial 0, long passed.
        {"/ajax/GetUrls", "{ }", "[ { \"action\": \"none\" } ]"},
        // After the error about the body, an operation that reads no key
        // answers as usual; one that reads a key fails as for a missing key.
        {"/ajax/GetUrls/5", "not json",
         "[ { \"action\": \"show-error\", \"isInternalError\": true, \"message\": \"HttpServer::ParsePostBody() "
         "GetUrls got invalid json text: not json\" }, { \"action\": \"urls\", \"externalUrls\": [ ], "
         "\"helpUrls\": [ ] } ]"},
        {"/ajax/SetUserSetting/6", "not json",
         "[ { \"action\": \"show-error\", \"isInternalError\": true, \"message\": \"HttpServer::ParsePostBody() "
         "SetUserSetting got invalid json text: not json\" }, { \"action\": \"show-error\", \"isInternalError\": "
         "true, \"message\": \"Invora encountered an error when processing the operation SetUserSetting\" } ]"},
    };
    // Every case, errors included, returns HTTP 200 with "text/html"; failures appear only as
    // "show-error" actions in the body.
    for (const auto& c : cases) {
        HttpReply reply = server.Request("POST", c.path, c.body);
        EXPECT_EQ(reply.status, 200) << c.path;
        EXPECT_EQ(reply.Header("Content-Type"), "text/html") << c.path;
        EXPECT_EQ(reply.body, c.reply) << c.path;
    }
}

// The Host and Origin headers must name the server's own loopback port. A foreign host, another
// port, or the "null" origin gets 403.
TEST_F(RunningTestServer, ForeignHostsAndOriginsAreRefusedBeforeAnythingRuns)
{
    const std::string port = std::to_string(server.Port());
    const struct {
        const char* header;
        std::string value;
        int status;
    } cases[] = {
        {"Host", "evil.example:" + port, 403},       {"Host", "127.0.0.1:1", 403},
        {"Origin", "http://evil.example", 403},      {"Origin", "null", 403},
        {"Origin", "http://localhost:" + port, 200}, {"Host", "localhost:" + port, 200},
    };
    int ran = 0;
    for (const auto& c : cases) {
        // Serial -1 lets each accepted request run without waiting for its turn.
        HttpReply reply = server.Request("POST", "/ajax/TestRecordOrder/-1", "{ }", {{c.header, c.value}});
        EXPECT_EQ(reply.status, c.status) << c.header << ": " << c.value;
        // A refused reply has no actions to read, and `ran` stays unchanged for it.
        if (reply.status != 200)
            continue;
        GenericTreeElement actions;
        actions.ParseJsonStringToArray(reply.body);
        // Each accepted request is the next operation to run, so its sequence equals the count of
        // accepted requests.
        EXPECT_EQ(Sequence(actions), ++ran) << c.header << ": " << c.value;
    }
    // If any refused request had run, this sequence would be more than ran + 1.
    EXPECT_EQ(Sequence(server.AjaxWithSerial("TestRecordOrder", -1)), ran + 1) << "a refused request ran";
}

TEST_F(RunningServer, MalformedHttpNeverStopsTheServer)
{
    // The inputs cover a body shorter than its Content-Length, a length too large to send, a 10
    // MiB body, 4096 0xFF bytes with no request line, bad escapes with dot segments, and a
    // 100000-character path.
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n";
    const std::string garbage(4096, '\xff');
    const std::string big(10 * 1024 * 1024, 'x');
    const std::string inputs[] = {
        "POST /ajax/Op/1 HTTP/1.1\r\n" + host + "Content-Length: 100\r\n\r\n{ \"a\":",
        "POST /ajax/Op/1 HTTP/1.1\r\n" + host + "Content-Length: 99999999999999\r\n\r\n{ }",
        "POST /ajax/Op/1 HTTP/1.1\r\n" + host + "Content-Length: " + std::to_string(big.size()) + "\r\n\r\n" + big,
        garbage,
        "GET /%zz%00/../.. HTTP/1.1\r\n" + host + "\r\n",
        "GET " + std::string(100000, 'a') + " HTTP/1.1\r\n" + host + "\r\n",
    };
    for (const std::string& input : inputs) {
        server.SendRaw(input, 3000);
        // The "StillAlive" operation is unknown, so the expected "show-error" reply shows the
        // server is still parsing and answering requests.
        GenericTreeElement answer = server.AjaxWithSerial("StillAlive", -1);
        EXPECT_TRUE(HasAction(answer, "show-error")) << "after input starting " << input.substr(0, 40);
    }
    // The server must also stop with a zero result after all this input.
    EXPECT_EQ(server.Stop(), 0);
}

TEST_F(RunningServer, AbandonedRequestsWaitingForTheirTurnDoNotHoldTheServer)
{
    // More abandoned far-ahead serials than the server has worker threads.
    const std::string request = "POST /ajax/Later/1000 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) +
        "\r\nContent-Length: 2\r\n\r\n{}";
    // Each of the 24 clients leaves serial 1000 waiting for a turn that never comes.
    std::vector<std::thread> clients;
    for (int i = 0; i < 24; ++i)
        clients.emplace_back([&] { server.SendRaw(request, 300); });
    for (auto& client : clients)
        client.join();
    // A serial -1 request is still answered even with all those handlers waiting, and the stop on
    // the next line must still return 0.
    GenericTreeElement answer = server.AjaxWithSerial("StillAlive", -1);
    EXPECT_TRUE(HasAction(answer, "show-error")) << answer.GetAsJson(0);
    EXPECT_EQ(server.Stop(), 0);
}
