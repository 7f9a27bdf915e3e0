#include "Recorder/RecordingKit/VirtualInputController.h"

#include "PlatformKit/X11/X11WindowSystem.h"
#include "Recorder/RecordingCore/AppDialogPolicy.h"
#include "Recorder/RecordingCore/CaptureModes.h"
#include "Recorder/RecordingCore/PointerCoordinates.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <thread>

namespace RecordingKit {

using RecordingCore::CursorPoint;
using RecordingCore::JournalEvent;
using RecordingCore::PairedInput;
using RecordingCore::RecordingError;
using RecordingCore::TaskContext;
using RecordingCore::TutorialInputMode;
using Type = SyntheticEvent::Type;

namespace {

const char* const unavailableRouting =
    "Window-local event routing is unavailable on this macOS build. No system-mouse fallback was used.";
const char* const recycledReceiver = "The original input receiver exited. Cleanup was not sent to a recycled PID.";

// How long a covered receiver may take to come to the top after it was asked to.
constexpr auto raiseLimit = std::chrono::milliseconds(1000);

bool isPress(Type type) { return type == Type::leftMouseDown || type == Type::rightMouseDown || type == Type::otherMouseDown; }
bool isRelease(Type type) { return type == Type::leftMouseUp || type == Type::rightMouseUp || type == Type::otherMouseUp; }
bool isDragged(Type type) {
    return type == Type::leftMouseDragged || type == Type::rightMouseDragged || type == Type::otherMouseDragged;
}
bool isContinuation(Type type) { return isDragged(type) || isRelease(type); }

// The X button of a recorder button number: 0 left, 1 right, any other the middle button.
std::uint8_t xButton(std::int64_t number) { return number == 0 ? 1 : number == 1 ? 3 : 2; }

std::string uppercased(std::string text) {
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

SyntheticEvent SyntheticEvent::mouse(Type type, CursorPoint point, std::uint64_t flags, std::int64_t clickState,
                                     std::int64_t buttonNumber) {
    SyntheticEvent event;
    event.type = type;
    event.location = point;
    event.flags = flags;
    event.clickState = clickState;
    event.buttonNumber = buttonNumber;
    return event;
}

SyntheticEvent SyntheticEvent::key(std::uint16_t keyCode, bool down, std::uint64_t flags) {
    const std::optional<std::uint8_t> x = VirtualKeys::xKeycode(keyCode);
    if (!x)
        throw RecordingError::interrupted("Cannot create key event.");
    SyntheticEvent event;
    event.type = down ? Type::keyDown : Type::keyUp;
    event.keyCode = keyCode;
    event.xKeycode = *x;
    event.flags = flags;
    return event;
}

std::string dispatchLabel(Type type) {
    switch (type) {
    case Type::leftMouseDown:
    case Type::rightMouseDown:
    case Type::otherMouseDown:
        return "pointer.down";
    case Type::leftMouseUp:
    case Type::rightMouseUp:
    case Type::otherMouseUp:
        return "pointer.up";
    case Type::mouseMoved:
        return "pointer.move";
    case Type::leftMouseDragged:
    case Type::rightMouseDragged:
    case Type::otherMouseDragged:
        return "pointer.drag";
    case Type::keyDown:
        return "key.down";
    case Type::keyUp:
        return "key.up";
    case Type::scrollWheel:
        return "pointer.scroll";
    case Type::flagsChanged:
        break;
    }
    return "input";
}

std::int64_t VirtualInputController::now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::unique_ptr<VirtualInputController> VirtualInputController::make(VirtualInputTarget& target, Record record,
                                                                     Admission validateAdmission) {
    InputDevices devices;
    try {
        devices.input = std::make_shared<PlatformKit::X11SyntheticInput>();
    } catch (const PlatformKit::X11Error&) {
        // No XTEST: only a foreground take, which posts nothing, can be made.
    }
    try {
        devices.windows = std::make_shared<PlatformKit::X11WindowSystem>();
    } catch (const PlatformKit::X11Error&) {
        devices.input.reset();
    }
    return std::make_unique<VirtualInputController>(target, std::move(record), std::move(validateAdmission),
                                                    std::move(devices));
}

VirtualInputController::VirtualInputController(VirtualInputTarget& target, Record record, Admission validateAdmission,
                                               InputDevices devices)
    : target_(target), record_(std::move(record)), validateAdmission_(std::move(validateAdmission)),
      devices_(std::move(devices)), pacing_(target.options().pacing) {
    const TutorialInputMode mode = target.options().inputMode;
    if (mode != TutorialInputMode::foreground) {
        if (!devices_.input || !devices_.windows)
            throw RecordingError::invalid(unavailableRouting);
        transport_ = VirtualEventTransport{target.options().backgroundBackend};
    }
    const RecordingCore::CoordinateRect bounds = target.windowBounds();
    position_ = {bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
    if (mode == TutorialInputMode::foreground && devices_.input)
        if (auto pointer = devices_.input->pointer())
            position_ = {pointer->first, pointer->second};
}

// ---------------------------------------------------------------------------------------
// Journal and shared operations.

bool VirtualInputController::mayUseGlobalEvents() const {
    return RecordingCore::InputRoutingPolicy::mayUseGlobalEvents(target_.options().inputMode, target_.hybridDragActive(),
                                                                 target_.physicalActionActive());
}

void VirtualInputController::emit(const TaskContext& context, const std::string& kind, std::optional<std::int64_t> button,
                                  std::optional<std::string> details) {
    JournalEvent event(kind, now());
    if (!context.transactionID.empty())
        event.actionID = uppercased(context.transactionID);
    event.point = position_;
    event.button = button;
    event.modifiers = modifiers_;
    event.details = std::move(details);
    event.cursorShape = shape_;
    event.shapeSource = shapeSource_;
    const bool global = mayUseGlobalEvents();
    event.eventOrigin = global ? "foreground" : "virtual";
    event.focusLeaseID = focusLeaseID_;
    event.receiverStart = target_.launchDate();
    event.dispatchSequence = emittedEventCount_;
    event.targetProcessID = target_.options().processID;
    event.inputRoute = global ? std::string("foreground") : std::string(toString(target_.options().backgroundBackend));
    if (record_)
        record_(event);
}

void VirtualInputController::pressModifiers(const TaskContext& context, const std::vector<ModifierKey>& keys) {
    for (const ModifierKey& key : keys) {
        modifiers_ |= key.flag;
        SyntheticEvent event = SyntheticEvent::key(key.keyCode, true, flags());
        send(context, event, std::nullopt, false);
        emit(context, "key.down");
        ownedInputs_.pressed(PairedInput::key(key.keyCode));
    }
}

void VirtualInputController::releaseModifiers(const TaskContext& context, const std::vector<ModifierKey>& keys) {
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        modifiers_ &= ~key->flag;
        try {
            SyntheticEvent event = SyntheticEvent::key(key->keyCode, false, flags());
            send(context, event, std::nullopt, true);
            emit(context, "key.up");
            ownedInputs_.released(PairedInput::key(key->keyCode));
        } catch (const RecordingError& error) {
            if (!cleanupFailure_)
                cleanupFailure_ = error.description();
            emit(context, "session.cleanup-failed", std::nullopt, error.description());
        } catch (const std::exception& error) {
            if (!cleanupFailure_)
                cleanupFailure_ = error.what();
            emit(context, "session.cleanup-failed", std::nullopt, std::string(error.what()));
        }
    }
}

RecordingCore::Task<> VirtualInputController::sleepUntil(std::int64_t deadline) {
    const std::int64_t remaining = deadline - now();
    if (remaining < 1)
        co_return;
    co_await RecordingCore::sleepFor(std::chrono::nanoseconds(remaining));
}

RecordingCore::Task<> VirtualInputController::delay(std::int64_t milliseconds) {
    co_await RecordingCore::sleepFor(std::chrono::milliseconds(std::max<std::int64_t>(milliseconds, 0)));
}

void VirtualInputController::setCurrentShape(const TaskContext& context, CursorShape shape, const std::string& source) {
    if (shape == shape_ && source == shapeSource_)
        return;
    shape_ = shape;
    shapeSource_ = source;
    emit(context, "cursor.shape");
}

void VirtualInputController::refreshShape(const TaskContext& context, const CursorPoint& point) {
    const auto [shape, source] = target_.cursorShape(point, shapeHint_);
    setCurrentShape(context, shape, source);
}

void VirtualInputController::finishHybridDragIfReleased(const TaskContext& context) {
    if (!target_.hybridDragActive() || !ownedInputs_.isEmpty() || stagedButton_ || cleanupFailure_)
        return;
    target_.endHybridDrag();
    emit(context, "session.input-route", std::nullopt, std::string("virtual input restored after physical drag release"));
}

void VirtualInputController::releaseOne(const TaskContext& context, const PairedInput& input) {
    if (input.kind == PairedInput::Kind::button) {
        SyntheticEvent event =
            SyntheticEvent::mouse(input.number == 0   ? Type::leftMouseUp
                                  : input.number == 1 ? Type::rightMouseUp
                                                      : Type::otherMouseUp,
                                  position_, flags(), 1, input.number);
        send(context, event, position_, true);
        emit(context, "pointer.up", input.number);
    } else {
        SyntheticEvent event;
        if (input.number >= 0x10000 && input.number <= 0x100FF) {
            // A key with no key code of its own (a spare key of typing, the third-level key).
            event.type = Type::keyUp;
            event.xKeycode = std::uint8_t(input.number - 0x10000);
            event.flags = flags();
        } else if (input.number < 0 || input.number > 0xFFFF) {
            throw RecordingError::interrupted("Cannot create key event.");
        } else {
            event = SyntheticEvent::key(std::uint16_t(input.number), false, flags());
        }
        send(context, event, std::nullopt, true);
        emit(context, "key.up");
    }
}

std::optional<std::string> VirtualInputController::releaseOwned(const TaskContext& context) {
    if (!target_.originalProcessAlive()) {
        ownedInputs_.discardForExitedReceiver();
        modifiers_ = 0;
        stagedButton_.reset();
        stagedModifiers_.clear();
        cleanupFailure_.reset();
        finishHybridDragIfReleased(context);
        return std::nullopt;
    }
    std::vector<PairedInput> preserved;
    if (stagedButton_) {
        preserved.push_back(PairedInput::button(*stagedButton_));
        for (const ModifierKey& key : stagedModifiers_)
            preserved.push_back(PairedInput::key(key.keyCode));
    } else {
        modifiers_ = 0;
    }
    const std::vector<std::string> failures =
        ownedInputs_.releaseAll(preserved, [&](const PairedInput& input) { releaseOne(context, input); });
    for (const std::string& failure : failures) {
        if (!cleanupFailure_)
            cleanupFailure_ = failure;
        emit(context, "session.cleanup-failed", std::nullopt, failure);
    }
    // Characters typed through spare key codes give their key codes back once nothing is down.
    if (ownedInputs_.isEmpty() && !spareKeys_.empty() && devices_.input) {
        devices_.input->restoreSpareKeycodes();
        spareKeys_.clear();
    }
    finishHybridDragIfReleased(context);
    return cleanupFailure_;
}

RecordingCore::Task<std::optional<std::string>> VirtualInputController::releaseOwnedInputs(const TaskContext& context) {
    co_return releaseOwned(context);
}

RecordingCore::Task<std::optional<std::string>> VirtualInputController::close(const TaskContext& context) {
    co_return releaseOwned(context);
}

void VirtualInputController::snapshot(const TaskContext& context) { emit(context, "cursor.snapshot"); }

void VirtualInputController::setShape(const TaskContext& context, std::optional<CursorShape> hint) {
    shapeHint_ = hint;
    refreshShape(context, position_);
}

// ---------------------------------------------------------------------------------------
// The posting core.

void VirtualInputController::send(const TaskContext& context, SyntheticEvent& event, std::optional<CursorPoint> pointer,
                                  bool cleanup) {
    if (!target_.originalProcessAlive())
        throw RecordingError::interrupted(recycledReceiver);
    const bool keyRelease = event.type == Type::keyUp || event.type == Type::flagsChanged;
    bool global = mayUseGlobalEvents();
    if (cleanup) {
        if (!keyRelease)
            target_.validateCleanupReceiver();
    } else {
        if (event.type == Type::keyDown)
            target_.validateKeyboardTarget();
        if (validateAdmission_)
            validateAdmission_();
        if (event.type == Type::mouseMoved && global)
            target_.validate(std::nullopt, true);
        else
            target_.validate(pointer, true);
        if (willDispatch_)
            willDispatch_(dispatchLabel(event.type));
    }
    global = mayUseGlobalEvents();
    if (!transport_ || global) {
        if (!global)
            throw RecordingError::invalid("Physical input was not authorized by this mode.");
        if (cleanup && !keyRelease)
            target_.validate(std::nullopt, true);
        ++emittedEventCount_;
        emit(context, "input.handoff-attempted");
        post(event, std::nullopt, std::nullopt);
        return;
    }
    if (!devices_.input || !devices_.windows)
        throw RecordingError::interrupted("Targeted event transport unavailable.");
    if (!pointer) {
        const KeyboardReceiver keyboard = keyboardReceiver(context, event);
        ++emittedEventCount_;
        emit(context, "input.handoff-attempted");
        post(event, std::nullopt, keyboard);
        return;
    }
    // Drags and the release of a press go to the window that has the X server's implicit
    // grab of the press, wherever the pointer is now; every other event lands on the top
    // window at its point.
    const bool grabbed = isContinuation(event.type) && pressedReceiver_.has_value();
    const PointerReceiver receiver = this->receiver(context, event.type, *pointer);
    if (!grabbed)
        bringToTop(receiver, *pointer);
    ++emittedEventCount_;
    emit(context, "input.handoff-attempted");
    post(event, receiver, std::nullopt);
}

PointerReceiver VirtualInputController::receiver(const TaskContext& context, Type type, const CursorPoint& point) {
    PointerReceiver result =
        isContinuation(type) && pressedReceiver_ ? *pressedReceiver_ : target_.pointerReceiver(point);
    if (isPress(type))
        pressedReceiver_ = result;
    else if (isRelease(type))
        pressedReceiver_.reset();
    const std::uint32_t selected = target_.options().windowID;
    const std::uint32_t previous = lastReceiver_.value_or(selected);
    if (result.windowID != previous)
        emit(context, "session.input-route", std::nullopt,
             result.windowID == selected
                 ? std::string("pointer input: selected window")
                 : "pointer input: window " + std::to_string(result.windowID) + " (pid " +
                       std::to_string(result.processID) + ") of a menu or dialog over the selected window");
    lastReceiver_ = result.windowID;
    return result;
}

KeyboardReceiver VirtualInputController::keyboardReceiver(const TaskContext& context, const SyntheticEvent& event) {
    const std::int64_t code = event.keyCode;
    if (event.type == Type::keyUp) {
        if (auto found = keyDownProcesses_.find(code); found != keyDownProcesses_.end()) {
            const KeyboardReceiver result = found->second;
            keyDownProcesses_.erase(found);
            return result;
        }
    }
    KeyboardReceiver result = target_.keyboardReceiver();
    const std::int32_t app = target_.options().processID;
    if (event.type == Type::keyDown && result.processID != app &&
        RecordingCore::AppDialogPolicy::isEditShortcut(pressingCharacter_, (event.flags & ModifierFlag::command) != 0,
                                                       (event.flags & ModifierFlag::control) != 0,
                                                       (event.flags & ModifierFlag::option) != 0))
        result = {app, target_.options().windowID};
    if (event.type == Type::keyDown)
        keyDownProcesses_[code] = result;
    const std::int32_t previous = lastKeyboardProcess_.value_or(app);
    if (result.processID != previous)
        emit(context, "session.input-route", std::nullopt,
             result.processID == app ? std::string("keys: the app")
                                     : "keys: open and save panel service (pid " + std::to_string(result.processID) +
                                           ") drawing the dialog over the selected window");
    lastKeyboardProcess_ = result.processID;
    return result;
}

// A pointer event on the targeted route lands on whatever window is on top at its point:
// the receiver must be that window, and a covered receiver is raised first.
void VirtualInputController::bringToTop(const PointerReceiver& receiver, const CursorPoint& point) {
    const auto topAt = [&]() -> std::optional<std::uint32_t> {
        for (const PlatformKit::SystemWindow& window : devices_.windows->windows())
            if (window.viewable && window.frame.contains(point.x, point.y))
                return window.number;
        return std::nullopt;
    };
    std::optional<std::uint32_t> top = topAt();
    if (top == receiver.windowID)
        return;
    devices_.windows->activate(receiver.windowID);
    const auto deadline = std::chrono::steady_clock::now() + raiseLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        top = topAt();
        if (top == receiver.windowID)
            return;
    }
    throw RecordingError::interrupted("The receiving window stays covered at the input point. No input was sent.");
}

void VirtualInputController::post(const SyntheticEvent& event, const std::optional<PointerReceiver>&,
                                  const std::optional<KeyboardReceiver>& keyboard) {
    PlatformKit::SyntheticInput* input = devices_.input.get();
    if (!input)
        throw RecordingError::interrupted("Targeted event transport unavailable.");
    if (keyboard && event.type == Type::keyDown && devices_.windows &&
        devices_.windows->focusedWindow() != std::optional<std::uint32_t>(keyboard->windowID))
        if (!input->focus(keyboard->windowID))
            throw RecordingError::interrupted("The window that receives the keys has closed. No input was sent.");
    switch (event.type) {
    case Type::keyDown:
    case Type::keyUp:
        input->key(event.xKeycode, event.type == Type::keyDown);
        break;
    case Type::flagsChanged:
        input->key(event.xKeycode, event.flagsDown);
        break;
    case Type::mouseMoved:
    case Type::leftMouseDragged:
    case Type::rightMouseDragged:
    case Type::otherMouseDragged:
        input->movePointer(event.location.x, event.location.y);
        break;
    case Type::leftMouseDown:
    case Type::rightMouseDown:
    case Type::otherMouseDown:
    case Type::leftMouseUp:
    case Type::rightMouseUp:
    case Type::otherMouseUp:
        input->movePointer(event.location.x, event.location.y);
        input->button(xButton(event.buttonNumber), isPress(event.type));
        break;
    case Type::scrollWheel: {
        // One click of the wheel button per 40 points; a phase event alone moves nothing.
        const bool vertical = event.wheelVertical != 0;
        const std::int32_t delta = vertical ? event.wheelVertical : event.wheelHorizontal;
        const std::uint8_t button = vertical ? (delta > 0 ? 4 : 5) : (delta > 0 ? 6 : 7);
        for (std::int32_t i = 0; i < event.wheelClicks; ++i) {
            input->button(button, true);
            input->button(button, false);
        }
        break;
    }
    }
}

} // namespace RecordingKit
