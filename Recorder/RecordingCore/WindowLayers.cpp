#include "Recorder/RecordingCore/WindowLayers.h"

#include <array>
#include <cmath>

namespace RecordingCore {

namespace {

enum class WindowType { desktop, dock, popup, notification, raised, normal };

struct TypeName {
    std::string_view atom;
    WindowType type;
};

constexpr std::array<TypeName, 14> typeNames = {{
    {"_NET_WM_WINDOW_TYPE_DESKTOP", WindowType::desktop},
    {"_NET_WM_WINDOW_TYPE_DOCK", WindowType::dock},
    {"_NET_WM_WINDOW_TYPE_MENU", WindowType::popup},
    {"_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", WindowType::popup},
    {"_NET_WM_WINDOW_TYPE_POPUP_MENU", WindowType::popup},
    {"_NET_WM_WINDOW_TYPE_COMBO", WindowType::popup},
    {"_NET_WM_WINDOW_TYPE_TOOLTIP", WindowType::popup},
    {"_NET_WM_WINDOW_TYPE_DND", WindowType::popup},
    {"_NET_WM_WINDOW_TYPE_NOTIFICATION", WindowType::notification},
    {"_NET_WM_WINDOW_TYPE_UTILITY", WindowType::raised},
    {"_NET_WM_WINDOW_TYPE_TOOLBAR", WindowType::raised},
    {"_NET_WM_WINDOW_TYPE_SPLASH", WindowType::raised},
    {"_NET_WM_WINDOW_TYPE_DIALOG", WindowType::normal},
    {"_NET_WM_WINDOW_TYPE_NORMAL", WindowType::normal},
}};

// The first type of the list that the table knows (the list is in order of preference).
std::optional<WindowType> typeOf(const PlatformKit::SystemWindow& window) {
    for (const auto& atom : window.types)
        for (const auto& known : typeNames)
            if (atom == known.atom)
                return known.type;
    return std::nullopt;
}

CoordinateRect rectOf(const PlatformKit::ScreenRect& r) { return {r.x, r.y, r.width, r.height}; }

bool alongTopEdge(const PlatformKit::SystemWindow& window, const std::optional<PlatformKit::ScreenRect>& display) {
    const CoordinateRect b = rectOf(window.frame);
    return display && b.isValid() && rectOf(*display).isValid() && std::fabs(b.y - display->y) < 1 &&
           b.width > b.height;
}

} // namespace

std::int64_t windowLayer(const PlatformKit::SystemWindow& window, const std::optional<PlatformKit::ScreenRect>& display) {
    const auto type = typeOf(window);
    if (type == WindowType::desktop)
        return WindowLayer::desktop;
    if (type == WindowType::dock)
        return alongTopEdge(window, display) ? WindowLayer::topEdgeDock : WindowLayer::dock;
    if (type == WindowType::popup || window.overrideRedirect)
        return WindowLayer::popup;
    if (window.hasState("_NET_WM_STATE_MODAL"))
        return WindowLayer::modalDialog;
    if (type == WindowType::raised || type == WindowType::notification || window.hasState("_NET_WM_STATE_ABOVE"))
        return WindowLayer::raised;
    return WindowLayer::normal;
}

DesktopWindowEntry desktopWindowEntry(const PlatformKit::SystemWindow& window,
                                      const std::optional<PlatformKit::ScreenRect>& display, std::string_view ownerName,
                                      std::optional<DesktopProcess> process) {
    DesktopWindowEntry entry;
    entry.row.windowID = window.number;
    entry.row.name = window.title;
    entry.row.layer = windowLayer(window, display);
    entry.row.bounds = rectOf(window.frame);
    entry.row.alpha = window.opacity ? static_cast<double>(*window.opacity) / 0xFFFFFFFFu : 1.0;
    entry.row.onScreen = window.viewable;
    if (!window.processID) {
        entry.row.ownerName = DesktopLeftOutPolicy::windowServer;
        return entry;
    }
    entry.row.processID = *window.processID;
    entry.row.ownerName = ownerName;
    std::optional<std::string_view> identity;
    switch (typeOf(window).value_or(WindowType::normal)) {
    case WindowType::desktop:
        identity = DesktopLeftOutPolicy::finder;
        break;
    case WindowType::dock:
        identity = DesktopLeftOutPolicy::dock;
        break;
    case WindowType::notification:
        identity = DesktopLeftOutPolicy::notificationCenter;
        break;
    default:
        break;
    }
    if (identity) {
        if (!process)
            process = DesktopProcess{};
        process->bundleID = std::string(*identity);
    }
    entry.process = std::move(process);
    return entry;
}

} // namespace RecordingCore
