// Downloads.h
//
// Fetching the body of one URL into memory: HTTPS through libcurl with the
// server's certificate and host name verified, plain HTTP through POCO's
// client session. Both have connect and total time limits and a redirect cap,
// and only a 2xx reply counts as a download.
#pragma once

#include <Poco/SharedPtr.h>
#include <Poco/URI.h>
#include <Poco/Net/HTTPResponse.h>

#include <curl/curl.h>

#include <string>
#include <vector>

// Owner of one libcurl easy handle.
class CurlEasyHandle {
public:
    CurlEasyHandle() : handle(curl_easy_init()) {}
    ~CurlEasyHandle()
    {
        if (handle)
            curl_easy_cleanup(handle);
    }
    CurlEasyHandle(const CurlEasyHandle&) = delete;
    CurlEasyHandle& operator=(const CurlEasyHandle&) = delete;

    CURL* handle = nullptr;
};

// Time limits and redirect cap of every download.
constexpr long kDownloadConnectTimeoutSeconds = 10;
constexpr long kDownloadTotalTimeoutSeconds = 60;
constexpr long kDownloadMaxRedirects = 5;

class DataHolder {
public:
    DataHolder() = default;
    ~DataHolder() = default;
    DataHolder(const DataHolder&) = delete;
    DataHolder& operator=(const DataHolder&) = delete;

    // The bytes held, zero bytes included; empty when nothing is held.
    std::string GetAsString() const;

    // "ok" with the body held, or the logged failure message (with a line
    // feed) and the holder empty. retryArgument is only handed on to the
    // HTTPS retry; userAgentParts may be null (a fixed browser text is sent).
    std::string DownloadFile(std::string url, bool followRedirects, int retryArgument,
                             std::vector<std::string>* userAgentParts);

    Poco::SharedPtr<std::vector<char>> data;
    int length = 0;

private:
    std::string DownloadWithCurl(const std::string& url, bool followRedirects, const std::string& userAgent);
    std::string DownloadWithPoco(const std::string& url, const std::string& requestUrl, bool followRedirects,
                                 int retryArgument, std::vector<std::string>* userAgentParts,
                                 const std::string& userAgent);
    // Downloads the reply's "Location" (relative ones resolved against the
    // request) once more, without following it further.
    std::string FollowRedirect(const std::string& url, const Poco::URI& requestUri,
                               const Poco::Net::HTTPResponse& response);
    std::string Keep(const std::string& body);
};

// libcurl's write callback: appends size * count bytes to the target string.
size_t CurlWriteFunction(void* bytes, size_t size, size_t count, std::string* target);

// The User-Agent value: the parts joined by single spaces, or the fixed
// browser text without parts.
std::string DownloadUserAgent(const std::vector<std::string>* userAgentParts);
