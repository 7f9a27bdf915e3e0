#pragma once
// What a take films and where its input may go. This header holds the target's shared
// geometry rules: when two window frames are the same, the usable area of the display
// under a window, and the sizes and messages of capture preparation.
#include "PlatformKit/X11/WindowSystem.h"
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <optional>
#include <string>
#include <vector>

namespace RecordingKit {

class CaptureTarget {
public:
    // Minimum x, minimum y, width and height each differ by less than 0.25 point.
    static bool sameBounds(const RecordingCore::CoordinateRect& a, const RecordingCore::CoordinateRect& b);

    // Width and height of the usable area of the first display (in the desktop's order)
    // that holds the rectangle's centre, minimum edges included and maximum edges excluded.
    static std::optional<PlatformKit::ScreenSize> usableArea(const RecordingCore::CoordinateRect& window,
                                                             const std::vector<PlatformKit::SystemDisplay>& displays);
    // The display holds the whole window, edges included.
    static bool displayHoldsWindow(const PlatformKit::SystemDisplay& display, const RecordingCore::CoordinateRect& window);

    // A length made an even number of pixels at the scale (pixels per point; 1 when not
    // positive and finite), at least 16 pixels, given back in points.
    static double evenPixels(double points, double scale);
    // A length in points as messages write it: whole numbers plain, else two decimals.
    static std::string points(double value);
    // The message for a window its app keeps at one size.
    static std::string fixedSizeMessage(const PlatformKit::ScreenSize& size, bool moved);
};

} // namespace RecordingKit
