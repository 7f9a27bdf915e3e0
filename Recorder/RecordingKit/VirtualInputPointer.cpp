// The pointer verbs of the virtual input controller: paced moves along a path, the path
// follower, clicks with modifier keys, hover, held drags with their Escape cancellation, and
// the restoring of a checkpoint's pointer.
#include "Recorder/RecordingKit/VirtualInputController.h"

#include "Recorder/RecordingCore/CursorPath.h"
#include "Recorder/RecordingCore/PointerCoordinates.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <cmath>

namespace RecordingKit {

using RecordingCore::CursorPoint;
using RecordingCore::CursorSample;
using RecordingCore::PairedInput;
using RecordingCore::RecordingError;
using RecordingCore::Task;
using RecordingCore::TaskContext;
using RecordingCore::TutorialInputMode;
using Type = SyntheticEvent::Type;

namespace {

constexpr std::int64_t maximumPathMilliseconds = 10000;
constexpr std::int64_t checkSliceNanoseconds = 50'000'000;

double distance(const CursorPoint& a, const CursorPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

Type downType(std::int64_t button) {
    return button == 0 ? Type::leftMouseDown : button == 1 ? Type::rightMouseDown : Type::otherMouseDown;
}
Type upType(std::int64_t button) {
    return button == 0 ? Type::leftMouseUp : button == 1 ? Type::rightMouseUp : Type::otherMouseUp;
}

// Runs the checks at once and then at least every 50 ms until the deadline.
template <class Checks>
Task<> checkedWait(std::int64_t deadline, Checks checks) {
    for (;;) {
        co_await RecordingCore::checkCancellation();
        checks();
        const std::int64_t remaining = deadline - VirtualInputController::now();
        if (remaining < 1)
            co_return;
        co_await RecordingCore::sleepFor(std::chrono::nanoseconds(std::min(remaining, checkSliceNanoseconds)));
    }
}

} // namespace

Task<> VirtualInputController::move(const TaskContext& context, CursorPoint point,
                                    std::optional<std::int64_t> requestedMilliseconds) {
    if (validateAdmission_)
        validateAdmission_();
    target_.validateInteractionPoint(point);
    if (const auto bar = target_.menuBar()) {
        const bool inBar = position_.x >= bar->x && position_.x <= bar->x + bar->width && position_.y >= bar->y &&
                           position_.y <= bar->y + bar->height;
        if (inBar && point.y > bar->y + bar->height)
            co_await path(context, {position_.x, bar->y + bar->height + 12}, 140, std::nullopt);
    }
    const double d = distance(position_, point);
    const std::int64_t duration = d < 0.25 ? 0 : pacing_.moveMilliseconds(d, requestedMilliseconds);
    co_await path(context, point, std::min(duration, maximumPathMilliseconds), std::nullopt);
    refreshShape(context, point);
}

Task<> VirtualInputController::path(const TaskContext& context, CursorPoint to, std::int64_t duration,
                                    std::optional<std::int64_t> dragging) {
    const RecordingCore::CursorMotionSettings motion =
        dragging ? RecordingCore::CursorMotionSettings::straightLine() : pacing_.motion();
    const std::vector<CursorSample> samples =
        RecordingCore::CursorPath::make(position_, to, duration, 60, motion, target_.windowBounds());
    co_await follow(context, samples, dragging);
}

Task<> VirtualInputController::follow(const TaskContext& context, const std::vector<CursorSample>& samples,
                                      std::optional<std::int64_t> dragging) {
    const std::int64_t start = now();
    if (samples.empty())
        co_return;
    if (validateAdmission_)
        validateAdmission_();
    co_await sleepUntil(start + samples.front().offsetNanoseconds);
    const std::int64_t count = std::int64_t(samples.size());
    std::int64_t i = 0;
    std::int64_t sent = 0;
    for (;;) {
        CursorPoint point = samples[std::size_t(i)].point;
        std::int64_t j = i;
        if (sent > 0) {
            const auto reached = RecordingCore::CursorPath::position(samples, now() - start, i);
            j = std::max(reached.first, i);
            point = reached.second;
        }
        if (!dragging && mayUseGlobalEvents())
            target_.validate(std::nullopt, true);
        else
            target_.validate(point, true);
        const Type type = !dragging          ? Type::mouseMoved
                          : *dragging == 1   ? Type::rightMouseDragged
                          : *dragging == 0   ? Type::leftMouseDragged
                                             : Type::otherMouseDragged;
        const std::int64_t buttonNumber = dragging.value_or(0);
        SyntheticEvent event = SyntheticEvent::mouse(type, point, flags(), dragging ? 1 : 0, buttonNumber);
        send(context, event, point, false);
        position_ = point;
        emit(context, dragging ? "pointer.drag" : "pointer.move", buttonNumber);
        if (!dragging && sent % 6 == 0)
            refreshShape(context, point);
        ++sent;
        i = j + 1;
        if (i >= count)
            co_return;
        if (validateAdmission_)
            validateAdmission_();
        co_await sleepUntil(start + samples[std::size_t(i)].offsetNanoseconds);
    }
}

Task<> VirtualInputController::click(const TaskContext& context, CursorPoint point, std::int64_t button,
                                     std::int64_t count, std::vector<std::string> modifierNames,
                                     std::optional<std::int64_t> preClickDelay) {
    if (button < 0 || button > 2 || count < 1 || count > 3)
        throw RecordingError::invalid("Invalid click button or count.");
    if (preClickDelay && (*preClickDelay < 0 || *preClickDelay > 10000))
        throw RecordingError::invalid("Invalid pre-click delay.");
    std::vector<ModifierKey> keys = VirtualKeys::modifiers(modifierNames);
    co_await move(context, point, std::nullopt);
    const std::int64_t wait = preClickDelay.value_or(pacing_.approachHoldMilliseconds());
    co_await checkedWait(now() + wait * 1'000'000, [&] {
        if (validateAdmission_)
            validateAdmission_();
        target_.validate(position_, true);
    });
    pressModifiers(context, keys);
    std::exception_ptr failure;
    try {
        co_await clickBody(context, point, button, count, keys);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        releaseOwned(context);
        std::rethrow_exception(failure);
    }
}

Task<> VirtualInputController::clickBody(const TaskContext& context, CursorPoint point, std::int64_t button,
                                         std::int64_t count, std::vector<ModifierKey> keys) {
    group_ = now();
    for (std::int64_t i = 0; i < count; ++i) {
        if (validateAdmission_)
            validateAdmission_();
        target_.validateInteractionPoint(point);
        SyntheticEvent down = SyntheticEvent::mouse(downType(button), point, flags(), i + 1, button);
        send(context, down, point, false);
        position_ = point;
        emit(context, "pointer.down", button);
        ownedInputs_.pressed(PairedInput::button(button));
        co_await delay(pacing_.clickHoldMilliseconds());
        SyntheticEvent up = SyntheticEvent::mouse(upType(button), point, flags(), i + 1, button);
        send(context, up, point, false);
        position_ = point;
        emit(context, "pointer.up", button);
        ownedInputs_.released(PairedInput::button(button));
        if (i + 1 < count)
            co_await delay(80);
    }
    releaseModifiers(context, keys);
    releaseOwned(context);
}

void VirtualInputController::restoreCheckpointCursor(const CursorPoint& point, CursorShape shape) {
    if (!ownedInputs_.isEmpty() || stagedButton_ || cleanupFailure_)
        throw RecordingError::interrupted("Resolve held input before restoring a checkpoint cursor.");
    if (target_.options().inputMode != TutorialInputMode::foreground) {
        RecordingCore::PointerCoordinates::validate(point, target_.displayBounds());
        target_.validateInteractionPoint(point);
    } else {
        const auto pointer = devices_.input ? devices_.input->pointer() : std::nullopt;
        if (!pointer || std::hypot(pointer->first - point.x, pointer->second - point.y) > 2.0)
            throw RecordingError::invalid("Foreground mode: move the physical pointer back to the checkpoint position "
                                          "off-camera before resuming.");
    }
    position_ = point;
    shape_ = shape;
    shapeHint_.reset();
    shapeSource_ = "checkpoint";
}

Task<> VirtualInputController::hover(const TaskContext& context, std::vector<CursorSample> samples) {
    if (samples.empty() || !ownedInputs_.isEmpty() || stagedButton_ || cleanupFailure_)
        throw RecordingError::invalid("Hover requires a path and no held input.");
    co_await move(context, samples.front().point, std::nullopt);
    const bool still = samples.size() == 2 && samples[0].point == samples[1].point;
    if (still) {
        const std::int64_t deadline = now() + samples[1].offsetNanoseconds / 1'000'000 * 1'000'000;
        co_await checkedWait(deadline, [&] {
            if (validateAdmission_)
                validateAdmission_();
            target_.validate(position_, true);
        });
        co_return;
    }
    co_await follow(context, samples, std::nullopt);
}

// ---------------------------------------------------------------------------------------
// Held drags.

Task<> VirtualInputController::beginHeldDrag(const TaskContext& context, CursorPoint point, bool right,
                                             std::vector<std::string> modifierNames) {
    if (stagedButton_)
        throw RecordingError::busy();
    if (target_.options().inputMode == TutorialInputMode::virtualInput &&
        !target_.options().allowExperimentalBackgroundDrag && !target_.physicalActionActive())
        throw RecordingError::invalid("Enable allow_background_drag only after testing this application.");
    const std::vector<ModifierKey> keys = VirtualKeys::modifiers(modifierNames);
    std::exception_ptr failure;
    try {
        co_await grab(context, point, right, keys);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!stagedButton_) {
        releaseOwned(context);
        finishHybridDragIfReleased(context);
    }
    if (failure)
        std::rethrow_exception(failure);
}

Task<> VirtualInputController::grab(const TaskContext& context, CursorPoint point, bool right,
                                    const std::vector<ModifierKey>& keys) {
    co_await target_.beginHybridDrag();
    if (target_.hybridDragActive())
        emit(context, "session.input-route", std::nullopt, std::string("physical drag: selected window focused"));
    target_.validateInteractionPoint(point);
    co_await move(context, point, std::nullopt);
    setCurrentShape(context, CursorShape::grab, "action");
    co_await delay(pacing_.approachHoldMilliseconds());
    pressModifiers(context, keys);
    stagedModifiers_ = keys;
    group_ = now();
    const std::int64_t button = right ? 1 : 0;
    SyntheticEvent down = SyntheticEvent::mouse(downType(button), point, flags(), 1, button);
    send(context, down, point, false);
    position_ = point;
    emit(context, "pointer.down", button);
    ownedInputs_.pressed(PairedInput::button(button));
    stagedButton_ = button;
    setCurrentShape(context, CursorShape::grabbing, "action");
    co_await delay(pacing_.approachHoldMilliseconds());
}

Task<> VirtualInputController::moveHeldDrag(const TaskContext& context, CursorPoint point,
                                            std::optional<std::int64_t> requestedMilliseconds) {
    if (!stagedButton_)
        throw RecordingError::invalid("Grab before drag_to.");
    target_.validateInteractionPoint(point);
    const std::int64_t duration =
        std::min(maximumPathMilliseconds, pacing_.dragMilliseconds(distance(position_, point), requestedMilliseconds));
    co_await path(context, point, duration, stagedButton_);
    co_await delay(pacing_.approachHoldMilliseconds());
}

void VirtualInputController::releaseStagedButton(const TaskContext& context, bool cleanup) {
    const std::int64_t button = *stagedButton_;
    SyntheticEvent up = SyntheticEvent::mouse(upType(button), position_, flags(), 1, button);
    send(context, up, position_, cleanup);
    emit(context, "pointer.up", button);
    ownedInputs_.released(PairedInput::button(button));
    stagedButton_.reset();
    releaseModifiers(context, stagedModifiers_);
    stagedModifiers_.clear();
    refreshShape(context, position_);
    finishHybridDragIfReleased(context);
}

Task<> VirtualInputController::dropHeldDrag(const TaskContext& context) {
    if (!stagedButton_)
        throw RecordingError::invalid("There is no owned drag button.");
    if (validateAdmission_)
        validateAdmission_();
    target_.validateInteractionPoint(position_);
    releaseStagedButton(context, false);
    co_return;
}

Task<> VirtualInputController::requestEscapeCancellation(const TaskContext& context) {
    if (!stagedButton_)
        co_return;
    target_.validateKeyboardTarget();
    const std::uint64_t kept = modifiers_;
    modifiers_ = 0;
    std::exception_ptr failure;
    try {
        SyntheticEvent down = SyntheticEvent::key(KeyCode::escape, true, flags());
        send(context, down, std::nullopt, true);
        emit(context, "key.down");
        ownedInputs_.pressed(PairedInput::key(KeyCode::escape));
        SyntheticEvent up = SyntheticEvent::key(KeyCode::escape, false, flags());
        send(context, up, std::nullopt, true);
        emit(context, "key.up");
        ownedInputs_.released(PairedInput::key(KeyCode::escape));
        emit(context, "session.drag-cancel-requested", std::nullopt,
             std::string("Escape sent; cancellation must be verified before mouse-up."));
    } catch (...) {
        failure = std::current_exception();
    }
    modifiers_ = kept;
    releaseOwned(context);
    if (failure)
        std::rethrow_exception(failure);
}

Task<> VirtualInputController::releaseVerifiedCancelledDrag(const TaskContext& context) {
    if (!stagedButton_)
        co_return;
    if (!target_.originalProcessAlive())
        throw RecordingError::interrupted("The original input receiver exited. Cleanup was not sent to a recycled PID.");
    if (mayUseGlobalEvents())
        target_.validate(std::nullopt, true);
    releaseStagedButton(context, true);
}

} // namespace RecordingKit
