#pragma once
// The fields that a recorded web application attaches to one of its own events: a journal
// event carries them as its "app" member, and the activity document copies them.
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore {

// The element an app event names: its UI id as the page names it, its rectangle in the
// page's CSS pixels, and (filled by the session, never read from a page) the same
// rectangle in points of the recorded window. JSON keys "ui_id", "rect", "windowRect".
struct CDPAppEventTarget {
    std::optional<std::string> uiId;
    std::optional<CoordinateRect> rect;
    std::optional<CoordinateRect> windowRect;

    static CDPAppEventTarget fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CDPAppEventTarget&) const = default;
};

struct CDPAppEventFields {
    std::optional<std::string> status;
    std::optional<std::string> span;
    std::optional<std::string> label;
    std::optional<CDPAppEventTarget> target;

    bool isEmpty() const { return !status && !span && !label && !target; }

    static CDPAppEventFields fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CDPAppEventFields&) const = default;
};

} // namespace RecordingCore
