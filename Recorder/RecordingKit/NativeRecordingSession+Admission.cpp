// Who may send input into a take and when: the owning action's admission, the start of
// its visible input, interruption, and the status item between actions.
#include "Recorder/RecordingKit/NativeRecordingSession.h"

#include "PlatformKit/X11/SyntheticInput.h"
#include "Recorder/RecordingCore/RecordingError.h"

namespace RecordingKit {

using namespace RecordingCore;

void NativeRecordingSession::validateNativeRoute() const {
    const NativeDialogPhase route = nativeHandoff_.phase();
    if (route == NativeDialogPhase::cdp || (nativeHandoff_.enabled() && route == NativeDialogPhase::native))
        return;
    throw RecordingError::interrupted(nativeHandoff_.failure().value_or(std::string(handoffInProgressMessage)));
}

void NativeRecordingSession::validateAdmission(const TaskContext& context) {
    validateNativeRoute();
    if (const auto issue = frames_->snapshot().sourceIssue)
        throw RecordingError::interrupted(*issue);
    const auto notOwned = [] { return RecordingError::interrupted(std::string(notOwnedMessage)); };
    if (shutdownStarted_ || administrativeOperation_)
        throw notOwned();
    const auto owner = PlatformKit::UUID::parse(context.transactionID);
    if (!owner || !actionToken_ || *owner != *actionToken_)
        throw notOwned();
    if (phase() != RecordingPhase::preparing && phase() != RecordingPhase::recording)
        throw notOwned();
    if (checkpointStorageFailure_)
        throw RecordingError::io(*checkpointStorageFailure_);
    if (const auto failure = frames_->snapshot().failure)
        throw RecordingError::io(*failure);
    target().validate(std::nullopt, true);
}

void NativeRecordingSession::beginVisibleInput(const TaskContext& context, std::optional<CursorPoint> pointer) {
    validateAdmission(context);
    target().validate(pointer, true);
    if (!actionToken_)
        throw RecordingError::staleOperation();
    if (phase() == RecordingPhase::preparing) {
        if (isRestoringCheckpoint()) {
            state_.beginAction(*actionToken_);
            if (statusIndicator_)
                statusIndicator_->update(std::string(restoringText));
            return;
        }
        frames_->begin(actionToken_->text(), sceneLabel_);
        try {
            state_.beginAction(*actionToken_);
        } catch (...) {
            try {
                frames_->pause();
            } catch (...) {
            }
            throw;
        }
        if (statusIndicator_)
            statusIndicator_->update("Recording");
        if (virtualInput_) {
            virtualInput_->snapshot(context);
        } else {
            std::optional<std::pair<double, double>> location;
            try {
                location = PlatformKit::X11SyntheticInput().pointer();
            } catch (const std::exception&) {
            }
            if (location) {
                const CursorPoint point{location->first, location->second};
                const auto [shape, source] = target().cursorShape(point, std::nullopt);
                JournalEvent event("cursor.snapshot", now());
                event.point = point;
                event.cursorShape = shape;
                event.shapeSource = source;
                event.eventOrigin = "foreground";
                journal(std::move(event));
            }
        }
    }
    validateAdmission(context);
}

void NativeRecordingSession::revokePhysicalApproval() {
    std::optional<CursorPoint> cursor;
    CursorShape shape = CursorShape::arrow;
    if (virtualInput_) {
        cursor = virtualInput_->position();
        shape = virtualInput_->shape();
    }
    physicalApproval_.revoke(cursor, shape);
}

void NativeRecordingSession::interrupt(const std::string& reason) {
    revokePhysicalApproval();
    if (physicalInputOverlay_) {
        if (physicalInputOverlay_->isAwaitingApproval())
            physicalInputOverlay_->finish("Interrupted", reason, true);
        else if (!actionDrain_ && nativeHandoff_.enabled() && nativeHandoff_.phase() == NativeDialogPhase::native)
            physicalInputOverlay_->finish("Native control stopped", reason, true);
    }
    if (nativeHandoff_.phase() == NativeDialogPhase::entering || nativeHandoff_.phase() == NativeDialogPhase::returning)
        nativeHandoff_.fail(reason, std::nullopt);
    const RecordingPhase current = phase();
    if (current == RecordingPhase::idle || current == RecordingPhase::suspended ||
        current == RecordingPhase::finalizing || current == RecordingPhase::finished)
        return;
    state_.interrupt(reason);
    inputRevision_ += 1;
    lastInputCompletedAt_ = now();
    inspectionState_.reset();
    if (cancelAction_)
        cancelAction_();
    // The writer's pause waits on its own queue; a failure there leaves nothing to report.
    try {
        frames_->pause();
    } catch (...) {
    }
    JournalEvent event("session.interrupted", now());
    event.details = reason;
    journal(std::move(event));
    updateStatusIndicator();
}

std::string NativeRecordingSession::statusIndicatorText() const {
    const auto& lease = backgroundFocus_->lease();
    if (lease && lease->state() == BackgroundFocusLeaseState::recoveryRequired)
        return "Recovery required";
    if (dragLease_.phase == DragLeasePhase::held)
        return "Drag held";
    if (dragLease_.phase == DragLeasePhase::cancelPending)
        return "Recovery required";
    if (isRestoringCheckpoint())
        return std::string(restoringText);
    return "Paused for inspection";
}

void NativeRecordingSession::updateStatusIndicator() {
    if (!statusIndicator_)
        return;
    statusIndicator_->update(statusIndicatorText(), backgroundStatus().label);
}

} // namespace RecordingKit
