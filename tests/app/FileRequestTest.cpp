// FileRequestTest.cpp
//
// File requests: MIME types, attachments from the data folder, the help
// pages' cache header, missing files, and paths that try to leave their folder.
#include "app/FileRequests.h"
#include "app/HttpServer.h"
#include "support/RunningServer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <unistd.h>

// The lookup takes an extension without its dot, exactly as written: "PNG" is not folded to "png"
// and falls to the default, as do the empty extension and any unlisted one such as "txt".
TEST(FileRequests, MimeTypeTable)
{
    const struct {
        const char* extension;
        const char* type;
    } cases[] = {
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"svg", "image/svg+xml"},
        {"ico", "image/x-icon"},
        {"cur", "image/x-icon"},
        {"ttf", "application/x-font-ttf"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
        {"pdf", "application/pdf"},
        {"htm", "text/html"},
        {"html", "text/html"},
        {"js", "application/javascript"},
        {"css", "text/css"},
        {"xml", "application/xml"},
        {"kml", "application/vnd.google-earth.kml+xml"},
        {"json", "application/json"},
        {"map", "application/text"},
        {"less", "application/text"},
        {"", "application/octet-stream"},
        {"PNG", "application/octet-stream"},
        {"txt", "application/octet-stream"},
    };
    // The extension goes into the failure message because many cases share one expected type, and
    // the type alone would not say which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(HttpServer::GetMimeTypeFromExtension(c.extension), c.type) << '"' << c.extension << '"';
}

// ".", empty segments and a trailing slash vanish, and a ".." with nothing left to pop is dropped
// rather than climbing. For example, in "/a/../../b" the first ".." pops "a", the second finds the
// root and is ignored, and "/b" remains; "" and "/.." both give "/".
TEST(FileRequests, NormaliseRequestPathNeverClimbsAboveItsStart)
{
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/index.html", "/index.html"},
        {"/../../etc/passwd", "/etc/passwd"},
        {"/a/./b/../c", "/a/c"},
        {"//a//b/", "/a/b"},
        {"/..", "/"},
        {"", "/"},
        {"/a/../../b", "/b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormaliseRequestPath(c.path), c.expected) << '"' << c.path << '"';
}

// A file is inside its folder only by whole folder names: a sibling whose
// name begins with the folder's ("attachments2" beside "attachments") is
// outside it, whether named through ".." or reached through a link; a folder
// itself, or anything but a regular file, is never served.
TEST(FileRequests, AFileIsInsideItsFolderOnlyByWholeFolderNames)
{
    // Only attachments/F1/plan.pdf lies inside the folder; attachments2/plan.pdf and
    // attachmentsplan.pdf sit beside it under names that start with the folder's own name.
    TempFolder temp;
    const std::string folder = temp.Path("attachments");
    Poco::File(folder + "/F1").createDirectories();
    Poco::File(temp.Path("attachments2")).createDirectories();
    temp.Write("attachments/F1/plan.pdf", "inside");
    temp.Write("attachments2/plan.pdf", "beside");
    temp.Write("attachmentsplan.pdf", "beside");
    // Three links: F1/sibling.pdf points at a file in the sibling folder, F2 points at the sibling
    // folder itself, and F1/same.pdf points back at the inside file. Only the last one may
    // resolve.
    ASSERT_EQ(::symlink(temp.Path("attachments2/plan.pdf").c_str(), (folder + "/F1/sibling.pdf").c_str()), 0);
    ASSERT_EQ(::symlink(temp.Path("attachments2").c_str(), (folder + "/F2").c_str()), 0);
    ASSERT_EQ(::symlink((folder + "/F1/plan.pdf").c_str(), (folder + "/F1/same.pdf").c_str()), 0);
    // The expected answer is built from the folder's real path, because a resolved result has
    // every link removed, including any in the temporary folder's own path.
    char real[PATH_MAX];
    ASSERT_NE(::realpath(folder.c_str(), real), nullptr);
    const std::string inside = std::string(real) + "/F1/plan.pdf";
    // "2/plan.pdf" and "plan.pdf" are joined to the folder without a slash, giving
    // attachments2/plan.pdf and attachmentsplan.pdf. Both share the folder's name as a text prefix
    // and must still be refused. "/F1" and "/" name folders, and missing.pdf does not exist.
    const struct {
        const char* relative;
        std::string resolved;  // empty: refused
    } cases[] = {
        {"/F1/plan.pdf", inside},
        {"/F1/same.pdf", inside},
        {"/F1/../F1/plan.pdf", inside},
        {"/F1/sibling.pdf", ""},
        {"/F2/plan.pdf", ""},
        {"2/plan.pdf", ""},
        {"/../attachments2/plan.pdf", ""},
        {"plan.pdf", ""},
        {"/F1", ""},
        {"/", ""},
        {"/F1/missing.pdf", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveFileInsideFolder(folder, c.relative), c.resolved) << c.relative;
}

// "photo.PNG" comes back as image/png even though the table maps "PNG" to the default type, so the
// file path does not hand the extension to the table as written. Only the file under
// attachments/Help gets a no-cache header.
TEST_F(RunningServer, ServesFilesWithTheirTypes)
{
    const std::string attachments = server.SharedDataFolder() + "/attachments";
    server.WriteFile(attachments + "/VR1/photo.PNG", "png bytes");
    server.WriteFile(attachments + "/VR1/notes", "plain");
    server.WriteFile(attachments + "/Help/page.html", "<p>help</p>");
    server.WriteFile(attachments + "/VR1/with space.css", "css");

    // A null body means only that the reply holds "<html"; it is used for index.html, whose
    // content this test does not write. An empty cache value expects no Cache-Control value.
    const struct {
        const char* path;
        const char* body;
        const char* type;
        const char* cache;
    } cases[] = {
        {"/index.html", nullptr, "text/html", ""},
        {"/attachments/VR1/photo.PNG", "png bytes", "image/png", ""},
        {"/attachments/VR1/notes", "plain", "application/octet-stream", ""},
        {"/attachments/Help/page.html", "<p>help</p>", "text/html", "no-cache"},
        {"/attachments/VR1/with%20space.css", "css", "text/css", ""},
    };
    // The "%20" in the last path is decoded before the file is looked up, so "with space.css" is
    // found.
    for (const auto& c : cases) {
        HttpReply reply = server.Request("GET", c.path);
        EXPECT_EQ(reply.status, 200) << c.path;
        EXPECT_EQ(reply.Header("Content-Type"), c.type) << c.path;
        EXPECT_EQ(reply.Header("Cache-Control"), c.cache) << c.path;
        if (c.body)
            EXPECT_EQ(reply.body, c.body) << c.path;
        else
            EXPECT_NE(reply.body.find("<html"), std::string::npos) << c.path;
    }
}

// Each path below either does not exist or leaves the data folder through "..", an encoded "..", a
// link, a sibling name, a folder or a different case. Each is still answered with status 200 and
// text/html whose body is the show-error action list, never the file's bytes.
TEST_F(RunningServer, MissingFilesAndEscapesAreAnsweredWithShowError)
{
    const std::string data = server.SharedDataFolder();
    server.WriteFile(data + "/secret.txt", "TOP-SECRET-CONTENT");
    // link.txt sits inside attachments but points at secret.txt outside it. Serving it would put
    // TOP-SECRET-CONTENT in the body, so a link is judged by where it leads.
    ASSERT_EQ(symlink((data + "/secret.txt").c_str(), (data + "/attachments/link.txt").c_str()), 0);
    const char* paths[] = {
        "/missing.js",
        "/../../../../../../etc/passwd",
        "/%2e%2e/%2e%2e/%2e%2e/%2e%2e/etc/passwd",
        "/attachments/../secret.txt",
        "/attachments/%2e%2e/secret.txt",
        "/attachments/link.txt",
        "/attachmentsX/../secret.txt",
        "/attachments",
        "/Attachments/link.txt",
    };
    for (const char* path : paths) {
        HttpReply reply = server.Request("GET", path);
        EXPECT_EQ(reply.status, 200) << path;
        EXPECT_EQ(reply.Header("Content-Type"), "text/html") << path;
        EXPECT_EQ(reply.body.find("TOP-SECRET-CONTENT"), std::string::npos) << path;
        // "root:" begins the first line of the system's passwd file; its absence shows that none
        // of the /etc/passwd escapes reached that file.
        EXPECT_EQ(reply.body.find("root:"), std::string::npos) << path;
        // rfind starting at position 0 can only match at the very start, so a result of 0 means
        // the body begins with the show-error prefix.
        EXPECT_EQ(
            reply.body.rfind("[ { \"action\": \"show-error\", \"message\": \"Error processing HTTP file request: ", 0),
            0u)
            << path << " -> " << reply.body;
    }
}
