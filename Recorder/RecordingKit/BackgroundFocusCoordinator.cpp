#include "Recorder/RecordingKit/BackgroundFocusCoordinator.h"

#include "PlatformKit/System/UUID.h"
#include "PlatformKit/X11/RunningApplications.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/BackgroundFocusRecoveryTicket.h"
#include "Recorder/RecordingKit/CaptureTarget.h"
#include "Recorder/RecordingKit/RecordingClock.h"

#include <cstdlib>

namespace RecordingKit {

using namespace RecordingCore;
using State = FocusPreparationSequenceState;

namespace {

using namespace std::chrono_literals;

std::string errorText(const std::exception& error) {
    if (const auto* recording = dynamic_cast<const RecordingError*>(&error))
        return recording->description();
    return error.what();
}

} // namespace

BackgroundFocusCoordinator::BackgroundFocusCoordinator(CaptureTarget& target, std::string sessionID,
                                                       NativeFocusAdapting& adapter, Record record)
    : target_(target), adapter_(adapter), sessionID_(std::move(sessionID)), record_(std::move(record)),
      configuration_(target.options().background) {
    lastForegroundPID_ = frontmost();
    evidence(configuration_.focus == BackgroundFocusStrategy::none ? State::notRequested : State::notStarted, false);
}

std::optional<std::int32_t> BackgroundFocusCoordinator::frontmost() const {
    auto* windows = target_.desktop().windows;
    if (!windows)
        return std::nullopt;
    try {
        return PlatformKit::frontmostProcess(windows->windows());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool BackgroundFocusCoordinator::strategyUsesLease() const {
    return configuration_.focus == BackgroundFocusStrategy::validated ||
           configuration_.focus == BackgroundFocusStrategy::experimental;
}

bool BackgroundFocusCoordinator::available() {
    if (!strategyUsesLease())
        return true;
    return adapter_.entryPointsAvailable();
}

bool BackgroundFocusCoordinator::recoveryRequired() const {
    return lease_ && lease_->state() == BackgroundFocusLeaseState::recoveryRequired;
}

void BackgroundFocusCoordinator::evidence(State state, bool timed) {
    preparationEvidence_ = {state, timed ? std::optional<std::int64_t>(RecordingClock::now()) : std::nullopt,
                            "unobserved"};
}

void BackgroundFocusCoordinator::writeTicket() { BackgroundFocusRecoveryTicket{*lease_}.write(); }

void BackgroundFocusCoordinator::sampleForeground() {
    const auto front = frontmost();
    if (front == lastForegroundPID_)
        return;
    ++foregroundGeneration_;
    lastForegroundPID_ = front;
}

void BackgroundFocusCoordinator::log(const std::string& kind) {
    JournalEvent event("session." + kind, RecordingClock::now());
    event.actionID = lease_ ? lease_->actionID() : std::string();
    event.focusLeaseID = lease_ ? lease_->id() : std::string();
    event.details = std::string(toString(lease_ ? lease_->recipe() : NativeFocusRecipe::none)) +
                    "; receiver_window_readiness=unobserved; native records are not receipt acknowledgement";
    event.targetProcessID = target_.options().processID;
    event.receiverStart = target_.launchDate();
    if (record_)
        record_(std::move(event));
}

void BackgroundFocusCoordinator::logWindow(const std::string& kind, const std::optional<std::string>& details) {
    JournalEvent event("session." + kind, RecordingClock::now());
    event.actionID = std::string();
    event.focusLeaseID = std::string();
    event.details = "focus_strategy=window" + (details ? "; " + *details : std::string());
    event.targetProcessID = target_.options().processID;
    event.receiverStart = target_.launchDate();
    if (record_)
        record_(std::move(event));
}

void BackgroundFocusCoordinator::willPost() {
    if (lease_)
        lease_->willMutate();
    ++preparationRevision_;
    if (lease_)
        writeTicket();
    log("focus.handoff-attempted");
}

Task<void> BackgroundFocusCoordinator::prepare(std::string actionID, std::optional<std::string> dragID) {
    if (configuration_.focus == BackgroundFocusStrategy::none) {
        evidence(State::notRequested, false);
        co_return;
    }
    if (configuration_.focus == BackgroundFocusStrategy::window) {
        co_await holdWindowFocus();
        co_return;
    }
    evidence(State::notStarted, false);
    sampleForeground();
    const std::int32_t receiver = target_.options().processID;

    if (lease_) {
        lease_->validateOwner(actionID, dragID, RecordingClock::now());
        target_.validate(std::nullopt, true);
        evidence(State::retainedForDrag, false);
        co_return;
    }

    if (!available())
        throw RecordingError::invalid("Native focus SPI unavailable; no input fallback.");
    if (configuration_.focus == BackgroundFocusStrategy::experimental) {
        const char* gate = std::getenv("WENDLORIN_EXPERIMENTAL_FOCUS");
        if (!gate || std::string(gate) != "1")
            throw RecordingError::invalid("Experimental focus requires host WENDLORIN_EXPERIMENTAL_FOCUS=1.");
    }
    target_.validate(std::nullopt, true);
    const bool applicationInFront = frontmost() == receiver;
    const bool serverInFront = adapter_.isWindowServerFrontmost(receiver);
    if (applicationInFront != serverInFront)
        throw RecordingError::interrupted("Native focus observations disagree; inspect before preparing input.");
    preparedWhileTargetInactive_ = !applicationInFront;

    const std::int64_t timeout = std::max<std::int64_t>(target_.options().dragTimeoutMilliseconds, 300000);
    lease_.emplace(sessionID_, actionID, receiver, target_.launchDate().value_or(0), target_.options().windowID,
                   configuration_.recipe, RecordingClock::now() + timeout * 1000000, foregroundGeneration_);

    std::exception_ptr failure;
    try {
        writeTicket();
        if (!preparedWhileTargetInactive_) {
            lease_->didPrepare();
            writeTicket();
            evidence(State::alreadyForeground, true);
            log("focus.prepared");
            co_return;
        }
        adapter_.prepare(target_, configuration_.recipe, [this] { willPost(); });
        co_await sleepFor(20ms);
        target_.validate(std::nullopt, true);
        if (frontmost() == receiver || adapter_.isWindowServerFrontmost(receiver))
            throw RecordingError::interrupted(
                "Target became foreground during focus preparation; inspect before continuing.");
        lease_->didPrepare();
        writeTicket();
        evidence(State::sequenceCompleted, true);
        log("focus.prepared");
        co_return;
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // The lease stays for recovery, with the failure's text.
    evidence(State::failed, false);
    std::string text;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        text = errorText(error);
    }
    if (lease_) {
        lease_->requireRecovery(text);
        try {
            writeTicket();
        } catch (const std::exception&) {
        }
    }
    log("focus.preparation-failed");
    std::rethrow_exception(failure);
}

void BackgroundFocusCoordinator::validate(const std::string& actionID, const std::optional<std::string>& dragID) {
    if (!strategyUsesLease())
        return;
    if (!lease_)
        throw RecordingError::interrupted("Native input has no focus lease.");
    lease_->validateOwner(actionID, dragID, RecordingClock::now());
    if (preparedWhileTargetInactive_) {
        const std::int32_t receiver = target_.options().processID;
        const bool server = adapter_.isWindowServerFrontmost(receiver);
        if (server || frontmost() == receiver)
            throw RecordingError::interrupted(
                "The inactive receiver became foreground during input; further dispatch is blocked.");
    }
}

void BackgroundFocusCoordinator::retainForDrag(const std::string& dragID) {
    if (!lease_)
        return;
    lease_->retainForDrag(dragID);
    writeTicket();
}

std::optional<std::string> BackgroundFocusCoordinator::release(bool heldInput) {
    if (!lease_ || heldInput)
        return std::nullopt;
    try {
        if (target_.originalProcessAlive()) {
            lease_->beginRelease(false);
            target_.validate(std::nullopt, false);
            if (lease_->mutationsAttempted() && preparedWhileTargetInactive_)
                adapter_.release(target_, [this] { willPost(); });
            lease_->didRelease();
            log("focus.released");
        }
        BackgroundFocusRecoveryTicket::clear();
        lease_.reset();
        return std::nullopt;
    } catch (const std::exception& error) {
        const std::string text = errorText(error);
        lease_->requireRecovery(text);
        try {
            writeTicket();
        } catch (const std::exception&) {
        }
        log("focus.cleanup-pending");
        return text;
    }
}

void BackgroundFocusCoordinator::acknowledgeManualReset(bool heldInput) {
    if (heldInput || !recoveryRequired())
        throw RecordingError::invalid("No releasable focus recovery is pending.");
    BackgroundFocusRecoveryTicket::clear();
    lease_.reset();
}

Task<void> BackgroundFocusCoordinator::holdWindowFocus() {
    if (configuration_.focus != BackgroundFocusStrategy::window)
        co_return;
    sampleForeground();
    if (!adapter_.entryPointsAvailable()) {
        evidence(State::unavailable, false);
        if (!windowFocusUnavailableNoted_) {
            windowFocusUnavailableNoted_ = true;
            logWindow("focus.window-unavailable", std::nullopt);
        }
        co_return;
    }
    const std::int32_t receiver = target_.options().processID;
    bool inFront = frontmost() == receiver;
    if (!inFront)
        try {
            inFront = adapter_.isWindowServerFrontmost(receiver);
        } catch (const std::exception&) {
        }
    if (inFront) {
        windowFocusHeld_ = false;
        evidence(State::alreadyForeground, true);
        co_return;
    }
    const std::uint32_t focusWindow = target_.windowFocusTarget();
    const auto active = target_.activeFocusedWindow();
    if (active == focusWindow && recordsWindow_ == focusWindow) {
        windowFocusHeld_ = true;
        evidence(State::heldForTake, true);
        co_return;
    }
    try {
        adapter_.focusWindow(target_, focusWindow, recordsWindow_, [this] {
            ++preparationRevision_;
            windowFocusHeld_ = true;
        });
    } catch (const std::exception& error) {
        evidence(State::failed, false);
        logWindow("focus.window-failed", errorText(error));
        co_return;
    }
    recordsWindow_ = focusWindow;
    const std::int64_t deadline = RecordingClock::now() + 500000000;
    for (;;) {
        try {
            co_await sleepFor(20ms);
        } catch (const TaskCancelled&) {
        }
        if (RecordingClock::now() >= deadline || target_.activeFocusedWindow() == focusWindow)
            break;
    }
    evidence(State::sequenceCompleted, true);
    logWindow("focus.window-held", "window " + std::to_string(focusWindow));
}

void BackgroundFocusCoordinator::releaseWindowFocus() {
    if (configuration_.focus != BackgroundFocusStrategy::window || !windowFocusHeld_)
        return;
    windowFocusHeld_ = false;
    if (!target_.originalProcessAlive())
        return;
    try {
        adapter_.releaseWindow(target_, [] {});
        logWindow("focus.window-released", std::nullopt);
    } catch (const std::exception& error) {
        logWindow("focus.window-release-failed", errorText(error));
    }
}

} // namespace RecordingKit
