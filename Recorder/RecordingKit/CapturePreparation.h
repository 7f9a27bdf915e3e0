#pragma once
// Preparing a window before a take: its picture brought to the requested size, even in
// pixels for the video encoder, the window moved and resized until its app gives that
// size, and the framing and geometry to record with.
#include "Recorder/RecordingCore/CaptureGeometry.h"
#include "Recorder/RecordingCore/RecordJSON.h"
#include "Recorder/RecordingCore/RecorderExecutor.h"
#include "Recorder/RecordingKit/CaptureTarget.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace RecordingKit {

struct CaptureSize {
    double width = 0;
    double height = 0;

    static CaptureSize fromJSON(const RecordingCore::JSONValue& json, const std::string& path);
    RecordingCore::JSONValue json() const;
    bool operator==(const CaptureSize&) const = default;
};

struct CapturePreparationResult {
    RecordingCore::ResolvedCaptureGeometry geometry;
    RecordingCore::CaptureFraming framing;
    std::optional<std::string> viewportSource;
    // Absent rather than empty.
    std::optional<std::vector<std::string>> notes;
    std::optional<CaptureSize> largestCapture;

    static CapturePreparationResult fromJSON(const RecordingCore::JSONValue& json, const std::string& path);
    RecordingCore::JSONValue json() const;
    bool operator==(const CapturePreparationResult&) const = default;
};

namespace CapturePreparation {

// The options every resolution of a preparation uses: a virtual-input window take of the
// process and window with the framing. Throws RecordingError invalid for a process id of 0
// or less or a window id of 0.
RivavuviVurordingOptions options(std::int64_t processID, std::int64_t windowID, RecordingCore::CaptureFraming framing);

// Prepares the window and answers with what to record it with. Throws RecordingError; the
// window keeps what was set before a failure.
RecordingCore::Task<CapturePreparationResult> prepare(CaptureDesktop desktop, std::int32_t processID,
                                                      std::uint32_t windowID, RecordingCore::CaptureFraming framing,
                                                      std::optional<RecordingCore::CDPConfiguration> cdp,
                                                      bool measureViewport);

} // namespace CapturePreparation

} // namespace RecordingKit
