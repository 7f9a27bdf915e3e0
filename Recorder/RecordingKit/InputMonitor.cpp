#include "Recorder/RecordingKit/InputMonitor.h"

#include "PlatformKit/X11/X11WindowSystem.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/VirtualInputController.h"
#include "Recorder/RecordingKit/VirtualKeys.h"

#include <algorithm>
#include <limits>
#include <map>

namespace RecordingKit {

using RecordingCore::JournalEvent;
using RecordingCore::RecordingError;

namespace {

constexpr std::int64_t unknownKeyBase = 0x8000;
constexpr std::int64_t timestampWindow = 5'000'000'000;

std::optional<std::string> kindOf(std::uint32_t type) {
    switch (type) {
    case 1:
    case 3:
    case 25:
        return "pointer.down";
    case 2:
    case 4:
    case 26:
        return "pointer.up";
    case 5:
        return "pointer.move";
    case 6:
    case 7:
    case 27:
        return "pointer.drag";
    case 22:
        return "pointer.scroll";
    case 10:
        return "key.down";
    case 11:
        return "key.up";
    case 12:
        return "key.modifiers";
    default:
        return std::nullopt;
    }
}

std::int32_t clamp32(std::int64_t value) {
    return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

} // namespace

InputMonitorState::InputMonitorState(std::int32_t processID, bool trackOwnedInputs, Handler handler)
    : processID_(processID), trackOwnedInputs_(trackOwnedInputs), handler_(std::move(handler)) {}

std::optional<std::uint64_t> InputMonitorState::modifierFlag(std::uint16_t keyCode) {
    switch (keyCode) {
    case 54:
    case 55:
        return 0x100000;
    case 56:
    case 60:
        return 0x20000;
    case 58:
    case 61:
        return 0x80000;
    case 59:
    case 62:
        return 0x40000;
    case 63:
        return 0x800000;
    default:
        return std::nullopt;
    }
}

void InputMonitorState::receive(std::uint32_t type, const ObservedInput& event, std::optional<std::int32_t> foregroundPID) {
    const bool synthetic =
        event.sourceUserData == TutorialInputTag::value || event.sourceProcessID == std::int64_t(processID_);
    const std::uint16_t keyCode = std::uint16_t(std::clamp<std::int64_t>(event.keyCode, 0, 65535));
    const std::optional<std::string> kind = kindOf(type);
    if (!kind)
        return;
    if (synthetic && trackOwnedInputs_) {
        std::lock_guard guard(lock_);
        if (*kind == "pointer.down")
            heldButtons_.insert(event.buttonNumber);
        else if (*kind == "pointer.up")
            heldButtons_.erase(event.buttonNumber);
        else if (*kind == "key.down")
            heldKeys_.insert(keyCode);
        else if (*kind == "key.up")
            heldKeys_.erase(keyCode);
        else if (*kind == "key.modifiers")
            if (const auto flag = modifierFlag(keyCode)) {
                if (event.flags & *flag)
                    heldKeys_.insert(keyCode);
                else
                    heldKeys_.erase(keyCode);
            }
    }
    const std::int64_t now = VirtualInputController::now();
    std::int64_t when = now;
    std::optional<std::string> details;
    if (event.timestamp != 0 && event.timestamp > now - timestampWindow && event.timestamp < now + timestampWindow)
        when = event.timestamp;
    else
        details = "timestamp=host-observed";
    const bool emergency = type == 10 && keyCode == 53 && (event.flags & 0x20000) && (event.flags & 0x40000) &&
                           (event.flags & 0x80000);
    JournalEvent journal(*kind, when);
    if (kind->rfind("pointer.", 0) == 0) {
        journal.point = event.location;
        journal.button = event.buttonNumber;
    } else {
        journal.keyCode = keyCode;
    }
    journal.modifiers = event.flags;
    journal.details = details;
    journal.observedForegroundProcessID = foregroundPID;
    journal.sourceProcessID = clamp32(event.sourceProcessID);
    journal.targetProcessID = clamp32(event.targetProcessID);
    journal.rawEventType = type;
    journal.sourceUserData = event.sourceUserData;
    if (handler_)
        handler_(journal, synthetic, emergency);
}

void InputMonitorState::releaseOwnedInputs(PlatformKit::SyntheticInput* input) {
    if (!trackOwnedInputs_)
        return;
    std::set<std::int64_t> buttons;
    std::set<std::uint16_t> keys;
    {
        std::lock_guard guard(lock_);
        buttons.swap(heldButtons_);
        keys.swap(heldKeys_);
    }
    if (!input)
        return;
    for (std::int64_t button : buttons)
        input->button(button == 0 ? 1 : button == 1 ? 3 : button == 2 ? 2 : std::uint8_t(std::clamp<std::int64_t>(button + 5, 8, 255)),
                      false);
    for (std::uint16_t key : keys) {
        if (key >= unknownKeyBase && key < unknownKeyBase + 256)
            input->key(std::uint8_t(key - unknownKeyBase), false);
        else if (const auto x = VirtualKeys::xKeycode(key))
            input->key(*x, false);
    }
}

std::set<std::int64_t> InputMonitorState::heldButtons() const {
    std::lock_guard guard(lock_);
    return heldButtons_;
}

std::set<std::uint16_t> InputMonitorState::heldKeys() const {
    std::lock_guard guard(lock_);
    return heldKeys_;
}

// Turns the server's raw events into the recorder's event types, keeping what raw events do
// not carry: the buttons and modifier keys held down.
struct InputMonitor::Translator {
    std::set<std::uint32_t> buttons;
    std::set<std::uint16_t> modifierKeys;

    std::uint64_t flags() const {
        std::uint64_t result = 0;
        for (std::uint16_t key : modifierKeys)
            result |= InputMonitorState::modifierFlag(key).value_or(0);
        return VirtualKeys::eventFlags(result);
    }

    // The recorder's button number of an X button: 1 left (0), 3 right (1), 2 middle (2),
    // 8 and above the further buttons (3 on).
    static std::int64_t buttonNumber(std::uint32_t x) { return x == 1 ? 0 : x == 3 ? 1 : x == 2 ? 2 : std::int64_t(x) - 5; }

    // The event type, or none for events that have none (a wheel button's release).
    std::optional<std::uint32_t> translate(const PlatformKit::RawInputEvent& raw, ObservedInput& out) {
        using Kind = PlatformKit::RawInputEvent::Kind;
        switch (raw.kind) {
        case Kind::motion: {
            if (buttons.empty())
                return 5;
            const std::uint32_t first = *buttons.begin();
            out.buttonNumber = buttonNumber(first);
            return first == 1 ? 6 : first == 3 ? 7 : 27;
        }
        case Kind::buttonPress:
        case Kind::buttonRelease: {
            const bool press = raw.kind == Kind::buttonPress;
            if (raw.detail >= 4 && raw.detail <= 7) {
                out.buttonNumber = 0;
                return press ? std::optional<std::uint32_t>(22) : std::nullopt;
            }
            if (press)
                buttons.insert(raw.detail);
            else
                buttons.erase(raw.detail);
            out.buttonNumber = buttonNumber(raw.detail);
            if (raw.detail == 1)
                return press ? 1 : 2;
            if (raw.detail == 3)
                return press ? 3 : 4;
            return press ? 25 : 26;
        }
        case Kind::keyPress:
        case Kind::keyRelease: {
            const bool press = raw.kind == Kind::keyPress;
            const std::optional<std::uint16_t> code =
                raw.detail <= 255 ? VirtualKeys::keyCodeOfX(std::uint8_t(raw.detail)) : std::nullopt;
            out.keyCode = code ? *code : unknownKeyBase + raw.detail;
            if (code && (InputMonitorState::modifierFlag(*code) || *code == 57)) {
                if (press)
                    modifierKeys.insert(*code);
                else
                    modifierKeys.erase(*code);
                return 12;
            }
            return press ? 10 : 11;
        }
        }
        return std::nullopt;
    }
};

InputMonitor::InputMonitor(std::shared_ptr<InputMonitorState> state, std::function<void(const std::string&)> failure,
                           RecordingCore::asio::any_io_executor executor,
                           std::shared_ptr<PlatformKit::SyntheticInput> input,
                           std::shared_ptr<PlatformKit::WindowSystem> windows)
    : state_(std::move(state)), failure_(std::move(failure)), executor_(std::move(executor)), input_(std::move(input)),
      windows_(std::move(windows)), translator_(std::make_shared<Translator>()) {}

InputMonitor::~InputMonitor() { listener_.reset(); }

void InputMonitor::start() {
    try {
        listener_ = std::make_unique<PlatformKit::X11InputListener>(
            [this](const PlatformKit::RawInputEvent& raw) { deliver(raw); },
            [healthy = healthy_, failure = failure_, executor = executor_] {
                RecordingCore::asio::post(executor, [healthy, failure] {
                    *healthy = false;
                    if (failure)
                        failure("Input monitoring stopped. Recording is paused; inspect permissions before resuming.");
                });
            });
    } catch (const PlatformKit::X11Error&) {
        throw RecordingError::invalid(
            "Cannot monitor cursor/input events. Grant Input Monitoring and Accessibility, then restart.");
    }
    *healthy_ = true;
}

void InputMonitor::deliver(const PlatformKit::RawInputEvent& raw) {
    // The event's host time: the server stamps events with its monotonic clock in
    // milliseconds, 32 bits wide; put back the high bits of the host clock.
    const std::int64_t nowMilliseconds = VirtualInputController::now() / 1'000'000;
    std::int64_t milliseconds = (nowMilliseconds & ~std::int64_t(0xFFFFFFFF)) | std::int64_t(raw.time);
    if (milliseconds > nowMilliseconds + 0x7FFFFFFF)
        milliseconds -= std::int64_t(1) << 32;
    RecordingCore::asio::post(executor_, [state = state_, translator = translator_, windows = windows_, raw,
                                          timestamp = raw.time ? milliseconds * 1'000'000 : 0] {
        ObservedInput observed;
        observed.location = {raw.x, raw.y};
        observed.timestamp = timestamp;
        observed.sourceUserData = raw.fromXTest ? TutorialInputTag::value : 0;
        const std::optional<std::uint32_t> type = translator->translate(raw, observed);
        observed.flags = translator->flags();
        if (!type)
            return;
        std::optional<std::int32_t> front;
        if (windows)
            if (const auto active = windows->activeWindow())
                for (const auto& window : windows->windows())
                    if (window.number == *active)
                        front = window.processID;
        state->receive(*type, observed, front);
    });
}

void InputMonitor::stop() {
    *healthy_ = false;
    listener_.reset();
    state_->releaseOwnedInputs(input_.get());
}

bool InputMonitor::isHealthy() const { return *healthy_ && listener_ && listener_->listening(); }

} // namespace RecordingKit
