#pragma once
// A mark drawn over a framed, recorded scene: a callout, a free arrow, a box, a highlight,
// a label, a numbered step badge or a drag. It is pinned to something in the recording,
// comes in at a moment of the scene and goes out at a later one ("annotations" in
// scene.json). Positions and sizes are in the recording's pixels, from its top left.
#include "DodedaZid/Compiler/FrameRect.h"
#include "DodedaZid/JSON/JSONValue.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace DodedaZid {

struct AnnotationPoint {
    double x = 0;
    double y = 0;
    bool operator==(const AnnotationPoint&) const = default;
};

// What an annotation points at: the control a recorded action worked on, a part of the
// recording that an action changed (counted from 0, thin edges not counted; absent: the
// largest), or a rectangle. Each may name the take it refers to.
class AnnotationTarget {
public:
    struct Action {
        std::string event;
        std::optional<std::string> take;
        bool operator==(const Action&) const = default;
    };
    struct Changed {
        std::string event;
        std::optional<std::int64_t> part;
        std::optional<std::string> take;
        bool operator==(const Changed&) const = default;
    };
    struct Rect {
        FrameRect rect;
        std::optional<std::string> take;
        bool operator==(const Rect&) const = default;
    };

    AnnotationTarget(Action action) : value_(std::move(action)) {}
    AnnotationTarget(Changed changed) : value_(std::move(changed)) {}
    AnnotationTarget(Rect rect) : value_(std::move(rect)) {}

    static AnnotationTarget fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    const std::optional<std::string>& take() const;

    const Action* asAction() const { return std::get_if<Action>(&value_); }
    const Changed* asChanged() const { return std::get_if<Changed>(&value_); }
    const Rect* asRect() const { return std::get_if<Rect>(&value_); }

    bool operator==(const AnnotationTarget&) const = default;

private:
    std::variant<Action, Changed, Rect> value_;
};

// When an annotation comes in or goes out: a spoken word of a narration line (absent word:
// the line's start; end: the end of the word or line), the moment a take event is shown,
// the moment a recorded action lands, or seconds on the scene's clock. Offsets are seconds
// of video, negative before the moment.
class AnnotationMoment {
public:
    struct Narration {
        std::string narration;
        std::optional<std::string> word;
        std::optional<std::int64_t> occurrence;
        bool end = false;
        double offset = 0;
        bool operator==(const Narration&) const = default;
    };
    struct Event {
        std::string event;
        std::optional<std::string> take;
        double offset = 0;
        bool operator==(const Event&) const = default;
    };
    struct Lands {
        std::string lands;
        std::optional<std::string> take;
        double offset = 0;
        bool operator==(const Lands&) const = default;
    };
    struct Seconds {
        double seconds = 0;
        bool operator==(const Seconds&) const = default;
    };

    AnnotationMoment(Narration narration) : value_(std::move(narration)) {}
    AnnotationMoment(Event event) : value_(std::move(event)) {}
    AnnotationMoment(Lands lands) : value_(std::move(lands)) {}
    AnnotationMoment(Seconds seconds) : value_(seconds) {}

    static AnnotationMoment fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    const Narration* asNarration() const { return std::get_if<Narration>(&value_); }
    const Event* asEvent() const { return std::get_if<Event>(&value_); }
    const Lands* asLands() const { return std::get_if<Lands>(&value_); }
    const Seconds* asSeconds() const { return std::get_if<Seconds>(&value_); }

    bool operator==(const AnnotationMoment&) const = default;

private:
    std::variant<Narration, Event, Lands, Seconds> value_;
};

struct SceneAnnotation {
    enum class Kind { callout, arrow, box, highlight, label, badge, drag };
    static constexpr std::array<Kind, 7> allCases = {Kind::callout, Kind::arrow, Kind::box, Kind::highlight,
                                                     Kind::label,   Kind::badge, Kind::drag};
    // The sides of its target that an annotation's box may stand on.
    static constexpr std::array<std::string_view, 4> sides = {"left", "right", "above", "below"};
    // The least width and height of a rectangle that moved() gives, in recording pixels.
    static constexpr double smallestTargetSide = 8;

    std::string id;
    Kind type = Kind::callout;
    // The words of a callout, label or drag, or a badge's step number; kept as read.
    std::optional<std::string> text;
    AnnotationTarget target;
    // The start of a free arrow.
    std::optional<AnnotationPoint> from;
    // For a drag: what is dragged; given by its middle, a rectangle of size 0 at that point.
    std::optional<FrameRect> dragFrom;
    // The centre of the box of a callout, label, badge or drag.
    std::optional<AnnotationPoint> label;
    std::optional<std::string> side;
    AnnotationMoment at;
    // Absent: the framing compiler chooses.
    std::optional<AnnotationMoment> until;
    // "#rrggbb".
    std::optional<std::string> color;
    // CSS pixels of the brand's style, 10 to 48.
    std::optional<double> fontSize;
    // Box or highlight only: the rest of the picture is dimmed while it shows.
    bool dim = false;
    // [left, top, right, bottom]: how far each side of the target moves outward.
    std::optional<std::vector<double>> outset;

    SceneAnnotation(std::string id, Kind type, std::optional<std::string> text, AnnotationTarget target,
                    AnnotationMoment at);

    static SceneAnnotation fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    // The rectangle with each side moved outward by the outset, no smaller than
    // smallestTargetSide on either axis (about the same centre); unchanged without an
    // outset of exactly four numbers.
    static FrameRect moved(const FrameRect& rect, const std::optional<std::vector<double>>& outset);

    // Equal when their JSON is equal, so rectangles that differ beyond hundredths are equal.
    bool operator==(const SceneAnnotation& other) const { return json() == other.json(); }
};

std::string_view toString(SceneAnnotation::Kind kind);
std::optional<SceneAnnotation::Kind> parseAnnotationKind(std::string_view word);
// Callouts, labels, badges and drags carry words.
bool hasText(SceneAnnotation::Kind kind);
// Boxes and highlights may dim the picture around them.
bool canDim(SceneAnnotation::Kind kind);

} // namespace DodedaZid
