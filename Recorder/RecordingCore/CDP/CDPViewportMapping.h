#pragma once
// Where a bound browser page's viewport lies on screen: CSS pixels of the page to global
// points and back with one linear scale per axis, checked when the binding is made and
// before it is reused; and the picture comparison that tells whether the page shows in
// the recorded window.
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace RecordingCore {

struct CDPViewportMapping {
    CoordinateRect globalViewport;
    double cssWidth = 0;
    double cssHeight = 0;

    // Binds a viewport given inside the window (window-local points) to the page's CSS
    // size: 16 to 32768 CSS pixels each way, 0.25 to 4 points per CSS pixel, the same on
    // both axes within 0.02. Throws RecordingError invalid.
    static CDPViewportMapping bind(double windowX, double windowY, const CoordinateRect& viewport, double cssWidth,
                                   double cssHeight);

    // A global point inside the viewport (right and bottom edges outside) in CSS pixels.
    CursorPoint cssPoint(const CursorPoint& global) const;
    // CSS pixels to global points; points outside the page map outside the viewport.
    CursorPoint globalPoint(const CursorPoint& css) const;
    CoordinateRect globalRect(const CoordinateRect& css) const;
    // The page's current visual viewport must still be the bound one: same CSS size, no
    // pinch zoom, no offset. Throws RecordingError interrupted.
    void validate(double width, double height, double scale, double offsetX, double offsetY) const;

    // Reading restores the values without the binding checks.
    static CDPViewportMapping fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CDPViewportMapping&) const = default;
};

namespace CDPVisualBinding {
// The largest picture error at which a page counts as shown in the recorded window.
inline constexpr double maximumError = 0.1;
// The mean absolute difference of two equally long byte pictures over 255; none when the
// first is empty or the lengths differ.
std::optional<double> normalizedError(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);
} // namespace CDPVisualBinding

} // namespace RecordingCore
