#pragma once
// What the recorder's movie checks share: how deep a written movie is checked, the
// advisory comparison of a scene's retained final frame with the one decoded from its
// movie, and which recorded scenes go into the take movie, refusing an export that would
// silently shorten the tutorial. RecordingValidationMode and RecordingWarning are in
// CaptureWords.h.
#include "Recorder/RecordingCore/CaptureWords.h"
#include "Recorder/RecordingCore/RecordJSON.h"
#include "Recorder/RecordingCore/RecordedScene.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace RecordingCore {

// Whether callers run their optional, slower diagnostic checks (the compressed-sample
// timing audit among them): only in diagnostic mode.
bool runsDeepChecks(RecordingValidationMode mode);

// A final-frame signature is a list of 8-bit grey samples of a small picture of a frame
// (32 × 18 where the recorder makes one).
struct FinalFrameComparison {
    static constexpr double advisoryThreshold = 8.0;

    // Absent when no comparison could be made.
    std::optional<bool> matched;
    std::optional<double> meanDifference;
    double maximumMeanDifference = advisoryThreshold;
    std::vector<RecordingWarning> warnings;

    // Never fails: a comparison that cannot be made is reported by the absent fields and
    // a "final_frame_comparison_unavailable" warning; a difference above the threshold by
    // a "final_frame_difference" warning. Neither drops the scene.
    static FinalFrameComparison compare(const std::optional<std::vector<std::uint8_t>>& expected,
                                        const std::vector<std::uint8_t>& actual);

    static FinalFrameComparison fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const FinalFrameComparison&) const = default;
};

namespace SceneExportSelection {

// The scenes that go into the take movie, in their order. Throws RecordingError io for a
// scene with a capture failure or one not finalized, and invalid for a negative duration;
// no partial list is returned.
std::vector<RecordedScene> selected(const std::vector<RecordedScene>& scenes);
// Whether the scene was left out by a decision of the person or the recorder (rejected,
// excluded, superseded by a rewind, never accepted).
bool isExplicitlyExcluded(const RecordedScene& scene);

} // namespace SceneExportSelection

} // namespace RecordingCore
