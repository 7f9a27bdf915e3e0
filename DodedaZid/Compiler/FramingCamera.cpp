#include "DodedaZid/Compiler/FramingCamera.h"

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

} // namespace DodedaZid
