#include "Recorder/RecordingCore/CaptureModes.h"

#include "Recorder/RecordingCore/RecorderRounding.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <cmath>

namespace RecordingCore {

const std::set<RecordingCodec>& takeCodecs() {
    static const std::set<RecordingCodec> codecs = {RecordingCodec::hevc, RecordingCodec::h264};
    return codecs;
}

namespace InputRoutingPolicy {

bool targetActivated(TutorialInputMode mode, std::optional<std::int32_t> before, std::optional<std::int32_t> after,
                     std::int32_t target) {
    return mode == TutorialInputMode::virtualInput && before && *before != target && after && *after == target;
}

bool mayUseGlobalEvents(TutorialInputMode mode, bool physicalDragActive, bool physicalAction) {
    return mode == TutorialInputMode::foreground || (mode == TutorialInputMode::hybrid && physicalDragActive) ||
           physicalAction;
}

bool shouldInterrupt(TutorialInputMode mode, bool emergency, bool userInputTargetsRecordedApp,
                     bool physicalDragActive, bool physicalAction) {
    return emergency || mode == TutorialInputMode::foreground || userInputTargetsRecordedApp || physicalAction ||
           (mode == TutorialInputMode::hybrid && physicalDragActive);
}

} // namespace InputRoutingPolicy

NativePixelSize NativePixelSize::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {reader.requiredInt64("width"), reader.requiredInt64("height")};
}

JSONValue NativePixelSize::json() const {
    return RecordWriter().set("width", jsonInteger(width)).set("height", jsonInteger(height));
}

namespace NativeCaptureSizing {

NativePixelSize size(double widthPoints, double heightPoints, double scale) {
    const auto refuse = [] {
        return RecordingError::invalid("Invalid or excessive native capture size (maximum 16384 per side / 80 megapixels).");
    };
    if (!std::isfinite(widthPoints) || !std::isfinite(heightPoints) || !std::isfinite(scale) || scale <= 0)
        throw refuse();
    const double width = widthPoints * scale;
    const double height = heightPoints * scale;
    const auto validSide = [](double side) { return std::isfinite(side) && side >= 16 && side <= 16384; };
    if (!validSide(width) || !validSide(height) || width * height > 80000000)
        throw refuse();
    return {roundedClampedInt64(width), roundedClampedInt64(height)};
}

} // namespace NativeCaptureSizing

namespace VideoEncodingProfile {

std::int64_t bitRate(std::int64_t width, std::int64_t height, std::int64_t fps) {
    width = std::clamp<std::int64_t>(width, 1, 16384);
    height = std::clamp<std::int64_t>(height, 1, 16384);
    fps = std::clamp<std::int64_t>(fps, 1, 120);
    const std::int64_t pixelFrames = width * height * fps;
    if (pixelFrames >= 1600000000)
        return 800000000;
    return std::max<std::int64_t>(pixelFrames, 48000000) / 2;
}

} // namespace VideoEncodingProfile

} // namespace RecordingCore
