#pragma once
// What a recorded web page declares about itself through its app bridge,
// window.bramelBridge: protocol version, app identity, the attribute of its control ids,
// its surfaces, the events it reports and the bridge functions it implements. Reading a
// declaration never fails: what is wrong becomes a short problem text, and the part in
// question is dropped, left empty or cut to size.
#include "Recorder/RecordingCore/CDP/CDPJSON.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingCore {

struct CDPBridgeDescriptor {
    struct App {
        std::optional<std::string> id;      // ^[A-Za-z0-9][A-Za-z0-9._-]{0,127}$
        std::optional<std::string> name;    // 1 to 64 characters
        std::optional<std::string> version; // 1 to 32 characters

        bool operator==(const App&) const = default;
    };
    struct Surface {
        std::string id;                          // ^[a-z][a-z0-9_-]{0,31}$
        std::optional<std::string> description;  // 1 to 200 characters
        std::optional<std::string> frame;        // a CSS selector of its iframes, 1 to 512 characters

        bool operator==(const Surface&) const = default;
    };
    struct Event {
        std::string type;                        // an app event type
        std::optional<std::string> description;  // 1 to 200 characters
        std::optional<std::int64_t> wait;        // 100 to 300000 milliseconds
        std::optional<bool> marker;
        std::optional<std::string> startedBy;    // the type of another declared event

        bool operator==(const Event&) const = default;
    };

    static constexpr std::array<std::string_view, 6> functionNames = {"locate", "describeAt", "listTargets",
                                                                      "state",  "prepare",    "reset"};
    static constexpr std::size_t maximumSurfaces = 16;
    static constexpr std::size_t maximumEvents = 128;
    static constexpr std::size_t maximumProblems = 64;

    // The script that reads the page's bridge, and the one that asks it for its state.
    static const std::string expression;
    static const std::string stateExpression;

    bool present = false;
    bool legacyFernhale = false;
    std::optional<std::int64_t> protocolVersion;
    std::optional<App> app;
    std::optional<std::string> targetAttribute;
    std::vector<Surface> surfaces;
    std::vector<Event> events;
    std::vector<std::string> functions;
    std::vector<std::string> problems;

    // The reading script's answer as a descriptor. Never fails.
    static CDPBridgeDescriptor parse(const CDPJSON& answer);
    // A page without a usable bridge, with the problem when one is given.
    static CDPBridgeDescriptor absent(bool legacyFernhale, std::optional<std::string> problem);
    // A free text of the declaration: control characters removed, spaces and tabs trimmed,
    // cut to maximum characters; what is wrong adds at most one problem.
    static std::optional<std::string> text(const CDPJSON& value, std::int64_t maximum, const std::string& label,
                                           std::vector<std::string>& problems);

    // The types of the events whose marker is true, in list order.
    std::vector<std::string> markerTypes() const;

    static CDPBridgeDescriptor fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CDPBridgeDescriptor&) const = default;
};

} // namespace RecordingCore
