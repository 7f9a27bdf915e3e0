#include "Recorder/RecordingKit/ClipInputLog.h"

#include "PlatformKit/X11/SyntheticInput.h"
#include "Recorder/RecordingKit/KeyboardLayout.h"
#include "Recorder/RecordingKit/VirtualKeys.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>

namespace RecordingKit {

using RecordingCore::CursorPoint;

namespace {

// Named keys, by the recorder's key codes.
const std::map<std::uint16_t, std::string>& keyNames() {
    static const std::map<std::uint16_t, std::string> names = {
        {36, "\u21A9"}, {76, "\u2324"}, {48, "\u21E5"}, {53, "\u238B"}, {51, "\u232B"}, {117, "\u2326"},
        {49, "Space"},  {123, "\u2190"}, {124, "\u2192"}, {125, "\u2193"}, {126, "\u2191"}, {115, "\u2196"},
        {119, "\u2198"}, {116, "\u21DE"}, {121, "\u21DF"}, {122, "F1"}, {120, "F2"}, {99, "F3"}, {118, "F4"},
        {96, "F5"},     {97, "F6"},     {98, "F7"},     {100, "F8"},    {101, "F9"},    {109, "F10"},
        {103, "F11"},   {111, "F12"}};
    return names;
}

const std::set<std::uint16_t> typingKeys = {49, 51, 117};

// The modifier a key code holds, if it is one: Control, Option (Alt), Shift, Command (Super).
std::uint32_t modifierOf(std::uint16_t keyCode) {
    switch (keyCode) {
    case 59:
    case 62:
        return ClipInputLog::control;
    case 58:
    case 61:
        return ClipInputLog::option;
    case 56:
    case 60:
        return ClipInputLog::shift;
    case 55:
    case 54:
        return ClipInputLog::command;
    default:
        return 0;
    }
}

double rounded(double value) {
    return std::round(value);
}

double millisecond(double seconds) {
    return std::round(1000 * seconds) / 1000;
}

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Two presses of one button this close in time and place make a double click.
constexpr double multiClickSeconds = 0.5;
constexpr double multiClickPoints = 4;

} // namespace

std::string_view toString(ClipInputLog::Event::Kind kind) {
    switch (kind) {
    case ClipInputLog::Event::Kind::click:
        return "click";
    case ClipInputLog::Event::Kind::drag:
        return "drag";
    case ClipInputLog::Event::Kind::scroll:
        return "scroll";
    case ClipInputLog::Event::Kind::shortcut:
        return "shortcut";
    case ClipInputLog::Event::Kind::typing:
        return "typing";
    }
    return "";
}

std::optional<ClipInputLog::Event::Kind> parseClipInputEventKind(std::string_view word) {
    for (auto kind : {ClipInputLog::Event::Kind::click, ClipInputLog::Event::Kind::drag,
                      ClipInputLog::Event::Kind::scroll, ClipInputLog::Event::Kind::shortcut,
                      ClipInputLog::Event::Kind::typing})
        if (toString(kind) == word)
            return kind;
    return std::nullopt;
}

double ClipInputLog::wallClockNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

ClipInputLog::ClipInputLog(CursorPoint origin, double pixelsPerPoint, double width, double height)
    : origin_(origin), pixelsPerPoint_(pixelsPerPoint), width_(width), height_(height) {}

ClipInputLog::~ClipInputLog() {
    stopListening();
}

void ClipInputLog::start(double at) {
    {
        const std::lock_guard guard(lock_);
        start_ = at;
    }
    if (listener_)
        return;
    try {
        PlatformKit::X11SyntheticInput input;
        if (auto layout = KeyboardLayout::current(input))
            layout_ = std::make_shared<const KeyboardLayout>(std::move(*layout));
        listener_ = std::make_unique<PlatformKit::X11InputListener>(
            [this](const PlatformKit::RawInputEvent& event) { observe(event, wallClockNow()); }, [] {});
    } catch (const std::exception&) {
        // No display to listen to: the log stays empty.
    }
}

void ClipInputLog::setOrigin(CursorPoint origin) {
    const std::lock_guard guard(lock_);
    origin_ = origin;
}

CursorPoint ClipInputLog::origin() const {
    const std::lock_guard guard(lock_);
    return origin_;
}

void ClipInputLog::stopListening() {
    listener_.reset();
}

std::vector<ClipInputLog::Event> ClipInputLog::finish() {
    stopListening();
    std::vector<Raw> raw;
    std::optional<double> start;
    {
        const std::lock_guard guard(lock_);
        raw = raw_;
        start = start_;
    }
    if (!start)
        return {};
    return events(raw, *start, pixelsPerPoint_, width_, height_);
}

void ClipInputLog::discard() {
    stopListening();
    const std::lock_guard guard(lock_);
    raw_.clear();
}

void ClipInputLog::append(Raw raw, double time) {
    const std::lock_guard guard(lock_);
    raw.time = time;
    raw.origin = origin_;
    raw_.push_back(std::move(raw));
}

void ClipInputLog::observe(const PlatformKit::RawInputEvent& event, double time) {
    using Kind = PlatformKit::RawInputEvent::Kind;
    Raw raw;
    raw.point = {event.x, event.y};
    switch (event.kind) {
    case Kind::buttonPress: {
        // Buttons 4 to 7 are the wheels.
        if (event.detail >= 4 && event.detail <= 7) {
            raw.kind = Raw::Kind::scroll;
            append(std::move(raw), time);
            return;
        }
        heldButtons_.insert(event.detail);
        std::int64_t clicks = 1;
        if (lastPress_ && lastPress_->button == event.detail && time - lastPress_->time <= multiClickSeconds &&
            std::hypot(event.x - lastPress_->point.x, event.y - lastPress_->point.y) <= multiClickPoints)
            clicks = lastPress_->clicks + 1;
        lastPress_ = LastPress{event.detail, time, raw.point, clicks};
        raw.kind = Raw::Kind::down;
        raw.button = event.detail == 1 ? "left" : event.detail == 3 ? "right" : "other";
        raw.clicks = clicks;
        append(std::move(raw), time);
        return;
    }
    case Kind::buttonRelease:
        if (event.detail >= 4 && event.detail <= 7)
            return;
        heldButtons_.erase(event.detail);
        raw.kind = Raw::Kind::up;
        append(std::move(raw), time);
        return;
    case Kind::motion:
        if (heldButtons_.empty())
            return;
        raw.kind = Raw::Kind::dragged;
        append(std::move(raw), time);
        return;
    case Kind::keyPress: {
        const auto keyCode = event.detail <= 255 ? VirtualKeys::keyCodeOfX(static_cast<std::uint8_t>(event.detail))
                                                 : std::nullopt;
        // A key pressed again before its release repeats.
        if (!heldKeys_.insert(event.detail).second)
            return;
        if (keyCode && modifierOf(*keyCode)) {
            modifiers_ |= modifierOf(*keyCode);
            return;
        }
        const std::uint16_t code = keyCode.value_or(static_cast<std::uint16_t>(event.detail));
        const std::shared_ptr<const KeyboardLayout> layout = layout_;
        const auto text = shortcut(code, modifiers_, [&](std::uint16_t key) -> std::optional<std::string> {
            if (!layout || !keyCode)
                return std::nullopt;
            return layout->character(key, false, false);
        });
        raw.kind = text ? Raw::Kind::shortcut : Raw::Kind::typing;
        raw.text = text.value_or("");
        append(std::move(raw), time);
        return;
    }
    case Kind::keyRelease: {
        heldKeys_.erase(event.detail);
        const auto keyCode = event.detail <= 255 ? VirtualKeys::keyCodeOfX(static_cast<std::uint8_t>(event.detail))
                                                 : std::nullopt;
        if (keyCode)
            modifiers_ &= ~modifierOf(*keyCode);
        return;
    }
    }
}

std::optional<std::string> ClipInputLog::shortcut(
    std::uint16_t keyCode, std::uint32_t modifiers,
    const std::function<std::optional<std::string>(std::uint16_t)>& characters) {
    const auto named = keyNames().find(keyCode);
    const bool commanding = modifiers & (control | command);
    if (!commanding && (named == keyNames().end() || typingKeys.count(keyCode)))
        return std::nullopt;
    std::string text;
    if (modifiers & control)
        text += "\u2303";
    if (modifiers & option)
        text += "\u2325";
    if (modifiers & shift)
        text += "\u21E7";
    if (modifiers & command)
        text += "\u2318";
    if (named != keyNames().end())
        return text + named->second;
    const std::optional<std::string> typed = characters ? characters(keyCode) : std::nullopt;
    if (typed && !typed->empty())
        return text + upper(*typed);
    return text + "key " + std::to_string(keyCode);
}

std::vector<ClipInputLog::Event> ClipInputLog::events(const std::vector<Raw>& raw, double start, double pixelsPerPoint,
                                                      double width, double height) {
    std::vector<Event> events;
    auto t = [&](const Raw& r) { return millisecond(r.time - start); };
    auto local = [&](const Raw& r) {
        return CursorPoint{(r.point.x - r.origin.x) * pixelsPerPoint, (r.point.y - r.origin.y) * pixelsPerPoint};
    };
    auto inside = [&](const CursorPoint& p) { return p.x >= 0 && p.x <= width && p.y >= 0 && p.y <= height; };
    std::optional<Raw> press;
    bool moved = false;
    for (const Raw& r : raw) {
        if (r.time < start)
            continue;
        switch (r.kind) {
        case Raw::Kind::down:
            press = r;
            moved = false;
            break;
        case Raw::Kind::dragged:
            if (press && std::hypot(r.point.x - press->point.x, r.point.y - press->point.y) > 4.0)
                moved = true;
            break;
        case Raw::Kind::up: {
            if (!press)
                break;
            const Raw down = *press;
            press.reset();
            const CursorPoint from = local(down);
            if (!inside(from))
                break;
            Event event;
            event.seconds = t(down);
            event.x = rounded(from.x);
            event.y = rounded(from.y);
            event.button = down.button;
            if (moved) {
                event.kind = Event::Kind::drag;
                event.endSeconds = t(r);
                const CursorPoint to = local(r);
                if (inside(to)) {
                    event.toX = rounded(to.x);
                    event.toY = rounded(to.y);
                }
            } else {
                event.kind = Event::Kind::click;
                event.clicks = down.clicks < 2 ? 1 : down.clicks;
            }
            events.push_back(event);
            break;
        }
        case Raw::Kind::scroll: {
            const CursorPoint at = local(r);
            if (!inside(at))
                break;
            if (!events.empty() && events.back().kind == Event::Kind::scroll && t(r) - *events.back().endSeconds < 0.6) {
                events.back().endSeconds = t(r);
                break;
            }
            Event event;
            event.kind = Event::Kind::scroll;
            event.seconds = t(r);
            event.endSeconds = t(r);
            event.x = rounded(at.x);
            event.y = rounded(at.y);
            events.push_back(event);
            break;
        }
        case Raw::Kind::shortcut: {
            Event event;
            event.kind = Event::Kind::shortcut;
            event.seconds = t(r);
            event.keys = r.text;
            events.push_back(event);
            break;
        }
        case Raw::Kind::typing: {
            // The latest typing run, when nothing else came after it.
            if (!events.empty() && events.back().kind == Event::Kind::typing &&
                t(r) - *events.back().endSeconds < 1.5) {
                events.back().endSeconds = t(r);
                break;
            }
            Event event;
            event.kind = Event::Kind::typing;
            event.seconds = t(r);
            event.endSeconds = t(r);
            events.push_back(event);
            break;
        }
        }
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.seconds < b.seconds; });
    return events;
}

} // namespace RecordingKit
