#pragma once
// The fields that a recorded web application attaches to one of its own events: a journal
// event carries them as its "app" member, and the activity document copies them.
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore {

// The element an app event names.
struct CDPAppEventTarget {
    std::optional<std::string> uiId;
    std::optional<CoordinateRect> rect;
    std::optional<CoordinateRect> windowRect;

    static CDPAppEventTarget fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CDPAppEventTarget&) const = default;
};

namespace CDPAppEvent {
// An app event type: 1 to 64 characters, a lower-case ASCII letter first, then lower-case
// ASCII letters, digits, ".", "_" or "-".
bool validType(std::string_view type);
} // namespace CDPAppEvent

struct CDPAppEventFields {
    std::optional<std::string> status;
    std::optional<std::string> span;
    std::optional<std::string> label;
    std::optional<CDPAppEventTarget> target;

    static CDPAppEventFields fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CDPAppEventFields&) const = default;
};

} // namespace RecordingCore
