#pragma once
// Whether a sequence of steps that the agent handed over may go on past a step without
// the agent looking, on which basis, and the sentence that says why it stopped.
#include "Recorder/RecordingCore/ActionAssessment.h"
#include "Recorder/RecordingCore/CompletionEvidence.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore::SequenceContinuation {

enum class Basis { verified, appEvent };
std::string_view toString(Basis);
std::optional<Basis> parseBasis(std::string_view);

bool mayContinue(InputDisposition input, CaptureDisposition capture, ReviewDisposition review, bool operationSucceeded,
                 bool paused);
std::optional<Basis> basis(InputDisposition input, CaptureDisposition capture, ReviewDisposition review,
                           std::optional<CompletionEvidence> completion, bool onlyAppEvents, bool cleanupPending,
                           bool operationSucceeded, bool paused);
// Meant for a step at which the sequence stops.
std::string stopReason(std::int64_t step, std::string_view tool, InputDisposition input, CaptureDisposition capture,
                       ReviewDisposition review, std::optional<CompletionEvidence> completion, bool hasCompletion,
                       bool cleanupPending, bool paused);

} // namespace RecordingCore::SequenceContinuation
