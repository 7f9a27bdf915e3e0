#include "Recorder/RecordingCore/PointerActionEvidence.h"

#include <array>

namespace RecordingCore {

namespace {
constexpr std::array<std::string_view, 3> presentationWords = {"not_started", "completed", "interrupted"};
constexpr std::array<std::string_view, 8> focusWords = {
    "not_requested", "not_started", "sequence_completed", "retained_for_drag", "failed",
    "already_foreground_no_preparation", "held_for_take", "unavailable"};

void setInteger(RecordWriter& writer, const std::string& key, const std::optional<std::int64_t>& value) {
    if (value)
        writer.set(key, jsonInteger(*value));
}
} // namespace

std::string_view toString(CursorPresentationState state) { return presentationWords[static_cast<std::size_t>(state)]; }
std::optional<CursorPresentationState> parseCursorPresentationState(std::string_view word) {
    return caseOfWord<CursorPresentationState>(presentationWords, word);
}
std::string_view toString(FocusPreparationSequenceState state) { return focusWords[static_cast<std::size_t>(state)]; }
std::optional<FocusPreparationSequenceState> parseFocusPreparationSequenceState(std::string_view word) {
    return caseOfWord<FocusPreparationSequenceState>(focusWords, word);
}

InActionPointerFrameEvidence InActionPointerFrameEvidence::make(std::string actionID, std::string file,
                                                                std::int64_t startedAt, std::int64_t capturedAt,
                                                                std::optional<std::string> focusLeaseID,
                                                                std::int64_t width, std::int64_t height) {
    InActionPointerFrameEvidence frame;
    frame.actionID = std::move(actionID);
    frame.file = std::move(file);
    frame.startedAt = startedAt;
    frame.capturedAt = capturedAt;
    frame.focusLeaseID = std::move(focusLeaseID);
    frame.width = width;
    frame.height = height;
    return frame;
}

bool InActionPointerFrameEvidence::frameProducedDuringAction() const {
    return selectedAt && startedAt <= *selectedAt && startedAt <= capturedAt && capturedAt <= *selectedAt;
}

InActionPointerFrameEvidence InActionPointerFrameEvidence::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    InActionPointerFrameEvidence frame;
    frame.actionID = reader.requiredString("actionID");
    frame.file = reader.requiredString("file");
    frame.startedAt = reader.requiredInt64("startedAt");
    frame.capturedAt = reader.requiredInt64("capturedAt");
    frame.focusLeaseID = reader.optionalString("focusLeaseID");
    frame.width = reader.requiredInt64("width");
    frame.height = reader.requiredInt64("height");
    frame.selectedAt = reader.optionalInt64("selectedAt");
    frame.frameReceivedAt = reader.optionalInt64("frameReceivedAt");
    frame.capturedBeforeFocusCleanup = reader.requiredBool("capturedBeforeFocusCleanup");
    frame.coordinateUse = reader.requiredString("coordinateUse");
    return frame;
}

JSONValue InActionPointerFrameEvidence::json() const {
    RecordWriter writer;
    writer.set("actionID", actionID).set("file", file);
    writer.set("startedAt", jsonInteger(startedAt)).set("capturedAt", jsonInteger(capturedAt));
    writer.setIfPresent("focusLeaseID", focusLeaseID);
    writer.set("width", jsonInteger(width)).set("height", jsonInteger(height));
    setInteger(writer, "selectedAt", selectedAt);
    setInteger(writer, "frameReceivedAt", frameReceivedAt);
    writer.set("capturedBeforeFocusCleanup", capturedBeforeFocusCleanup).set("coordinateUse", coordinateUse);
    return writer;
}

CursorPresentationEvidence CursorPresentationEvidence::make(CursorPresentationState path, bool completionRequested,
                                                            std::optional<CompletionEvidence> completion) {
    CursorPresentationEvidence evidence;
    evidence.path = path;
    evidence.completionRequested = completionRequested;
    if (completionRequested)
        evidence.applicationCondition = completion.value_or(CompletionEvidence::unknown);
    return evidence;
}

CursorPresentationEvidence CursorPresentationEvidence::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    CursorPresentationEvidence evidence;
    evidence.path = reader.requiredWord<CursorPresentationState>("path", parseCursorPresentationState);
    evidence.completionRequested = reader.requiredBool("completionRequested");
    evidence.applicationCondition = reader.optionalWord<CompletionEvidence>("applicationCondition", parseCompletionEvidence);
    evidence.pathCompletedAt = reader.optionalInt64("pathCompletedAt");
    evidence.frame = reader.optionalRecord<InActionPointerFrameEvidence>("frame");
    evidence.frameFailure = reader.optionalString("frameFailure");
    return evidence;
}

JSONValue CursorPresentationEvidence::json() const {
    RecordWriter writer;
    writer.set("path", std::string(toString(path))).set("completionRequested", completionRequested);
    if (applicationCondition)
        writer.set("applicationCondition", std::string(toString(*applicationCondition)));
    setInteger(writer, "pathCompletedAt", pathCompletedAt);
    if (frame)
        writer.set("frame", frame->json());
    writer.setIfPresent("frameFailure", frameFailure);
    return writer;
}

FocusPreparationEvidence FocusPreparationEvidence::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    return {reader.requiredWord<FocusPreparationSequenceState>("state", parseFocusPreparationSequenceState),
            reader.optionalInt64("completedAt"), reader.requiredString("receiverWindowReadiness")};
}

JSONValue FocusPreparationEvidence::json() const {
    RecordWriter writer;
    writer.set("state", std::string(toString(state)));
    setInteger(writer, "completedAt", completedAt);
    writer.set("receiverWindowReadiness", receiverWindowReadiness);
    return writer;
}

bool PointerActionOutcome::appliesTo(std::string_view tool) { return tool == "move" || tool == "hover" || tool == "circle"; }

namespace {
InputDisposition pointerInput(bool inputSent, bool pathCompleted, CaptureDisposition capture, bool completionRequested,
                              std::optional<CompletionEvidence> completion, bool safeToVerify) {
    if (!inputSent)
        return InputDisposition::notSent;
    const bool verified = pathCompleted && capture == CaptureDisposition::recorded && safeToVerify &&
                          completionRequested && completion == CompletionEvidence::satisfied;
    return verified ? InputDisposition::verified : InputDisposition::sentNeedsInspection;
}

CursorPresentationState pointerPath(bool inputSent, bool pathCompleted) {
    if (!inputSent)
        return CursorPresentationState::notStarted;
    return pathCompleted ? CursorPresentationState::completed : CursorPresentationState::interrupted;
}
} // namespace

PointerActionOutcome::PointerActionOutcome(bool inputSent, bool pathCompleted, CaptureDisposition capture,
                                           bool completionRequested, std::optional<CompletionEvidence> completion,
                                           bool safeToVerify)
    : assessment_(pointerInput(inputSent, pathCompleted, capture, completionRequested, completion, safeToVerify), capture),
      presentation_(CursorPresentationEvidence::make(pointerPath(inputSent, pathCompleted), completionRequested, completion)) {}

} // namespace RecordingCore
