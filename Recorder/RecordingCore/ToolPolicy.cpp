#include "Recorder/RecordingCore/ToolPolicy.h"

#include "Recorder/RecordingCore/CaptureModes.h"
#include "Recorder/RecordingCore/RecordedScene.h"
#include "Recorder/RecordingCore/RecorderText.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <array>

namespace RecordingCore {

namespace TutorialToolPolicy {

TutorialToolDisposition classify(std::string_view tool) {
    static constexpr std::array<std::string_view, 5> observing = {"see", "inspect_ui", "verify_state", "permissions",
                                                                  "recording_locate"};
    static constexpr std::array<std::string_view, 8> recorded = {"click", "move",   "hover", "circle",
                                                                 "drag",  "scroll", "type",  "press"};
    for (auto name : observing)
        if (tool == name)
            return TutorialToolDisposition::observe;
    for (auto name : recorded)
        if (tool == name)
            return TutorialToolDisposition::record;
    return TutorialToolDisposition::deny;
}

} // namespace TutorialToolPolicy

namespace RecordingLimits {

std::string sceneFilename(std::int64_t index) { return RecordedScene::fileName(index); }

void validateLabel(std::string_view label) {
    if (label.find('\0') != std::string_view::npos || characterCount(label) > 256)
        throw RecordingError::invalid("Scene labels are limited to 256 characters without NUL.");
}

void validateVideo(std::int64_t width, std::int64_t height, std::int64_t fps) {
    if (fps != 30 && fps != 60)
        throw RecordingError::invalid("Video must use 30 or 60 fps.");
    NativeCaptureSizing::size(static_cast<double>(width), static_cast<double>(height), 1);
}

} // namespace RecordingLimits

} // namespace RecordingCore
