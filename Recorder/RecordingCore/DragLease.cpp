#include "Recorder/RecordingCore/DragLease.h"

#include "Recorder/RecordingCore/RecorderText.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <array>
#include <cmath>
#include <limits>

namespace RecordingCore {

namespace {
constexpr std::array<std::string_view, 3> phaseWords = {"idle", "held", "cancel_pending"};

constexpr std::array<std::string_view, 11> toolsWhileHeld = {
    "see", "inspect_ui", "verify_state", "recording_status", "recording_annotate_action", "recording_observe",
    "recording_stop", "cancel_drag", "recording_hold", "recording_capabilities", "recording_diagnose"};
} // namespace

std::string_view toString(DragLeasePhase phase) { return phaseWords[static_cast<std::size_t>(phase)]; }
std::optional<DragLeasePhase> parseDragLeasePhase(std::string_view word) {
    return caseOfWord<DragLeasePhase>(phaseWords, word);
}

void DragLease::grab(const std::string& newID, const CursorPoint& at, std::int64_t newButton, std::int64_t now,
                     std::int64_t timeoutMilliseconds) {
    const bool timeoutFits = timeoutMilliseconds >= 1000 && timeoutMilliseconds <= 300000;
    if (phase != DragLeasePhase::idle || newID.empty() || !at.isFinite() || newButton < 0 || newButton > 2 || now < 0 ||
        !timeoutFits || now >= std::numeric_limits<std::int64_t>::max() - timeoutMilliseconds * 1'000'000)
        throw RecordingError::invalid("Invalid or already-owned drag lease.");
    *this = DragLease();
    phase = DragLeasePhase::held;
    id = newID;
    position = at;
    button = newButton;
    deadlineNanoseconds = now + timeoutMilliseconds * 1'000'000;
}

void DragLease::moved(const CursorPoint& to, std::int64_t now) {
    if (phase != DragLeasePhase::held || now >= deadlineNanoseconds || !to.isFinite())
        throw RecordingError::interrupted("Drag is not active or its lease expired.");
    position = to;
    ++revision;
    referenceID.reset();
    fingerprint.reset();
}

void DragLease::observe(const std::string& newReference, const std::vector<std::uint8_t>& newFingerprint,
                        std::int64_t now) {
    const bool phaseAllows = phase == DragLeasePhase::cancelPending || (phase == DragLeasePhase::held && now < deadlineNanoseconds);
    if (!phaseAllows || newReference.empty() || newFingerprint.empty())
        throw RecordingError::invalid("Cannot bind an empty or expired drag observation.");
    referenceID = newReference;
    fingerprint = newFingerprint;
    observedRevision = revision;
}

void DragLease::requireDropInspection(const std::string& reference, std::int64_t now) const {
    if (phase != DragLeasePhase::held || now >= deadlineNanoseconds || referenceID != reference || !inspectionCurrent())
        throw RecordingError::invalid("Drop requires the latest screenshot reference for this held drag; inspect first.");
}

bool DragLease::mayDrop(const std::string& reference, const std::vector<std::uint8_t>&, std::int64_t now) const {
    requireDropInspection(reference, now);
    return true;
}

void DragLease::didDrop() {
    if (phase != DragLeasePhase::held)
        throw RecordingError::invalid("No held drag to drop.");
    *this = DragLease();
}

void DragLease::cancelRequested(std::string_view reason) {
    if (phase == DragLeasePhase::idle)
        return;
    phase = DragLeasePhase::cancelPending;
    cancellationReason = characterPrefix(reason, maximumReasonCharacters);
    referenceID.reset();
    fingerprint.reset();
}

bool DragLease::hasCancellationReference(const std::string& reference) const {
    return phase == DragLeasePhase::cancelPending && referenceID == reference && inspectionCurrent();
}

void DragLease::confirmCancellation(bool verified) {
    if (phase != DragLeasePhase::cancelPending || !verified)
        throw RecordingError::interrupted("Cancellation is not verified. No mouse-up was sent at the insertion target.");
    *this = DragLease();
}

bool DragLease::admits(std::string_view tool) const {
    if (phase == DragLeasePhase::idle)
        return true;
    for (auto allowed : toolsWhileHeld)
        if (tool == allowed)
            return true;
    return phase == DragLeasePhase::held && (tool == "drag_to" || tool == "drop");
}

DragLease DragLease::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    DragLease lease;
    lease.phase = reader.requiredWord<DragLeasePhase>("phase", parseDragLeasePhase);
    lease.id = reader.optionalString("id");
    lease.position = reader.requiredRecord<CursorPoint>("position");
    lease.button = reader.requiredInt64("button");
    const auto revision = reader.optionalUInt64("revision");
    if (!revision)
        reader.required("revision");
    lease.revision = *revision;
    lease.deadlineNanoseconds = reader.requiredInt64("deadlineNanoseconds");
    lease.cancellationReason = reader.optionalString("cancellationReason");
    lease.referenceID = reader.optionalString("referenceID");
    lease.fingerprint = reader.optionalBytes("fingerprint");
    lease.observedRevision = reader.optionalUInt64("observedRevision");
    return lease;
}

JSONValue DragLease::json() const {
    RecordWriter writer;
    writer.set("phase", std::string(toString(phase)));
    writer.setIfPresent("id", id);
    writer.set("position", position.json());
    writer.set("button", jsonInteger(button));
    writer.set("revision", jsonInteger(revision));
    writer.set("deadlineNanoseconds", jsonInteger(deadlineNanoseconds));
    writer.setIfPresent("cancellationReason", cancellationReason);
    writer.setIfPresent("referenceID", referenceID);
    if (fingerprint)
        writer.set("fingerprint", jsonBytes(*fingerprint));
    if (observedRevision)
        writer.set("observedRevision", jsonInteger(*observedRevision));
    return writer;
}

} // namespace RecordingCore
