#pragma once
// A take's activity.json read strictly, and the app event markers that say which events
// the recorded application reported become markers of the take.
#include "DodedaZid/JSON/JSONValue.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace DodedaZid {

// Which app event types of a recorded application mark a state worth a marker, and the
// label put before each marker.
struct AppEventMarkers {
    std::string label = "App";
    std::set<std::string, std::less<>> types;
    // Asks resolved(manifest:) to take the markers from what the take's manifest describes.
    bool fromTake = false;

    AppEventMarkers() = default;
    AppEventMarkers(std::string label, const std::vector<std::string>& types);

    static const AppEventMarkers none;
    static const AppEventMarkers fromRecordedApp;
    static const AppEventMarkers fernhale;
    static constexpr std::size_t maxPerAction = 128;
    static constexpr std::size_t maxPerTake = 200;

    // 1 to 64 ASCII characters: a letter or digit, then letters, digits, ".", "-" and "_".
    static bool isValidType(std::string_view type);

    // The markers to use for a take, and where they came from: "argument", "bridge",
    // "fernhale" or "none". Never fails: unusable manifest fields count as absent.
    std::pair<AppEventMarkers, std::string> resolved(const JSONObject& manifest) const;

    bool operator==(const AppEventMarkers&) const = default;
};

struct ActivityTimeline {
    struct Span {
        std::string actionId;
        std::string eventId;
        std::string tool;
        double start = 0;
        double end = 0;
        std::vector<double> inputs; // every input moment, ascending seconds
        std::string purpose;        // stripped; "" when absent or not a string
        bool operator==(const Span&) const = default;
    };

    struct AppEvent {
        std::string type;
        std::int64_t nanoseconds = 0;
        double seconds = 0;
        std::string actionId;
        std::string eventId;
        std::optional<std::string> label;
        std::optional<std::string> status;
        bool operator==(const AppEvent&) const = default;
    };

    struct Settle {
        double seconds = 0;
        std::string eventId;
        bool operator==(const Settle&) const = default;
    };

    std::int64_t durationNanoseconds = 0;
    double durationSeconds = 0;
    std::vector<JSONObject> events; // action and settle events entry by entry, then app states
    std::vector<JSONObject> links;  // one per entry
    std::vector<Span> spans;
    std::vector<AppEvent> appEvents; // every recorded app event, sorted
    std::optional<JSONObject> appEventMapping;
    std::optional<Settle> lastSettle; // latest settle that did not time out

    // Validates the parsed document; throws StudioError with the broken rule's sentence.
    ActivityTimeline(const JSONValue& document, const AppEventMarkers& markers);

    // "action-" and the first 32 hexadecimal digits of the SHA-256 of the action id.
    static std::string actionEventId(std::string_view actionId);
    // A whole number (finite, integral, within 2^53 - 1 in magnitude), else none.
    static std::optional<std::int64_t> integer(const JSONValue* value);
    // A whole number 0 <= v <= limit (v < limit unless end); else "Activity timestamp outside movie".
    static std::int64_t nanoseconds(const JSONValue* value, std::int64_t limit, bool end);
    // A time given as whole nanoseconds or as seconds, checked against [0, limit).
    static std::int64_t recordedTime(const JSONValue& object, std::string_view nanosecondsKey,
                                     std::string_view secondsKey, std::int64_t limit, const std::string& name);
};

} // namespace DodedaZid
