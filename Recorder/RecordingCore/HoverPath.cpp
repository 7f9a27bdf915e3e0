#include "Recorder/RecordingCore/HoverPath.h"

#include "Recorder/RecordingCore/RecordJSON.h"
#include "Recorder/RecordingCore/RecorderRounding.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace RecordingCore {

namespace {
constexpr std::array<std::string_view, 3> patternWords = {"still", "ellipse", "vertical"};

bool radiusFits(double radius) {
    return std::isfinite(radius) && radius >= 0 && radius <= 16384;
}
} // namespace

std::string_view toString(HoverPattern pattern) {
    return patternWords[static_cast<std::size_t>(pattern)];
}

std::optional<HoverPattern> parseHoverPattern(std::string_view word) {
    return caseOfWord<HoverPattern>(patternWords, word);
}

namespace HoverPath {

std::vector<CursorSample> make(const CursorPoint& center, HoverPattern pattern,
                               std::int64_t durationMilliseconds, std::int64_t cycles, double radiusX,
                               double radiusY, std::int64_t fps) {
    const bool radiiNeeded =
        (pattern != HoverPattern::ellipse || radiusX > 0) && (pattern == HoverPattern::still || radiusY > 0);
    if (!center.isFinite() || durationMilliseconds < 100 || durationMilliseconds > 30000 || cycles < 1 ||
        cycles > 10 || fps < 1 || fps > 240 || !radiusFits(radiusX) || !radiusFits(radiusY) || !radiiNeeded)
        throw RecordingError::invalid(
            "Invalid hover geometry, duration (100\u201330000 ms), or cycles (1\u201310).");
    const double durationNanoseconds = static_cast<double>(durationMilliseconds * 1000000);
    if (pattern == HoverPattern::still)
        return {{center, 0}, {center, durationMilliseconds * 1000000}};

    const double wanted =
        std::ceil(static_cast<double>(durationMilliseconds) * static_cast<double>(fps) / 1000);
    const std::int64_t count = std::max<std::int64_t>(static_cast<std::int64_t>(wanted), 4);
    const CursorPoint start =
        pattern == HoverPattern::ellipse ? CursorPoint{center.x + radiusX, center.y} : center;
    std::vector<CursorSample> samples;
    samples.reserve(static_cast<std::size_t>(count + 1));
    for (std::int64_t i = 0; i <= count; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(count);
        CursorPoint point = start;
        if (i > 0 && i < count) {
            const double e = t * t * t * (t * (6 * t - 15) + 10);
            const double angle = e * static_cast<double>(cycles) * 2 * std::numbers::pi;
            point =
                pattern == HoverPattern::ellipse
                    ? CursorPoint{center.x + radiusX * std::cos(angle), center.y + radiusY * std::sin(angle)}
                    : CursorPoint{center.x, center.y + radiusY * std::sin(angle)};
        }
        samples.push_back({point, roundedClampedInt64(t * durationNanoseconds)});
    }
    return samples;
}

} // namespace HoverPath

} // namespace RecordingCore
