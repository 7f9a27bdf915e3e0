#include "Recorder/RecordingKit/CaptureTarget.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace RecordingKit {

using RecordingCore::CoordinateRect;

bool CaptureTarget::sameBounds(const CoordinateRect& a, const CoordinateRect& b) {
    return std::abs(a.x - b.x) < 0.25 && std::abs(a.y - b.y) < 0.25 && std::abs(a.width - b.width) < 0.25 &&
           std::abs(a.height - b.height) < 0.25;
}

std::optional<PlatformKit::ScreenSize> CaptureTarget::usableArea(const CoordinateRect& window,
                                                                 const std::vector<PlatformKit::SystemDisplay>& displays) {
    const double cx = window.x + window.width / 2;
    const double cy = window.y + window.height / 2;
    for (const auto& display : displays)
        if (display.frame.contains(cx, cy))
            return PlatformKit::ScreenSize{display.usable.width, display.usable.height};
    return std::nullopt;
}

bool CaptureTarget::displayHoldsWindow(const PlatformKit::SystemDisplay& display, const CoordinateRect& window) {
    const auto& d = display.frame;
    return window.x >= d.x && window.y >= d.y && window.x + window.width <= d.x + d.width &&
           window.y + window.height <= d.y + d.height;
}

double CaptureTarget::evenPixels(double points, double scale) {
    const double s = scale > 0 && std::isfinite(scale) ? scale : 1;
    const double rounded = std::round(points * s);
    // Clearing the lowest bit lowers an odd count to the even one below. Beyond what 64
    // bits hold every such length is already even.
    double even = rounded;
    if (std::abs(rounded) < 9.0e18)
        even = double(static_cast<std::int64_t>(rounded) & ~std::int64_t(1));
    return std::max(16.0, even) / s;
}

std::string CaptureTarget::points(double value) {
    const double hundredths = std::round(value * 100) / 100;
    char text[64];
    if (hundredths == std::floor(hundredths) && std::abs(hundredths) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", hundredths == 0 ? 0.0 : hundredths);
    else
        std::snprintf(text, sizeof text, "%.2f", hundredths);
    return text;
}

std::string CaptureTarget::fixedSizeMessage(const PlatformKit::ScreenSize& size, bool moved) {
    const std::string w = points(std::round(size.width));
    const std::string h = points(std::round(size.height));
    return "The app keeps this window at " + w + " \u00d7 " + h +
           " points; it cannot be resized to the requested picture. Record it at its own size: capture_area window, "
           "capture_width " + w + ", capture_height " + h + ". " +
           (moved ? "The window was moved to fit the display; prepare again before recording."
                  : "Nothing was moved or resized.");
}

} // namespace RecordingKit
