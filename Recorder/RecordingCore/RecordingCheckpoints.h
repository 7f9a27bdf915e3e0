#pragma once
// The checkpoints of a take: points of the recording to which the recorded application
// can be returned so that recording resumes from there, the active line through them,
// every rewind made so far and the rewind whose restoration is still awaited. A plain
// value that its owner changes from one thread at a time; a refused operation throws a
// RecordingError and changes nothing.
#include "Recorder/RecordingCore/CursorGeometry.h"
#include "Recorder/RecordingCore/RecordedScene.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingCore {

struct RecordingCheckpoint {
    static constexpr std::string_view beforePhase = "before";

    std::string id;
    std::string sessionID;
    std::optional<std::string> parentID;
    std::optional<std::string> actionID;
    std::optional<std::int64_t> scene;
    std::int64_t recordingTimeNanoseconds = 0;
    CursorPoint cursor;
    CursorShape shape = CursorShape::arrow;
    std::optional<std::string> blockedReason;
    std::optional<std::string> referenceImage;
    std::optional<std::string> routeID;
    std::optional<std::string> phase;
    std::optional<std::string> pageURL;

    bool rewindable() const { return !blockedReason.has_value(); }

    static RecordingCheckpoint fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const RecordingCheckpoint&) const = default;
};

struct CheckpointRewind {
    std::string id;
    std::string checkpointID;
    std::vector<std::string> excludedActionIDs;
    std::vector<std::int64_t> excludedScenes;
    std::string reason;
    std::optional<std::string> restorationEvidence;
    std::optional<std::string> restorationObservation;

    static CheckpointRewind fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CheckpointRewind&) const = default;
};

class RecordingCheckpoints {
public:
    static constexpr std::size_t maximumCheckpoints = 100'000;

    RecordingCheckpoints(std::string sessionID, CursorPoint cursor, CursorShape shape);

    const std::string& sessionID() const { return sessionID_; }
    const std::vector<RecordingCheckpoint>& entries() const { return entries_; }
    const std::vector<std::string>& activeIDs() const { return activeIDs_; }
    const std::vector<CheckpointRewind>& rewinds() const { return rewinds_; }
    const std::optional<CheckpointRewind>& pendingRestore() const { return pendingRestore_; }

    // The checkpoint the recording stands at: the last of the active line.
    const RecordingCheckpoint& current() const;
    std::optional<RecordingCheckpoint> checkpoint(std::string_view id) const;
    bool isActive(std::string_view id) const;
    bool containsActiveAction(std::string_view actionID) const;
    // The newest rewindable checkpoint of the active line on the current capture route.
    const RecordingCheckpoint& lastRewindable() const;

    RecordingCheckpoint append(const std::string& actionID, std::int64_t scene, std::int64_t recordingTime,
                               CursorPoint cursor, CursorShape shape, std::optional<std::string> blockedReason = std::nullopt,
                               std::optional<std::string> pageURL = std::nullopt);
    // A picture-only checkpoint just before an action's pointer input; never a rewind target.
    RecordingCheckpoint appendBefore(const std::string& actionID, std::int64_t scene, std::int64_t recordingTime,
                                     CursorPoint cursor, CursorShape shape);
    RecordingCheckpoint appendCaptureBoundary(const std::string& routeID, std::int64_t recordingTime, CursorPoint cursor,
                                              CursorShape shape);
    // Names the current checkpoint's reference picture, "checkpoint-<id>.png".
    std::string attachReferenceImage(std::string_view checkpointID);

    // Cuts the active line back to an earlier checkpoint; recording stays blocked until
    // the restoration is confirmed.
    CheckpointRewind rewind(std::string_view checkpointID, std::string_view reason, bool heldInput);
    void confirmRestoration(std::string_view evidence, std::string_view observationReference);
    // Scene index to the id of the last rewind that excluded it.
    std::map<std::int64_t, std::string> supersededScenes() const;
    // The scenes, those a rewind excluded marked unaccepted and superseded.
    std::vector<RecordedScene> selecting(const std::vector<RecordedScene>& scenes) const;
    // The length of the scenes that no rewind superseded (negative lengths skipped,
    // the sum held at the largest 64-bit value).
    static std::int64_t selectedDuration(const std::vector<RecordedScene>& scenes);

    static RecordingCheckpoints fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const RecordingCheckpoints&) const = default;

private:
    RecordingCheckpoints() = default;
    const RecordingCheckpoint* find(std::string_view id) const;
    // The newest entry that is not a before-checkpoint.
    const RecordingCheckpoint* lastOnLine() const;

    std::string sessionID_;
    std::vector<RecordingCheckpoint> entries_;
    std::vector<std::string> activeIDs_;
    std::vector<CheckpointRewind> rewinds_;
    std::optional<CheckpointRewind> pendingRestore_;
};

} // namespace RecordingCore
