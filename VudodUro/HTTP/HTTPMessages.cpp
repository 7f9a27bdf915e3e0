#include "VudodUro/HTTP/HTTPMessages.h"

#include "PlatformKit/Text/ASCIICase.h"
#include "PlatformKit/Text/UTF16.h"

#include <curl/curl.h>

#include <memory>

namespace VudodUro {

std::string lowercasedASCII(std::string_view text) {
    return PlatformKit::asciiLowercased(text);
}

const std::set<std::string, std::less<>>& HTTPRequest::sensitiveHeaders() {
    static const std::set<std::string, std::less<>> names = {"xi-api-key", "authorization", "x-goog-api-key"};
    return names;
}

std::optional<std::string> HTTPRequest::header(std::string_view name) const {
    const std::string wanted = lowercasedASCII(name);
    for (const auto& [key, value] : headers)
        if (lowercasedASCII(key) == wanted)
            return value;
    return std::nullopt;
}

std::map<std::string, std::string> HTTPRequest::redactedHeaders() const {
    std::map<std::string, std::string> shown;
    for (const auto& [key, value] : headers)
        shown.emplace(key, sensitiveHeaders().contains(lowercasedASCII(key)) ? std::string("<redacted>") : value);
    return shown;
}

HTTPResponse::HTTPResponse(std::int64_t status_, const std::map<std::string, std::string>& headers_,
                           std::vector<std::uint8_t> body_)
    : status(status_), body(std::move(body_)) {
    for (const auto& [key, value] : headers_)
        headers[lowercasedASCII(key)] = value;
}

std::optional<std::string> HTTPResponse::header(std::string_view name) const {
    const auto found = headers.find(lowercasedASCII(name));
    if (found == headers.end())
        return std::nullopt;
    return found->second;
}

std::string HTTPResponse::text() const {
    const std::string_view bytes(reinterpret_cast<const char*>(body.data()), body.size());
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();)
        PlatformKit::appendUTF8(out, PlatformKit::decodeUTF8(bytes, at));
    return out;
}

namespace {

using URLHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// The whole address the handle holds, none when it cannot be formed.
std::optional<std::string> addressOf(CURLU* handle) {
    char* text = nullptr;
    if (curl_url_get(handle, CURLUPART_URL, &text, 0) != CURLUE_OK)
        return std::nullopt;
    std::string address(text);
    curl_free(text);
    return address;
}

} // namespace

std::string addressWith(const std::string& baseURL, const std::string& path, const std::string& query) {
    URLHandle handle(curl_url(), curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, baseURL.c_str(), 0) != CURLUE_OK ||
        curl_url_set(handle.get(), CURLUPART_PATH, path.c_str(), 0) != CURLUE_OK ||
        curl_url_set(handle.get(), CURLUPART_QUERY, query.c_str(), 0) != CURLUE_OK ||
        curl_url_set(handle.get(), CURLUPART_FRAGMENT, nullptr, 0) != CURLUE_OK)
        return baseURL;
    return addressOf(handle.get()).value_or(baseURL);
}

std::string addressAppending(const std::string& baseURL, const std::string& path,
                             const std::vector<std::pair<std::string, std::string>>& queryItems) {
    URLHandle handle(curl_url(), curl_url_cleanup);
    char* basePath = nullptr;
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, baseURL.c_str(), 0) != CURLUE_OK ||
        curl_url_get(handle.get(), CURLUPART_PATH, &basePath, 0) != CURLUE_OK)
        return baseURL;
    std::string joined(basePath);
    curl_free(basePath);
    if (!joined.ends_with('/'))
        joined += '/';
    joined += path;
    if (curl_url_set(handle.get(), CURLUPART_PATH, joined.c_str(), 0) != CURLUE_OK ||
        curl_url_set(handle.get(), CURLUPART_QUERY, nullptr, 0) != CURLUE_OK ||
        curl_url_set(handle.get(), CURLUPART_FRAGMENT, nullptr, 0) != CURLUE_OK)
        return baseURL;
    for (const auto& [name, value] : queryItems) {
        const std::string item = name + "=" + value;
        if (curl_url_set(handle.get(), CURLUPART_QUERY, item.c_str(), CURLU_APPENDQUERY | CURLU_URLENCODE) != CURLUE_OK)
            return baseURL;
    }
    return addressOf(handle.get()).value_or(baseURL);
}

std::string addressWithQuery(const std::string& url, const std::vector<std::pair<std::string, std::string>>& queryItems) {
    URLHandle handle(curl_url(), curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
        curl_url_set(handle.get(), CURLUPART_QUERY, nullptr, 0) != CURLUE_OK ||
        curl_url_set(handle.get(), CURLUPART_FRAGMENT, nullptr, 0) != CURLUE_OK)
        return url;
    for (const auto& [name, value] : queryItems) {
        const std::string item = name + "=" + value;
        if (curl_url_set(handle.get(), CURLUPART_QUERY, item.c_str(), CURLU_APPENDQUERY | CURLU_URLENCODE) != CURLUE_OK)
            return url;
    }
    return addressOf(handle.get()).value_or(url);
}

} // namespace VudodUro
