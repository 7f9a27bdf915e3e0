#pragma once
// Rectangles of the global display space as rectangles of a take movie's pixels.
#include "Recorder/RecordingCore/CaptureTransform.h"

#include <optional>

namespace RecordingCore::MoviePixels {

// The part of the rectangle that the movie shows, in its pixels, with origin and size
// rounded to the nearest half pixel; none when less than one pixel of it is left on
// either axis.
std::optional<CoordinateRect> rect(const CoordinateRect& rect, const CaptureTransform& transform);

} // namespace RecordingCore::MoviePixels
