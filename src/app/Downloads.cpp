// Downloads.cpp
//
// DataHolder::DownloadFile and its two transfer paths. Every failure is
// logged once and returned as the status; nothing a server sends can make a
// download hang past its time limit or follow redirects without end.
#include "app/Downloads.h"

#include "util/Log.h"
#include "util/NumberText.h"
#include "util/TextHelpers.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Timespan.h>
#include <Poco/URI.h>

#include <chrono>
#include <memory>
#include <istream>

namespace {

// Sent as the User-Agent when the caller gives no parts.
const char kFixedUserAgent[] = "Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/41.0.2228.0 "
                               "Safari/537.36";

// The last path component of the URL; empty when the URL names no file or
// is not a well-formed URI.
bool UrlNamesAFile(const std::string& url)
{
    // Poco::URI throws on a malformed URL, which counts here as naming no file.
    try {
        const std::string path = Poco::URI(url).getPath();
        const size_t slash = path.rfind('/');
        return !path.substr(slash == std::string::npos ? 0 : slash + 1).empty();
    } catch (const Poco::Exception&) {
        return false;
    }
}

// "ok" for a 2xx reply, else the logged refusal: an error page or a
// redirect that is not followed is not the file that was asked for. Both
// transfer paths judge a reply by this one rule.
std::string CheckReplyStatus(const std::string& url, long status)
{
    // A redirect that is not followed also lands here, so a 302 is refused rather than kept as the
    // body.
    if (status >= 200 && status <= 299)
        return "ok";
    return PrintError("DataHolder::DownloadFile() URL returned bad http response: " + url +
                      ", response = " + std::to_string(status));
}

}  // namespace

// Returning the full byte count tells libcurl that every byte was taken; any other count makes it
// abort the transfer.
size_t CurlWriteFunction(void* bytes, size_t size, size_t count, std::string* target)
{
    target->append(static_cast<const char*>(bytes), size * count);
    return size * count;
}

std::string DownloadUserAgent(const std::vector<std::string>* userAgentParts)
{
    if (!userAgentParts)
        return kFixedUserAgent;
    return StringJoin(*userAgentParts, " ");
}

std::string DataHolder::GetAsString() const
{
    // A null buffer and a non-positive length both give an empty string.
    if (data.isNull() || length <= 0)
        return std::string();
    return std::string(data->data(), static_cast<size_t>(length));
}

std::string DataHolder::Keep(const std::string& body)
{
    // A new buffer replaces whatever was held, and length mirrors its size as an int.
    data = new std::vector<char>(body.begin(), body.end());
    length = static_cast<int>(body.size());
    return "ok";
}

std::string DataHolder::DownloadFile(std::string url, bool followRedirects, int retryArgument,
                                     std::vector<std::string>* userAgentParts)
{
    PrintMessage("DownloadFile() ============================" + url, kPrintTimePrefix);
    // The holder is emptied first, so every failure path below leaves it empty.
    data = nullptr;
    length = 0;

    // A query of our own keeps caches between here and the server from answering.
    std::string requestUrl = url;
    if (requestUrl.find('?') == std::string::npos)
        requestUrl += GetRandomUrlExtension();
    // The check runs on the request URL, with the added extension, before any network work.
    if (!UrlNamesAFile(requestUrl))
        return PrintError("DataHolder::DownloadFile() URL is empty: " + url);

    const std::string userAgent = DownloadUserAgent(userAgentParts);
    if (StringStartsWith(CopyStringToLower(url), "https"))
        return DownloadWithCurl(url, followRedirects, userAgent);
    return DownloadWithPoco(url, requestUrl, followRedirects, retryArgument, userAgentParts, userAgent);
}

std::string DataHolder::DownloadWithCurl(const std::string& url, bool followRedirects, const std::string& userAgent)
{
    CurlEasyHandle curl;
    if (!curl.handle)
        return PrintError("Unable to initialize curl");

    std::string body, header;
    CURL* h = curl.handle;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // The first request and any redirect are both limited to https, so following a redirect here
    // never drops to plain http.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // When following is on, libcurl fails once it would go past kDownloadMaxRedirects (5) hops.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, followRedirects ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, kDownloadMaxRedirects);
    // Certificates and host names are checked against the system's CA store.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // The connect and total timeouts bound the whole call, body transfer included, to 60 seconds.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kDownloadConnectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, kDownloadTotalTimeoutSeconds);
    // libcurl then uses no signals for its timeouts, which matters when downloads run on worker
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, userAgent.c_str());
    // An empty string asks for every encoding libcurl supports and has libcurl decode the body
    // before the write callback sees it.
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, CurlWriteFunction);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    // No header callback is set, so libcurl hands header lines to the write callback with this
    // target. header therefore collects the reply headers quoted in the empty-body message.
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &header);

    const CURLcode code = curl_easy_perform(h);
    if (code != CURLE_OK)
        return PrintError("Unable to reach the url: " + url + ", error: " + curl_easy_strerror(code));
    long status = 0;
    // The status stays 0 when no reply code was received, and CheckReplyStatus refuses 0.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (std::string refused = CheckReplyStatus(url, status); refused != "ok")
        return refused;
    if (body.empty())
        return PrintError("Url " + url + " returned an empty result with header " + header);
    return Keep(body);
}

std::string DataHolder::DownloadWithPoco(const std::string& url, const std::string& requestUrl, bool followRedirects,
                                         int retryArgument, std::vector<std::string>* userAgentParts,
                                         const std::string& userAgent)
{
    Poco::URI uri;
    std::unique_ptr<Poco::Net::HTTPClientSession> session;
    try {
        uri = Poco::URI(requestUrl);
        // If parsing the URL or setting up the session throws, the handler below retries once over
        // HTTPS.
        session = std::make_unique<Poco::Net::HTTPClientSession>(uri.getHost(), uri.getPort());
    } catch (const Poco::Exception& e) {
        std::string message = "DataHolder::DownloadFile() could not establish http session for url: " + url;
        if (dynamic_cast<const Poco::IllegalStateException*>(&e))
            message += std::string(" class name = ") + e.className();
        PrintError(message);
        // A URL that does not start with "http" in any letter case returns the message; an http
        // URL is retried as https.
        if (!StringStartsWith(CopyStringToLower(url), "http"))
            return message;
        std::string secureUrl = url;
        secureUrl.replace(0, 4, "https");
        return DownloadFile(secureUrl, followRedirects, retryArgument, userAgentParts);
    }

    const Poco::Timespan connectLimit(kDownloadConnectTimeoutSeconds, 0);
    const Poco::Timespan totalLimit(kDownloadTotalTimeoutSeconds, 0);
    std::string body;
    Poco::Net::HTTPResponse response;
    try {
        // The same total limit bounds each send and each receive call, so a single stalled read
        // cannot wait longer than 60 seconds.
        session->setTimeout(connectLimit, totalLimit, totalLimit);
        // The request target is the whole URI, with its query and the added extension.
        Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, uri.toString(),
                                       Poco::Net::HTTPMessage::HTTP_1_1);
        request.set("User-Agent", userAgent);
        session->sendRequest(request);
        std::istream& stream = session->receiveResponse(response);
        const int status = response.getStatus();
        // A 3xx reply is handed on only when following was asked for; otherwise it falls through
        // to CheckReplyStatus and is refused.
        if (status >= 300 && status <= 399 && followRedirects)
            return FollowRedirect(url, uri, response);
        if (std::string refused = CheckReplyStatus(url, status); refused != "ok")
            return refused;
        // The deadline is checked between 8 KiB reads, so a server that trickles data is dropped
        // soon after 60 seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDownloadTotalTimeoutSeconds);
        char buffer[8192];
        // The gcount test keeps the last short chunk, which read() reports as a failure.
        while (stream.read(buffer, sizeof(buffer)) || stream.gcount() > 0) {
            body.append(buffer, static_cast<size_t>(stream.gcount()));
            if (std::chrono::steady_clock::now() > deadline)
                return PrintError("Unable to reach the url: " + url + ", the download took too long");
        }
    } catch (const Poco::Exception&) {
        return PrintError("Unable to reach the url: " + url);
    } catch (const std::exception&) {
        return PrintError("Unable to reach the url: " + url);
    }
    if (body.empty())
        return PrintError("DataHolder::DownloadFile() URL returned empty result: " + url);
    return Keep(body);
}

std::string DataHolder::FollowRedirect(const std::string& url, const Poco::URI& requestUri,
                                       const Poco::Net::HTTPResponse& response)
{
    std::string location;
    try {
        location = Poco::URI(requestUri, response.get("Location")).toString();
    } catch (const Poco::Exception&) {
        return PrintError("DataHolder::DownloadFile() could not follow redirect for url: " + url);
    }
    // Following is turned off and the user agent reset to the fixed text, so this path takes at
    // most one redirect; an https Location goes through libcurl with its own redirect cap.
    return DownloadFile(location, false, -1, nullptr);
}
