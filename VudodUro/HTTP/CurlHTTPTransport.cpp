#include "VudodUro/Cancellation.h"
#include "VudodUro/HTTP/CurlSupport.h"
#include "VudodUro/HTTP/HTTPTransport.h"
#include "VudodUro/VudodUroError.h"

#include <curl/curl.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string_view>
#include <system_error>

using namespace std::string_view_literals;

namespace VudodUro {

namespace {

constexpr const char* notHTTP = "The provider did not answer with an HTTP response.";
// An answer larger than this is not read into memory.
constexpr std::size_t maximumBody = std::size_t(1) << 30;
// Same-origin redirects followed for one request before the 3xx answer is returned.
constexpr int maximumRedirects = 16;

class CurlCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "libcurl"; }
    std::string message(int code) const override { return curl_easy_strerror(static_cast<CURLcode>(code)); }
};

struct Origin {
    std::string scheme;
    std::string host;
    std::string port;
    bool operator==(const Origin&) const = default;
};

// The scheme, host and port of an absolute address; none when it does not parse.
std::optional<Origin> originOf(const std::string& url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    const auto part = [&](CURLUPart which, unsigned flags) -> std::optional<std::string> {
        char* text = nullptr;
        if (curl_url_get(handle.get(), which, &text, flags) != CURLUE_OK)
            return std::nullopt;
        std::string value(text);
        curl_free(text);
        return value;
    };
    auto scheme = part(CURLUPART_SCHEME, 0);
    auto host = part(CURLUPART_HOST, 0);
    auto port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || !port)
        return std::nullopt;
    return Origin{lowercasedASCII(*scheme), lowercasedASCII(*host), *port};
}

bool isWebScheme(const std::string& url) {
    const auto origin = originOf(url);
    return origin && (origin->scheme == "http" || origin->scheme == "https");
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

struct Transfer {
    std::stop_token stop;
    std::vector<std::uint8_t> body;
    std::map<std::string, std::string> headers;
    bool tooLarge = false;
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t bytes = size * count;
    if (transfer.body.size() + bytes > maximumBody) {
        transfer.tooLarge = true;
        return 0;
    }
    transfer.body.insert(transfer.body.end(), data, data + bytes);
    return bytes;
}

// Header lines of the final answer: a status line starts a new block (after 1xx answers).
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t bytes = size * count;
    const std::string_view line = trimmed(std::string_view(data, bytes));
    if (line.starts_with("HTTP/")) {
        transfer.headers.clear();
        return bytes;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos)
        return bytes;
    const std::string name = lowercasedASCII(trimmed(line.substr(0, colon)));
    const std::string value(trimmed(line.substr(colon + 1)));
    auto [entry, added] = transfer.headers.emplace(name, value);
    if (!added)
        entry->second += ", " + value;
    return bytes;
}

int onProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(context)->stop.stop_requested() ? 1 : 0;
}

[[noreturn]] void failWith(CURLcode code, const char* detail) {
    std::string text = curl_easy_strerror(code);
    if (detail && *detail && text != detail)
        text += ": " + std::string(detail);
    throw std::system_error(code, curlCategory(), text);
}

// One exchange; the absolute address of a redirect's target goes to redirectURL.
HTTPResponse performOnce(const HTTPRequest& request, std::stop_token stop, std::string& redirectURL) {
    for (const auto& [name, value] : request.headers)
        if (name.find_first_of("\r\n:\0"sv) != std::string::npos || value.find_first_of("\r\n\0"sv) != std::string::npos)
            throw VudodUroError::invalidRequest("The request header " + std::string(name.substr(0, 64)) +
                                                " holds a line break or a colon where none may stand.");

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), curl_easy_cleanup);
    if (!easy)
        failWith(CURLE_FAILED_INIT, nullptr);
    CURL* e = easy.get();
    Transfer transfer{stop, {}, {}, false};
    char error[CURL_ERROR_SIZE] = {};

    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(nullptr, curl_slist_free_all);
    const auto addHeader = [&](const std::string& line) {
        curl_slist* grown = curl_slist_append(headerList.get(), line.c_str());
        if (!grown)
            failWith(CURLE_OUT_OF_MEMORY, nullptr);
        headerList.release();
        headerList.reset(grown);
    };
    bool hasExpect = false;
    for (const auto& [name, value] : request.headers) {
        // "Name;" is libcurl's way of sending a header with an empty value.
        addHeader(value.empty() ? name + ";" : name + ": " + value);
        hasExpect = hasExpect || lowercasedASCII(name) == "expect";
    }
    if (!hasExpect)
        addHeader("Expect:"); // no 100-continue round trip before large bodies

    const double timeout = request.timeout > 0 ? request.timeout : 60.0;
    const long idleSeconds = timeout >= double(LONG_MAX) ? LONG_MAX : std::max(1L, static_cast<long>(std::ceil(timeout)));
    const long connectMilliseconds =
        timeout * 1000 >= double(LONG_MAX) ? LONG_MAX : std::max(1L, static_cast<long>(std::ceil(timeout * 1000)));

    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, connectMilliseconds);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, idleSeconds);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &transfer);

    if (request.method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (request.body) {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
        // An empty body still needs a pointer: none would make libcurl read standard input.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body->empty() ? "" : reinterpret_cast<const char*>(request.body->data()));
        if (request.method != "POST")
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else if (request.method == "POST") {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(0));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, "");
    } else if (request.method != "GET") {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    const CURLcode code = curl_easy_perform(e);
    if (code == CURLE_ABORTED_BY_CALLBACK && stop.stop_requested())
        throw CancellationError();
    if (code == CURLE_WRITE_ERROR && transfer.tooLarge)
        failWith(CURLE_FILESIZE_EXCEEDED, "the answer is larger than 1 GiB");
    if (code != CURLE_OK)
        failWith(code, error);

    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    if (status <= 0)
        throw VudodUroError::invalidResponse(notHTTP);
    char* location = nullptr;
    if (curl_easy_getinfo(e, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
        redirectURL = location;
    return HTTPResponse(status, transfer.headers, std::move(transfer.body));
}

} // namespace

void initialiseCurl() {
    static const bool initialised = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)initialised;
}

const std::error_category& curlCategory() {
    static const CurlCategory category;
    return category;
}

CurlHTTPTransport::CurlHTTPTransport() { initialiseCurl(); }

HTTPResponse CurlHTTPTransport::send(const HTTPRequest& request, std::stop_token stop) const {
    if (!isWebScheme(request.url))
        throw VudodUroError::invalidResponse(notHTTP);
    if (stop.stop_requested())
        throw CancellationError();

    HTTPRequest current = request;
    for (int redirects = 0;; ++redirects) {
        std::string target;
        HTTPResponse response = performOnce(current, stop, target);
        const auto status = response.status;
        const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        if (!redirect || target.empty() || redirects == maximumRedirects)
            return response;
        const auto from = originOf(current.url);
        const auto to = originOf(target);
        // Credential headers go only where the client sent them: another origin gets nothing.
        if (!from || !to || !(*from == *to))
            return response;
        if ((status == 303 && current.method != "HEAD") || ((status == 301 || status == 302) && current.method == "POST")) {
            current.method = "GET";
            current.body.reset();
        }
        current.url = std::move(target);
    }
}

} // namespace VudodUro
