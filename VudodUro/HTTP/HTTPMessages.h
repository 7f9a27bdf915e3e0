#pragma once
// One request to a speech service and its answer: plain values that the clients build and
// read, and that the transports carry.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace VudodUro {

struct HTTPRequest {
    std::string method = "GET";
    // The full address of the operation, query included.
    std::string url;
    // Names as the client wrote them.
    std::map<std::string, std::string> headers;
    // None sends no body.
    std::optional<std::vector<std::uint8_t>> body;
    // Seconds without any data arriving after which the request fails.
    double timeout = 60;

    // The lower-case names of the headers that carry credentials.
    static const std::set<std::string, std::less<>>& sensitiveHeaders();

    // The value of the header whose name matches without regard to case.
    std::optional<std::string> header(std::string_view name) const;
    // The headers with the value of every credential header replaced by "<redacted>": the
    // only form in which a request's headers may be shown or logged.
    std::map<std::string, std::string> redactedHeaders() const;

    bool operator==(const HTTPRequest&) const = default;
};

struct HTTPResponse {
    std::int64_t status = 0;
    // Names in lower case.
    std::map<std::string, std::string> headers;
    std::vector<std::uint8_t> body;

    HTTPResponse() = default;
    // Lowers every header name; of two names equal once lowered, the later value stays.
    HTTPResponse(std::int64_t status, const std::map<std::string, std::string>& headers, std::vector<std::uint8_t> body);

    // 200 to 299.
    bool isSuccess() const { return status >= 200 && status <= 299; }
    std::optional<std::string> header(std::string_view name) const;
    // The body as UTF-8, every ill-formed sequence a U+FFFD.
    std::string text() const;

    bool operator==(const HTTPResponse&) const = default;
};

// Lower-case ASCII letters of the text.
std::string lowercasedASCII(std::string_view text);

// The base address with its path and query replaced (and no fragment); scheme, host and
// port stay. A base that cannot be taken apart is returned unchanged, so the send fails.
std::string addressWith(const std::string& baseURL, const std::string& path, const std::string& query);

// The base address with the path appended to its own path and its query replaced by the
// items, each name and value percent-encoded, in order.
std::string addressAppending(const std::string& baseURL, const std::string& path,
                             const std::vector<std::pair<std::string, std::string>>& queryItems);

// The address (any scheme, ws and wss included) with its query replaced by the items, each
// name and value percent-encoded, in order, and no fragment; an address that cannot be
// taken apart is returned unchanged.
std::string addressWithQuery(const std::string& url, const std::vector<std::pair<std::string, std::string>>& queryItems);

} // namespace VudodUro
