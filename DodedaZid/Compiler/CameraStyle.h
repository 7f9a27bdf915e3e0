#pragma once
// How far the automatic camera zooms into a recording: far enough for the recorded app's
// 13-point text to read well in the output video, within what the recording's size allows.
// Two levels, near and close; every operation is a pure function of its arguments.
#include "DodedaZid/Compiler/FrameRect.h"
#include "DodedaZid/Compiler/FramingCamera.h"

#include <optional>
#include <string_view>

namespace DodedaZid::CameraStyle {

enum class Level { near, close };

std::string_view toString(Level level);
// Exactly "near" or "close"; anything else gives none.
std::optional<Level> parseLevel(std::string_view word);

// The shortest time a zoom should stand, in seconds.
inline constexpr double shortestZoomSeconds = 2.5;

// The level's magnification in video pixels per recording pixel.
double scale(Level level, FramingCamera::Size source, FramingCamera::Size video, double pixelsPerPoint,
             double pageZoom);

struct PlacedView {
    FrameRect view;
    // The rectangle of interest lies inside the view within 2 recording pixels.
    bool fits = false;
    bool operator==(const PlacedView&) const = default;
};
// The level's view of the video's shape around a rectangle of interest, on the recording.
PlacedView view(const FrameRect& around, Level level, FramingCamera::Size source, FramingCamera::Size video,
                double pixelsPerPoint, double pageZoom);

struct ViewLevel {
    // The view shows (nearly) the whole recording.
    bool wide = false;
    std::optional<Level> level;
    bool operator==(const ViewLevel&) const = default;
};
// The level a view's width stands for: within 6 % of the near or close width.
ViewLevel level(const FrameRect& view, FramingCamera::Size source, FramingCamera::Size video, double pixelsPerPoint,
                double pageZoom);

} // namespace DodedaZid::CameraStyle
