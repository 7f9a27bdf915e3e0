#pragma once
// A black box over private details (names, addresses, folder paths) in the recording of
// one take of a scene: given in the recording's pixels and on the take's own clock, so it
// stays valid however the scene is later cut, framed or re-timed.
#include "DodedaZid/Compiler/FrameRect.h"
#include "DodedaZid/JSON/JSONValue.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace DodedaZid {

struct Take;

// Where a private area's time span starts or ends: a take event plus an offset (−600 to
// 600 seconds), or seconds on the take's clock.
class PrivateMoment {
public:
    struct Event {
        std::string event;
        double offset = 0;
        bool operator==(const Event&) const = default;
    };
    struct Seconds {
        double seconds = 0;
        bool operator==(const Seconds&) const = default;
    };

    PrivateMoment(Event event) : value_(std::move(event)) {}
    PrivateMoment(Seconds seconds) : value_(seconds) {}
    static PrivateMoment event(std::string id, double offset = 0) { return Event{std::move(id), offset}; }
    static PrivateMoment seconds(double seconds) { return Seconds{seconds}; }

    static PrivateMoment fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    // The moment on the take's clock: the seconds, or the event's time plus the offset
    // (raised to 0); none when the take has no such event.
    std::optional<double> seconds(const Take& take) const;

    const Event* asEvent() const { return std::get_if<Event>(&value_); }
    const Seconds* asSeconds() const { return std::get_if<Seconds>(&value_); }

    bool operator==(const PrivateMoment&) const = default;
    std::size_t hash() const;

private:
    std::variant<Event, Seconds> value_;
};

struct PrivateArea {
    // The take (of this scene) in whose recording the box lies.
    std::string take;
    FrameRect rect;
    // Absent: the start of the take's recording.
    std::optional<PrivateMoment> from;
    // Absent: the end of the take's recording.
    std::optional<PrivateMoment> until;
    // True: drawn for the whole span; false: only while its area shows something.
    bool always = false;
    std::optional<std::string> note;

    static PrivateArea fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const PrivateArea&) const = default;
    std::size_t hash() const;
};

} // namespace DodedaZid

template <>
struct std::hash<DodedaZid::PrivateMoment> {
    std::size_t operator()(const DodedaZid::PrivateMoment& moment) const { return moment.hash(); }
};
template <>
struct std::hash<DodedaZid::PrivateArea> {
    std::size_t operator()(const DodedaZid::PrivateArea& area) const { return area.hash(); }
};
