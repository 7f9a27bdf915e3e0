#pragma once
// Two small services for looking at and arranging application windows, offered to the
// programs that link the recorder: one still picture of one window (or a rectangle inside
// it) as PNG within a longest edge and a byte limit, with the reference that maps its
// pixels back to global points, and the main window of a named application; and an
// application's windows as the window manager lists them, raised, brought to the front or
// moved. Other applications' windows in front never show in a window's picture.
#include "PlatformKit/Pictures/PixelPicture.h"
#include "PlatformKit/X11/WindowSystem.h"
#include "Recorder/RecordingCore/PointerCoordinates.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace RecordingKit {

struct WindowPicture {
    struct Original {
        std::string png;
        std::int64_t pixelWidth = 0;
        std::int64_t pixelHeight = 0;
    };

    std::string png;
    RecordingCore::CoordinateReference reference;
    std::optional<Original> original;
    RecordingCore::CoordinateRect window;
    std::int32_t processID = 0;
    std::optional<std::string> application;
    std::optional<std::string> title;

    // Throws RecordingError invalid for a window that is not on screen (in the process),
    // a region outside the window, and the reference's own check; io for pictures.
    static WindowPicture capture(PlatformKit::WindowSystem& system, std::uint32_t windowID,
                                 std::optional<std::int32_t> processID,
                                 const std::optional<RecordingCore::CoordinateRect>& region,
                                 const std::string& referenceID, std::optional<std::int64_t> maxEdge,
                                 std::optional<std::int64_t> maxBytes, bool keepOriginal);
    // The application's focused window, else its largest one: (process, window).
    static std::pair<std::int32_t, std::uint32_t> mainWindow(PlatformKit::WindowSystem& system, const std::string& name);
    // The picture reduced by a factor (each side rounded, at least 1); none when it cannot be drawn.
    static std::optional<PlatformKit::PixelPicture> scaled(const PlatformKit::PixelPicture& picture, double factor);
};

namespace DesktopWindows {

struct Info {
    std::uint32_t windowID = 0;
    std::int32_t processID = 0;
    std::optional<std::string> application;
    std::optional<std::string> title;
    RecordingCore::CoordinateRect bounds;
    bool onScreen = false;

    static Info fromJSON(const RecordingCore::JSONValue& json, const std::string& path);
    RecordingCore::JSONValue json() const;
    bool operator==(const Info&) const = default;
};

// The process's normal windows in the window manager's order (front first), at least 16
// points each way, without the screen-sharing indicator.
std::vector<Info> windows(PlatformKit::WindowSystem& system, std::int32_t processID, bool onScreenOnly);
std::optional<Info> info(PlatformKit::WindowSystem& system, std::uint32_t windowID);
// Throws RecordingError invalid "Process N is not running." when the process has no window.
void bringToFront(PlatformKit::WindowSystem& system, std::int32_t processID);
void raise(PlatformKit::WindowSystem& system, std::uint32_t windowID, std::int32_t processID);
// Moves (and resizes) the window, waits a quarter second and returns its bounds as the
// window manager then reports them.
RecordingCore::CoordinateRect place(PlatformKit::WindowSystem& system, std::uint32_t windowID, std::int32_t processID,
                                    const RecordingCore::CursorPoint& origin,
                                    const std::optional<PlatformKit::ScreenSize>& size);

} // namespace DesktopWindows

} // namespace RecordingKit
