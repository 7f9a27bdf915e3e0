#include "Recorder/RecordingCore/VideoTimingAudit.h"

#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace RecordingCore {

namespace {

// The distance between two times, which may not fit 64 bits itself.
__int128 distance(std::int64_t a, std::int64_t b) {
    const __int128 difference = static_cast<__int128>(a) - b;
    return difference < 0 ? -difference : difference;
}

} // namespace

VideoTimingReport VideoTimingReport::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {reader.requiredInt64("frameCount"),        reader.requiredInt64("firstPTS"),
            reader.requiredInt64("finalPTS"),          reader.requiredInt64("decodedEnd"),
            reader.requiredInt64("containerDuration"), reader.requiredInt64("expectedDuration")};
}

JSONValue VideoTimingReport::json() const {
    return RecordWriter()
        .set("frameCount", jsonInteger(frameCount))
        .set("firstPTS", jsonInteger(firstPTS))
        .set("finalPTS", jsonInteger(finalPTS))
        .set("decodedEnd", jsonInteger(decodedEnd))
        .set("containerDuration", jsonInteger(containerDuration))
        .set("expectedDuration", jsonInteger(expectedDuration));
}

VideoTimingAudit::VideoTimingAudit(std::int64_t expectedDuration, std::int64_t tolerance)
    : expected_(expectedDuration), tolerance_(std::max<std::int64_t>(tolerance, 0)) {}

void VideoTimingAudit::append(std::int64_t pts, std::int64_t duration) {
    if (pts < 0 || duration < 1 || pts > std::numeric_limits<std::int64_t>::max() - duration)
        throw RecordingError::invalid("Invalid decoded presentation timestamp or sample duration.");
    if (count_ == 0) {
        if (pts > tolerance_)
            throw RecordingError::invalid("Decoded video does not start at time zero.");
        first_ = pts;
    } else {
        if (pts <= last_)
            throw RecordingError::invalid("Decoded video contains duplicate or decreasing presentation timestamps.");
        if (distance(pts, end_) > tolerance_)
            throw RecordingError::invalid("Decoded video has an overlapping sample or a presentation-time gap.");
    }
    ++count_;
    last_ = pts;
    end_ = pts + duration;
}

VideoTimingReport VideoTimingAudit::finish(std::int64_t containerDuration) const {
    if (count_ < 1 || expected_ < 1 || containerDuration < 1 || distance(containerDuration, expected_) > tolerance_ ||
        distance(end_, expected_) > tolerance_)
        throw RecordingError::invalid("Decoded final frame, container duration and requested duration do not agree. "
                                      "No silent truncation is allowed.");
    return {count_, first_, last_, end_, containerDuration, expected_};
}

bool VideoTimingAudit::signatureMatches(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                                        double maximumMeanError) {
    if (a.empty() || a.size() != b.size() || !std::isfinite(maximumMeanError) || maximumMeanError < 0)
        throw RecordingError::invalid("Final-frame signatures are missing or incompatible.");
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += std::abs(static_cast<double>(a[i]) - static_cast<double>(b[i]));
    return sum / static_cast<double>(a.size()) <= maximumMeanError;
}

} // namespace RecordingCore
