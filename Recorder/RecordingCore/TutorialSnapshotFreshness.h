#pragma once
// A picture of the recorded window may be acted on only when it was taken no earlier than
// the end of the last input (times in seconds).
#include <cmath>
#include <optional>

namespace RecordingCore::TutorialSnapshotFreshness {

inline bool accepts(double createdAt, std::optional<double> lastInputCompletedAt) {
    if (!std::isfinite(createdAt))
        return false;
    if (!lastInputCompletedAt)
        return true;
    return std::isfinite(*lastInputCompletedAt) && createdAt >= *lastInputCompletedAt;
}

} // namespace RecordingCore::TutorialSnapshotFreshness
