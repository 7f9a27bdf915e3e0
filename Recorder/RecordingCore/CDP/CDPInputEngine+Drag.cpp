// Held drags spread over several calls: a grab that keeps the button down, paced straight
// drag moves, and either a drop or a cancellation that the caller verifies before the
// button is released. In HTML5 mode the page's own drag data, intercepted by the browser,
// is carried by drag events; drag data is never made up.
#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <cmath>

namespace RecordingCore {

namespace {

constexpr std::int64_t longestDrag = 10000;

} // namespace

Task<void> CDPInputEngine::beginHeldDrag(CursorPoint from, bool right, std::vector<std::string> modifierNames) {
    if (hasOwnedInput() || (right && configuration_.dragMode() == CDPDragMode::html5))
        throw RecordingError::invalid("CDP drag requires no held input; HTML5 dragging supports the left button only.");
    auto modifiers = CDPKeys::modifiers(modifierNames);
    auto moving = move(from);
    co_await std::move(moving);
    auto approaching = dwell(pacing_.approachHoldMilliseconds());
    co_await std::move(approaching);
    auto pressing = pressModifiers(std::move(modifiers));
    co_await std::move(pressing);
    staged_ = true;
    dragData_.reset();
    dragEntered_ = false;
    cancelRequested_ = false;
    shape_ = shapeHint_.value_or(CursorShape::grabbing);
    auto down = mouse("mousePressed", from, right ? 1 : 0, 1, false);
    co_await std::move(down);
    auto holding = dwell(pacing_.approachHoldMilliseconds());
    co_await std::move(holding);
}

Task<void> CDPInputEngine::moveHeldDrag(CursorPoint to, std::optional<std::int64_t> requestedMilliseconds) {
    if (!hasStagedButton() || cancelRequested_)
        throw RecordingError::invalid("Grab before drag_to; a pending cancellation cannot move.");
    if (!mapping_)
        throw RecordingError::invalid("CDP is not connected.");
    mapping_->cssPoint(to);
    const double distance = std::hypot(to.x - position_.x, to.y - position_.y);
    const std::int64_t duration = std::min(pacing_.dragMilliseconds(distance, requestedMilliseconds), longestDrag);
    auto samples = CursorPath::make(position_, to, duration, 60, CursorMotionSettings::straightLine(), std::nullopt);
    auto following = follow(std::move(samples));
    co_await std::move(following);
    if (dragData_) {
        if (!dragEntered_) {
            auto entering = dragEvent("dragEnter", to, false);
            co_await std::move(entering);
            dragEntered_ = true;
        }
        auto over = dragEvent("dragOver", to, false);
        co_await std::move(over);
    }
    auto holding = dwell(pacing_.approachHoldMilliseconds());
    co_await std::move(holding);
}

Task<void> CDPInputEngine::dropHeldDrag() {
    if (!mouseButton_ || !staged_ || cancelRequested_)
        throw RecordingError::invalid("No droppable CDP drag is held.");
    auto ready = requireReady(false);
    co_await std::move(ready);
    if (configuration_.dragMode() == CDPDragMode::html5) {
        if (!dragData_)
            throw RecordingError::interrupted("The page did not start an HTML5 drag. No drop or fabricated drag data "
                                              "was sent; inspect and cancel.");
        if (!dragEntered_) {
            auto entering = dragEvent("dragEnter", position_, false);
            co_await std::move(entering);
            dragEntered_ = true;
        }
        auto over = dragEvent("dragOver", position_, false);
        co_await std::move(over);
        auto dropping = dragEvent("drop", position_, false);
        co_await std::move(dropping);
    }
    dropping_ = true;
    std::exception_ptr problem;
    try {
        auto release = mouse("mouseReleased", position_, mouseButton_, 1, false);
        co_await std::move(release);
        mouseButton_.reset();
        staged_ = false;
        dragData_.reset();
        dragEntered_ = false;
        const bool moved = pageMoved();
        while (!keys_.empty()) {
            const CDPKey last = keys_.back();
            auto releasing = key(last, false, {}, modifierMask_ & ~static_cast<std::int64_t>(last.modifier), moved);
            co_await std::move(releasing);
        }
        shape_ = shapeHint_.value_or(CursorShape::arrow);
        emit("cursor.shape");
    } catch (...) {
        problem = std::current_exception();
    }
    dropping_ = false;
    if (problem)
        std::rethrow_exception(problem);
}

Task<void> CDPInputEngine::requestEscapeCancellation() {
    if (!hasStagedButton())
        co_return;
    auto ready = requireReady(true);
    co_await std::move(ready);
    if (dragData_) {
        auto cancelling = dragEvent("dragCancel", position_, true);
        co_await std::move(cancelling);
        dragData_.reset();
        dragEntered_ = false;
    } else if (configuration_.dragMode() == CDPDragMode::html5) {
        auto cancelling = dispatchInput("Input.cancelDragging", JSONObject(), "session.drag-cancel-requested",
                                        std::nullopt, true, {}, {}, {});
        co_await std::move(cancelling);
    }
    const CDPKey escape = CDPKeys::chord("Escape").key;
    auto down = key(escape, true, {}, std::nullopt, true);
    co_await std::move(down);
    auto up = key(escape, false, {}, std::nullopt, true);
    co_await std::move(up);
    cancelRequested_ = true;
    emit("session.drag-cancel-requested", std::nullopt,
         "Targeted Escape acknowledged; application cancellation must be verified before release.");
}

Task<void> CDPInputEngine::releaseVerifiedCancelledDrag() {
    if (!mouseButton_ || !staged_ || !cancelRequested_)
        throw RecordingError::invalid("Request and verify CDP cancellation before releasing.");
    auto release = mouse("mouseReleased", position_, mouseButton_, 1, true);
    co_await std::move(release);
    mouseButton_.reset();
    staged_ = false;
    dragData_.reset();
    cancelRequested_ = false;
    while (!keys_.empty()) {
        const CDPKey last = keys_.back();
        auto releasing = key(last, false, {}, modifierMask_ & ~static_cast<std::int64_t>(last.modifier), true);
        co_await std::move(releasing);
    }
    shape_ = shapeHint_.value_or(CursorShape::arrow);
}

void CDPInputEngine::retireExitedReceiver() {
    transport_->close();
    opened_ = false;
    mouseButton_.reset();
    staged_ = false;
    keys_.clear();
    modifierMask_ = 0;
    dragData_.reset();
    cleanupFailure_.reset();
    focusEmulationAcknowledged_ = false;
    focusSetupAttempted_ = false;
    dragSetupAttempted_ = false;
}

} // namespace RecordingCore
