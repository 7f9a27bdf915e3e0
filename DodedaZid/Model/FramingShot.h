#pragma once
// One step of the camera in a scene's framing: from a moment keyed to a take event, the
// camera shows a view of the recording, getting there by a cut, a glide or a fade,
// optionally panning after the pointer or the caret, and enlarging the recording no
// further than its sharpness allows.
#include "DodedaZid/Compiler/FrameRect.h"
#include "DodedaZid/JSON/JSONValue.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace DodedaZid {

enum class FramingMove { cut, glide, fade };
std::string_view toString(FramingMove move);
// Exactly "cut", "glide" or "fade"; any other word gives none.
std::optional<FramingMove> parseFramingMove(std::string_view word);

// What a view pans after: the pointer, the text caret while text is typed, or the work
// (the caret while typing, the pointer the rest of the time).
enum class FramingFollow { cursor, caret, work };
inline constexpr std::array<FramingFollow, 3> allFramingFollows = {FramingFollow::cursor, FramingFollow::caret,
                                                                    FramingFollow::work};
std::string_view toString(FramingFollow follow);
std::optional<FramingFollow> parseFramingFollow(std::string_view word);

// How far a view may enlarge its recording, as the largest number of video pixels per
// recording pixel.
enum class FramingSharpness { sharp, good, enlarged, close };
inline constexpr std::array<FramingSharpness, 4> allFramingSharpnesses = {
    FramingSharpness::sharp, FramingSharpness::good, FramingSharpness::enlarged, FramingSharpness::close};
std::string_view toString(FramingSharpness sharpness);
std::optional<FramingSharpness> parseFramingSharpness(std::string_view word);
// 1, 1.5, 2 or 3 video pixels per recording pixel.
double limit(FramingSharpness sharpness);
// The sharpness that showing the view across the video's width needs; only the view's
// width counts, and a width of 1 or less counts as 1.
FramingSharpness neededSharpness(const FrameRect& view, double videoWidth);

// The moment a shot starts: seconds of the video from the moment a take event is shown.
struct FramingAt {
    std::string event;
    double offset = 0;  // negative is before the event; at most 600 either way
    std::optional<std::string> take;

    FramingAt() = default;
    FramingAt(std::string event, double offset = 0, std::optional<std::string> take = std::nullopt)
        : event(std::move(event)), offset(offset), take(std::move(take)) {}

    static FramingAt fromJSON(const JSONValue& json, const std::string& path);
    // "event"; "offset" when it is not zero; "take" when set.
    JSONValue json() const;

    bool operator==(const FramingAt&) const = default;
};

// What a shot shows: a rectangle of the recording, the work of an action, the whole
// recording on its canvas, or the recorded window.
struct FramingView {
    enum class Kind { rect, focus, canvas, window };

    Kind kind = Kind::canvas;
    FrameRect rect;     // in the recording's pixels, for Kind::rect
    std::string focus;  // an action's event id, for Kind::focus

    static FramingView ofRect(FrameRect rect);
    static FramingView ofFocus(std::string eventID);
    static FramingView canvas();
    static FramingView window();

    static FramingView fromJSON(const JSONValue& json, const std::string& path);
    // "canvas", "window", {"focus": id} or {"rect": [x, y, width, height]} as stored.
    JSONValue json() const;

    // Same case with equal payloads.
    bool operator==(const FramingView& other) const;
};

struct FramingShot {
    FramingAt at;
    FramingView view;
    FramingMove move = FramingMove::cut;
    // True when the document wrote "move": "cut" itself; it only decides whether the cut
    // is written back.
    bool cutAsked = false;
    std::optional<double> duration;  // seconds the move takes
    std::optional<FramingFollow> follow;
    FramingSharpness sharpness = FramingSharpness::sharp;

    // A shot that does not ask for its cut. follow is the given one, else cursor when
    // followCursor, else none; sharpness the given one, else good when good, else sharp.
    static FramingShot make(FramingAt at, FramingView view, FramingMove move = FramingMove::cut,
                            std::optional<double> duration = std::nullopt, bool followCursor = false,
                            bool good = false, std::optional<FramingSharpness> sharpness = std::nullopt,
                            std::optional<FramingFollow> follow = std::nullopt);

    // Whether the view follows the pointer. Setting true follows the pointer; setting
    // false follows nothing (also when the shot followed the caret or the work).
    bool followCursor() const { return follow == FramingFollow::cursor; }
    void setFollowCursor(bool on) { follow = on ? std::optional(FramingFollow::cursor) : std::nullopt; }
    // Whether the sharpness is good. Setting true makes it good, setting false sharp.
    bool good() const { return sharpness == FramingSharpness::good; }
    void setGood(bool on) { sharpness = on ? FramingSharpness::good : FramingSharpness::sharp; }

    static FramingShot fromJSON(const JSONValue& json, const std::string& path);
    // "at", "view", then "move", "duration", "follow" and "sharpness" when they say
    // something: a cut only when asked for, a sharpness other than sharp.
    JSONValue json() const;

    bool operator==(const FramingShot&) const = default;
};

} // namespace DodedaZid
