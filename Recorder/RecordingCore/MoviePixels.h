#pragma once
// Rectangles of the global display space as rectangles of a take movie's pixels.
#include "Recorder/RecordingCore/CaptureTransform.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore::MoviePixels {

// The part of the rectangle that the movie shows, in its pixels, with origin and size
// rounded to the nearest half pixel; none when less than one pixel of it is left on
// either axis.
std::optional<CoordinateRect> rect(const CoordinateRect& rect, const CaptureTransform& transform);

// Accessibility roles of elements that hold others; a container may cover at most half of
// the picture to count as a control, any other role 95 %.
inline constexpr std::array<std::string_view, 10> containerRoles = {
    "AXWindow", "AXWebArea", "AXScrollArea", "AXGroup", "AXSplitGroup",
    "AXLayoutArea", "AXApplication", "AXUnknown", "AXSheet", "AXDrawer"};

// The largest share of the picture that an element of the role may cover.
double controlShareLimit(const std::optional<std::string>& role);
// Whether a rectangle in movie pixels is small enough, for its role, to be a control.
bool isControl(const CoordinateRect& rect, const std::optional<std::string>& role, const CaptureTransform& transform);

} // namespace RecordingCore::MoviePixels
