#pragma once
// What the compiler knows about one recorded take beyond its movie: the picture's size
// and density, every recorded action with its times, target, changes, caret and keys, the
// pointer track, the window layout over time and the notices seen on screen. Times are
// seconds on the take's event clock; places are the take's picture pixels.
#include "DodedaZid/Compiler/FrameRect.h"
#include "DodedaZid/JSON/JSONValue.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace DodedaZid {

// When an action's clicked control was on screen.
struct TargetPresence {
    std::optional<double> appears;
    std::optional<double> gone;
    bool operator==(const TargetPresence&) const = default;
};

namespace TargetPresenceFile {
// The action tools that click a control.
inline const std::set<std::string, std::less<>> clickTools = {"click", "double_click", "right_click"};
} // namespace TargetPresenceFile

struct TakeFraming {
    // How long a pointer menu stays visible after its last press, and the longest it
    // counts as shown before that fade.
    static constexpr double menuFadeSeconds = 0.35;
    static constexpr double menuLongestSeconds = 2.9;

    struct Point {
        double seconds = 0;
        double x = 0;
        double y = 0;
        bool operator==(const Point&) const = default;
    };

    // The centre of the caret rectangle and its height.
    struct Caret {
        double seconds = 0;
        double x = 0;
        double y = 0;
        double height = 0;
        bool operator==(const Caret&) const = default;
    };

    struct Opened {
        FrameRect rect;
        std::string kind;
        bool operator==(const Opened&) const = default;
    };

    struct MenuRange {
        double lower = 0;
        double upper = 0;
        bool operator==(const MenuRange&) const = default;
    };

    struct Action {
        std::string eventId;
        std::optional<std::string> settleEventId;
        std::string tool;
        std::string description;
        double segmentStart = 0;
        double segmentEnd = 0;
        std::optional<double> inputStart;
        std::optional<double> inputEnd;
        std::optional<double> settled;
        std::optional<FrameRect> target;
        std::optional<std::string> targetRole;
        std::optional<std::string> targetLabel;
        std::optional<FrameRect> changed;
        std::vector<FrameRect> changedParts;
        std::vector<Opened> opened;
        std::optional<double> textPoints;
        std::vector<Caret> caret;
        bool caretEstimated = false;
        std::optional<std::string> keys;
        std::int64_t keyCount = 1;
        std::vector<double> keyDowns;
        std::optional<TargetPresence> presence;
        std::string purpose;
        std::optional<std::int64_t> sceneStep;
        std::optional<std::string> stepId;
        std::vector<double> pointerDowns;
        bool settleTimedOut = false;
        std::optional<MenuRange> menuShown;

        // From the input start (else the segment start) to the settle time (else the
        // input end, else the segment end), never ending before it starts.
        std::pair<double, double> span() const;

        bool operator==(const Action&) const = default;
    };

    struct WindowState {
        struct Window {
            std::optional<std::string> application;
            FrameRect rect;
            bool operator==(const Window&) const = default;
        };
        // The moment from which this layout holds.
        double seconds = 0;
        std::optional<std::string> frontApplication;
        std::vector<Window> windows;
        bool operator==(const WindowState&) const = default;
    };

    // A message or banner that appeared on screen and went.
    struct Notice {
        static constexpr double pageSeconds = 0.6;
        static constexpr double startSeconds = 0.5;

        std::string text;
        FrameRect rect;
        double appears = 0;
        std::optional<double> gone;
        bool withPage = false;
        bool goneWithPage = false;

        // On screen at t, with a microsecond of tolerance at both ends.
        bool shows(double t) const;

        bool operator==(const Notice&) const = default;
    };

    std::int64_t width = 0;
    std::int64_t height = 0;
    std::optional<double> pixelsPerPoint;
    std::vector<Notice> notices;
    double pageZoom = 1;
    std::optional<double> cursorSize;
    std::optional<std::string> cursorTrack;
    bool windowCorners = true;
    std::optional<bool> windowTopCorners;
    std::optional<bool> windowBottomCorners;
    std::vector<Action> actions;
    // The pointer track in ascending time.
    std::vector<Point> cursor;
    // The window layouts in ascending time.
    std::vector<WindowState> windows;
    std::optional<std::string> recorderTake;
    std::optional<std::string> window;
    std::optional<std::string> continuesTake;
    bool page = false;

    TakeFraming() = default;
    TakeFraming(std::int64_t width, std::int64_t height, std::optional<double> pixelsPerPoint,
                std::optional<double> cursorSize, std::optional<std::string> cursorTrack, std::vector<Action> actions,
                std::vector<Point> cursor)
        : width(width), height(height), pixelsPerPoint(pixelsPerPoint), cursorSize(cursorSize),
          cursorTrack(std::move(cursorTrack)), actions(std::move(actions)), cursor(std::move(cursor)) {}

    // The first action whose event id or settle event id is the given id.
    const Action* action(std::string_view eventId) const;
    // The last pointer sample at or before t, or the first when t precedes them all.
    std::optional<Point> cursorAt(double t) const;
    // The last sample before a, then every sample from a to b.
    std::vector<Point> cursorPath(double a, double b) const;
    // The window under the pointer in the layout in force at t, else the front
    // application's first window, else none.
    std::optional<WindowState::Window> windowAt(double t) const;

    // Seconds of a recorder time in nanoseconds: a whole number within ±(2^53 − 1) divided
    // by 1,000,000,000; none for anything else.
    static std::optional<double> seconds(const JSONValue* nanoseconds);

    // When a pointer menu of an action was on screen, from its input moments ("cursor.menu"
    // and "accessibility.menu-press" entries with "timeNanoseconds").
    static std::optional<MenuRange> menuShown(const std::vector<JSONValue>& moments, std::optional<double> inputEnd);

    bool operator==(const TakeFraming&) const = default;
};

class ProjectFiles;
struct SourceMedia;
struct Take;

namespace Sidecars {

// The take's framing facts from the side files in its folder: the activity document (required,
// with its "entries" list), the pointer track, the manifest, the window layout, the notices
// and the target-presence file. None when the source size or the activity document cannot be
// read; every other file may be missing or malformed and leaves its fields at their defaults.
// Never throws.
std::optional<TakeFraming> readTakeFraming(const ProjectFiles& files, const Take& take, const SourceMedia& source);
// The same, served from a process-wide cache while the six files, the take's folder and the
// source size stay the same; the cache is emptied when it reaches 256 takes.
std::optional<TakeFraming> loadTakeFraming(const ProjectFiles& files, const Take& take, const SourceMedia& source);

} // namespace Sidecars

} // namespace DodedaZid
