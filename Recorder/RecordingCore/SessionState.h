#pragma once
// The phase machine of one take: which operation may run when, with never more than one
// action reserved or under way.
#include "PlatformKit/System/UUID.h"

#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore {

enum class RecordingPhase { idle, paused, preparing, recording, suspended, finalizing, finished };
std::string_view toString(RecordingPhase);
std::optional<RecordingPhase> parseRecordingPhase(std::string_view);

// Every operation either changes the record as described or throws a RecordingError and
// leaves it exactly as it was.
class SessionState {
public:
    SessionState();

    RecordingPhase phase() const { return phase_; }
    const PlatformKit::UUID& generation() const { return generation_; }
    const std::optional<std::string>& interruptionReason() const { return interruptionReason_; }

    void open();
    PlatformKit::UUID reserveAction();
    void beginAction(const PlatformKit::UUID& action);
    void completeAction(const PlatformKit::UUID& action);
    void interrupt(std::string reason);
    void acknowledgeInterruption();
    void beginFinish();
    void didFinish();

private:
    RecordingPhase phase_ = RecordingPhase::idle;
    PlatformKit::UUID generation_;
    std::optional<std::string> interruptionReason_;
    std::optional<PlatformKit::UUID> action_;
};

} // namespace RecordingCore
