#pragma once
// The take manifest, manifest.json: the one document that describes a take as a whole.
// The session engine keeps the current copy, fills a fresh snapshot after each change
// and commits it through the take folder store. Records of neighbouring parts of the
// recorder that have no type here yet (capture transform, browser, background
// input, pointer start) are carried whole as the JSON objects their writers made.
#include "Recorder/RecordingCore/AppAudioTimeline.h"
#include "Recorder/RecordingCore/CDP/CDPSessionStatus.h"
#include "Recorder/RecordingCore/CaptureGeometry.h"
#include "Recorder/RecordingCore/CaptureHealth.h"
#include "Recorder/RecordingCore/CaptureWords.h"
#include "Recorder/RecordingCore/ChromiumRuntimeIdentity.h"
#include "Recorder/RecordingCore/DesktopTakePolicy.h"
#include "Recorder/RecordingCore/DragLease.h"
#include "Recorder/RecordingCore/JournalEvent.h"
#include "Recorder/RecordingCore/NativeDialogHandoff.h"
#include "Recorder/RecordingCore/RecordedAction.h"
#include "Recorder/RecordingCore/RecordedScene.h"
#include "Recorder/RecordingCore/RecordingCheckpoints.h"
#include "Recorder/RecordingCore/RecordingTimeline.h"
#include "Recorder/RecordingCore/SessionState.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace RecordingCore {

class RecordingManifest {
public:
    static constexpr std::int64_t currentSchemaVersion = 4;

    RecordingManifest(std::string sessionID, JSONObject capture, std::int64_t fps);

    std::int64_t schemaVersion() const { return currentSchemaVersion; }
    const std::string& sessionID() const { return sessionID_; }
    std::chrono::system_clock::time_point createdAt() const { return createdAt_; }
    const JSONObject& capture() const { return capture_; }
    std::int64_t fps() const { return fps_; }
    std::string_view audio() const { return "none"; }

    RecordingPhase phase = RecordingPhase::paused;
    std::string cursorMode = "editable-virtual-track";
    CaptureMode captureMode = CaptureMode::window;
    TutorialInputMode inputMode = TutorialInputMode::virtualInput;
    RecordingCodec codec = RecordingCodec::h264;
    std::optional<ResolvedCaptureGeometry> captureGeometry;
    std::optional<std::string> activityFile;
    std::optional<std::string> cursorTrackFile;
    std::optional<std::string> compositedFile;
    std::vector<RecordedScene> scenes;
    std::vector<RecordingInterval> intervals;
    std::int64_t videoDurationNanoseconds = 0;
    std::optional<std::string> lastError;
    std::optional<std::string> pointerburnError;
    std::optional<std::string> inputCleanupWarning;
    std::optional<AppAudioReport> appAudio;
    std::optional<std::string> exportedFile;
    std::optional<std::vector<RecordedAction>> actions;
    std::optional<DragLease> drag;
    std::optional<std::string> statusLabel;
    std::optional<JournalEvent> interruptionEvent;
    std::optional<std::string> exportValidationFile;
    std::optional<RecordingValidationMode> validationMode;
    std::optional<std::vector<RecordingWarning>> exportWarnings;
    std::optional<RecordingCheckpoints> checkpoints;
    std::optional<std::int64_t> selectedVideoDurationNanoseconds;
    std::optional<TutorialInputBackendKind> inputBackend;
    std::optional<CDPSessionStatus> cdp;
    std::optional<NativeDialogHandoff> nativeDialog;
    std::optional<std::vector<std::string>> handoffBlockedCheckpointIDs;
    std::optional<BackgroundRoutingReport> backgroundRouting;
    std::optional<JSONObject> backgroundConfiguration;
    std::optional<std::vector<JSONObject>> backgroundCapabilities;
    std::optional<JSONObject> backgroundEnvironment;
    std::optional<JSONObject> backgroundFocusLease;
    std::optional<CaptureHealth> captureHealth;
    std::optional<std::string> backgroundAvailabilityReason;
    std::optional<std::int32_t> processID;
    std::optional<std::uint32_t> windowID;
    std::optional<JSONObject> cursorStart;
    std::optional<DesktopTakeReport> desktop;
    std::optional<std::string> windowTrackFile;

    // Keeps lastError current: the first present of the checkpoint storage failure, the
    // capture failure and the source issue, else the interruption while the take is not
    // finished. It never clears lastError.
    void refreshError(const std::optional<std::string>& checkpointFailure,
                      const std::optional<std::string>& captureFailure, const std::optional<std::string>& sourceIssue,
                      const std::optional<std::string>& interruption);

    static RecordingManifest fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

private:
    std::string sessionID_;
    std::chrono::system_clock::time_point createdAt_;
    JSONObject capture_;
    std::int64_t fps_;
};

} // namespace RecordingCore
