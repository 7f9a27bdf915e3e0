#include "DodedaZid/Compiler/CameraStyle.h"

#include <algorithm>
#include <cmath>

namespace DodedaZid::CameraStyle {

namespace {

struct Derived {
    double aspect = 1;
    double covering = 0;
    double inner = 0;
    double nearScale = 1;
    double closeScale = 1;
};

Derived derive(FramingCamera::Size source, FramingCamera::Size video, double pixelsPerPoint, double pageZoom) {
    Derived d;
    d.aspect = video.width / video.height;
    d.covering = source.width / d.aspect < source.height ? source.height * d.aspect : source.width;
    d.inner = source.height * d.aspect < source.width ? source.height * d.aspect : source.width;
    const double least = (video.width / d.covering) / 0.72;
    const double readable = (std::round(video.height) * 20 / 1080) / std::max(13 * pixelsPerPoint * pageZoom, 1.0);
    const double c0 = video.width <= d.covering * 0.72 ? 1 : 2;
    const double ceiling = c0 <= least ? least : c0;
    const double wanted = least <= readable ? readable : least;
    d.nearScale = wanted < ceiling ? wanted : ceiling;
    const double n = d.nearScale;
    d.closeScale = 1.5 * n > 2 ? (n > 2 ? n : 2) : 1.5 * n;
    return d;
}

// The origin on one axis: at the start of a rectangle larger than the view, else centred on
// it; then kept on the recording.
double origin(double start, double size, double viewSize, double sourceSize) {
    double at = size > viewSize ? start : start + size * 0.5 - viewSize * 0.5;
    at = std::max(at, 0.0);
    return std::min(at, sourceSize - viewSize);
}

} // namespace

std::string_view toString(Level level) { return level == Level::near ? "near" : "close"; }

std::optional<Level> parseLevel(std::string_view word) {
    if (word == "near")
        return Level::near;
    if (word == "close")
        return Level::close;
    return std::nullopt;
}

double scale(Level level, FramingCamera::Size source, FramingCamera::Size video, double pixelsPerPoint,
             double pageZoom) {
    const Derived d = derive(source, video, pixelsPerPoint, pageZoom);
    return level == Level::near ? d.nearScale : d.closeScale;
}

PlacedView view(const FrameRect& around, Level level, FramingCamera::Size source, FramingCamera::Size video,
                double pixelsPerPoint, double pageZoom) {
    const Derived d = derive(source, video, pixelsPerPoint, pageZoom);
    const double s = level == Level::near ? d.nearScale : d.closeScale;
    const double w = d.inner < video.width / s ? d.inner : video.width / s;
    const double h = w / d.aspect;
    const double x = origin(around.x, around.width, w, source.width);
    const double y = origin(around.y, around.height, h, source.height);
    const bool fits = around.x >= x - 2 && around.y >= y - 2 && around.x + around.width <= x + w + 2 &&
                      around.y + around.height <= y + h + 2;
    return {FrameRect{x, y, w, h}, fits};
}

ViewLevel level(const FrameRect& view, FramingCamera::Size source, FramingCamera::Size video, double pixelsPerPoint,
                double pageZoom) {
    const Derived d = derive(source, video, pixelsPerPoint, pageZoom);
    if (view.width >= 0.97 * d.covering)
        return {true, std::nullopt};
    const double n = video.width / d.nearScale;
    if (std::abs(view.width - n) <= 0.06 * n)
        return {false, Level::near};
    const double k = video.width / d.closeScale;
    if (std::abs(view.width - k) <= 0.06 * k)
        return {false, Level::close};
    return {false, std::nullopt};
}

} // namespace DodedaZid::CameraStyle
