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

namespace {

// One axis of the follow spring: centre and velocity of the camera on it.
struct Axis {
    double centre = 0;
    double velocity = 0;
};

// One spring step on an axis of view size side within a recording of size extent, for the
// followed point at p led by the velocity lead, inside the band (relative to the middle).
void step(Axis& axis, double p, double lead, double side, double extent, double startCentre, FramingCamera::Zone::Band band,
          double rate, double dt, double decay) {
    if (side > extent) {
        axis.centre = startCentre;
        axis.velocity = 0;
        return;
    }
    const double c = axis.centre;
    const double v = axis.velocity;
    const double target = p + 2 * lead / rate;
    const double lo = c + side * (band.from - 0.5);
    const double hi = c + side * (band.to - 0.5);
    double goal = c;
    if (target < lo)
        goal = c + (target - lo);
    else if (target > hi)
        goal = c + (target - hi);
    goal = std::min(std::max(goal, side / 2), extent - side / 2);
    const double q = v + rate * (c - goal);
    double next = goal + decay * ((c - goal) + dt * q);
    double nextVelocity = decay * (v - dt * rate * q);
    if (p < next - 0.42 * side) {
        next = p + 0.42 * side;
        nextVelocity = (next - c) / dt;
    } else if (p > next + 0.42 * side) {
        next = p - 0.42 * side;
        nextVelocity = (next - c) / dt;
    }
    if (next <= side / 2) {
        next = side / 2;
        nextVelocity = 0;
    } else if (next >= extent - side / 2) {
        next = extent - side / 2;
        nextVelocity = 0;
    }
    if (goal == c && dt * std::abs(nextVelocity) < 0.002) {
        next = c;
        nextVelocity = 0;
    }
    axis.centre = next;
    axis.velocity = nextVelocity;
}

} // namespace

std::vector<FrameRect> FramingCamera::followPath(const FrameRect& start, const std::vector<std::optional<Point>>& cursor,
                                                 const std::vector<Point>* pace, double fps, Size source, double rate,
                                                 const std::vector<Zone>* zones) {
    const double dt = 1 / std::max(fps, 1.0);
    const double decay = std::exp(-rate * dt);
    const double w = start.width;
    const double h = start.height;

    FrameRect opening = start;
    for (const auto& point : cursor)
        if (point) {
            opening = follow(start, point->x, point->y, source);
            break;
        }

    Axis ax{opening.midX(), 0};
    Axis ay{opening.midY(), 0};
    bool started = false;
    std::vector<FrameRect> views;
    views.reserve(cursor.size());
    const auto current = [&] { return FrameRect{ax.centre - w / 2, ay.centre - h / 2, w, h}; };
    for (std::size_t j = 0; j < cursor.size(); ++j) {
        const auto& point = cursor[j];
        if (!point) {
            views.push_back(started ? current() : opening);
            continue;
        }
        if (!started) {
            started = true;
            views.push_back(opening);
            continue;
        }
        Point lead;
        if (pace) {
            if (j < pace->size())
                lead = (*pace)[j];
        } else if (j > 0 && cursor[j - 1]) {
            lead = Point{(point->x - cursor[j - 1]->x) / dt, (point->y - cursor[j - 1]->y) / dt};
        }
        const Zone zone = zones && j < zones->size() ? (*zones)[j] : Zone::middle();
        step(ax, point->x, lead.x, w, source.width, start.midX(), zone.x, rate, dt, decay);
        step(ay, point->y, lead.y, h, source.height, start.midY(), zone.y, rate, dt, decay);
        views.push_back(current());
    }
    return views;
}

} // namespace DodedaZid
