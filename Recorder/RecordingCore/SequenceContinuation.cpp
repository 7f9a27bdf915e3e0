#include "Recorder/RecordingCore/SequenceContinuation.h"

#include "Recorder/RecordingCore/RecordJSON.h"

#include <array>

namespace RecordingCore::SequenceContinuation {

namespace {
constexpr std::array<std::string_view, 2> basisWords = {"verified", "app_event"};
} // namespace

std::string_view toString(Basis basis) { return basisWords[static_cast<std::size_t>(basis)]; }
std::optional<Basis> parseBasis(std::string_view word) { return caseOfWord<Basis>(basisWords, word); }

bool mayContinue(InputDisposition input, CaptureDisposition capture, ReviewDisposition review, bool operationSucceeded,
                 bool paused) {
    return input == InputDisposition::verified && capture == CaptureDisposition::recorded &&
           review == ReviewDisposition::accepted && operationSucceeded && paused;
}

std::optional<Basis> basis(InputDisposition input, CaptureDisposition capture, ReviewDisposition review,
                           std::optional<CompletionEvidence> completion, bool onlyAppEvents, bool cleanupPending,
                           bool operationSucceeded, bool paused) {
    if (!operationSucceeded || !paused)
        return std::nullopt;
    if (mayContinue(input, capture, review, operationSucceeded, paused))
        return Basis::verified;
    if (onlyAppEvents && completion == CompletionEvidence::satisfied && !cleanupPending &&
        input == InputDisposition::sentNeedsInspection && capture == CaptureDisposition::recorded &&
        review == ReviewDisposition::included)
        return Basis::appEvent;
    return std::nullopt;
}

std::string stopReason(std::int64_t step, std::string_view tool, InputDisposition input, CaptureDisposition capture,
                       ReviewDisposition review, std::optional<CompletionEvidence> completion, bool hasCompletion,
                       bool cleanupPending, bool paused) {
    const std::string prefix = "Step " + std::to_string(step) + " (" + std::string(tool) + ")";
    if (!paused)
        return prefix + ": the take is no longer paused, so no further input was sent.";
    if (capture != CaptureDisposition::recorded)
        return prefix + ": its footage was not recorded (capture " + std::string(toString(capture)) + ").";
    if (input == InputDisposition::notSent)
        return prefix + ": no input was sent.";
    if (review == ReviewDisposition::rejected)
        return prefix + ": its segment was rejected.";
    if (cleanupPending)
        return prefix + ": the recorder's focus cleanup is unresolved, so its result cannot be trusted yet.";
    if (!hasCompletion)
        return prefix + " has no completion condition, so its result is unverified. Give it one to batch past it.";
    if (!completion || *completion == CompletionEvidence::unknown)
        return prefix + ": its completion condition could not be checked.";
    if (*completion == CompletionEvidence::satisfied)
        return prefix + ": its completion was met, but its input could not be verified.";
    return prefix + ": its completion condition was not met.";
}

} // namespace RecordingCore::SequenceContinuation
