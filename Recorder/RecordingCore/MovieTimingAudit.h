#pragma once
// The two timing audits run over a movie file: every decoded sample's time against the
// requested duration, and every compressed sample's presentation and decode time.
#include "Recorder/RecordingCore/EncodedVideoTimingAudit.h"
#include "Recorder/RecordingCore/VideoTimingAudit.h"

#include <cstdint>
#include <filesystem>

namespace RecordingCore {

// Decodes the movie's video track and audits it; throws the audit's RecordingError
// invalid, or RecordingError io when the movie cannot be read.
VideoTimingReport auditDecodedTiming(const std::filesystem::path& movie, std::int64_t expectedDuration,
                                     std::int64_t tolerance = VideoTimingAudit::standardTolerance);
// Reads the movie's compressed video samples without decoding and audits them.
EncodedVideoTimingReport auditEncodedTiming(const std::filesystem::path& movie);

} // namespace RecordingCore
