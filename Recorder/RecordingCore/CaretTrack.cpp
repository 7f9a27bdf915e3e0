#include "Recorder/RecordingCore/CaretTrack.h"

#include "Recorder/RecordingCore/RecordingError.h"

namespace RecordingCore {

ActivityCaretSample::ActivityCaretSample(std::int64_t timeNanoseconds, CoordinateRect rect)
    : timeNanoseconds(timeNanoseconds), seconds(static_cast<double>(timeNanoseconds) / 1e9), rect(rect) {}

ActivityCaretSample ActivityCaretSample::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    ActivityCaretSample sample;
    sample.timeNanoseconds = reader.requiredInt64("timeNanoseconds");
    sample.seconds = reader.requiredNumber("seconds");
    sample.rect = reader.requiredRecord<CoordinateRect>("rect");
    return sample;
}

JSONValue ActivityCaretSample::json() const {
    return RecordWriter().set("timeNanoseconds", timeNanoseconds).set("seconds", seconds).set("rect", rect.json());
}

namespace CaretTrack {

std::optional<CoordinateRect> rect(const std::optional<std::string>& details) {
    if (!details || details->size() > 256)
        return std::nullopt;
    try {
        const auto value = parseRecordText(*details, "details");
        const auto rect = CoordinateRect::fromJSON(value, "details");
        if (!rect.isValid())
            return std::nullopt;
        return rect;
    } catch (const RecordingError&) {
        return std::nullopt;
    }
}

std::vector<ActivityCaretSample> thinned(const std::vector<ActivityCaretSample>& samples, std::int64_t limit) {
    if (limit < 1)
        return {};
    const auto count = static_cast<std::uint64_t>(samples.size());
    const auto wanted = static_cast<std::uint64_t>(limit);
    if (count <= wanted)
        return samples;
    if (wanted == 1)
        return {samples.front()};
    std::vector<ActivityCaretSample> kept;
    kept.reserve(static_cast<std::size_t>(wanted));
    for (std::uint64_t i = 0; i < wanted; ++i)
        kept.push_back(samples[static_cast<std::size_t>(i * (count - 1) / (wanted - 1))]);
    return kept;
}

} // namespace CaretTrack

} // namespace RecordingCore
