// DownloadsTest.cpp
//
// DataHolder::DownloadFile against a plain-HTTP server on loopback: the
// cache-defeating query, the User-Agent, redirects, refused statuses and
// URLs that name no file, the edges of the accepted and redirect statuses,
// and what the holder keeps after each outcome.
#include "app/Downloads.h"

#include "LocalHttpServer.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(Downloads, PlainUrlGetsRandomQueryAndBodyIsHeldWhole)
{
    LocalHttpServer server;
    const std::string body("style\0with zero", 15);
    server.Answer("/style.json", 200, body);

    DataHolder holder;
    ASSERT_EQ(holder.DownloadFile(server.Url("/style.json"), true, -1, nullptr), "ok");
    EXPECT_EQ(holder.GetAsString(), body);
    EXPECT_EQ(holder.length, 15);

    ASSERT_EQ(holder.DownloadFile(server.Url("/style.json?v=1"), true, -1, nullptr), "ok");
    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(std::regex_match(seen[0].query, std::regex("rnd=[0-9a-f]{8}"))) << seen[0].query;
    EXPECT_EQ(seen[1].query, "v=1");
}

TEST(Downloads, UserAgentIsPartsJoinedOrTheFixedText)
{
    LocalHttpServer server;
    server.Answer("/c.json", 200, "{}");
    DataHolder holder;
    std::vector<std::string> parts = {"Invora/2024.0.0", "uuid/abc"};
    ASSERT_EQ(holder.DownloadFile(server.Url("/c.json"), true, -1, &parts), "ok");
    ASSERT_EQ(holder.DownloadFile(server.Url("/c.json"), true, -1, nullptr), "ok");
    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].userAgent, "Invora/2024.0.0 uuid/abc");
    EXPECT_TRUE(Contains(seen[1].userAgent, "Mozilla/5.0 (Windows NT 6.1)")) << seen[1].userAgent;
}

TEST(Downloads, StatusesAndRedirects)
{
    LocalHttpServer server;
    server.Answer("/final.txt", 200, "final");
    server.Answer("/moved.txt", 302, "", {{"Location", "/final.txt"}});
    server.Answer("/twice.txt", 302, "", {{"Location", server.Url("/moved.txt")}});
    server.Answer("/gone.txt", 301, "", {{"Location", "/final.txt"}});
    server.Answer("/missing.txt", 404, "<html>not found</html>");
    server.Answer("/empty.txt", 200, "");
    // The edges of the accepted and the redirect ranges; each refused reply
    // has a body, so only its status can refuse it.
    server.Answer("/last2xx.txt", 299, "final");
    server.Answer("/info.txt", 199, "<html>informational</html>");
    server.Answer("/choices.txt", 300, "<html>choices</html>", {{"Location", "/final.txt"}});
    server.Answer("/last3xx.txt", 399, "<html>moved</html>", {{"Location", "/final.txt"}});
    server.Answer("/bad.txt", 400, "<html>bad</html>", {{"Location", "/final.txt"}});

    const struct {
        const char* path;
        bool follow;
        const char* expected;  // "ok" or a part of the message
    } cases[] = {
        {"/moved.txt", true, "ok"},  // a relative Location resolved against the request
        {"/twice.txt", true, "URL returned bad http response: "},
        {"/gone.txt", false, "URL returned bad http response: "},
        {"/missing.txt", true, "response = 404"},
        {"/empty.txt", true, "URL returned empty result: "},
        {"/last2xx.txt", false, "ok"},
        {"/info.txt", true, "response = 199"},
        {"/choices.txt", true, "ok"},
        {"/choices.txt", false, "response = 300"},
        {"/last3xx.txt", true, "ok"},
        {"/last3xx.txt", false, "response = 399"},
        {"/bad.txt", true, "response = 400"},  // its Location is not followed
    };
    for (const auto& c : cases) {
        DataHolder holder;
        const std::string status = holder.DownloadFile(server.Url(c.path), c.follow, -1, nullptr);
        if (std::string(c.expected) == "ok") {
            EXPECT_EQ(status, "ok") << c.path;
            EXPECT_EQ(holder.GetAsString(), "final") << c.path;
        } else {
            EXPECT_TRUE(Contains(status, c.expected)) << c.path << ": " << status;
            EXPECT_EQ(holder.length, 0) << c.path;
            EXPECT_TRUE(holder.GetAsString().empty()) << c.path;
        }
    }

    // The second redirect is not followed: its status and the moved URL are reported.
    DataHolder holder;
    const std::string status = holder.DownloadFile(server.Url("/twice.txt"), true, -1, nullptr);
    EXPECT_TRUE(Contains(status, "/moved.txt")) << status;
    EXPECT_TRUE(Contains(status, "response = 302")) << status;
}

TEST(Downloads, UrlsThatNameNoFileMakeNoRequest)
{
    LocalHttpServer server;
    for (const std::string& url : {std::string(), server.Url("/"), server.Url(""), std::string("https://127.0.0.1:1/"),
                                   std::string("http://[bad")}) {
        DataHolder holder;
        EXPECT_TRUE(Contains(holder.DownloadFile(url, true, -1, nullptr), "URL is empty: " + url)) << url;
    }
    EXPECT_TRUE(server.Requests().empty());
}

TEST(Downloads, FailureAfterSuccessLeavesHolderEmpty)
{
    LocalHttpServer server;
    server.Answer("/a.txt", 200, "first");
    server.Answer("/b.txt", 200, "second");
    DataHolder holder;
    ASSERT_EQ(holder.DownloadFile(server.Url("/a.txt"), true, -1, nullptr), "ok");
    ASSERT_EQ(holder.DownloadFile(server.Url("/b.txt"), true, -1, nullptr), "ok");
    EXPECT_EQ(holder.GetAsString(), "second");
    EXPECT_NE(holder.DownloadFile(server.Url("/none.txt"), true, -1, nullptr), "ok");
    EXPECT_TRUE(holder.data.isNull());
    EXPECT_EQ(holder.GetAsString(), "");
}

TEST(Downloads, UnreachableHostsFailWithTheirUrl)
{
    // A closed loopback port: refused at once on both paths.
    DataHolder holder;
    const std::string plain = holder.DownloadFile("http://127.0.0.1:1/x.json", true, -1, nullptr);
    EXPECT_TRUE(Contains(plain, "Unable to reach the url: http://127.0.0.1:1/x.json")) << plain;
    const std::string secure = holder.DownloadFile("https://127.0.0.1:1/x.json", true, -1, nullptr);
    EXPECT_TRUE(Contains(secure, "Unable to reach the url: https://127.0.0.1:1/x.json, error: ")) << secure;
}

TEST(Downloads, HttpsChecksTheCertificate)
{
    // A plain-HTTP server spoken to over TLS fails the handshake: nothing is
    // accepted without a verified certificate.
    LocalHttpServer server;
    server.Answer("/c.json", 200, "{}");
    DataHolder holder;
    const std::string url = "https://127.0.0.1:" + std::to_string(server.Port()) + "/c.json";
    EXPECT_NE(holder.DownloadFile(url, true, -1, nullptr), "ok");
    EXPECT_EQ(holder.length, 0);
}
