// The take's durable summary: the manifest snapshot built from the live state, its
// persistence, the take's background status and the quality warnings of its actions.
#include "Recorder/RecordingKit/NativeRecordingSession.h"

#include "Recorder/RecordingCore/BackgroundStatusLabel.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>

namespace RecordingKit {

using namespace RecordingCore;

namespace {

constexpr std::size_t maximumActionWarnings = 32;
constexpr std::int64_t maximumCaptureSilence = 5'000'000'000;

JSONObject objectOf(const JSONValue& value) { return value.objectValue() ? *value.objectValue() : JSONObject(); }

} // namespace

std::optional<std::string> NativeRecordingSession::backgroundUnavailableReason() {
    if (const auto issue = frames_->snapshot().sourceIssue)
        return issue;
    switch (nativeHandoff_.phase()) {
    case NativeDialogPhase::entering:
    case NativeDialogPhase::returning:
        return "Input/capture handoff in progress.";
    case NativeDialogPhase::recoveryRequired:
        return nativeHandoff_.failure().value_or("Native handoff needs recovery.");
    default:
        break;
    }
    const auto targetProblem = [&]() -> std::optional<std::string> {
        try {
            rootTarget_->validate(std::nullopt, false);
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
        return std::nullopt;
    };
    // Synthetic input: X has no separate event and screen permissions (the display is
    // reachable or the take could not have opened), so those checks have nothing to refuse.
    const auto& lease = backgroundFocus_->lease();
    if (lease && lease->state() == BackgroundFocusLeaseState::recoveryRequired)
        return "Synthetic focus recovery required.";
    if (dragLease_.phase == DragLeasePhase::cancelPending)
        return "Drag cancellation remains unverified.";
    if (!backgroundFocus_->available())
        return "Native focus symbols are unavailable.";
    if (!inputMonitoringHealthy())
        return "Input monitoring unavailable.";
    if (auto problem = targetProblem())
        return problem;
    const WriterSnapshot snapshot = frames_->snapshot();
    if (snapshot.failure)
        return snapshot.failure;
    if (options().background.policy == BackgroundPolicy::strict &&
        !snapshot.captureHealth.isLive(now(), maximumCaptureSilence))
        return "Capture liveness is unconfirmed. Idle callbacks are accepted; an old retained bitmap is not "
               "refreshed. Inspect capture before continuing.";
    return std::nullopt;
}

NativeBackgroundStatus NativeRecordingSession::backgroundStatus() {
    const std::optional<std::string> unavailable = backgroundUnavailableReason();
    const auto& lease = backgroundFocus_->lease();
    const bool recovery = (lease && lease->state() == BackgroundFocusLeaseState::recoveryRequired) ||
                          dragLease_.phase == DragLeasePhase::cancelPending;
    const bool nativeDialog = nativeHandoff_.enabled() && nativeHandoff_.phase() == NativeDialogPhase::native;
    const bool cdp = options().inputBackend == TutorialInputBackendKind::cdp;
    NativeBackgroundStatus status{
        .configuration = options().background,
        .environment = backgroundPolicy_.environment(),
        .capabilities = cdp ? std::vector<BackgroundCapabilityReport>{} : backgroundPolicy_.reports(),
        .available = !unavailable,
        .unavailableReason = unavailable,
        .focusLease = lease,
        .captureHealth = frames_->snapshot().captureHealth,
        .label = BackgroundStatusLabel::text(isFinished(), recovery, nativeDialog, cdp, unavailable,
                                             options().inputMode, options().background),
        .cdp = cdpStatus(),
        .focusPreparation = backgroundFocus_->preparationEvidence(),
    };
    return status;
}

std::string NativeRecordingSession::statusLabel(const WriterSnapshot& snapshot) const {
    std::string label;
    const RecordingPhase current = phase();
    if (current == RecordingPhase::finished)
        label = "finished";
    else if (current == RecordingPhase::finalizing)
        label = "finalizing";
    else if (dragLease_.phase != DragLeasePhase::idle)
        label = "drag held";
    else if (isRestoringCheckpoint())
        label = "restoring checkpoint \u2014 not recording";
    else if (current == RecordingPhase::preparing)
        label = "preparing";
    else if (current == RecordingPhase::recording)
        label = "recording";
    else
        label = shutdownStarted_ ? "shutdown pending" : "paused for inspection";
    if (auto override = nativeHandoff_.statusLabelOverride(current == RecordingPhase::finished,
                                                           current == RecordingPhase::finalizing, snapshot.sourceIssue))
        label = std::move(*override);
    const auto& lease = backgroundFocus_->lease();
    if ((lease && lease->state() == BackgroundFocusLeaseState::recoveryRequired) ||
        dragLease_.phase == DragLeasePhase::cancelPending ||
        nativeHandoff_.phase() == NativeDialogPhase::recoveryRequired)
        label = "recovery_required";
    return label;
}

RecordingManifest NativeRecordingSession::manifestSnapshot(const RecordingCheckpoints& checkpoints) {
    const WriterSnapshot snapshot = frames_->snapshot();
    RecordingManifest result = manifest_;
    result.phase = phase();
    const std::map<std::int64_t, std::string> superseded = checkpoints.supersededScenes();
    std::vector<RecordedAction> actions = recordedActions_;
    for (RecordedAction& action : actions) {
        action.supersededByRewind.reset();
        if (const auto scene = action.scene())
            if (const auto entry = superseded.find(*scene); entry != superseded.end())
                action.supersededByRewind = entry->second;
    }
    result.actions = std::move(actions);
    result.checkpoints = checkpoints;
    result.drag = dragLease_.phase != DragLeasePhase::idle ? std::optional<DragLease>(dragLease_) : std::nullopt;
    result.inputBackend = options().inputBackend;
    result.nativeDialog = nativeHandoff_.enabled() ? std::optional<NativeDialogHandoff>(nativeHandoff_) : std::nullopt;
    result.handoffBlockedCheckpointIDs =
        std::vector<std::string>(handoffBlockedCheckpoints_.begin(), handoffBlockedCheckpoints_.end());
    result.cdp = cdpStatus();
    result.backgroundConfiguration = objectOf(options().background.json());
    std::vector<JSONObject> reports;
    for (const BackgroundCapabilityReport& report : backgroundPolicy_.reports())
        reports.push_back(objectOf(report.json()));
    result.backgroundCapabilities = std::move(reports);
    result.backgroundEnvironment = objectOf(backgroundPolicy_.environment().json());
    const auto& lease = backgroundFocus_->lease();
    result.backgroundFocusLease =
        lease ? std::optional<JSONObject>(objectOf(lease->json(DateForm::iso8601))) : std::nullopt;
    result.captureHealth = snapshot.captureHealth;
    result.backgroundAvailabilityReason = backgroundUnavailableReason();
    result.statusLabel = statusLabel(snapshot);
    result.scenes = checkpoints.selecting(snapshot.scenes);
    result.intervals = snapshot.intervals;
    result.videoDurationNanoseconds = snapshot.durationNanoseconds;
    result.selectedVideoDurationNanoseconds = RecordingCheckpoints::selectedDuration(result.scenes);
    result.refreshError(checkpointStorageFailure_, snapshot.failure, snapshot.sourceIssue, state_.interruptionReason());
    return result;
}

void NativeRecordingSession::persist() {
    RecordingManifest snapshot = manifestSnapshot(checkpoints_);
    store_->writeManifest(snapshot.json());
    manifest_ = std::move(snapshot);
}

void NativeRecordingSession::recordQualityWarning(const std::string& code, const std::string& message) {
    if (actionWarnings_.size() < maximumActionWarnings)
        actionWarnings_.push_back(RecordingWarning{code, message, std::nullopt});
    JournalEvent event("session.quality-warning", now());
    if (actionToken_)
        event.actionID = actionToken_->text();
    event.details = code + ": " + message;
    journal(std::move(event));
}

} // namespace RecordingKit
