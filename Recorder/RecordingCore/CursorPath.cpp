#include "Recorder/RecordingCore/CursorPath.h"

#include "Recorder/RecordingCore/CaptureTransform.h"
#include "Recorder/RecordingCore/RecorderRounding.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace RecordingCore {

CursorSample CursorSample::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {reader.requiredRecord<CursorPoint>("point"), reader.requiredInt64("offsetNanoseconds")};
}

JSONValue CursorSample::json() const {
    return RecordWriter().set("point", point.json()).set("offsetNanoseconds", jsonInteger(offsetNanoseconds));
}

namespace CursorPath {

namespace {

std::uint64_t bits(double value) {
    return std::bit_cast<std::uint64_t>(value);
}

// Per axis into [start, the largest double below start + length].
double clampInto(double value, double start, double length) {
    const double last = std::nextafter(start + length, -INFINITY);
    return std::clamp(value, start, last);
}

CursorPoint eased(const CursorPoint& from, const CursorPoint& to, double e) {
    return {from.x + (to.x - from.x) * e, from.y + (to.y - from.y) * e};
}

} // namespace

std::optional<std::pair<CursorPoint, CursorPoint>> controls(const CursorMotionSettings& motion,
                                                            const CursorPoint& from, const CursorPoint& to,
                                                            const std::optional<CoordinateRect>& bounds) {
    const double curvature = motion.curvature();
    if (!isValidCurvature(curvature))
        throw RecordingError::invalid(cursorCurvatureMessage);
    if (motion.style() == CursorMotionStyle::straight || curvature <= 0)
        return std::nullopt;
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double distance = std::hypot(dx, dy);
    if (!std::isfinite(distance))
        throw RecordingError::invalid("Cursor path distance is excessive.");
    if (distance < 3)
        return std::nullopt;

    std::uint64_t h = (bits(from.x) * 0x9E3779B97F4A7C15ull) ^ bits(from.y) ^ bits(to.y) ^
                      (bits(to.x) * 0xBF58476D1CE4E5B9ull);
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    const double jitter = 0.75 + static_cast<double>((h >> 8) & 0x3FF) / 4096;
    const double amplitude = curvature * std::min(distance * 0.16, 70.0);
    double offset = jitter * amplitude;
    if (h & 1)
        offset = -offset;

    const double nx = -dy / distance;
    const double ny = dx / distance;
    CursorPoint first{(from.x + dx * 0.3) + nx * offset, (from.y + dy * 0.3) + ny * offset};
    CursorPoint second{(from.x + dx * 0.74) + (nx * offset) * 0.65,
                       (from.y + dy * 0.74) + (ny * offset) * 0.65};
    if (bounds && contains(*bounds, from) && contains(*bounds, to)) {
        for (CursorPoint* control : {&first, &second}) {
            control->x = clampInto(control->x, bounds->x, bounds->width);
            control->y = clampInto(control->y, bounds->y, bounds->height);
        }
    }
    return std::make_pair(first, second);
}

std::vector<CursorSample> make(const CursorPoint& from, const CursorPoint& to,
                               std::int64_t durationMilliseconds, std::int64_t fps,
                               const CursorMotionSettings& motion,
                               const std::optional<CoordinateRect>& bounds) {
    if (!from.isFinite() || !to.isFinite() || !std::isfinite(to.x - from.x) ||
        !std::isfinite(to.y - from.y) || durationMilliseconds < 0 || durationMilliseconds > 10000 ||
        fps < 1 || fps > 240)
        throw RecordingError::invalid("Invalid cursor path parameters.");
    const auto control = controls(motion, from, to, bounds);
    const double wanted =
        std::ceil(static_cast<double>(durationMilliseconds) * static_cast<double>(fps) / 1000);
    const std::int64_t count = std::max<std::int64_t>(static_cast<std::int64_t>(wanted), 1);
    const double durationNanoseconds = static_cast<double>(durationMilliseconds * 1000000);

    std::vector<CursorSample> samples;
    samples.reserve(static_cast<std::size_t>(count + 1));
    for (std::int64_t i = 0; i <= count; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(count);
        CursorPoint point = from;
        if (i == count) {
            point = to;
        } else if (i > 0) {
            const double e = t * t * t * (t * (6 * t - 15) + 10);
            if (!control) {
                point = eased(from, to, e);
            } else {
                const double u = 1 - e;
                const auto& [c1, c2] = *control;
                point = {u * u * u * from.x + 3 * e * u * u * c1.x + 3 * e * e * u * c2.x + e * e * e * to.x,
                         u * u * u * from.y + 3 * e * u * u * c1.y + 3 * e * e * u * c2.y + e * e * e * to.y};
            }
        }
        samples.push_back({point, roundedClampedInt64(t * durationNanoseconds)});
    }
    return samples;
}

std::pair<std::int64_t, CursorPoint> position(const std::vector<CursorSample>& samples, std::int64_t time,
                                              std::int64_t hint) {
    const auto n = static_cast<std::int64_t>(samples.size());
    std::int64_t i = std::clamp<std::int64_t>(hint, 0, n - 1);
    while (i < n - 1 && !(time < samples[static_cast<std::size_t>(i + 1)].offsetNanoseconds))
        ++i;
    const CursorSample& sample = samples[static_cast<std::size_t>(i)];
    if (i < n - 1 && time > sample.offsetNanoseconds) {
        const CursorSample& next = samples[static_cast<std::size_t>(i + 1)];
        const double fraction = static_cast<double>(time - sample.offsetNanoseconds) /
                                static_cast<double>(next.offsetNanoseconds - sample.offsetNanoseconds);
        return {i, eased(sample.point, next.point, fraction)};
    }
    return {i, sample.point};
}

} // namespace CursorPath

} // namespace RecordingCore
