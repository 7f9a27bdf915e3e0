#pragma once
// The transition into a scene from the previous included scene, drawn over the incoming
// scene's first frames without changing timing. A scene keeps its own under "transition";
// a tutorial may name one for the whole video under "output.transition". The library of
// transition kinds and its lookups are static members, built once on first use.
#include "DodedaZid/Compiler/FrameRect.h"
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/TransitionKind.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid {

// What in the outgoing scene's last picture a targeted kind (circle, rings, window, zoom)
// opens from or zooms through.
struct TransitionTarget {
    enum class Kind { action, rect, point, pointer };

    Kind kind = Kind::pointer;
    std::string action;  // a recorded action's event id, for Kind::action
    FrameRect rect;      // in the outgoing recording's pixels, for Kind::rect
    double x = 0;        // the point in the outgoing recording's pixels, for Kind::point
    double y = 0;

    static TransitionTarget ofAction(std::string eventID);
    static TransitionTarget ofRect(FrameRect rect);
    static TransitionTarget ofPoint(double x, double y);
    static TransitionTarget pointer();

    static TransitionTarget fromJSON(const JSONValue& json, const std::string& path);
    // A rectangle's numbers are written rounded to hundredths; a point's as held.
    JSONValue json() const;

    // Same case with equal payloads.
    bool operator==(const TransitionTarget& other) const;
};

class Transition {
public:
    std::string type;                       // the id of a kind of the library, such as "fade"
    std::optional<double> durationSeconds;  // absent: the kind's default length
    std::optional<std::string> color;       // #rrggbb
    std::optional<TransitionTarget> target;

    Transition() = default;
    // The direction is stored as by setDirection: an unknown name gives no direction.
    explicit Transition(std::string type, std::optional<double> durationSeconds = std::nullopt,
                        std::optional<std::string> color = std::nullopt,
                        std::optional<std::string_view> direction = std::nullopt,
                        std::optional<TransitionTarget> target = std::nullopt);

    // The direction's name, one of directions().
    std::optional<std::string_view> direction() const;
    // Stores one of the ten names exactly as written (case matters); none or any other
    // text clears the direction.
    void setDirection(std::optional<std::string_view> name);

    // Reads the object and checks a given direction against the kind of its type.
    static Transition fromJSON(const JSONValue& json, const std::string& path);
    // "type", then "durationSeconds", "color", "direction" and "target" when present.
    JSONValue json() const;

    bool operator==(const Transition&) const = default;

    // The ten direction names, in index order: left, right, up, down, up-right, up-left,
    // down-right, down-left, horizontal, vertical.
    static const std::vector<std::string>& directions();

    // The 21 kinds of the library, in menu order.
    static const std::vector<TransitionKind>& library();
    // The first kind whose id equals the word exactly; none for any other word.
    static const TransitionKind* kind(std::string_view id);
    // The ids in library order.
    static const std::vector<std::string>& types();
    // The default length of each kind, by id.
    static const std::map<std::string, double, std::less<>>& defaultSeconds();
    // The ids of the kinds that open from a target: circle, window, rings, zoom.
    static const std::set<std::string, std::less<>>& targeted();
    // The ids of the kinds in the camera group: push, zoom.
    static const std::set<std::string, std::less<>>& camera();

private:
    std::optional<std::uint8_t> directionIndex_;
};

} // namespace DodedaZid
