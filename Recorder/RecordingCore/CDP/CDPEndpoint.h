#pragma once
// Where the browser's debugging protocol is reached: an explicit loopback HTTP address
// with a port, nothing else, so a take never drives a browser on another machine or
// hands credentials to one.
#include "Recorder/RecordingCore/CDP/CDPTarget.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingCore {

class CDPEndpoint {
public:
    static constexpr std::string_view defaultText = "http://127.0.0.1:9222";

    // Accepts "http://" + a loopback host (127.0.0.1, localhost, [::1]) + ":" + a port
    // from 1 to 65535, optionally followed by "/"; no user, password, query or fragment.
    // A text that is no URL at all gets the same refusal.
    // The host localhost (in any case) becomes 127.0.0.1. Throws RecordingError invalid.
    explicit CDPEndpoint(std::string_view text);

    // The canonical text, "http://127.0.0.1:9222" for the default.
    const std::string& url() const { return url_; }
    const std::string& host() const { return host_; }
    int port() const { return port_; }

    // Checks a page's WebSocket debugger address against this endpoint: "ws://", this
    // endpoint's host and port exactly, the path "/devtools/page/" + the target id, and
    // nothing else; the id is 1 to 256 of A-Z, a-z, 0-9, "_" and "-". Returns the address.
    // Throws RecordingError invalid.
    std::string validateWebSocket(std::string_view url, std::string_view targetID) const;

    // The take's page: the one listed target with that id, which must be a page showing
    // exactly expectedURL with a debugger address of this endpoint. There is no automatic
    // choice. Throws RecordingError invalid.
    CDPTarget select(const std::vector<CDPTarget>& targets, std::string_view id, std::string_view expectedURL) const;

    bool operator==(const CDPEndpoint&) const = default;

private:
    std::string url_;
    std::string host_;
    int port_ = 0;
};

// How a drag is performed through the browser's debugging protocol.
enum class CDPDragMode { pointer, html5 };
std::string_view toString(CDPDragMode);
std::optional<CDPDragMode> parseCDPDragMode(std::string_view);

} // namespace RecordingCore
