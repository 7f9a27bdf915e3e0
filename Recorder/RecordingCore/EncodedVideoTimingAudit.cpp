#include "Recorder/RecordingCore/EncodedVideoTimingAudit.h"

#include "Recorder/RecordingCore/RecordingError.h"

namespace RecordingCore {

EncodedVideoTimingReport EncodedVideoTimingReport::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {reader.requiredInt64("sampleCount"), reader.requiredInt64("samplesWithoutDTS")};
}

JSONValue EncodedVideoTimingReport::json() const {
    return RecordWriter()
        .set("sampleCount", jsonInteger(sampleCount))
        .set("samplesWithoutDTS", jsonInteger(samplesWithoutDTS));
}

void EncodedVideoTimingAudit::append(std::int64_t pts, std::optional<std::int64_t> dts) {
    // The messages name H.264 for every codec.
    if (pts < 0 || (lastPTS_ && *lastPTS_ >= pts))
        throw RecordingError::invalid(
            "Compressed H.264 samples have duplicate/decreasing PTS despite no-reordering mode.");
    if (dts && lastDTS_ && *lastDTS_ >= *dts)
        throw RecordingError::invalid("Compressed H.264 samples have duplicate/decreasing decode timestamps.");
    if (dts)
        lastDTS_ = dts;
    else
        ++missingDTS_;
    lastPTS_ = pts;
    ++count_;
}

EncodedVideoTimingReport EncodedVideoTimingAudit::finish() const {
    if (count_ == 0)
        throw RecordingError::invalid("No compressed video samples were readable.");
    return {count_, missingDTS_};
}

} // namespace RecordingCore
