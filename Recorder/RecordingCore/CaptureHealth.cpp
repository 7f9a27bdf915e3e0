#include "Recorder/RecordingCore/CaptureHealth.h"

#include <array>

namespace RecordingCore {

namespace {
constexpr std::array<std::string_view, 7> statusWords = {"complete",  "idle",    "blank",  "started",
                                                         "suspended", "stopped", "unknown"};
} // namespace

std::string_view toString(CaptureFrameStatus status) { return statusWords[static_cast<std::size_t>(status)]; }

std::optional<CaptureFrameStatus> parseCaptureFrameStatus(std::string_view word) {
    return caseOfWord<CaptureFrameStatus>(statusWords, word);
}

void CaptureHealth::received(CaptureFrameStatus status, std::int64_t at, std::optional<std::int64_t> presentationTime) {
    latestStatus = status;
    lastCallbackAt = at;
    if (status == CaptureFrameStatus::complete && presentationTime) {
        lastCompleteFrameAt = at;
        originalPresentationTime = presentationTime;
    }
}

void CaptureHealth::observed(std::int64_t at, std::uint64_t revision) {
    observationCapturedAt = at;
    observationInputRevision = revision;
}

void CaptureHealth::failed(std::string reason) { failure = std::move(reason); }

bool CaptureHealth::isLive(std::int64_t now, std::int64_t maximumSilence) const {
    if (failure)
        return false;
    if (!lastCallbackAt || *lastCallbackAt > now)
        return false;
    // Wide arithmetic: a record read back from a file may hold any time.
    if (static_cast<__int128>(now) - *lastCallbackAt > maximumSilence)
        return false;
    if (!lastCompleteFrameAt)
        return false;
    return latestStatus == CaptureFrameStatus::complete || latestStatus == CaptureFrameStatus::idle;
}

CaptureHealth CaptureHealth::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    CaptureHealth health(reader.requiredString("streamGeneration"));
    const auto generation = reader.optionalUInt64("geometryGeneration");
    if (!generation)
        reader.required("geometryGeneration");
    health.geometryGeneration = *generation;
    health.latestStatus = reader.requiredWord<CaptureFrameStatus>("latestStatus", parseCaptureFrameStatus);
    health.lastCallbackAt = reader.optionalInt64("lastCallbackAt");
    health.lastCompleteFrameAt = reader.optionalInt64("lastCompleteFrameAt");
    health.originalPresentationTime = reader.optionalInt64("originalPresentationTime");
    health.observationCapturedAt = reader.optionalInt64("observationCapturedAt");
    health.observationInputRevision = reader.optionalUInt64("observationInputRevision");
    health.failure = reader.optionalString("failure");
    return health;
}

JSONValue CaptureHealth::json() const {
    RecordWriter writer;
    writer.set("streamGeneration", streamGeneration)
        .set("geometryGeneration", jsonInteger(geometryGeneration))
        .set("latestStatus", toString(latestStatus))
        .setIfPresent("lastCallbackAt", lastCallbackAt)
        .setIfPresent("lastCompleteFrameAt", lastCompleteFrameAt)
        .setIfPresent("originalPresentationTime", originalPresentationTime)
        .setIfPresent("observationCapturedAt", observationCapturedAt);
    if (observationInputRevision)
        writer.set("observationInputRevision", jsonInteger(*observationInputRevision));
    return writer.setIfPresent("failure", failure);
}

} // namespace RecordingCore
