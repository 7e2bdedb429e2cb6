// RequestBody.h
//
// Reading a request's body whole, to its declared length, under a size cap
// and within the request's deadline, before anything runs.
#pragma once

#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPServerRequest.h>

#include <chrono>
#include <string>

// Far above any real request (the largest are a few hundred KB of HTML).
constexpr long long kMaxRequestBodyBytes = 16LL * 1024 * 1024;
// How much of an invalid body an error message quotes.
constexpr size_t kQuotedInvalidBodyBytes = 200;

// HTTP_OK with the whole body; HTTP_REQUEST_ENTITY_TOO_LARGE above the cap
// (declared or, when chunked, reached); HTTP_REQUEST_TIMEOUT when the body
// was not in by the deadline; HTTP_BAD_REQUEST when it ended short.
Poco::Net::HTTPResponse::HTTPStatus ReadRequestBody(Poco::Net::HTTPServerRequest& request,
                                                    std::chrono::steady_clock::time_point deadline, std::string& body);
