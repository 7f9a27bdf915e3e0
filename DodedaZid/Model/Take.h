#pragma once
// One recording of a scene (scenes/<scene>/takes/<take>.json): the scene it belongs to,
// its movie, whether it finished, the content key of its inputs, two readiness times, the
// states before and after, its timed events and free notes. Every key is always written,
// unset ones as null, because the take schema requires all fifteen.
#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/JSONValue.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace DodedaZid {

// Where the pointer was at an event, in the coordinate space `space` ("video-pixels":
// pixels of the take's movie, origin at the top left).
struct CursorPoint {
    double x = 0;
    double y = 0;
    std::string space = "video-pixels";

    static CursorPoint fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CursorPoint&) const = default;
};

// One timed event of the recording.
struct CaptureEvent {
    std::string id; // unique within the take
    double seconds = 0;
    std::string type; // "action", "state", "verified" or "checkpoint"
    std::string label;
    bool holdable = false;
    // Absent, explicitly null, or the point: the three survive a read and a write.
    JSONField<CursorPoint> cursor = JSONField<CursorPoint>::absent();

    CaptureEvent() = default;
    CaptureEvent(std::string id, double seconds, std::string type, std::string label, bool holdable)
        : id(std::move(id)), seconds(seconds), type(std::move(type)), label(std::move(label)), holdable(holdable) {}

    static CaptureEvent fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CaptureEvent&) const = default;
};

struct Take {
    std::int64_t version = 2;
    std::string id;
    std::string sceneId;
    std::string status = "complete"; // "recording", "complete" or "failed"
    std::string path;                // the take's movie, project-relative
    std::optional<std::string> inputKey;
    std::string capturedAt;
    std::string timeline = "recorded-media";
    // Captured under the "action-only" capture policy.
    bool actionOnly = true;
    std::optional<double> openingReadySeconds;
    std::optional<double> resultReadySeconds;
    std::string startingState;
    std::string endingState;
    std::vector<CaptureEvent> events;
    std::string notes;

    Take() = default;
    // A new complete take of a scene, with the capture time given as text.
    Take(std::string sceneId, std::string id, std::string path, std::string capturedAt);
    // The same, with the capture time written as 2025-03-04T05:06:07.089Z (UTC).
    static Take newTake(std::string sceneId, std::string id, std::string path,
                        std::chrono::system_clock::time_point capturedAt);

    static Take fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const Take&) const = default;
};

} // namespace DodedaZid
