#pragma once
// The one set of encoder settings for every movie the recorder encodes itself (the scene
// movies and the movie with the pointer drawn in), built from the take's codec, the
// movie's pixel size and its frame rate. The movie writer turns them into libx264,
// libx265 or ProRes encoder options.
#include "Recorder/RecordingCore/CaptureWords.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace RecordingKit {

struct VideoEncodingSettings {
    RecordingCore::RecordingCodec codec = RecordingCore::RecordingCodec::hevc;
    std::int64_t width = 0;
    std::int64_t height = 0;

    // H.264 and HEVC only.
    struct Compression {
        std::int64_t expectedSourceFrameRate = 0;
        // At most one second of frames between key frames.
        std::int64_t maxKeyFrameInterval = 0;
        // Off: frames are stored in presentation order, without B-frames.
        bool allowFrameReordering = false;
        // H.264: an average bit rate in bits per second, High profile at an automatic level.
        std::optional<std::int64_t> averageBitRate;
        bool h264HighProfile = false;
        // HEVC: a quality from 0 to 1 instead of a bit rate.
        std::optional<double> quality;

        bool operator==(const Compression&) const = default;
    };
    std::optional<Compression> compression;

    // BT.709 primaries and matrix with the sRGB transfer function, for every codec.
    bool bt709sRGBTags = true;

    bool operator==(const VideoEncodingSettings&) const = default;
};

namespace VideoEncoding {

// The encoders' speed preset: fast enough to keep up with a 60 fps capture.
inline constexpr std::string_view encoderPreset = "veryfast";

// Never fails and checks nothing; the bit rate rule bounds what it derives.
VideoEncodingSettings settings(RecordingCore::RecordingCodec codec, std::int64_t width, std::int64_t height,
                               std::int64_t fps);

// The libx265 constant rate factor that stands for an HEVC quality: 120 × (1 − quality)
// within 0...51, so the recorder's quality 0.85 encodes at CRF 18, visually lossless for
// screen content.
double hevcRateFactor(double quality);

} // namespace VideoEncoding

} // namespace RecordingKit
