#pragma once
// One take, owned from its opening to its end: the take folder and its journal, the capture
// target, the frame writer that films it, the input backend that drives the recorded
// application, the locks that keep other recorder processes away, and the state every
// recorded action fills while it runs. The session lives on the recorder's executor and
// every member runs there, so its state needs no lock of its own.
//
// Input is admitted only from the task of the action that owns it (the transaction id of
// the task's context equals the session's action token); inspections run only between
// actions and keep input out while they run.
#include "Recorder/RecordingCore/BackgroundActionEvidence.h"
#include "Recorder/RecordingCore/BackgroundCapabilities.h"
#include "Recorder/RecordingCore/CDP/CDPAppEventLog.h"
#include "Recorder/RecordingCore/CDP/CDPPageChange.h"
#include "Recorder/RecordingCore/CompletionLatch.h"
#include "Recorder/RecordingCore/CursorStart.h"
#include "Recorder/RecordingCore/DesktopRecordingLock.h"
#include "Recorder/RecordingCore/DragLease.h"
#include "Recorder/RecordingCore/InspectionMetrics.h"
#include "Recorder/RecordingCore/NativeDialogHandoff.h"
#include "Recorder/RecordingCore/PhysicalInputApproval.h"
#include "Recorder/RecordingCore/PointerCoordinates.h"
#include "Recorder/RecordingCore/RecordedAction.h"
#include "Recorder/RecordingCore/RecorderExecutor.h"
#include "Recorder/RecordingCore/RecordingCheckpoints.h"
#include "Recorder/RecordingCore/RecordingManifest.h"
#include "Recorder/RecordingCore/SessionState.h"
#include "Recorder/RecordingCore/SessionStore.h"
#include "Recorder/RecordingCore/ChromiumRuntimeIdentity.h"
#include "Recorder/RecordingKit/AppAudioCapture.h"
#include "Recorder/RecordingKit/BackgroundFocusCoordinator.h"
#include "Recorder/RecordingKit/CaptureTarget.h"
#include "Recorder/RecordingKit/InputMonitor.h"
#include "Recorder/RecordingKit/NativeBackgroundPolicy.h"
#include "Recorder/RecordingKit/NativeFocusAdapter.h"
#include "Recorder/RecordingKit/NativeInspectionState.h"
#include "Recorder/RecordingKit/PhysicalInputOverlay.h"
#include "Recorder/RecordingKit/RecordingFrameWriter.h"
#include "Recorder/RecordingKit/RecordingStatusIndicator.h"
#include "Recorder/RecordingKit/TutorialInputBackend.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace PlatformKit {
class WindowCapture;
class AreaCapture;
} // namespace PlatformKit

namespace RecordingKit {

class NativeRecordingSession {
public:
    using TaskContext = RecordingCore::TaskContext;
    template <class T = void>
    using Task = RecordingCore::Task<T>;

    // The text of every refusal of input that does not come from the owning action.
    static constexpr std::string_view notOwnedMessage = "Input is not owned by the active recorded action.";
    static constexpr std::string_view receiverExitedMessage =
        "The original input receiver exited. Cleanup was not sent to a recycled PID.";
    static constexpr std::string_view handoffInProgressMessage =
        "Native dialog handoff is in progress; neither input route is armed.";
    // The status item's texts between actions.
    static constexpr std::string_view shutdownGraceMessage =
        "Action cleanup did not finish within the bounded shutdown grace period. Recording is paused and existing "
        "segments are saved. No new input is allowed; retry recording_stop after the action drains. A held drag is "
        "never automatically dropped.";
    static constexpr std::string_view restoringText = "Restoring checkpoint \u2014 not recording";

    // Builds a take from a resolved target, its options, the opened take folder and the
    // resolved pointer start. Opening a take is the way to make one; the constructor does
    // not take locks or start capture. Throws when the background policy's evidence file is
    // refused or the pointer start cannot be a checkpoint.
    NativeRecordingSession(PlatformKit::UUID ownerID, std::unique_ptr<CaptureTarget> target,
                           RivavuviVurordingOptions options, std::unique_ptr<RecordingCore::SessionStore> store,
                           std::optional<RecordingCore::CursorStart> cursorStart);
    ~NativeRecordingSession();

    // Opens a take end to end: the recorder lock (and the real-input lock for foreground
    // input), recovery of what a crashed take left, the target, the take folder, the input
    // backend, the pointer start, capture and the first manifest. Everything taken is given
    // back when a step fails. Runs on the executor given.
    static Task<std::unique_ptr<NativeRecordingSession>> open(
        RecordingCore::RecorderExecutor& executor, CaptureDesktop desktop, PlatformKit::UUID ownerID,
        RivavuviVurordingOptions options, std::optional<RecordingCore::BackgroundRoutingReport> routing = std::nullopt,
        std::optional<std::uint32_t> adoptedFocusWindow = std::nullopt);

    // ---- Capture.
    // Films the current target, starts the app sound when asked for, and watches the
    // person's own input.
    Task<> startCapture();
    // Films a target and waits for its first frame (at most five seconds).
    Task<> startVideoCapture(CaptureTarget& target, bool nativeDialog);
    // Stops the running capture stream, if any.
    void stopVideoCapture();
    // Decides what one event of the person's (or the recorder's own) input means for the take.
    void handlePersonInput(const RecordingCore::JournalEvent& event, bool ours, bool emergency);
    // Checked right before each synthetic event leaves.
    void validateEventAdmission();
    // Ends the take: the running action stops within the shutdown grace, input is closed and
    // the focus given back, the last scene finished, capture stopped, the final manifest
    // written and the locks released. On a finished take it only rewrites the manifest.
    Task<RecordingCore::RecordingManifest> stop();
    bool isCapturing() const { return stream_ != nullptr || areaStream_ != nullptr; }
    AppAudioCapture* appAudio() { return appAudio_.get(); }
    TutorialInputBackend* inputBackendObject() { return virtualInput_.get(); }
    NativeRecordingSession(const NativeRecordingSession&) = delete;
    NativeRecordingSession& operator=(const NativeRecordingSession&) = delete;

    // ---- Read-only accessors.
    const std::filesystem::path& directory() const { return directory_; }
    const PlatformKit::UUID& ownerID() const { return ownerID_; }
    RecordingCore::SessionState state() const { return state_; }
    RecordingCore::RecordingPhase phase() const { return state_.phase(); }
    bool isFinished() const { return phase() == RecordingCore::RecordingPhase::finished; }
    // The native dialog's options while a hand-over target is set, else the take's own.
    const RivavuviVurordingOptions& options() const;
    // The native dialog while a hand-over target is set, else the recorded target.
    CaptureTarget& target() const;
    // "window", "desktop" or "screen".
    std::string takeKind() const;
    RecordingCore::TutorialInputBackendKind inputBackend() const { return options().inputBackend; }
    RecordingCore::RecordingValidationMode validationMode() const { return baseOptions_.validationMode; }
    const std::optional<PlatformKit::UUID>& currentActionID() const { return actionToken_; }
    const std::optional<RecordingCore::JSONObject>& cursorStart() const { return manifest_.cursorStart; }
    std::uint64_t inputRevision() const { return inputRevision_; }
    RecordingCore::DragLease dragLease() const { return dragLease_; }
    RecordingCore::NativeDialogHandoff nativeDialogStatus() const { return nativeHandoff_; }
    // The status record of the take's browser page; none while no page is bound.
    std::optional<RecordingCore::CDPSessionStatus> cdpStatus() const;
    const RecordingCore::RecordingManifest& manifest() const { return manifest_; }
    const RecordingCore::RecordingCheckpoints& checkpoints() const { return checkpoints_; }
    const std::vector<RecordingCore::RecordingWarning>& actionWarnings() const { return actionWarnings_; }
    RecordingFrameWriter& frames() { return *frames_; }
    RecordingCore::SessionStore& store() { return *store_; }
    const RecordingCore::PhysicalInputApproval& physicalApproval() const { return physicalApproval_; }

    // ---- How the input layer drives the take.
    // Virtual whenever a browser page is the backend, else the current options' mode.
    RecordingCore::TutorialInputMode inputMode() const;
    // The backend's pacing (with any per-action override) when one is installed.
    const RecordingCore::TutorialPacing& pacing() const;
    bool allowsBackgroundDrag() const { return options().allowExperimentalBackgroundDrag; }
    // A rewind is being restored and nothing is recorded.
    bool isRestoringCheckpoint() const { return checkpoints_.pendingRestore().has_value(); }

    // ---- Admission, inspection and interruption.
    // Returns when input may proceed now for the task whose context is given; throws the
    // first refusal otherwise.
    void validateAdmission(const TaskContext& context);
    // Refuses input while a native-dialog hand-over stands between its two routes.
    void validateNativeRoute() const;
    // Starts the visible part of the reserved action: the movie starts or resumes here.
    void beginVisibleInput(const TaskContext& context, std::optional<RecordingCore::CursorPoint> pointer);
    // Runs an inspection between actions; busy at any other time.
    template <class T>
    Task<T> observe(std::function<Task<T>()> operation);
    // Cuts the running action off and suspends the take; never throws.
    void interrupt(const std::string& reason);
    // The status item's text between actions.
    std::string statusIndicatorText() const;
    void updateStatusIndicator();
    // Withdraws the person's approval for physical pointer control.
    void revokePhysicalApproval();

    // ---- Background input.
    // Why background input cannot be trusted now, the first reason in a fixed order.
    std::optional<std::string> backgroundUnavailableReason();
    NativeBackgroundStatus backgroundStatus();

    // ---- Manifest and quality warnings.
    // A fresh manifest from the live state; changes and writes nothing.
    RecordingCore::RecordingManifest manifestSnapshot(const RecordingCore::RecordingCheckpoints& checkpoints);
    // Writes a fresh snapshot as manifest.json and keeps it once written.
    void persist();
    // Attaches a warning to the running action (at most 32 kept) and journals it.
    void recordQualityWarning(const std::string& code, const std::string& message);
    // The status label a snapshot carries.
    std::string statusLabel(const WriterSnapshot& snapshot) const;

    // ---- Pieces the action runner, opening and stopping set.
    void setInputBackend(std::shared_ptr<TutorialInputBackend> backend) { virtualInput_ = std::move(backend); }
    void setMonitor(std::shared_ptr<InputMonitor> monitor) { monitor_ = std::move(monitor); }
    void setStatusIndicator(std::shared_ptr<RecordingStatusIndicator> indicator) { statusIndicator_ = std::move(indicator); }
    void setPhysicalInputOverlay(std::shared_ptr<PhysicalInputOverlay> overlay) { physicalInputOverlay_ = std::move(overlay); }
    void setCancelAction(std::function<void()> cancel) { cancelAction_ = std::move(cancel); }
    void setActionDrain(std::shared_ptr<RecordingCore::CompletionLatch> drain) { actionDrain_ = std::move(drain); }
    const std::vector<std::string>& finishErrors() const { return finishErrors_; }
    void setCheckpointStorageFailure(std::optional<std::string> failure) { checkpointStorageFailure_ = std::move(failure); }
    void setLocks(std::optional<RecordingCore::DesktopRecordingLock> session,
                  std::optional<RecordingCore::DesktopRecordingLock> realInput);
    // Drops both locks; only stopping and the opening's rollback call it.
    void releaseLocks();
    bool holdsSessionLock() const { return sessionLock_.has_value(); }
    // Reserves the next action's slot (phase preparing) and makes it the owner of input.
    PlatformKit::UUID reserveAction();
    // Ends the owning action (phase paused).
    void completeAction();
    RecordingCore::SessionState& mutableState() { return state_; }
    RecordingCore::DragLease& mutableDragLease() { return dragLease_; }
    RecordingCore::RecordingCheckpoints& mutableCheckpoints() { return checkpoints_; }
    RecordingCore::NativeDialogHandoff& mutableHandoff() { return nativeHandoff_; }
    std::vector<RecordingCore::RecordedAction>& recordedActions() { return recordedActions_; }
    BackgroundFocusCoordinator& backgroundFocus() { return *backgroundFocus_; }
    void setShutdownStarted() { shutdownStarted_ = true; }
    NativeInspectionState& inspectionState() { return inspectionState_; }

private:
    // Gives back what a failed opening took, then the caller rethrows its error.
    Task<> rollBackOpening(const std::string& failure);
    void writeStartPicture();

    // The host clock now, in nanoseconds.
    static std::int64_t now();
    void journal(RecordingCore::JournalEvent event) { frames_->record(std::move(event)); }
    bool inputMonitoringHealthy() const { return monitor_ && monitor_->isHealthy(); }

    // The executor the take lives on, and a handle that callbacks hold weakly.
    RecordingCore::RecorderExecutor* executor_ = nullptr;
    std::shared_ptr<NativeRecordingSession*> handle_ = std::make_shared<NativeRecordingSession*>(this);

    // Identity and take folder.
    std::filesystem::path directory_;
    PlatformKit::UUID ownerID_;
    RecordingCore::SessionState state_;

    // Targets and options.
    std::unique_ptr<CaptureTarget> rootTarget_;
    RivavuviVurordingOptions baseOptions_;
    std::unique_ptr<CaptureTarget> nativeDialogTarget_;
    RecordingCore::NativeDialogHandoff nativeHandoff_;
    std::set<std::string> handoffBlockedCheckpoints_;

    // Store, capture and watchers.
    std::unique_ptr<RecordingCore::SessionStore> store_;
    std::unique_ptr<RecordingFrameWriter> frames_;
    std::unique_ptr<PlatformKit::WindowCapture> stream_;
    std::unique_ptr<PlatformKit::AreaCapture> areaStream_;
    CaptureStreamID streamID_ = 0;
    std::unique_ptr<AppAudioCapture> appAudio_;
    std::vector<RecordingCore::RecordingWarning> pendingDesktopNotes_;

    // Input.
    std::shared_ptr<InputMonitor> monitor_;
    std::shared_ptr<TutorialInputBackend> virtualInput_;
    RecordingCore::BackgroundCapabilityPolicy backgroundPolicy_;
    std::unique_ptr<NativeFocusAdapter> focusAdapter_;
    std::unique_ptr<BackgroundFocusCoordinator> backgroundFocus_;
    std::optional<RecordingCore::BackgroundActionEvidence> actionBackground_;
    std::vector<RecordingCore::RecordingWarning> actionWarnings_;
    std::uint64_t semanticDispatchCount_ = 0;
    std::optional<std::int32_t> personFrontPID_;
    bool physicallyInFront_ = false;

    // Manifest and scene.
    RecordingCore::RecordingManifest manifest_;
    std::string sceneLabel_ = "Scene 1";

    // Action ownership and concurrency guards.
    std::optional<std::int64_t> lastInputCompletedAt_;
    std::optional<PlatformKit::UUID> actionToken_;
    std::function<void()> cancelAction_;
    std::shared_ptr<RecordingCore::CompletionLatch> actionDrain_;
    bool administrativeOperation_ = false;
    bool shutdownStarted_ = false;
    std::optional<RecordingCore::DesktopRecordingLock> sessionLock_;
    std::optional<RecordingCore::DesktopRecordingLock> realInputLock_;

    // Inspection.
    NativeInspectionState inspectionState_;
    std::vector<RecordingCore::InspectionMetrics> recentInspectionMetrics_;
    RecordingCore::CoordinateReferences references_{32};
    std::uint64_t inputRevision_ = 0;

    // Drags and physical input.
    RecordingCore::DragLease dragLease_;
    std::shared_ptr<RecordingStatusIndicator> statusIndicator_;
    std::shared_ptr<PhysicalInputOverlay> physicalInputOverlay_;
    RecordingCore::PhysicalInputApproval physicalApproval_{std::nullopt, RecordingCore::CursorShape::arrow};

    // Take results.
    std::vector<std::string> finishErrors_;
    std::vector<RecordingCore::RecordedAction> recordedActions_;
    RecordingCore::RecordingCheckpoints checkpoints_;
    std::uint64_t checkpointRevision_ = 0;
    std::optional<std::string> checkpointStorageFailure_;

    // Browser take.
    RecordingCore::CDPAppEventLog appEventLog_;
    std::optional<RecordingCore::CDPPageChange> unreportedPageChange_;
};

// ---- Templates.

template <class T>
RecordingCore::Task<T> NativeRecordingSession::observe(std::function<Task<T>()> operation) {
    using RecordingCore::RecordingPhase;
    const RecordingPhase current = phase();
    if ((current != RecordingPhase::paused && current != RecordingPhase::suspended) || actionDrain_ ||
        administrativeOperation_ || shutdownStarted_)
        throw RecordingCore::RecordingError::busy();
    administrativeOperation_ = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{administrativeOperation_};
    if (!target().originalProcessAlive())
        throw RecordingCore::RecordingError::interrupted(std::string(receiverExitedMessage));
    co_return co_await operation();
}

} // namespace RecordingKit
