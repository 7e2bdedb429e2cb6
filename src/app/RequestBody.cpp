// RequestBody.cpp
//
// Reads an AJAX body whole before its operation runs. A body that stops
// short, arrives late or passes the cap is an error for the caller to answer;
// an operation never runs on part of its request.
#include "app/RequestBody.h"

#include <Poco/Exception.h>

#include <algorithm>
#include <istream>

namespace {

using Status = Poco::Net::HTTPResponse::HTTPStatus;

// Reads until the stream ends or `limit` bytes are in; false when the
// stream failed (a reset or a shut-down connection) rather than ended.
bool ReadUpTo(std::istream& in, long long limit, std::string& body)
{
    char buffer[65536];
    while (static_cast<long long>(body.size()) < limit) {
        const long long wanted = std::min<long long>(sizeof(buffer), limit - static_cast<long long>(body.size()));
        try {
            in.read(buffer, static_cast<std::streamsize>(wanted));
        } catch (const Poco::Exception&) {
            return false;
        } catch (const std::exception&) {
            return false;
        }
        const std::streamsize count = in.gcount();
        body.append(buffer, static_cast<size_t>(count));
        if (count == 0 || !in)
            return !in.bad();
    }
    return true;
}

Status IncompleteBody(std::chrono::steady_clock::time_point deadline)
{
    return std::chrono::steady_clock::now() >= deadline ? Status::HTTP_REQUEST_TIMEOUT : Status::HTTP_BAD_REQUEST;
}

}  // namespace

Poco::Net::HTTPResponse::HTTPStatus ReadRequestBody(Poco::Net::HTTPServerRequest& request,
                                                    std::chrono::steady_clock::time_point deadline, std::string& body)
{
    body.clear();
    if (request.getChunkedTransferEncoding()) {
        // One byte past the cap tells a body at the cap from a larger one.
        const bool ended = ReadUpTo(request.stream(), kMaxRequestBodyBytes + 1, body);
        if (static_cast<long long>(body.size()) > kMaxRequestBodyBytes) {
            body.clear();
            return Status::HTTP_REQUEST_ENTITY_TOO_LARGE;
        }
        // A chunked body cut off by the deadline reads as ended: the clock tells.
        if (ended && std::chrono::steady_clock::now() < deadline)
            return Status::HTTP_OK;
        body.clear();
        return IncompleteBody(deadline);
    }
    // Without a length or chunks an HTTP/1.1 request has no body; the
    // library would otherwise read until the client closes.
    if (!request.hasContentLength())
        return Status::HTTP_OK;
    const long long length = request.getContentLength64();
    if (length > kMaxRequestBodyBytes)
        return Status::HTTP_REQUEST_ENTITY_TOO_LARGE;
    ReadUpTo(request.stream(), length, body);
    if (static_cast<long long>(body.size()) == length)
        return Status::HTTP_OK;
    body.clear();
    return IncompleteBody(deadline);
}
