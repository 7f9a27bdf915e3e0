#pragma once
// What the person does with the pointer and the keyboard while a clip films a window or a
// screen, turned at the end of the clip into a short list of input events: clicks, drags,
// scroll runs, shortcuts and typing runs, each with its time from the clip's time zero
// and, where it has one, its place in the movie's pixels. The log only listens (XInput2 raw
// events, the pointer read as each arrives). Typed characters are never kept: typing is a
// span of time, and a key press is named only when it acts as a command.
#include "PlatformKit/X11/InputEvents.h"
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace RecordingKit {

class KeyboardLayout;

class ClipInputLog {
public:
    struct Raw {
        enum class Kind { down, shortcut, dragged, up, scroll, typing };
        Kind kind = Kind::down;
        // down: "left", "right" or "other", and the click count.
        std::string button;
        std::int64_t clicks = 0;
        // shortcut: its text.
        std::string text;
        // Wall-clock seconds when it was observed.
        double time = 0;
        // Global display points.
        RecordingCore::CursorPoint point;
        // The log's origin at that moment.
        RecordingCore::CursorPoint origin;

        bool operator==(const Raw&) const = default;
    };

    struct Event {
        enum class Kind { click, drag, scroll, shortcut, typing };
        Kind kind = Kind::click;
        double seconds = 0;
        std::optional<double> endSeconds;
        std::optional<double> x;
        std::optional<double> y;
        std::optional<double> toX;
        std::optional<double> toY;
        std::optional<std::string> button;
        std::optional<std::int64_t> clicks;
        std::optional<std::string> keys;

        bool operator==(const Event&) const = default;
    };

    // Modifier keys as the recorder's key codes name them.
    enum Modifier : std::uint32_t { control = 1, option = 2, shift = 4, command = 8 };

    // An idle log for a filmed area: its top-left corner in global points, movie pixels per
    // point and the movie's size in pixels.
    ClipInputLog(RecordingCore::CursorPoint origin, double pixelsPerPoint, double width, double height);
    // Stops listening.
    ~ClipInputLog();
    ClipInputLog(const ClipInputLog&) = delete;
    ClipInputLog& operator=(const ClipInputLog&) = delete;

    // Sets the time zero (wall-clock seconds) and, the first time, starts listening to the
    // display's input; without a display nothing is observed and nothing is reported.
    void start(double at);
    void setOrigin(RecordingCore::CursorPoint origin);
    RecordingCore::CursorPoint origin() const;
    // Stops listening and gives the events; again the same events on a second call.
    std::vector<Event> finish();
    // Stops listening and forgets what was observed.
    void discard();

    // The observation of one raw input event (what the listener hands over).
    void observe(const PlatformKit::RawInputEvent& event, double time);

    // The events of a list of observations.
    static std::vector<Event> events(const std::vector<Raw>& raw, double start, double pixelsPerPoint, double width,
                                     double height);
    // The text of a key press (a recorder key code) with the modifiers held; none when the
    // press is typing. `characters` gives what the key types without modifiers.
    static std::optional<std::string> shortcut(std::uint16_t keyCode, std::uint32_t modifiers,
                                               const std::function<std::optional<std::string>(std::uint16_t)>& characters);

    static double wallClockNow();

private:
    void stopListening();
    void append(Raw raw, double time);

    mutable std::mutex lock_;
    RecordingCore::CursorPoint origin_;
    double pixelsPerPoint_;
    double width_;
    double height_;
    std::optional<double> start_;
    std::vector<Raw> raw_;

    // Only the listener's thread touches these.
    std::uint32_t modifiers_ = 0;
    std::set<std::uint32_t> heldKeys_;
    std::set<std::uint32_t> heldButtons_;
    struct LastPress {
        std::uint32_t button = 0;
        double time = 0;
        RecordingCore::CursorPoint point;
        std::int64_t clicks = 0;
    };
    std::optional<LastPress> lastPress_;
    std::shared_ptr<const KeyboardLayout> layout_;

    std::unique_ptr<PlatformKit::X11InputListener> listener_;
};

std::string_view toString(ClipInputLog::Event::Kind);
std::optional<ClipInputLog::Event::Kind> parseClipInputEventKind(std::string_view);

} // namespace RecordingKit
