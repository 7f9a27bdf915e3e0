#pragma once
// What one agent request cost during a take: the time of its stages, the gap since the
// previous request, the pictures it returned, and the usage the agent's client reported
// for itself. One record is one line of the take's performance.jsonl.
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingCore {

struct ClientUsage {
    static constexpr std::string_view fixedProvenance = "client-reported; not measured by recorder";

    std::string model;
    std::int64_t inputTokens = 0;
    std::int64_t outputTokens = 0;
    std::int64_t latencyMilliseconds = 0;
    std::string provenance = std::string(fixedProvenance);

    // A model of 1 to 256 characters, token counts of 0 to 1,000,000,000 and a latency of
    // at most one day; throws RecordingError invalid.
    static ClientUsage make(std::string model, std::int64_t inputTokens, std::int64_t outputTokens,
                            std::int64_t latencyMilliseconds);

    // Reading takes the values as they stand; the provenance is always the fixed text.
    static ClientUsage fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    bool operator==(const ClientUsage&) const = default;
};

class InspectionMetrics {
public:
    struct ImageCost {
        std::int64_t width = 0;
        std::int64_t height = 0;
        std::int64_t encodedBytes = 0;

        static ImageCost fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const ImageCost&) const = default;
    };

    InspectionMetrics(std::string requestID, std::string tool) : requestID_(std::move(requestID)), tool_(std::move(tool)) {}

    const std::string& requestID() const { return requestID_; }
    const std::string& tool() const { return tool_; }

    std::optional<std::string> actionID;
    std::map<std::string, std::int64_t> stageNanoseconds;
    std::optional<std::int64_t> interCallGapNanoseconds;
    std::optional<std::string> inspectionMode;
    std::optional<std::string> fallbackReason;
    std::vector<ImageCost> images;
    std::int64_t payloadBytes = 0;
    bool imageDeduplicated = false;
    std::optional<std::string> baselineID;
    std::optional<ClientUsage> clientUsage;

    // Adds the stage's duration (0 when ended is before started) to its total.
    void add(const std::string& stage, std::int64_t started, std::int64_t ended);

    static InspectionMetrics fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    bool operator==(const InspectionMetrics&) const = default;

private:
    std::string requestID_;
    std::string tool_;
};

} // namespace RecordingCore
