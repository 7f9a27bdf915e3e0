#include "Recorder/RecordingCore/ScrollMotion.h"

#include "Recorder/RecordingCore/RecordJSON.h"
#include "Recorder/RecordingCore/RecorderRounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace RecordingCore {

namespace {

// One 60 Hz frame in milliseconds.
constexpr double frameMilliseconds = 16.666666666666668;
// F(1) of the flick curve: its share at the end, by which it is normalised.
constexpr double flickNormaliser = 0.25338312956585485;
// e^-4.5: below it the tail would start after the curve's end.
constexpr double slowestTailSpeed = 0.011108996538242306;

double flickCurve(double e) {
    if (e <= 0.12)
        return (e - (0.12 / std::numbers::pi) * std::sin(std::numbers::pi * e / 0.12)) * 0.5;
    return (1 - std::exp(-4.5 * (e - 0.12) / 0.88)) * 0.88 / 4.5 + 0.06;
}

std::optional<ScrollMotion::FlickTail> flickTail(double distance, double curveMilliseconds) {
    if (!(distance > 0) || !(curveMilliseconds > 0))
        return std::nullopt;
    const double frames = curveMilliseconds / 1000 * 60;
    const double speed = frames * flickNormaliser / distance;
    if (!(speed > slowestTailSpeed && speed < 1))
        return std::nullopt;
    const double start = std::log(speed) * (-0.88 / 4.5) + 0.12;
    return ScrollMotion::FlickTail{start, flickCurve(start) / flickNormaliser, frames / distance};
}

std::optional<double> rampFraction(double distance, double frames) {
    const double perFrame = distance / frames;
    if (!(perFrame > 0))
        return std::nullopt;
    double cruise = std::max(std::ceil(perFrame), 1.0);
    double fraction = 1 - perFrame / cruise;
    while (true) {
        if (fraction > 0.500000001)
            return std::nullopt;
        if (fraction >= 0.15)
            return fraction;
        cruise += 1;
        fraction = 1 - perFrame / cruise;
    }
}

std::int64_t frameCount(double milliseconds) {
    return std::max<std::int64_t>(roundedClampedInt64(std::ceil(milliseconds / frameMilliseconds)), 2);
}

} // namespace

std::int64_t ScrollDistance::points() const {
    return kind == Kind::ticks ? amount * pointsPerTick : amount;
}

bool ScrollDistance::valid() const {
    const std::int64_t largest = kind == Kind::ticks    ? maximumTicks
                                 : kind == Kind::points ? maximumPoints
                                                        : maximumGlidePoints;
    return amount >= 1 && amount <= largest;
}

ScrollMotion ScrollDistance::motion(double speed, std::optional<std::int64_t> durationMilliseconds) const {
    return ScrollMotion(amount, kind == Kind::ticks ? pointsPerTick : 1, speed, durationMilliseconds);
}

ScrollMotion::ScrollMotion(std::int64_t amount, std::int64_t pixelsPerTick, double speed,
                           std::optional<std::int64_t> durationMilliseconds) {
    const double factor = std::isfinite(speed) ? std::clamp(speed, 0.25, 3.0) : 1.0;
    distance_ = static_cast<double>(pixelsPerTick) * static_cast<double>(std::max<std::int64_t>(amount, 0));
    if (!durationMilliseconds) {
        curveMilliseconds_ = roundedClampedInt64(std::clamp(0.75 * distance_ + 550, 600.0, 2000.0) / factor);
        const double curve = static_cast<double>(curveMilliseconds_);
        shape_.kind = Shape::Kind::flick;
        shape_.tail = flickTail(distance_, curve);
        durationMilliseconds_ = curveMilliseconds_;
        if (const auto& tail = shape_.tail)
            durationMilliseconds_ = std::min(
                roundedClampedInt64(std::ceil((tail->start + (1 - tail->from) / tail->rate) * curve)),
                curveMilliseconds_);
    } else {
        curveMilliseconds_ = durationMilliseconds_ =
            std::clamp<std::int64_t>(*durationMilliseconds, 100, 20000);
        const double frames = static_cast<double>(frameCount(static_cast<double>(durationMilliseconds_)));
        if (const auto fraction = rampFraction(distance_, frames)) {
            shape_.kind = Shape::Kind::ramp;
            shape_.rampFraction = *fraction;
        } else {
            shape_.kind = Shape::Kind::ease;
        }
    }
    if (amount < 1)
        return;

    const std::int64_t count = frameCount(static_cast<double>(durationMilliseconds_));
    const std::int64_t whole = roundedClampedInt64(distance_);
    std::int64_t travelled = 0;
    samples_.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 1; i <= count; ++i) {
        const double time =
            static_cast<double>(durationMilliseconds_) * static_cast<double>(i) / static_cast<double>(count);
        const double fraction = time / static_cast<double>(curveMilliseconds_);
        const std::int64_t reached = i == count || fraction >= 1 ? whole : roundedPosition(fraction);
        samples_.push_back({reached - travelled, roundedClampedInt64(time)});
        travelled = reached;
    }
}

ScrollMotion ScrollMotion::points(std::int64_t points, double speed,
                                  std::optional<std::int64_t> durationMilliseconds) {
    return ScrollMotion(points, 1, speed, durationMilliseconds);
}

double ScrollMotion::positionAt(double e) const {
    const double d = distance_;
    switch (shape_.kind) {
    case Shape::Kind::flick:
        if (shape_.tail && e >= shape_.tail->start)
            return d * std::min((e - shape_.tail->start) * shape_.tail->rate + shape_.tail->from, 1.0);
        return d * flickCurve(e) / flickNormaliser;
    case Shape::Kind::ramp: {
        const double r = shape_.rampFraction;
        if (r <= 0)
            return e * d;
        const double cruise = d / (1 - r);
        if (e <= r)
            return cruise * 0.5 * (e - (r / std::numbers::pi) * std::sin(e * std::numbers::pi / r));
        if (e >= 1 - r)
            return d - cruise * 0.5 *
                           ((1 - e) - (r / std::numbers::pi) * std::sin((1 - e) * std::numbers::pi / r));
        return (e - r) * cruise + cruise * r * 0.5;
    }
    case Shape::Kind::ease:
        break;
    }
    return d * (3 - 2 * e) * e * e;
}

std::int64_t ScrollMotion::roundedPosition(double fraction) const {
    const double value = positionAt(fraction);
    if (shape_.kind == Shape::Kind::ramp)
        return roundedClampedInt64(std::floor(value + 0.25));
    return roundedClampedInt64(value);
}

double ScrollMotion::fraction(std::int64_t nanoseconds) const {
    const double t = static_cast<double>(nanoseconds);
    if (t >= static_cast<double>(durationMilliseconds_) * 1000000)
        return 1;
    return std::clamp(t / (static_cast<double>(curveMilliseconds_) * 1000000), 0.0, 1.0);
}

double ScrollMotion::position(std::int64_t nanoseconds) const {
    return positionAt(fraction(nanoseconds));
}

std::int64_t ScrollMotion::wholePoints(std::int64_t nanoseconds) const {
    const double at = fraction(nanoseconds);
    if (at >= 1)
        return roundedClampedInt64(distance_);
    return roundedPosition(at);
}

double ScrollMotion::stillLimitMilliseconds() const {
    std::optional<std::int64_t> previous;
    std::int64_t longest = -1;
    for (const Sample& sample : samples_) {
        if (sample.pixels == 0)
            continue;
        if (previous)
            longest = std::max(longest, sample.offsetMilliseconds - *previous);
        previous = sample.offsetMilliseconds;
    }
    if (longest < 0)
        return 100;
    return std::max(2 * static_cast<double>(longest), 100.0);
}

namespace {
constexpr std::array<std::string_view, 5> alignmentWords = {"top", "upper_third", "center", "lower_third",
                                                            "bottom"};
} // namespace

std::string_view toString(ScrollAlignment alignment) {
    return alignmentWords[static_cast<std::size_t>(alignment)];
}

std::optional<ScrollAlignment> parseScrollAlignment(std::string_view word) {
    return caseOfWord<ScrollAlignment>(alignmentWords, word);
}

namespace ScrollPlacement {

double wantedTop(const CoordinateRect& picture, double elementHeight, ScrollAlignment align) {
    const double low = picture.y + margin;
    const double high = picture.y + picture.height - margin - elementHeight;
    const auto anchored = [&](double share) {
        const double anchor = picture.y + picture.height * share - elementHeight * 0.5;
        return std::max(low, std::min(high, anchor));
    };
    switch (align) {
    case ScrollAlignment::top:
        return low;
    case ScrollAlignment::upperThird:
        return anchored(1.0 / 3.0);
    case ScrollAlignment::center:
        return anchored(0.5);
    case ScrollAlignment::lowerThird:
        return anchored(2.0 / 3.0);
    case ScrollAlignment::bottom:
        break;
    }
    return std::max(low, high);
}

double remaining(const CoordinateRect& element, const CoordinateRect& picture, ScrollAlignment align) {
    return element.y - wantedTop(picture, element.height, align);
}

std::int64_t flickLimit(double pictureHeight) {
    if (std::isnan(pictureHeight))
        return 200;
    return std::clamp<std::int64_t>(roundedClampedInt64(pictureHeight * 0.8), 200, 1000);
}

std::int64_t nextFlick(double remaining, double pictureHeight) {
    const double steps = std::ceil(std::abs(remaining) / static_cast<double>(flickLimit(pictureHeight)));
    if (steps < 1)
        return roundedClampedInt64(remaining);
    if (steps <= static_cast<double>(stepwiseFlicks))
        return roundedClampedInt64(remaining / steps);
    return roundedClampedInt64(std::clamp(remaining, -30000.0, 30000.0));
}

} // namespace ScrollPlacement

WheelFrames::WheelFrames(std::int64_t now, std::int64_t refresh, std::int64_t period) {
    if (period < 4000000 || period > 50000000)
        period = 16666667;
    this->period = period;
    const std::int64_t anchor = refresh + period / 2;
    if (now > anchor) {
        const std::int64_t k = (now - anchor + period - 1) / period;
        start = anchor + k * period;
    } else {
        start = anchor;
    }
}

std::int64_t WheelFrames::due(std::int64_t frame) const {
    return start + frame * period;
}

std::int64_t WheelFrames::elapsed(std::int64_t frame) const {
    return frame * period;
}

std::int64_t WheelFrames::frame(std::int64_t time, std::int64_t earliest) const {
    return std::max(earliest, ((time - start) + period / 2) / period);
}

} // namespace RecordingCore
