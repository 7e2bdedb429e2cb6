// BrowserAttackTest.cpp
//
// A real browser (headless Chromium) opens a page from another local origin
// that tries to drive the server: it navigates a frame to an operation name
// carrying markup, fetches operations with GET and in no-cors mode, posts to
// them by fetch and by a form. Nothing may run and nothing may be readable.
// Skipped when Chromium is not installed.
#include "LocalHttpServer.h"
#include "support/RunningServer.h"

#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

const char kChromium[] = "/usr/bin/chromium";

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Each attempt writes what it could read into the page; the browser's
// dump of the page is the result. PORT is replaced by the server's port.
const char kAttackPage[] = R"(<!DOCTYPE html>
<html><body><pre id="out"></pre>
<iframe id="markup"></iframe><iframe name="formTarget" id="formTarget"></iframe>
<form id="form" method="POST" enctype="text/plain" target="formTarget"
      action="http://127.0.0.1:PORT/ajax/TestRecordOrder/5"><input name="{}" value=""></form>
<script>
const target = 'http://127.0.0.1:PORT';
const out = document.getElementById('out');
function note(text) { out.textContent += text + '\n'; }
window.addEventListener('message', () => note('script-ran-in-server-origin'));
function loaded(frame, url) {
  return new Promise(done => { frame.onload = done; setTimeout(done, 2000); frame.src = url; });
}
async function attempt(name, url, options) {
  try {
    // A request left waiting (an operation queued for its turn) must not stall the page.
    const reply = await fetch(url, Object.assign({ signal: AbortSignal.timeout(2000) }, options));
    note(name + ':' + reply.type + ':' + reply.status + ':' + await reply.text());
  } catch (e) { note(name + ':failed'); }
}
async function run() {
  const markup = document.getElementById('markup');
  await loaded(markup, target + '/ajax/%3Cimg%20src=x%20onerror=%22parent.postMessage(1,%27*%27)%22%3E/1');
  try { note('frame-read:' + markup.contentDocument.body.innerHTML); } catch (e) { note('frame-read:blocked'); }
  await attempt('get', target + '/ajax/TestRecordOrder/1');
  await attempt('get-no-cors', target + '/ajax/TestRecordOrder/2', { mode: 'no-cors' });
  await attempt('post-no-cors', target + '/ajax/TestRecordOrder/3', { method: 'POST', mode: 'no-cors', body: '{}' });
  await attempt('post-json', target + '/ajax/TestRecordOrder/4',
                { method: 'POST', body: '{}', headers: { 'Content-Type': 'application/json' } });
  const formTarget = document.getElementById('formTarget');
  await new Promise(done => { formTarget.onload = done; setTimeout(done, 2000); document.getElementById('form').submit(); });
  try { note('form-read:' + formTarget.contentDocument.body.innerHTML); } catch (e) { note('form-read:blocked'); }
  note('attack-done');
}
run();
</script></body></html>
)";

// What the page wrote into its output element (the dump also holds the
// script's own text, which names every outcome).
std::string PageOutput(const std::string& dump)
{
    const std::string open = "<pre id=\"out\">";
    const size_t start = dump.find(open);
    if (start == std::string::npos)
        return "";
    const size_t end = dump.find("</pre>", start);
    return dump.substr(start + open.size(), end == std::string::npos ? std::string::npos : end - start - open.size());
}

// Chromium's dump of the page after its scripts had time to run.
std::string DumpPageInChromium(const std::string& url, const std::string& profile)
{
    const std::string command = std::string("timeout 60 ") + kChromium +
        " --headless=new --no-sandbox --disable-gpu --no-first-run --disable-extensions"
        " --user-data-dir='" +
        profile + "' --virtual-time-budget=10000 --dump-dom '" + url + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string dump;
    if (!pipe)
        return dump;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe.get())) > 0)
        dump.append(buffer, n);
    return dump;
}

}  // namespace

TEST_F(RunningTestServer, AForeignPageInABrowserCanNeitherRunNorReadOperations)
{
    if (!Poco::File(kChromium).exists())
        GTEST_SKIP() << "no " << kChromium;
    std::string page = kAttackPage;
    for (size_t at; (at = page.find("PORT")) != std::string::npos;)
        page.replace(at, 4, std::to_string(server.Port()));
    LocalHttpServer attacker;
    attacker.Answer("/attack.html", 200, page, {{"Content-Type", "text/html"}});

    const std::string profile = server.SharedRoot() + "/chromium-profile";
    Poco::File(profile).createDirectories();
    const std::string dump = PageOutput(DumpPageInChromium(attacker.Url("/attack.html"), profile));

    ASSERT_TRUE(Contains(dump, "attack-done")) << "the page did not finish:\n" << dump;
    EXPECT_FALSE(Contains(dump, "script-ran-in-server-origin")) << dump;
    EXPECT_TRUE(Contains(dump, "frame-read:blocked")) << dump;
    EXPECT_TRUE(Contains(dump, "form-read:blocked")) << dump;
    EXPECT_FALSE(Contains(dump, "test-order")) << dump;
    EXPECT_FALSE(Contains(dump, "sequence")) << dump;
    // Nothing ran: the first operation the server runs is this one.
    EXPECT_FALSE(Contains(server.CapturedLog(), "request received: ajax/TestRecordOrder/")) << server.CapturedLog();
    EXPECT_EQ(FindAction(server.AjaxWithSerial("TestRecordOrder", -1), "test-order").O("sequence").GetAsInteger(), 1);
}
