// Single mouse and key events through the input dispatch sequence, keeping the record of
// held input exact, and the release of everything the engine still holds.
#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"
#include "Recorder/RecordingCore/RecordingError.h"

namespace RecordingCore {

namespace {

std::string journalKindOfMouse(const std::string& type) {
    if (type == "mousePressed")
        return "pointer.down";
    if (type == "mouseReleased")
        return "pointer.up";
    return "pointer.move";
}

std::string buttonName(std::optional<std::int64_t> button) {
    if (!button)
        return "none";
    switch (*button) {
    case 0:
        return "left";
    case 1:
        return "right";
    case 2:
        return "middle";
    default:
        return "none";
    }
}

std::int64_t buttonBit(std::optional<std::int64_t> button) {
    if (!button || *button < 0 || *button > 63)
        return 0;
    return static_cast<std::int64_t>(std::uint64_t{1} << *button);
}

} // namespace

Task<void> CDPInputEngine::mouse(std::string type, CursorPoint point, std::optional<std::int64_t> button,
                                 std::int64_t count, bool cleanup) {
    if (!mapping_)
        throw RecordingError::invalid("CDP has no viewport binding.");
    const CursorPoint css = mapping_->cssPoint(point);
    JSONObject params;
    params.set("type", JSONValue(type));
    params.set("x", JSONValue(css.x));
    params.set("y", JSONValue(css.y));
    params.set("button", JSONValue(buttonName(button)));
    std::int64_t buttons = 0;
    if (type == "mousePressed")
        buttons = buttonBit(button);
    else if (type != "mouseReleased")
        buttons = buttonBit(mouseButton_);
    params.set("buttons", JSONValue(buttons));
    params.set("modifiers", JSONValue(modifierMask_));
    params.set("clickCount", JSONValue(count));
    params.set("pointerType", JSONValue("mouse"));
    const auto onHandoff = [&] {
        position_ = point;
        if (type == "mousePressed")
            mouseButton_ = button;
    };
    const auto onAcknowledged = [&] {
        if (type == "mouseReleased" && !(staged_ && !dropping_))
            mouseButton_.reset();
    };
    auto sending = dispatchInput("Input.dispatchMouseEvent", std::move(params), journalKindOfMouse(type), button,
                                 cleanup, onHandoff, {}, onAcknowledged);
    co_await std::move(sending);
}

Task<void> CDPInputEngine::keyEvent(CDPKey key, bool down, std::vector<std::string> commands,
                                    std::optional<std::int64_t> overrideMask, bool cleanup) {
    std::int64_t mask = modifierMask_;
    if (overrideMask)
        mask = *overrideMask;
    else if (down)
        mask |= key.modifier;
    // Alt, Control or Meta make a chord: the key types nothing. Shift alone keeps its text.
    const bool withText = down && key.text && (mask & 7) == 0;
    JSONObject params;
    params.set("type", JSONValue(down ? (withText ? "keyDown" : "rawKeyDown") : "keyUp"));
    params.set("key", JSONValue(key.key));
    params.set("code", JSONValue(key.code));
    params.set("windowsVirtualKeyCode", JSONValue(key.virtualCode));
    params.set("modifiers", JSONValue(mask));
    if (withText) {
        params.set("text", JSONValue(*key.text));
        params.set("unmodifiedText", JSONValue(*key.text));
    }
    if (down && !commands.empty())
        params.set("commands", DodedaZid::makeJSON(commands));
    const auto onHandoff = [&] {
        if (down) {
            keys_.push_back(key);
            modifierMask_ = mask;
        }
    };
    const auto onAcknowledged = [&] {
        if (down)
            return;
        for (auto held = keys_.rbegin(); held != keys_.rend(); ++held)
            if (*held == key) {
                keys_.erase(std::next(held).base());
                modifierMask_ = mask;
                break;
            }
    };
    auto sending = dispatchInput("Input.dispatchKeyEvent", std::move(params), down ? "key.down" : "key.up",
                                 std::nullopt, cleanup, onHandoff, {}, onAcknowledged);
    co_await std::move(sending);
}

Task<std::optional<std::string>> CDPInputEngine::releaseOwnedInputs() {
    if (hasStagedButton() || (!mouseButton_ && keys_.empty()))
        co_return cleanupFailure_;
    std::optional<std::string> problem;
    try {
        auto ready = requireReady(true);
        co_await std::move(ready);
        if (mouseButton_) {
            auto releasing = mouse("mouseReleased", position_, mouseButton_, 1, true);
            co_await std::move(releasing);
            mouseButton_.reset();
        }
        while (!keys_.empty()) {
            const CDPKey key = keys_.back();
            const std::size_t before = keys_.size();
            auto releasing = keyEvent(key, false, {}, modifierMask_ & ~static_cast<std::int64_t>(key.modifier), true);
            co_await std::move(releasing);
            // An acknowledged key-up always takes its key off the list.
            if (keys_.size() >= before)
                keys_.pop_back();
        }
    } catch (const std::exception& error) {
        problem = error.what();
    }
    if (problem) {
        cleanupFailure_ = "CDP input cleanup remains unconfirmed; reset the original page manually. " + *problem;
        co_return cleanupFailure_;
    }
    cleanupFailure_.reset();
    co_return std::nullopt;
}

} // namespace RecordingCore
