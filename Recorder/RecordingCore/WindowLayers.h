#pragma once
// The window layers of the X window list. The recorder's window policies compare layers
// (0 ordinary windows; 3 and 8 an application's raised windows and dialogs; 24 the
// top-edge bar; 101 open menus; negative below everything), and X has no layers: this
// table gives each window its layer from its EWMH window type and state, and the desktop
// row builder gives the desktop's own window types the identities that the desktop-take
// classification recognises, so that classification stays a pure function of its rows.
#include "Recorder/RecordingCore/DesktopTakePolicy.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingCore {

namespace WindowLayer {
constexpr std::int64_t desktop = -1;       // desktop windows (the background and its icons)
constexpr std::int64_t normal = 0;         // ordinary windows and non-modal dialogs
constexpr std::int64_t raised = 3;         // utility windows, toolbars, splashes, keep-above
constexpr std::int64_t modalDialog = 8;    // modal dialogs
constexpr std::int64_t dock = 20;          // docks and panels
constexpr std::int64_t topEdgeDock = 24;   // a dock along the top edge of its screen
constexpr std::int64_t popup = 101;        // override-redirect menus, lists and tooltips
} // namespace WindowLayer

// What the X window list tells of one window, as the capture target reads it.
struct X11WindowFacts {
    std::uint32_t windowID = 0;
    // The owning client's process (X-Resource); absent when no client owns the window.
    std::optional<std::int32_t> processID;
    // _NET_WM_NAME, else WM_NAME.
    std::string title;
    // The _NET_WM_WINDOW_TYPE atom names, most preferred first.
    std::vector<std::string> types;
    // The _NET_WM_STATE atom names.
    std::vector<std::string> states;
    bool overrideRedirect = false;
    // The window's frame in global display points.
    CoordinateRect bounds;
    // The screen that holds the window, when known.
    std::optional<CoordinateRect> screen;
    // _NET_WM_WINDOW_OPACITY, 0xFFFFFFFF for opaque.
    std::optional<std::uint32_t> opacity;
    // Mapped and viewable.
    bool viewable = true;

    bool operator==(const X11WindowFacts&) const = default;
};

// The window's layer: its first known window type decides (desktop, dock, menus,
// tooltips and lists), then override-redirect, the modal state, utility types and the
// keep-above state; everything else is an ordinary window.
std::int64_t windowLayer(const X11WindowFacts& window);

// A window of the desktop list with the identity of its owner for classification.
struct DesktopWindowEntry {
    DesktopWindowRow row;
    std::optional<DesktopProcess> process;

    bool operator==(const DesktopWindowEntry&) const = default;
};

// The row and owner of one window. `ownerName` and `process` describe the owning
// process (the process absent when no running application has it). Desktop windows take
// the identity of the desktop icons, docks and panels that of the Dock, notification
// windows that of Notification Center; a window that no client owns belongs to "Window
// Server" with no process.
DesktopWindowEntry desktopWindowEntry(const X11WindowFacts& window, std::string_view ownerName,
                                      std::optional<DesktopProcess> process);

} // namespace RecordingCore
