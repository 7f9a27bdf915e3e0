#pragma once
// Proves that a finished movie file is a complete, readable H.264 or HEVC movie of the
// expected pixel size and duration before anything relies on it: checks the file and the
// container, decodes every frame once, audits the decoded timing, makes the signature of
// the final frame and compares it with a reference, and can save that frame as a PNG
// picture. Hard faults are thrown; findings that do not prove damage come back as
// warnings. The movie is never changed.
#include "Recorder/RecordingCore/CaptureWords.h"
#include "Recorder/RecordingCore/EncodedVideoTimingAudit.h"
#include "Recorder/RecordingCore/RecordingValidation.h"
#include "Recorder/RecordingCore/VideoTimingAudit.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace RecordingKit {

struct ValidatedVideo {
    // The movie's file name.
    std::string file;
    // "hevc" or "h264".
    std::string codec;
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;
    // Present in diagnostic mode when the compressed-sample audit passed.
    std::optional<RecordingCore::EncodedVideoTimingReport> encodedTiming;
    RecordingCore::VideoTimingReport timing;
    // 576 bytes; empty when no picture of the final frame could be made.
    std::vector<std::uint8_t> finalFrameSignature;
    std::optional<bool> referenceFinalFrameMatched;
    RecordingCore::RecordingValidationMode validationMode = RecordingCore::RecordingValidationMode::standard;
    std::optional<RecordingCore::FinalFrameComparison> finalFrameComparison;
    // Each with the movie's file name as its file.
    std::vector<RecordingCore::RecordingWarning> warnings;

    // A missing validationMode reads as standard and missing warnings as none.
    static ValidatedVideo fromJSON(const RecordingCore::JSONValue& json, const std::string& path);
    // In field order, absent optionals left out.
    RecordingCore::JSONValue json() const;

    bool operator==(const ValidatedVideo&) const = default;
};

namespace VideoValidator {

// How the final-frame picture reaches its name: replacing an earlier one atomically, or
// only when the name is free (a picture beside a new movie).
enum class PreviewPlacement { replace, exclusive };

struct Request {
    std::filesystem::path url;
    std::int64_t expectedDuration = 0;
    // When given, every decoded frame must have exactly this width (height).
    std::optional<std::int64_t> pixelWidth;
    std::optional<std::int64_t> pixelHeight;
    std::optional<std::vector<std::uint8_t>> expectedFinalSignature;
    // Where the final frame is saved as a PNG picture with mode 0600.
    std::optional<std::filesystem::path> finalFrameURL;
    // A negative tolerance counts as 0.
    std::int64_t tolerance = 0;
    RecordingCore::RecordingValidationMode validationMode = RecordingCore::RecordingValidationMode::standard;
    PreviewPlacement previewPlacement = PreviewPlacement::replace;
};

// Throws RecordingError (io for the movie's faults, the timing audits' own errors),
// PlatformKit::SystemError when the file's attributes cannot be read, and
// CancellationError when asked to stop.
ValidatedVideo validate(const Request& request, std::stop_token stop = {});

} // namespace VideoValidator

} // namespace RecordingKit
