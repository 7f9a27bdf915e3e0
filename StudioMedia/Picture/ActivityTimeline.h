#pragma once
// A take's activity document read as typed records: one span per recorded action and the
// edited application's own events, on the exported movie's clock.
#include "StudioMedia/Support/PythonJSON.h"

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace StudioMedia {

// A departure of the activity document from its expected shape; the message is fixed text.
class ActivityError : public std::runtime_error {
public:
    explicit ActivityError(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

struct ActivityTimeline {
    // A marker on the take's timeline: an action, a settled screen or an app report.
    struct Event {
        std::string id;
        double seconds = 0;
        std::string type; // "action" or "state"
        std::string label;
        bool holdable = false;
        bool operator==(const Event&) const = default;
    };

    // What ties an action to its events.
    struct Link {
        std::string actionId;
        std::string eventId;
        JSONValue stepId;
        std::optional<std::string> anchorBasis;
        std::optional<std::string> settleEventId;
        std::optional<double> settledSeconds;
        std::optional<bool> settleTimedOut;
        std::vector<std::string> appEventIds;
    };

    struct AppEventMapping {
        std::int64_t recorded = 0;
        std::int64_t kept = 0;
        std::int64_t droppedOverCap = 0;
        std::vector<std::pair<std::string, std::int64_t>> ignoredByType;
        bool operator==(const AppEventMapping&) const = default;
    };

    // One recorded action: its segment of the movie, the moments its input landed, its
    // tool and its wording (both stripped).
    struct Span {
        std::string actionId;
        std::string eventId; // the action's timeline event ("action-" + digest prefix)
        std::string tool;
        double start = 0;
        double end = 0;
        std::vector<double> inputs; // ascending seconds
        std::string purpose;
        std::string description;
        bool operator==(const Span&) const = default;
    };

    // An event that the edited application reported during an action.
    struct AppEvent {
        std::string type;
        std::int64_t nanoseconds = 0;
        double seconds = 0;
        std::string actionId;
        std::string eventId;
        bool operator==(const AppEvent&) const = default;
    };

    double duration = 0;
    std::int64_t durationNanoseconds = 0;
    std::vector<Event> events;
    std::vector<Link> links;
    std::vector<Span> spans;
    std::vector<AppEvent> appEvents;
    std::optional<AppEventMapping> appEventMapping;
    std::optional<std::pair<double, std::string>> lastSettle; // seconds, settle event id

    // Reads activity.json strictly; throws ActivityError.
    static ActivityTimeline read(std::string_view bytes);
    static ActivityTimeline fromDocument(const JSONValue& document);

    // "action-" and the first 32 hex digits of the action id's SHA-256.
    static std::string actionEventId(std::string_view actionId);
    // The app event types that make timeline events.
    static const std::set<std::string, std::less<>>& appEventTypes();
};

} // namespace StudioMedia
