// BrowserTest.cpp
//
// The interface a real front end uses: headless Chromium opens a page of the
// server's own html folder whose fetch() calls run "GetSettings", "Search" and
// "GetListPage" and show the rows; a page served from another local port that posts to the
// server is refused, and the operation it asked for never runs.
#include <gtest/gtest.h>

#include <Poco/File.h>

#include <cstdio>
#include <memory>

#include "search/SearchSeed.h"
#include "support/RunningServer.h"

namespace {

// A fixed install path; the test is skipped when no file exists there.
const char kChromium[] = "/usr/bin/chromium";

// The page's DOM after its scripts have run, as headless Chromium dumps it.
std::string DumpDom(const std::string& url, const std::string& profileFolder)
{
    // The virtual time budget of 10000 lets the page's scripts and fetches finish before the DOM
    // is dumped. Each server gets its own profile folder, the path and URL are single-quoted for
    // the shell, and stderr is discarded.
    const std::string command = std::string(kChromium) +
        " --headless=new --no-sandbox --disable-gpu --no-first-run"
        " --virtual-time-budget=10000 --user-data-dir='" +
        profileFolder + "' --dump-dom '" + url + "' 2>/dev/null";
    // pclose is the deleter, so the pipe is closed on every return. A failed popen returns an
    // empty DOM, which then fails the callers' text checks.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string dom;
    if (!pipe)
        return dom;
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
        dom.append(buffer, read);
    return dom;
}

// Runs GetSettings, Search and GetListPage in that order with serials 1, 2 and 3. It writes the
// settings' page size and the id=name pairs of the first two columns into #out, ending in ":end",
// or writes "failed:" if any step throws.
const char kListPage[] = R"(<!DOCTYPE html>
<html><body><div id="out">waiting</div><script>
async function post(operation, serial, body) {
  const reply = await fetch('/ajax/' + operation + '/' + serial, {method: 'POST', body: JSON.stringify(body)});
  return reply.json();
}
(async () => {
  try {
    const settings = await post('GetSettings', 1, {});
    const pageSize = settings[0].settings.pageSizes.facilities;
    await post('Search', 2, {name: '', module: 'facilities', options: '', viewStackSearchMode: 'new',
      searchFields: [{module: 'facilities', field: 'facilityName', secondaryField: '', operator: 206, textValue: 'EMILE'}]});
    const page = await post('GetListPage', 3, {module: 'facilities', page: 0, pageSize: 50, viewStackRecordId: '',
      selectSingleRecord: false, viewStackSearchMode: 'new'});
    const rows = page[0].page.records.map(r => r.fieldValues[0] + '=' + r.fieldValues[1]);
    document.getElementById('out').textContent = 'pageSize:' + pageSize + ' rows:' + rows.join(';') + ':end';
  } catch (e) {
    document.getElementById('out').textContent = 'failed:' + e;
  }
})();
</script></body></html>
)";

// Served from a second server, this page posts SaveSearch to the first server's port in no-cors
// mode. Either outcome replaces "waiting" with "posted" or "refused:".
std::string ForeignPage(int victimPort)
{
    return R"(<!DOCTYPE html>
<html><body><div id="out">waiting</div><script>
fetch('http://127.0.0.1:)" +
        std::to_string(victimPort) + R"(/ajax/SaveSearch/1', {method: 'POST', mode: 'no-cors',
  body: JSON.stringify({search: {name: 'planted', module: 'facilities'}})})
  .then(() => { document.getElementById('out').textContent = 'posted'; })
  .catch(e => { document.getElementById('out').textContent = 'refused:' + e; });
</script></body></html>
)";
}

TEST(Browser, PageFetchesSettingsSearchAndListPageAndForeignPagesAreRefused)
{
    if (!Poco::File(kChromium).exists())
        GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh installs it)";

    ServerProcess server;
    server.PrepareSharedDataFolder();
    seed::File(server.SharedDataFolder() + "/data.db3", searchseed::SeedDatabase);
    const std::string binary = server.CopyBundle(ServerProcess::ReleaseBinary());
    // The test page is written into the bundle's html folder before the server starts, so the
    // server serves it from its own origin.
    server.WriteFile(server.SharedRoot() + "/bundle/Contents/Resources/html/list-test.html", kListPage);
    ASSERT_TRUE(server.Start(binary));

    const std::string dom = DumpDom("http://127.0.0.1:" + std::to_string(server.Port()) + "/list-test.html",
                                    server.SharedRoot() + "/chrome-profile");
    // Expects a page size of 50 and three seeded facilities matching "EMILE", in the order
    // GetListPage returns them.
    EXPECT_NE(dom.find("pageSize:50 rows:FA-2=emile depot;FA-6=Emile Storage;FA-1=\xC3\x89mile Works:end"), std::string::npos)
        << dom;

    // A second server with its own folder and port serves the foreign page.
    ServerProcess foreign;
    foreign.PrepareSharedDataFolder();
    const std::string foreignBinary = foreign.CopyBundle(ServerProcess::ReleaseBinary());
    foreign.WriteFile(foreign.SharedRoot() + "/bundle/Contents/Resources/html/foreign.html",
                      ForeignPage(server.Port()));
    ASSERT_TRUE(foreign.Start(foreignBinary));
    const std::string foreignDom = DumpDom("http://127.0.0.1:" + std::to_string(foreign.Port()) + "/foreign.html",
                                           foreign.SharedRoot() + "/chrome-profile");
    // This only shows that the foreign fetch settled. Whether the operation ran is checked through
    // the saved searches and the log.
    EXPECT_EQ(foreignDom.find("waiting"), std::string::npos)
        << "the foreign page's post never finished: " << foreignDom;

    // Nothing was saved: the saved searches are still none.
    server.SetNextSerial(1);
    GenericTreeElement reply = server.Ajax("DeleteSearch", R"({"name":"planted"})");
    ASSERT_TRUE(HasAction(reply, "search-deleted")) << reply.GetAsJson();
    // After deleting "planted", the saved-search list in the reply is empty.
    EXPECT_EQ(FindAction(reply, "search-deleted").O("savedSearches").GetArraySize(), 0);
    const std::string log = server.CapturedLog();
    // The log shows the POST refused with 403 and no start of SaveSearch processing.
    EXPECT_NE(log.find("refused a request (403) POST /ajax/SaveSearch/1"), std::string::npos) << log;
    EXPECT_EQ(log.find("begin processing ajax request: ajax/SaveSearch"), std::string::npos) << log;
}

}  // namespace
