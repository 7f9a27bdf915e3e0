#include "Recorder/RecordingKit/VideoEncoding.h"

#include "Recorder/RecordingCore/CaptureModes.h"

#include <algorithm>
#include <cmath>

namespace RecordingKit {

namespace VideoEncoding {

using RecordingCore::RecordingCodec;

VideoEncodingSettings settings(RecordingCodec codec, std::int64_t width, std::int64_t height,
                               std::int64_t fps) {
    VideoEncodingSettings settings;
    settings.codec = codec;
    settings.width = width;
    settings.height = height;
    if (codec == RecordingCodec::prores4444)
        return settings;
    VideoEncodingSettings::Compression compression;
    compression.expectedSourceFrameRate = fps;
    compression.maxKeyFrameInterval = fps;
    compression.allowFrameReordering = false;
    if (codec == RecordingCodec::h264) {
        compression.averageBitRate = RecordingCore::VideoEncodingProfile::bitRate(width, height, fps);
        compression.h264HighProfile = true;
    } else {
        compression.quality = RecordingCore::VideoEncodingProfile::hevcQuality;
    }
    settings.compression = compression;
    return settings;
}

double hevcRateFactor(double quality) {
    if (std::isnan(quality))
        return 51;
    return std::clamp(std::round(120 * (1 - quality) * 100) / 100, 0.0, 51.0);
}

} // namespace VideoEncoding

} // namespace RecordingKit
