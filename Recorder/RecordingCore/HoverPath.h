#pragma once
// Small pointer movements around a point while hovering: staying still, circling on an
// ellipse, or bobbing up and down, eased so that the pointer starts and stops where the
// pattern began.
#include "Recorder/RecordingCore/CursorPath.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace RecordingCore {

enum class HoverPattern { still, ellipse, vertical };
std::string_view toString(HoverPattern);
std::optional<HoverPattern> parseHoverPattern(std::string_view);

namespace HoverPath {

// Throws RecordingError invalid "Invalid hover geometry, duration (100–30000 ms), or
// cycles (1–10)." for a centre that is not finite, a duration, cycle count, rate or
// radius out of range, or a radius the pattern needs at 0.
std::vector<CursorSample> make(const CursorPoint& center, HoverPattern pattern,
                               std::int64_t durationMilliseconds, std::int64_t cycles, double radiusX,
                               double radiusY, std::int64_t fps);

} // namespace HoverPath

} // namespace RecordingCore
