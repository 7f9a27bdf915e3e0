#pragma once
// The video modes of one monitor through RandR, and switching a monitor to another mode.
// A monitor is named by its id in the display list (the RandR monitor's name atom); its
// modes are those of its first output. A mode switch lasts until it is switched back: it
// outlives the process that made it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace PlatformKit {

struct MonitorMode {
    // The RandR mode id.
    std::uint32_t id = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Hertz from the dot clock and the mode's total size; 0 when the server gives none.
    double refreshRate = 0;

    bool operator==(const MonitorMode&) const = default;
};

struct MonitorModeList {
    // In the output's order, preferred modes first as the server lists them.
    std::vector<MonitorMode> modes;
    // The mode the monitor's CRTC shows now.
    std::optional<MonitorMode> current;
};

// Throws X11Error without a display, without RandR 1.5 or when no monitor has the id.
MonitorModeList monitorModes(std::uint32_t displayID, const std::string& displayName = std::string());

// Shows the mode on the monitor's CRTC at its place, with its rotation and outputs; the
// screen grows first when the mode needs more room and shrinks afterwards to the CRTCs it
// shows. Throws X11Error when the mode is not the output's or the server refuses.
void setMonitorMode(std::uint32_t displayID, std::uint32_t modeID, const std::string& displayName = std::string());

} // namespace PlatformKit
