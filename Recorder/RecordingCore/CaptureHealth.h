#pragma once
// Whether the capture stream of a take is still delivering pictures: the latest frame
// status, when callbacks and complete frames last arrived, the latest observation taken
// from the stream, and the failure once the stream has failed. A plain value; its owner
// (the frame writer) serialises updates and hands out copies. Times are host-clock
// nanoseconds.
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore {

enum class CaptureFrameStatus { complete, idle, blank, started, suspended, stopped, unknown };
std::string_view toString(CaptureFrameStatus);
std::optional<CaptureFrameStatus> parseCaptureFrameStatus(std::string_view);

struct CaptureHealth {
    std::string streamGeneration;
    // Counts capture geometry changes; the owner sets it.
    std::uint64_t geometryGeneration = 0;
    CaptureFrameStatus latestStatus = CaptureFrameStatus::started;
    std::optional<std::int64_t> lastCallbackAt;
    std::optional<std::int64_t> lastCompleteFrameAt;
    std::optional<std::int64_t> originalPresentationTime;
    std::optional<std::int64_t> observationCapturedAt;
    std::optional<std::uint64_t> observationInputRevision;
    std::optional<std::string> failure;

    explicit CaptureHealth(std::string streamGeneration) : streamGeneration(std::move(streamGeneration)) {}

    // The stream's health never proves that the recorded application completed an action.
    static constexpr bool provesApplicationCompletion = false;

    void received(CaptureFrameStatus status, std::int64_t at, std::optional<std::int64_t> presentationTime);
    void observed(std::int64_t at, std::uint64_t revision);
    // Final for this record: a new stream gets a new record.
    void failed(std::string reason);
    // Live when not failed, a callback came at or before now and at most maximumSilence
    // before it, a complete frame has arrived at some time, and the latest status is
    // complete or idle.
    bool isLive(std::int64_t now, std::int64_t maximumSilence) const;

    static CaptureHealth fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CaptureHealth&) const = default;
};

} // namespace RecordingCore
