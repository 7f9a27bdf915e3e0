#pragma once
// What an inspection of the recorded window sends back to the agent: the modes, the
// options of one request with their limits, the plan chosen for the situation, the
// pictures a plan sends, the pointer crop and scaled cut-outs; and the baseline cache that
// lets an answer carry only what changed since the answer the agent acknowledged.
#include "Recorder/RecordingCore/CaptureTransform.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingCore {

enum class InspectionMode { automatic, region, overview, full, state };
std::string_view toString(InspectionMode);
std::optional<InspectionMode> parseInspectionMode(std::string_view);

struct InspectionOptions {
    static constexpr std::int64_t defaultFullMaxEdge = 2400;
    static constexpr std::int64_t maximumImageBytes = 3'500'000;

    InspectionMode mode = InspectionMode::automatic;
    std::optional<CoordinateRect> region;
    std::int64_t maxEdge = 960;
    std::int64_t fullMaxEdge = defaultFullMaxEdge;
    std::optional<std::string> baselineID;
    bool forceImage = false;
    bool includeAX = true;
    bool verbose = false;
    bool held = false;
    bool verified = false;
    bool broadChange = false;

    // An edge of 320 to 2400, a valid region when given, a baseline of 1 to 256
    // characters when given. Throws RecordingError invalid.
    void validate() const;
};

struct InspectionPlan {
    InspectionMode mode = InspectionMode::automatic;
    std::string reason;

    static InspectionPlan fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const InspectionPlan&) const = default;
};

namespace InspectionPolicy {
InspectionPlan choose(InspectionMode mode, bool first, bool outsideChange, bool broadChange, bool held, bool verified,
                      bool forceImage);
// The names of the pictures a plan sends, in order: none for state evidence, else one or two.
std::vector<std::string> pictures(const InspectionPlan& plan, InspectionMode requested, bool explicitRegion,
                                  bool forceImage, bool pointerInRegion);
} // namespace InspectionPolicy

namespace InspectionGeometry {
// A 3:2 crop of maxEdge pixels' width around the pointer, inside the window, grown to
// hold a valid target with 24 points of margin. Throws RecordingError invalid.
CoordinateRect crop(const CursorPoint& around, const std::optional<CoordinateRect>& target, const CoordinateRect& window,
                    double scale, std::int64_t maxEdge);
// The transform of a cut-out of the region, scaled down (never up) to maxEdge pixels.
CaptureTransform transform(const CoordinateRect& region, const CaptureTransform& native, std::int64_t maxEdge);
} // namespace InspectionGeometry

// One prepared answer to an inspection.
struct InspectionTransmission {
    std::string id;
    std::optional<std::string> baseID;
    bool sendImage = true;
    std::map<std::string, std::string> upsert;
    std::vector<std::string> removed;

    // Held for the next comparison.
    std::string imageKey;
    std::map<std::string, std::string> items;
    std::string scope;
    bool complete = false;
};

class InspectionBaselineCache {
public:
    // The next answer against the last committed one; the cache does not change.
    InspectionTransmission prepare(const std::string& id, const std::optional<std::string>& acknowledged,
                                   const std::string& imageKey, const std::map<std::string, std::string>& items,
                                   const std::string& scope, bool complete, bool forceImage) const;
    // The answer actually sent becomes the baseline.
    void commit(InspectionTransmission transmission) { previous_ = std::move(transmission); }
    void reset() { previous_.reset(); }

private:
    std::optional<InspectionTransmission> previous_;
};

} // namespace RecordingCore
