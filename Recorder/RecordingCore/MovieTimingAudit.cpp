#include "Recorder/RecordingCore/MovieTimingAudit.h"

#include "Recorder/RecordingCore/MovieSamples.h"

namespace RecordingCore {

VideoTimingReport auditDecodedTiming(const std::filesystem::path& movie, std::int64_t expectedDuration,
                                     std::int64_t tolerance) {
    MovieSamples samples(movie);
    VideoTimingAudit audit(expectedDuration, tolerance);
    samples.forEachDecoded([&](const DecodedVideoSample& sample) { audit.append(sample.pts, sample.duration); });
    return audit.finish(samples.containerDuration());
}

EncodedVideoTimingReport auditEncodedTiming(const std::filesystem::path& movie) {
    MovieSamples samples(movie);
    EncodedVideoTimingAudit audit;
    samples.forEachCompressed([&](const CompressedVideoSample& sample) { audit.append(sample.pts, sample.dts); });
    return audit.finish();
}

} // namespace RecordingCore
