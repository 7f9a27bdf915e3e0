#pragma once
// The timed samples along which the synthetic pointer moves from one point to another:
// eased in and out, and in the organic style bowed gently to one side along a cubic
// Bézier curve whose side and size follow from the two end points alone, so the same
// move always takes the same path without any random source.
#include "Recorder/RecordingCore/CursorGeometry.h"
#include "Recorder/RecordingCore/CursorMotionSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace RecordingCore {

struct CursorSample {
    CursorPoint point;
    // Time since the start of the path.
    std::int64_t offsetNanoseconds = 0;

    static CursorSample fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CursorSample&) const = default;
};

namespace CursorPath {

// The two Bézier control points of a move, kept inside bounds that hold both ends; none
// when the path follows the straight line. Throws RecordingError invalid for a
// curvature outside 0 to 1 or a distance that overflows.
std::optional<std::pair<CursorPoint, CursorPoint>> controls(const CursorMotionSettings& motion,
                                                            const CursorPoint& from, const CursorPoint& to,
                                                            const std::optional<CoordinateRect>& bounds);

// count + 1 samples from `from` to `to`, count = ceil(duration × fps ÷ 1000) and at
// least 1. Throws RecordingError invalid for non-finite ends, a duration outside
// 0...10000 ms or a rate outside 1...240.
std::vector<CursorSample> make(const CursorPoint& from, const CursorPoint& to,
                               std::int64_t durationMilliseconds, std::int64_t fps,
                               const CursorMotionSettings& motion,
                               const std::optional<CoordinateRect>& bounds);

// The sample index reached at a time and the point there, searching forward from the
// hint (the index the previous call returned). The samples must not be empty.
std::pair<std::int64_t, CursorPoint> position(const std::vector<CursorSample>& samples, std::int64_t time,
                                              std::int64_t hint);

} // namespace CursorPath

} // namespace RecordingCore
