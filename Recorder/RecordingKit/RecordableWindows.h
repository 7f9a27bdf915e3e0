#pragma once
// The windows an agent may record, as the window list shows them, and the accessibility
// side of each: the window number of an application's accessible top-level, and the role
// of every window of a set of applications (a modal dialog of one of its app's windows is
// that window's sheet).
#include "PlatformKit/Accessibility/AccessibilityBus.h"
#include "PlatformKit/X11/WindowSystem.h"
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace RecordingKit {

struct RecordingWindowChoice {
    std::int32_t pid = 0;
    std::uint32_t windowID = 0;
    std::string application;
    std::string title;
    double widthPoints = 0;
    double heightPoints = 0;
    std::int64_t nativePixelWidth = 0;
    std::int64_t nativePixelHeight = 0;
    std::optional<double> x;
    std::optional<double> y;
    std::optional<std::string> role;
    std::optional<std::uint32_t> sheetOf;

    // The eight plain keys are required, the four optional ones read when present.
    static RecordingWindowChoice fromJSON(const RecordingCore::JSONValue& json, const std::string& path);
    RecordingCore::JSONValue json() const;
    bool operator==(const RecordingWindowChoice&) const = default;
};

struct WindowRole {
    std::string role;
    std::optional<std::uint32_t> sheetOf;
    bool operator==(const WindowRole&) const = default;
};

// The X window of an accessible top-level: the one window of its process whose client
// area, or client area with the window manager's frame (toolkits report either), has the
// same frame (within a quarter point), else among several such the one whose
// title is the element's name; none when that leaves no window or more than one.
std::optional<std::uint32_t> windowNumber(const PlatformKit::ScreenRect& extents, const std::string& name,
                                          std::int32_t processID, const std::vector<PlatformKit::SystemWindow>& windows);

// Window number → role (and the window a sheet belongs to) for the windows of the given
// processes that their accessibility trees know. Unreadable applications add nothing.
std::map<std::uint32_t, WindowRole> accessibilityRoles(const std::set<std::int32_t>& processIDs,
                                                       PlatformKit::AccessibilityBus& bus,
                                                       const std::vector<PlatformKit::SystemWindow>& windows);

} // namespace RecordingKit
