#pragma once
// How a scroll travels over time, in whole points per 60 Hz frame: a flick that decays
// like a flung trackpad scroll, a constant-speed ramp for a scroll of given duration, or
// a plain ease; and where a scrolled-to element should end up in the picture.
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace RecordingCore {

class ScrollMotion;

// How far to scroll: wheel notches, points, or the points of one long glide.
struct ScrollDistance {
    enum class Kind { ticks, points, glide };

    static constexpr std::int64_t pointsPerTick = 40;
    static constexpr std::int64_t maximumTicks = 50;
    static constexpr std::int64_t maximumPoints = 2000;
    static constexpr std::int64_t maximumGlidePoints = 30000;

    Kind kind = Kind::points;
    std::int64_t amount = 0;

    std::int64_t points() const;
    // 1 up to the largest amount of its kind.
    bool valid() const;
    // A wheel notch is 40 points; the other kinds count points.
    ScrollMotion motion(double speed, std::optional<std::int64_t> durationMilliseconds) const;

    bool operator==(const ScrollDistance&) const = default;
};

class ScrollMotion {
public:
    // From the curve fraction `start` on, the flick keeps moving one point per frame
    // instead of crawling ever slower.
    struct FlickTail {
        double start = 0;
        // The share of the distance covered at start.
        double from = 0;
        // The share of the distance covered per unit of curve fraction.
        double rate = 0;
        bool operator==(const FlickTail&) const = default;
    };

    struct Shape {
        enum class Kind { flick, ramp, ease };
        Kind kind = Kind::ease;
        std::optional<FlickTail> tail;
        // The share of the time spent speeding up, and again slowing down.
        double rampFraction = 0;
        bool operator==(const Shape&) const = default;
    };

    struct Sample {
        // Whole points to scroll at this sample: the increase since the previous one.
        std::int64_t pixels = 0;
        std::int64_t offsetMilliseconds = 0;
        bool operator==(const Sample&) const = default;
    };

    // Without a duration a flick whose length follows the distance and the speed; with
    // one (clamped to 100...20000 ms) a ramp, or an ease when no ramp fits. Samples fall
    // one per 60 Hz frame and add up to the distance.
    ScrollMotion(std::int64_t amount, std::int64_t pixelsPerTick, double speed,
                 std::optional<std::int64_t> durationMilliseconds);
    // One point per unit.
    static ScrollMotion points(std::int64_t points, double speed,
                               std::optional<std::int64_t> durationMilliseconds);

    const std::vector<Sample>& samples() const { return samples_; }
    double distance() const { return distance_; }
    std::int64_t durationMilliseconds() const { return durationMilliseconds_; }
    std::int64_t curveMilliseconds() const { return curveMilliseconds_; }
    const Shape& shape() const { return shape_; }

    // Points travelled at a time since the start.
    double position(std::int64_t nanoseconds) const;
    std::int64_t wholePoints(std::int64_t nanoseconds) const;
    // How long the scroll may stand still between two moving samples, at least 100 ms.
    double stillLimitMilliseconds() const;

private:
    double positionAt(double fraction) const;
    std::int64_t roundedPosition(double fraction) const;
    double fraction(std::int64_t nanoseconds) const;

    std::vector<Sample> samples_;
    double distance_ = 0;
    std::int64_t durationMilliseconds_ = 0;
    std::int64_t curveMilliseconds_ = 0;
    Shape shape_;
};

enum class ScrollAlignment { top, upperThird, center, lowerThird, bottom };
std::string_view toString(ScrollAlignment);
std::optional<ScrollAlignment> parseScrollAlignment(std::string_view);

// Where a scrolled-to element should stand in the picture and how far the next flick
// goes to get it there. Rectangles are in the picture's coordinates, y growing downward.
namespace ScrollPlacement {

inline constexpr double margin = 24;
inline constexpr double tolerance = 3;
inline constexpr std::int64_t maximumFlicks = 8;
inline constexpr std::int64_t stepwiseFlicks = 3;

// The y at which the element's top edge should stand.
double wantedTop(const CoordinateRect& picture, double elementHeight, ScrollAlignment align);
// Positive when the element stands below its wanted place.
double remaining(const CoordinateRect& element, const CoordinateRect& picture, ScrollAlignment align);
// 80 % of the picture's height, within 200...1000 points.
std::int64_t flickLimit(double pictureHeight);
// Up to three equal flicks, else one long glide of at most 30000 points; signed like
// remaining.
std::int64_t nextFlick(double remaining, double pictureHeight);

} // namespace ScrollPlacement

// Wheel events timed half a display refresh after the refreshes, so that each falls in
// the middle of a video frame.
struct WheelFrames {
    std::int64_t start = 0;
    std::int64_t period = 0;

    // A period outside 4 ms...50 ms becomes 16666667 ns. Frame 0 is the first moment half
    // a period after a refresh that is not earlier than now.
    WheelFrames(std::int64_t now, std::int64_t refresh, std::int64_t period);

    std::int64_t due(std::int64_t frame) const;
    std::int64_t elapsed(std::int64_t frame) const;
    // The nearest frame index of a time, never below earliest.
    std::int64_t frame(std::int64_t time, std::int64_t earliest) const;

    bool operator==(const WheelFrames&) const = default;
};

} // namespace RecordingCore
