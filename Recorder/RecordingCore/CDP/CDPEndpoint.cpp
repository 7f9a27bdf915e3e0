#include "Recorder/RecordingCore/CDP/CDPEndpoint.h"

#include "Recorder/RecordingCore/RecordJSON.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <array>
#include <cctype>

namespace RecordingCore {

namespace {

constexpr const char* loopbackMessage =
    "CDP requires an explicit loopback HTTP endpoint and port, without credentials, path, query or fragment.";

std::string lowercased(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

[[noreturn]] void refuse() { throw RecordingError::invalid(loopbackMessage); }

} // namespace

CDPEndpoint::CDPEndpoint(std::string_view text) {
    constexpr std::string_view prefix = "http://";
    if (text.substr(0, prefix.size()) != prefix)
        refuse();
    std::string_view rest = text.substr(prefix.size());
    if (rest.find_first_of("?#@") != std::string_view::npos)
        refuse();

    // The authority runs to the first slash; what follows is the path.
    const auto slash = rest.find('/');
    const std::string_view authority = rest.substr(0, slash);
    if (slash != std::string_view::npos && rest.substr(slash) != "/")
        refuse();

    std::string_view hostText;
    std::string_view portText;
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos || close + 1 >= authority.size() || authority[close + 1] != ':')
            refuse();
        hostText = authority.substr(0, close + 1);
        portText = authority.substr(close + 2);
    } else {
        const auto colon = authority.find(':');
        if (colon == std::string_view::npos)
            refuse();
        hostText = authority.substr(0, colon);
        portText = authority.substr(colon + 1);
    }

    std::string host = lowercased(hostText);
    if (host != "127.0.0.1" && host != "localhost" && host != "[::1]")
        refuse();
    if (portText.empty())
        refuse();
    int port = 0;
    for (char c : portText) {
        if (c < '0' || c > '9')
            refuse();
        port = port * 10 + (c - '0');
        if (port > 65535)
            refuse();
    }
    if (port < 1 || port > 65535)
        refuse();

    if (host == "localhost")
        host = "127.0.0.1";
    host_ = std::move(host);
    port_ = port;
    url_ = "http://" + host_ + ":" + std::to_string(port_);
}

namespace {
constexpr std::array<std::string_view, 2> dragWords = {"pointer", "html5"};
}

std::string_view toString(CDPDragMode mode) { return dragWords[static_cast<std::size_t>(mode)]; }

std::optional<CDPDragMode> parseCDPDragMode(std::string_view word) { return caseOfWord<CDPDragMode>(dragWords, word); }

} // namespace RecordingCore
