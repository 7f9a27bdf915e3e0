#pragma once
// The window layers of the X window list. The recorder's window policies compare layers
// (0 ordinary windows; 3 and 8 an application's raised windows and dialogs; 24 the
// top-edge bar; 101 open menus; negative below everything), and X has no layers: this
// table gives each window its layer from its EWMH window type and state, and the desktop
// row builder gives the desktop's own window types the identities that the desktop-take
// classification recognises, so that classification stays a pure function of its rows.
#include "PlatformKit/X11/WindowSystem.h"
#include "Recorder/RecordingCore/DesktopTakePolicy.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// The window's layer: its first known window type decides (desktop, dock, menus,
// tooltips and lists), then override-redirect, the modal state, utility types and the
// keep-above state; everything else is an ordinary window. `display` is the frame of the
// monitor that holds the window, which tells a dock along its top edge.
std::int64_t windowLayer(const PlatformKit::SystemWindow& window, const std::optional<PlatformKit::ScreenRect>& display);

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
DesktopWindowEntry desktopWindowEntry(const PlatformKit::SystemWindow& window,
                                      const std::optional<PlatformKit::ScreenRect>& display, std::string_view ownerName,
                                      std::optional<DesktopProcess> process);

} // namespace RecordingCore
