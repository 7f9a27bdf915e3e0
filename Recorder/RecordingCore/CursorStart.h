#pragma once
// Where the synthetic pointer stands when a take begins: at an explicit point of the
// recorded window, or where the previous take of the same window left it, so that
// consecutive takes join without a pointer jump. Every failure refuses the start with a
// message; nothing falls back to another start.
#include "Recorder/RecordingCore/CaptureGeometry.h"
#include "Recorder/RecordingCore/CursorGeometry.h"
#include "Recorder/RecordingCore/SessionState.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace RecordingCore {

struct CursorStart {
    enum class Source { explicitPoint, previous };

    Source source = Source::explicitPoint;
    // Window points, (0, 0) the window's top-left corner.
    CursorPoint window;
    CursorShape shape = CursorShape::arrow;
    // A previous start only: the previous take's session id and checkpoint, and its
    // capture window in global display points.
    std::optional<std::string> take;
    std::optional<std::string> checkpoint;
    std::optional<CoordinateRect> previousWindow;
    // Set by resolved(): the start in global display points.
    std::optional<CursorPoint> global;

    // Throws RecordingError invalid unless both numbers are finite and at least 0.
    static CursorStart explicitPoint(double x, double y);
    // A copy with `global` set for the selected window's frame. Throws RecordingError
    // invalid when a previous window's size differs by more than half a point or the
    // point lies outside the window.
    CursorStart resolved(const CoordinateRect& window) const;

    static CursorStart fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CursorStart&) const = default;
};

std::string_view toString(CursorStart::Source);
std::optional<CursorStart::Source> parseCursorStartSource(std::string_view);

namespace PreviousTakeCursor {

// One checkpoint as the previous take's manifest lists it.
struct PriorCheckpoint {
    std::string id;
    // Global display points.
    CursorPoint cursor;
    CursorShape shape = CursorShape::arrow;
    std::optional<std::string> blockedReason;

    static PriorCheckpoint fromJSON(const JSONValue& json, const std::string& path);
    bool operator==(const PriorCheckpoint&) const = default;
};

struct ContinuationError {
    std::string description;
    bool operator==(const ContinuationError&) const = default;
};

// The keys of a take manifest that the search reads; every other key is ignored.
struct PriorManifest {
    struct CDP {
        std::string targetID;
        bool operator==(const CDP&) const = default;
    };
    struct Checkpoints {
        std::vector<PriorCheckpoint> entries;
        // The last id is the checkpoint at which the take stands.
        std::vector<std::string> activeIDs;
        bool operator==(const Checkpoints&) const = default;
    };

    std::string sessionID;
    std::chrono::system_clock::time_point createdAt;
    RecordingPhase phase = RecordingPhase::idle;
    std::optional<std::string> exportedFile;
    std::optional<std::int32_t> processID;
    std::optional<std::uint32_t> windowID;
    std::optional<CDP> cdp;
    std::optional<ResolvedCaptureGeometry> captureGeometry;
    std::optional<Checkpoints> checkpoints;
    std::optional<std::vector<std::string>> handoffBlockedCheckpointIDs;

    // The checkpoint at which the take stands, or why there is none to continue from.
    std::variant<PriorCheckpoint, ContinuationError> continuationCursor() const;

    // Throws RecordingError invalid for a missing required key, a wrong type or an
    // unknown word.
    static PriorManifest fromJSON(const JSONValue& json, const std::string& path);
};

// The start where the previous finished, exported take of the same window (or browser
// target) stopped: the named take folder, or the latest such take in the recording root.
// Throws RecordingError invalid.
CursorStart resolve(const std::filesystem::path& root, std::int32_t processID, std::uint32_t windowID,
                    const std::optional<std::string>& cdpTargetID, const std::optional<std::string>& take);

} // namespace PreviousTakeCursor

} // namespace RecordingCore
