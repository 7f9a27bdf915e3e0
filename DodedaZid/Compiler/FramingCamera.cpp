#include "DodedaZid/Compiler/FramingCamera.h"

#include "DodedaZid/Model/FramingStyle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace DodedaZid {

FrameRect FramingCamera::canvasView(Size source, Size video, double padding) {
    const double margin = 2 * padding * video.height;
    const double scale = std::min((video.width - margin) / source.width, (video.height - margin) / source.height);
    const double width = video.width / scale;
    const double height = video.height / scale;
    return FrameRect{source.width * 0.5 - width * 0.5, source.height * 0.5 - height * 0.5, width, height};
}

double FramingCamera::ease(double t) {
    if (std::isnan(t))
        t = 0;
    t = std::clamp(t, 0.0, 1.0);
    return t * t * t * (t * (6 * t - 15) + 10);
}

namespace {

bool onRecording(const FrameRect& view, FramingCamera::Size within) {
    return view.x >= -0.5 && view.y >= -0.5 && view.maxX() <= within.width + 0.5 && view.maxY() <= within.height + 0.5;
}

// Raised to low first, then lowered to high, so a range that is empty gives high.
double limited(double value, double low, double high) {
    return std::min(std::max(value, low), high);
}

} // namespace

FrameRect FramingCamera::interpolate(const FrameRect& a, const FrameRect& b, double t, std::optional<Size> within) {
    if (!(t > 0))
        return a;
    if (t >= 1)
        return b;
    double width = std::exp(std::log(a.width) + (std::log(b.width) - std::log(a.width)) * t);
    const double shape = a.height / a.width + t * (b.height / b.width - a.height / a.width);
    const double cx = a.midX() + t * (b.midX() - a.midX());
    const double cy = a.midY() + t * (b.midY() - a.midY());

    const double distance = std::hypot(b.midX() - a.midX(), b.midY() - a.midY());
    const double widest = std::max(a.width, b.width);
    const double rel = widest > 0 ? distance / widest : 0;
    const bool widened = rel > 0.35;
    if (widened) {
        const double wave = std::sin(std::numbers::pi * t);
        width *= 1 + wave * wave * std::min((rel - 0.35) * 0.32, 0.24);
    }
    const bool fits = widened && within && onRecording(a, *within) && onRecording(b, *within);
    if (fits) {
        const double widestFitting = std::min(within->height / std::max(shape, 0.000000001), within->width);
        if (widestFitting > 0)
            width = std::min(width, widestFitting);
    }
    const double height = shape * width;
    FrameRect view{cx - width * 0.5, cy - height * 0.5, width, height};
    if (fits) {
        if (!(width > within->width))
            view.x = limited(view.x, 0, within->width - width);
        if (!(height > within->height))
            view.y = limited(view.y, 0, within->height - height);
    }
    return view;
}

FrameRect FramingCamera::windowView(Size source, Size video) {
    const double a = video.width / video.height;
    const double width = source.width / a < source.height ? source.height * a : source.width;
    const double height = source.width / a < source.height ? source.height : source.width / a;
    return FrameRect{source.width * 0.5 - width * 0.5, source.height * 0.5 - height * 0.5, width, height};
}

FramingCamera::AreaView FramingCamera::areaView(const FrameRect& area, Size source, Size video, double limit) {
    const double a = video.width / video.height;
    const double narrowest = std::max(area.width, area.height * a);
    const double allowed = video.width / limit;
    const bool clamped = narrowest < allowed - 0.01;
    const double width = std::min(clamped ? allowed : narrowest, std::min(source.width, source.height * a));
    const double height = width / a;
    const auto place = [](double middle, double side, double extent) {
        if (side > extent)
            return (extent - side) * 0.5;
        return std::min(std::max(middle - side * 0.5, 0.0), extent - side);
    };
    return AreaView{FrameRect{place(area.midX(), width, source.width), place(area.midY(), height, source.height), width,
                              height},
                    clamped};
}

double FramingCamera::scale(const FrameRect& view, Size video) {
    return video.width / view.width;
}

double FramingCamera::glideSeconds(const FrameRect& from, const FrameRect& to, const FramingPace& pace) {
    const double octaves = std::abs(std::log2(to.width / from.width));
    const double distance = std::hypot(to.midX() - from.midX(), to.midY() - from.midY());
    const double k = pace.glideBase / 0.7;
    const double seconds =
        pace.glideBase + k * 0.5 * octaves + k * 0.6 * distance / std::max(from.width, to.width);
    const double panning = distance / std::min(from.width, to.width) * 1.875 / pace.panLimit;
    return std::min(pace.longestGlide, std::max({pace.shortestGlide, seconds, panning}));
}

FrameRect FramingCamera::follow(const FrameRect& view, double px, double py, Size source) {
    const auto axis = [](double origin, double side, double point, double extent) {
        const double margin = 0.2 * side;
        double moved = origin;
        if (point < origin + margin)
            moved = point - margin;
        else if (point > origin + side - margin)
            moved = point + margin - side;
        if (side > extent)
            return origin;
        return std::min(std::max(moved, 0.0), extent - side);
    };
    return FrameRect{axis(view.x, view.width, px, source.width), axis(view.y, view.height, py, source.height),
                     view.width, view.height};
}

} // namespace DodedaZid
