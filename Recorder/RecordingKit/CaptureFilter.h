#pragma once
// What one capture stream or window picture shows: one window on its own (wherever it
// lies, covered parts included), or a region of one display with a chosen set of windows
// or applications in it. The frame writer films a filter; the capture target decides
// which filter a take needs.
#include "PlatformKit/X11/WindowSystem.h"

#include <cstdint>
#include <vector>

namespace RecordingKit {

struct CaptureFilter {
    enum class Kind {
        // The window alone, independent of the display (a Composite picture of it).
        window,
        // The display with only the listed windows.
        displayIncludingWindows,
        // The display with every window of the listed applications, less the listed
        // exceptions.
        displayIncludingApplications,
        // The whole display less the listed exceptions.
        displayExcludingWindows,
    };

    Kind kind = Kind::window;
    // The window of a window filter.
    std::uint32_t windowID = 0;
    // The display of a display filter, and its frame in global points.
    std::uint32_t displayID = 0;
    PlatformKit::ScreenRect displayFrame;
    std::vector<std::uint32_t> windows;
    std::vector<std::int32_t> applications;
    std::vector<std::uint32_t> exceptedWindows;
    // What the filter shows, in points: the window's size (origin 0, 0) for a window
    // filter, the display's frame for a display filter.
    PlatformKit::ScreenRect contentRect;
    // Pixels per point; the X server draws one pixel per point.
    double pointPixelScale = 1;

    static CaptureFilter window(const PlatformKit::SystemWindow& window) {
        CaptureFilter filter;
        filter.kind = Kind::window;
        filter.windowID = window.number;
        filter.contentRect = {0, 0, window.frame.width, window.frame.height};
        return filter;
    }
    static CaptureFilter display(const PlatformKit::SystemDisplay& display, Kind kind) {
        CaptureFilter filter;
        filter.kind = kind;
        filter.displayID = display.id;
        filter.displayFrame = display.frame;
        filter.contentRect = display.frame;
        return filter;
    }

    bool operator==(const CaptureFilter&) const = default;
};

} // namespace RecordingKit
