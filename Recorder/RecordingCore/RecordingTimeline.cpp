#include "Recorder/RecordingCore/RecordingTimeline.h"

#include "Recorder/RecordingCore/RecordJSON.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <limits>

namespace RecordingCore {

RecordingInterval RecordingInterval::fromJSON(const DodedaZid::JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {reader.requiredInt64("sourceStart"), reader.requiredInt64("sourceEnd"), reader.requiredInt64("videoStart")};
}

DodedaZid::JSONValue RecordingInterval::json() const {
    DodedaZid::JSONObject object;
    object.set("sourceStart", jsonInteger(sourceStart));
    object.set("sourceEnd", jsonInteger(sourceEnd));
    object.set("videoStart", jsonInteger(videoStart));
    return object;
}

void RecordingTimeline::begin(std::int64_t sourceTime) {
    if (sourceTime < 0)
        throw RecordingError::invalid("Negative source timestamp.");
    if (activeStart_)
        throw RecordingError::busy();
    if (!intervals_.empty() && sourceTime < intervals_.back().sourceEnd)
        throw RecordingError::invalid("Source clock moved backwards.");
    activeStart_ = sourceTime;
}

void RecordingTimeline::end(std::int64_t sourceTime) {
    if (!activeStart_)
        throw RecordingError::notRecording();
    if (sourceTime < *activeStart_)
        throw RecordingError::invalid("Interval ends before it starts.");
    // Both times are non-negative here, so the length cannot overflow.
    const std::int64_t length = sourceTime - *activeStart_;
    if (length > std::numeric_limits<std::int64_t>::max() - durationNanoseconds_)
        throw RecordingError::invalid("Video timestamp overflow.");
    intervals_.push_back({*activeStart_, sourceTime, durationNanoseconds_});
    durationNanoseconds_ += length;
    activeStart_.reset();
}

std::optional<std::int64_t> RecordingTimeline::map(std::int64_t sourceTime) const {
    if (sourceTime < 0)
        return std::nullopt;
    if (activeStart_ && sourceTime >= *activeStart_) {
        const std::int64_t offset = sourceTime - *activeStart_;
        if (offset > std::numeric_limits<std::int64_t>::max() - durationNanoseconds_)
            return std::nullopt;
        return durationNanoseconds_ + offset;
    }
    const auto after = std::upper_bound(intervals_.begin(), intervals_.end(), sourceTime,
                                        [](std::int64_t t, const RecordingInterval& i) { return t < i.sourceStart; });
    if (after == intervals_.begin())
        return std::nullopt;
    const RecordingInterval& interval = *(after - 1);
    if (sourceTime >= interval.sourceEnd)
        return std::nullopt;
    return interval.videoStart + (sourceTime - interval.sourceStart);
}

} // namespace RecordingCore
