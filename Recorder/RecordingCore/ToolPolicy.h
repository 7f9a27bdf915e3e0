#pragma once
// The agent tools a recording take admits (those that only look, those whose effect is
// recorded as an action, the rest refused) and the limits of a take's scenes and video.
#include <cstdint>
#include <string>
#include <string_view>

namespace RecordingCore {

enum class TutorialToolDisposition { observe, record, deny };

namespace TutorialToolPolicy {
// Exact names, case and all.
TutorialToolDisposition classify(std::string_view tool);
} // namespace TutorialToolPolicy

namespace RecordingLimits {
// "scene-%04d.mov".
std::string sceneFilename(std::int64_t index);
// At most 256 characters and no NUL; throws RecordingError invalid.
void validateLabel(std::string_view label);
// 30 or 60 frames per second first, then the native capture size limits.
void validateVideo(std::int64_t width, std::int64_t height, std::int64_t fps);
} // namespace RecordingLimits

} // namespace RecordingCore
