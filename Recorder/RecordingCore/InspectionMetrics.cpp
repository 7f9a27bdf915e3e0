#include "Recorder/RecordingCore/InspectionMetrics.h"

#include "Recorder/RecordingCore/RecorderText.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <limits>

namespace RecordingCore {

ClientUsage ClientUsage::make(std::string model, std::int64_t inputTokens, std::int64_t outputTokens,
                              std::int64_t latencyMilliseconds) {
    const auto tokensFit = [](std::int64_t n) { return n >= 0 && n <= 1'000'000'000; };
    if (model.empty() || characterCount(model) > 256 || !tokensFit(inputTokens) || !tokensFit(outputTokens) ||
        latencyMilliseconds < 0 || latencyMilliseconds > 86'400'000)
        throw RecordingError::invalid("Invalid client usage values. Send measured nonnegative values only.");
    return {std::move(model), inputTokens, outputTokens, latencyMilliseconds};
}

ClientUsage ClientUsage::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    return {reader.requiredString("model"), reader.requiredInt64("inputTokens"), reader.requiredInt64("outputTokens"),
            reader.requiredInt64("latencyMilliseconds")};
}

JSONValue ClientUsage::json() const {
    return RecordWriter()
        .set("model", model)
        .set("inputTokens", jsonInteger(inputTokens))
        .set("outputTokens", jsonInteger(outputTokens))
        .set("latencyMilliseconds", jsonInteger(latencyMilliseconds))
        .set("provenance", provenance);
}

InspectionMetrics::ImageCost InspectionMetrics::ImageCost::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    return {reader.requiredInt64("width"), reader.requiredInt64("height"), reader.requiredInt64("encodedBytes")};
}

JSONValue InspectionMetrics::ImageCost::json() const {
    return RecordWriter()
        .set("width", jsonInteger(width))
        .set("height", jsonInteger(height))
        .set("encodedBytes", jsonInteger(encodedBytes));
}

void InspectionMetrics::add(const std::string& stage, std::int64_t started, std::int64_t ended) {
    // Totals saturate instead of wrapping on absurd clock values.
    std::int64_t duration = 0;
    if (ended > started && __builtin_sub_overflow(ended, started, &duration))
        duration = std::numeric_limits<std::int64_t>::max();
    std::int64_t& total = stageNanoseconds[stage];
    if (__builtin_add_overflow(total, duration, &total))
        total = std::numeric_limits<std::int64_t>::max();
}

InspectionMetrics InspectionMetrics::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    InspectionMetrics metrics(reader.requiredString("requestID"), reader.requiredString("tool"));
    metrics.actionID = reader.optionalString("actionID");
    const JSONObject stages = reader.requiredObject("stageNanoseconds");
    for (const auto& key : stages.keys())
        metrics.stageNanoseconds[key] = int64Of(*stages.get(key), reader.pathOf("stageNanoseconds") + "." + key);
    metrics.interCallGapNanoseconds = reader.optionalInt64("interCallGapNanoseconds");
    metrics.inspectionMode = reader.optionalString("inspectionMode");
    metrics.fallbackReason = reader.optionalString("fallbackReason");
    metrics.images = reader.requiredRecords<ImageCost>("images");
    metrics.payloadBytes = reader.requiredInt64("payloadBytes");
    metrics.imageDeduplicated = reader.requiredBool("imageDeduplicated");
    metrics.baselineID = reader.optionalString("baselineID");
    metrics.clientUsage = reader.optionalRecord<ClientUsage>("clientUsage");
    return metrics;
}

JSONValue InspectionMetrics::json() const {
    RecordWriter writer;
    writer.set("requestID", requestID_).set("tool", tool_).setIfPresent("actionID", actionID);
    JSONObject stages;
    for (const auto& [stage, nanoseconds] : stageNanoseconds)
        stages.set(stage, jsonInteger(nanoseconds));
    writer.set("stageNanoseconds", JSONValue(std::move(stages)));
    if (interCallGapNanoseconds)
        writer.set("interCallGapNanoseconds", jsonInteger(*interCallGapNanoseconds));
    writer.setIfPresent("inspectionMode", inspectionMode).setIfPresent("fallbackReason", fallbackReason);
    writer.set("images", DodedaZid::makeJSON(images));
    writer.set("payloadBytes", jsonInteger(payloadBytes)).set("imageDeduplicated", imageDeduplicated);
    writer.setIfPresent("baselineID", baselineID);
    if (clientUsage)
        writer.set("clientUsage", clientUsage->json());
    return writer;
}

} // namespace RecordingCore
