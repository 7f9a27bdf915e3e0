#include "Recorder/RecordingCore/SessionState.h"

#include "Recorder/RecordingCore/RecordJSON.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <array>

namespace RecordingCore {

namespace {
constexpr std::array<std::string_view, 7> phaseWords = {"idle",      "paused",     "preparing", "recording",
                                                        "suspended", "finalizing", "finished"};
}

std::string_view toString(RecordingPhase phase) { return phaseWords[static_cast<std::size_t>(phase)]; }

std::optional<RecordingPhase> parseRecordingPhase(std::string_view word) {
    return caseOfWord<RecordingPhase>(phaseWords, word);
}

SessionState::SessionState() : generation_(PlatformKit::UUID::random()) {}

void SessionState::open() {
    if (phase_ != RecordingPhase::idle && phase_ != RecordingPhase::finished)
        throw RecordingError::busy();
    generation_ = PlatformKit::UUID::random();
    action_.reset();
    interruptionReason_.reset();
    phase_ = RecordingPhase::paused;
}

PlatformKit::UUID SessionState::reserveAction() {
    if (phase_ != RecordingPhase::paused)
        throw RecordingError::busy();
    const auto action = PlatformKit::UUID::random();
    action_ = action;
    phase_ = RecordingPhase::preparing;
    return action;
}

void SessionState::beginAction(const PlatformKit::UUID& action) {
    if (phase_ != RecordingPhase::preparing || action_ != action)
        throw RecordingError::staleOperation();
    phase_ = RecordingPhase::recording;
}

void SessionState::completeAction(const PlatformKit::UUID& action) {
    if ((phase_ != RecordingPhase::preparing && phase_ != RecordingPhase::recording) || action_ != action)
        throw RecordingError::staleOperation();
    action_.reset();
    phase_ = RecordingPhase::paused;
}

void SessionState::interrupt(std::string reason) {
    switch (phase_) {
    case RecordingPhase::idle:
    case RecordingPhase::finalizing:
    case RecordingPhase::finished:
        return;
    case RecordingPhase::paused:
    case RecordingPhase::preparing:
    case RecordingPhase::recording:
    case RecordingPhase::suspended:
        action_.reset();
        interruptionReason_ = std::move(reason);
        phase_ = RecordingPhase::suspended;
        return;
    }
}

void SessionState::acknowledgeInterruption() {
    if (phase_ != RecordingPhase::suspended)
        throw RecordingError::invalid("Session is not suspended.");
    interruptionReason_.reset();
    phase_ = RecordingPhase::paused;
}

void SessionState::beginFinish() {
    if (phase_ != RecordingPhase::paused && phase_ != RecordingPhase::suspended)
        throw RecordingError::busy();
    action_.reset();
    phase_ = RecordingPhase::finalizing;
}

void SessionState::didFinish() {
    action_.reset();
    phase_ = RecordingPhase::finished;
}

} // namespace RecordingCore
