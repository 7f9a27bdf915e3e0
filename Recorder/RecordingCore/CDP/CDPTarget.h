#pragma once
// One target of a browser's debugging endpoint list ("/json/list"), its texts kept exactly
// as the browser sent them.
#include "Recorder/RecordingCore/RecordJSON.h"

#include <optional>
#include <string>

namespace RecordingCore {

struct CDPTarget {
    std::string id;
    std::string type;
    std::string title;
    std::string url;
    std::optional<std::string> webSocketDebuggerUrl;

    // The four texts are required; a null debugger address counts as absent; other keys
    // are ignored.
    static CDPTarget fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CDPTarget&) const = default;
};

} // namespace RecordingCore
