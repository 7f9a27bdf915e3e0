#pragma once
// The receipt of one recorded action, hold or scripted step: what was sent, whether it was
// filmed, what still needs review and which evidence the take kept. It travels to the
// agent as JSON; optional members are left out instead of written as null. A recorded
// execution pairs a receipt with the operation's own outcome and the pointer evidence the
// action runner kept.
#include "Recorder/RecordingCore/ActionAssessment.h"
#include "Recorder/RecordingCore/BackgroundActionEvidence.h"
#include "Recorder/RecordingCore/CDP/CDPAppEventLog.h"
#include "Recorder/RecordingCore/CDP/CDPPageChange.h"
#include "Recorder/RecordingCore/CDP/DOMTargetEvidence.h"
#include "Recorder/RecordingCore/CaptureWords.h"
#include "Recorder/RecordingCore/CompletionEvidence.h"
#include "Recorder/RecordingCore/PointerActionEvidence.h"
#include "Recorder/RecordingCore/RecordJSON.h"
#include "Recorder/RecordingCore/RecordingCheckpoints.h"
#include "Recorder/RecordingCore/TutorialPacing.h"
#include "Recorder/RecordingCore/VisualSettle.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace RecordingKit {

struct RecordingReceipt {
    // Fixed once the receipt is made.
    std::string actionID;
    // What became of the footage: "recorded", "no_footage", "failed" or
    // "restoration_not_recorded".
    std::string recording;
    std::int64_t videoStartNanoseconds = 0;
    std::int64_t videoEndNanoseconds = 0;
    std::optional<std::int64_t> scene;
    std::optional<std::string> note;
    RecordingCore::InputDisposition input = RecordingCore::InputDisposition::notSent;
    RecordingCore::CaptureDisposition capture = RecordingCore::CaptureDisposition::notStarted;
    RecordingCore::ReviewDisposition review = RecordingCore::ReviewDisposition::notApplicable;
    std::optional<RecordingCore::CompletionEvidence> completion;
    std::optional<RecordingCore::RecordingCheckpoint> checkpointBefore;
    std::optional<RecordingCore::RecordingCheckpoint> checkpoint;
    bool restoration = false;
    // Filled in by the action runner and the receipt reconciliation.
    std::optional<RecordingCore::BackgroundActionEvidence> background;
    std::optional<RecordingCore::CursorPresentationEvidence> cursorPresentation;
    std::optional<RecordingCore::TutorialPacing> effectivePacing;
    std::optional<std::vector<RecordingCore::RecordingWarning>> warnings;
    std::optional<RecordingCore::VisualSettleResult> settle;
    std::optional<RecordingCore::DOMTargetEvidence> domTarget;
    std::optional<std::vector<RecordingCore::CDPAppEventSummary>> appEvents;
    std::optional<RecordingCore::CDPPageChange> pageChange;

    // The JSON keys, in field order.
    static const std::vector<std::string_view>& codingKeys();

    static RecordingReceipt fromJSON(const RecordingCore::JSONValue& json, const std::string& path);
    RecordingCore::JSONValue json() const;
    bool operator==(const RecordingReceipt&) const = default;
};

// Pointer evidence of an action with its picture (PNG bytes).
struct RecordedPointerObservation {
    RecordingCore::InActionPointerFrameEvidence evidence;
    std::string png;
    bool operator==(const RecordedPointerObservation&) const = default;
};

// The outcome of an operation: its value (std::monostate for none) or the error it threw.
template <class T>
using OperationOutcome = std::variant<std::conditional_t<std::is_void_v<T>, std::monostate, T>, std::exception_ptr>;

template <class T>
struct RecordedExecution {
    RecordedExecution(OperationOutcome<T> result, RecordingReceipt receipt,
                      std::optional<RecordedPointerObservation> pointerObservation = std::nullopt)
        : result(std::move(result)), receipt(std::move(receipt)), pointerObservation(std::move(pointerObservation)) {}

    OperationOutcome<T> result;
    RecordingReceipt receipt;
    std::optional<RecordedPointerObservation> pointerObservation;

    bool succeeded() const { return result.index() == 0; }
    // The operation's value, or its error thrown again.
    decltype(auto) value() const {
        if (const auto* error = std::get_if<std::exception_ptr>(&result))
            std::rethrow_exception(*error);
        if constexpr (!std::is_void_v<T>)
            return std::get<0>(result);
    }
};

} // namespace RecordingKit
