#pragma once
// The mapping between an area of the global display space (points, y growing downward)
// and the pixel grid of the picture or movie that shows exactly that area, and the
// tests on rectangles of that space that the recorder shares.
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <cstdint>
#include <string>

namespace RecordingCore {

struct CaptureTransform {
    // The area's top-left corner and size, in global display points.
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    // The picture's size in pixels.
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;

    // Throws RecordingError invalid "Invalid capture geometry." unless the area is finite
    // with a positive size and the picture at least one pixel each way.
    static CaptureTransform checked(double x, double y, double width, double height, std::int64_t pixelWidth,
                                    std::int64_t pixelHeight);

    // Left and top edges inside, right and bottom edges outside; a NaN point is outside.
    bool contains(const CursorPoint& point) const;
    // The point in the picture's pixels, neither rounded nor clamped: points outside the
    // area give pixels outside the picture.
    CursorPoint videoPoint(const CursorPoint& point) const;

    // Reading does not check the area again.
    static CaptureTransform fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CaptureTransform&) const = default;
};

// Whether a valid rectangle holds a finite point; right and bottom edges excluded.
bool contains(const CoordinateRect& rect, const CursorPoint& point);

// The crop grown by padding on every side and clipped to the bounds. Throws
// RecordingError invalid for an invalid crop or bounds, a padding outside 0 to 2000, or a
// result that does not overlap the bounds.
CoordinateRect padded(const CoordinateRect& crop, double padding, const CoordinateRect& bounds);

} // namespace RecordingCore
