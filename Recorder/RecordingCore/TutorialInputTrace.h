#pragma once
// Background-input diagnostics: a bounded, ordered record of input events as the
// receiving application observed them, with the findings drawn from it, and the record of
// one trial of a background capability on a disposable fixture application.
#include "Recorder/RecordingCore/BackgroundCapabilities.h"
#include "Recorder/RecordingCore/CaptureHealth.h"
#include "Recorder/RecordingCore/RecordedAction.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingCore {

enum class TutorialTraceKind {
    mouseDown, mouseUp, mouseMoved, mouseDragged, scroll, keyDown, keyUp, focus, blur, pointerCapture,
    pointerCaptureLost, dragStart, dragOver, drop, dragEnd, insertionPreview, insertionCommitted, cancellationConfirmed
};
std::string_view toString(TutorialTraceKind);
std::optional<TutorialTraceKind> parseTutorialTraceKind(std::string_view);

enum class TutorialTraceFinding { traceIncomplete, noDownReceived, heldButtonStateLost, committedBeforeRelease };
std::string_view toString(TutorialTraceFinding);
std::optional<TutorialTraceFinding> parseTutorialTraceFinding(std::string_view);

struct TutorialTraceEvent {
    std::uint64_t sequence = 0;
    std::int64_t monotonicNanoseconds = 0;
    TutorialTraceKind kind = TutorialTraceKind::mouseDown;
    std::uint64_t buttons = 0;
    std::optional<std::string> identifier;
    std::optional<std::string> actionID;

    // A time of 0 or more; identifiers of 1 to 128 characters of [A-Za-z0-9-_.:].
    bool valid() const;

    static TutorialTraceEvent fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    bool operator==(const TutorialTraceEvent&) const = default;
};

class TutorialInputTrace {
public:
    // The capacity held to 1 to 100000.
    explicit TutorialInputTrace(std::int64_t capacity);

    // Keeps a valid event that follows the last one in sequence and time while there is
    // room; counts any other as dropped.
    void append(const TutorialTraceEvent& event);
    bool complete() const { return dropped_ == 0; }
    // A trace never proves by itself that background input was safe.
    bool provesBackgroundSafety() const { return false; }
    std::vector<TutorialTraceFinding> findings() const;

    const std::vector<TutorialTraceEvent>& events() const { return events_; }
    std::int64_t dropped() const { return dropped_; }
    std::int64_t capacity() const { return capacity_; }

    // Reading checks neither the order nor the capacity.
    static TutorialInputTrace fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    bool operator==(const TutorialInputTrace&) const = default;

private:
    std::vector<TutorialTraceEvent> events_;
    std::int64_t dropped_ = 0;
    std::int64_t capacity_;
};

class BackgroundDiagnosticTrial {
public:
    static constexpr std::string_view initialPromotion = "none; operator-reviewed host evidence required";

    // A new trial with a fresh random id; it never promotes its capability.
    BackgroundDiagnosticTrial(std::string sessionID, std::string fixtureID, BackgroundCapability capability,
                              BackgroundEnvironment environment, std::int64_t startedAt, std::int64_t firstActionIndex);

    const std::string& id() const { return id_; }
    const std::string& sessionID() const { return sessionID_; }
    const std::string& fixtureID() const { return fixtureID_; }
    BackgroundCapability capability() const { return capability_; }
    const BackgroundEnvironment& environment() const { return environment_; }
    std::int64_t startedAt() const { return startedAt_; }
    std::int64_t firstActionIndex() const { return firstActionIndex_; }

    std::optional<std::int64_t> finishedAt;
    std::optional<CaptureHealth> captureHealth;
    std::vector<RecordedAction> actions;
    bool heldInputAtFinish = false;
    std::string capabilityPromotion = std::string(initialPromotion);

    static BackgroundDiagnosticTrial fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

private:
    BackgroundDiagnosticTrial(std::string id, std::string sessionID, std::string fixtureID, BackgroundCapability capability,
                              BackgroundEnvironment environment, std::int64_t startedAt, std::int64_t firstActionIndex);

    std::string id_;
    std::string sessionID_;
    std::string fixtureID_;
    BackgroundCapability capability_;
    BackgroundEnvironment environment_;
    std::int64_t startedAt_;
    std::int64_t firstActionIndex_;
};

} // namespace RecordingCore
