#pragma once
// Whether the viewer will have seen a pointer action: how far its path was shown, the
// picture of the window taken while it ran, the focus preparation of background input,
// and the one rule that judges move, hover and circle actions.
#include "Recorder/RecordingCore/ActionAssessment.h"
#include "Recorder/RecordingCore/CompletionEvidence.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore {

enum class CursorPresentationState { notStarted, completed, interrupted };
std::string_view toString(CursorPresentationState);
std::optional<CursorPresentationState> parseCursorPresentationState(std::string_view);

// A picture of the recorded window taken during an action; its four times are on one clock.
struct InActionPointerFrameEvidence {
    std::string actionID;
    std::string file;
    std::int64_t startedAt = 0;
    std::int64_t capturedAt = 0;
    std::optional<std::string> focusLeaseID;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::optional<std::int64_t> selectedAt;
    std::optional<std::int64_t> frameReceivedAt;
    bool capturedBeforeFocusCleanup = true;
    // "historical_only": the picture documents the past, nothing about the present hover.
    std::string coordinateUse = "historical_only";

    static InActionPointerFrameEvidence make(std::string actionID, std::string file, std::int64_t startedAt,
                                             std::int64_t capturedAt, std::optional<std::string> focusLeaseID,
                                             std::int64_t width, std::int64_t height);
    // Produced after the action started and no later than it was chosen.
    bool frameProducedDuringAction() const;

    static InActionPointerFrameEvidence fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    bool operator==(const InActionPointerFrameEvidence&) const = default;
};

struct CursorPresentationEvidence {
    CursorPresentationState path = CursorPresentationState::notStarted;
    bool completionRequested = false;
    // Present exactly when a completion was requested.
    std::optional<CompletionEvidence> applicationCondition;
    std::optional<std::int64_t> pathCompletedAt;
    std::optional<InActionPointerFrameEvidence> frame;
    std::optional<std::string> frameFailure;

    // A requested completion without a result counts as unknown.
    static CursorPresentationEvidence make(CursorPresentationState path, bool completionRequested,
                                           std::optional<CompletionEvidence> completion);

    static CursorPresentationEvidence fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    bool operator==(const CursorPresentationEvidence&) const = default;
};

enum class FocusPreparationSequenceState {
    notRequested, notStarted, sequenceCompleted, retainedForDrag, failed, alreadyForeground, heldForTake, unavailable
};
std::string_view toString(FocusPreparationSequenceState);
std::optional<FocusPreparationSequenceState> parseFocusPreparationSequenceState(std::string_view);

struct FocusPreparationEvidence {
    FocusPreparationSequenceState state = FocusPreparationSequenceState::notRequested;
    std::optional<std::int64_t> completedAt;
    // Always "unobserved": the platform's focus records do not acknowledge receipt.
    std::string receiverWindowReadiness = "unobserved";

    static FocusPreparationEvidence fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    bool operator==(const FocusPreparationEvidence&) const = default;
};

// The assessment and presentation record of a move, hover or circle action: verified
// only with the input sent, the path shown to its end, the footage recorded, the result
// safe to verify and a requested completion satisfied.
class PointerActionOutcome {
public:
    static bool appliesTo(std::string_view tool);

    PointerActionOutcome(bool inputSent, bool pathCompleted, CaptureDisposition capture, bool completionRequested,
                         std::optional<CompletionEvidence> completion, bool safeToVerify);

    const ActionAssessment& assessment() const { return assessment_; }
    const CursorPresentationEvidence& presentation() const { return presentation_; }

private:
    ActionAssessment assessment_;
    CursorPresentationEvidence presentation_;
};

} // namespace RecordingCore
