#pragma once
// The seam between the speech clients and the network: a request goes out once and its
// answer comes back whatever its status. A refusal by the service (a status outside 200 to
// 299) is an ordinary answer; only a missing HTTP answer and network failures throw.
#include "VudodUro/HTTP/HTTPMessages.h"

#include <stop_token>

namespace VudodUro {

class HTTPTransport {
public:
    virtual ~HTTPTransport() = default;
    // Blocks until the whole answer has arrived. A stop request ends the call with
    // CancellationError.
    virtual HTTPResponse send(const HTTPRequest& request, std::stop_token stop = {}) const = 0;
};

// The transport over libcurl: one easy handle per request, no cookie engine, no cache,
// only http and https. The request's timeout is an idle time-out: the connection must
// be made, and data keep arriving, within that many seconds. A redirect is followed only
// to the same scheme, host and port, so credential headers never reach another origin;
// any other redirect is returned as the 3xx answer it is. Network failures throw
// std::system_error in curlCategory() with libcurl's own text.
class CurlHTTPTransport final : public HTTPTransport {
public:
    CurlHTTPTransport();
    HTTPResponse send(const HTTPRequest& request, std::stop_token stop = {}) const override;
};

const std::error_category& curlCategory();

} // namespace VudodUro
