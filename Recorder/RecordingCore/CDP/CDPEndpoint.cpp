#include "Recorder/RecordingCore/CDP/CDPEndpoint.h"

#include "PlatformKit/Text/ASCIICase.h"
#include "Recorder/RecordingCore/RecordJSON.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include <array>

namespace RecordingCore {

namespace {

constexpr const char* loopbackMessage =
    "CDP requires an explicit loopback HTTP endpoint and port, without credentials, path, query or fragment.";
constexpr const char* webSocketMessage =
    "CDP target WebSocket must name the exact page on the selected loopback endpoint.";

[[noreturn]] void refuse(const char* message) { throw RecordingError::invalid(message); }

// The port of a URL as a number; none when absent, not decimal or above 65535.
std::optional<int> portOf(const boost::urls::url_view& url) {
    if (!url.has_port())
        return std::nullopt;
    const auto text = url.port();
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    int port = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port > 65535)
        return std::nullopt;
    return port;
}

bool validTargetID(std::string_view id) {
    if (id.empty() || id.size() > 256)
        return false;
    for (char c : id)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

} // namespace

CDPEndpoint::CDPEndpoint(std::string_view text) {
    const auto parsed = boost::urls::parse_uri_reference(text);
    if (!parsed)
        refuse(loopbackMessage);
    const boost::urls::url_view& url = *parsed;
    if (!url.has_scheme() || url.scheme() != "http")
        refuse(loopbackMessage);
    if (url.has_userinfo() || url.has_query() || url.has_fragment())
        refuse(loopbackMessage);
    if (!(url.encoded_path().empty() || url.encoded_path() == "/"))
        refuse(loopbackMessage);
    std::string host = PlatformKit::asciiLowercased(url.encoded_host());
    if (!url.has_authority() || !(host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1"))
        refuse(loopbackMessage);
    const auto port = portOf(url);
    if (!port || *port < 1)
        refuse(loopbackMessage);

    if (host == "localhost")
        host = "127.0.0.1";
    else
        host = std::string(url.encoded_host()); // every other accepted host stays as written
    url_ = "http://" + host + ":" + std::to_string(*port);
    if (!boost::urls::parse_uri(url_))
        refuse("Invalid CDP endpoint.");
    host_ = std::move(host);
    port_ = *port;
}

std::string CDPEndpoint::validateWebSocket(std::string_view text, std::string_view targetID) const {
    if (!validTargetID(targetID))
        refuse(webSocketMessage);
    const auto parsed = boost::urls::parse_uri_reference(text);
    if (!parsed)
        refuse(webSocketMessage);
    const boost::urls::url_view& url = *parsed;
    if (!url.has_scheme() || url.scheme() != "ws")
        refuse(webSocketMessage);
    if (url.has_userinfo() || url.has_query() || url.has_fragment())
        refuse(webSocketMessage);
    if (!url.has_authority() || url.encoded_host() != host_)
        refuse(webSocketMessage);
    if (portOf(url) != std::optional<int>(port_))
        refuse(webSocketMessage);
    if (url.encoded_path() != "/devtools/page/" + std::string(targetID))
        refuse(webSocketMessage);
    return std::string(url.buffer());
}

CDPTarget CDPEndpoint::select(const std::vector<CDPTarget>& targets, std::string_view id,
                              std::string_view expectedURL) const {
    const CDPTarget* match = nullptr;
    int count = 0;
    for (const auto& target : targets)
        if (target.id == id) {
            match = &target;
            ++count;
        }
    if (count == 1 && match->type == "page" && match->url == expectedURL && match->webSocketDebuggerUrl) {
        validateWebSocket(*match->webSocketDebuggerUrl, id);
        return *match;
    }
    refuse("CDP requires one exact page target_id with the expected_url. List targets again; no automatic tab "
           "selection.");
}

namespace {
constexpr std::array<std::string_view, 2> dragWords = {"pointer", "html5"};
}

std::string_view toString(CDPDragMode mode) { return dragWords[static_cast<std::size_t>(mode)]; }

std::optional<CDPDragMode> parseCDPDragMode(std::string_view word) { return caseOfWord<CDPDragMode>(dragWords, word); }

} // namespace RecordingCore
