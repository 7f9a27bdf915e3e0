#pragma once
// A mouse button held across several agent calls: where it is, how often it moved, until
// when it may be held, which screenshot was last inspected at which move, and whether a
// cancellation is under way. A drop needs an inspection of the latest position; a
// cancellation needs a fresh inspection and verified evidence. Times are nanoseconds of
// the engine's monotonic clock; the lease reads no clock itself.
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingCore {

enum class DragLeasePhase { idle, held, cancelPending };
std::string_view toString(DragLeasePhase);
std::optional<DragLeasePhase> parseDragLeasePhase(std::string_view);

struct DragLease {
    static constexpr std::size_t maximumReasonCharacters = 4096;

    DragLeasePhase phase = DragLeasePhase::idle;
    std::optional<std::string> id;
    CursorPoint position;
    std::int64_t button = 0;
    std::uint64_t revision = 0;
    std::int64_t deadlineNanoseconds = 0;
    std::optional<std::string> cancellationReason;
    std::optional<std::string> referenceID;
    std::optional<std::vector<std::uint8_t>> fingerprint;
    std::optional<std::uint64_t> observedRevision;

    bool isHeld() const { return phase != DragLeasePhase::idle; }
    bool expired(std::int64_t now) const { return phase != DragLeasePhase::idle && now >= deadlineNanoseconds; }

    // Every refusal leaves the lease as it was.
    void grab(const std::string& id, const CursorPoint& at, std::int64_t button, std::int64_t now,
              std::int64_t timeoutMilliseconds);
    void moved(const CursorPoint& to, std::int64_t now);
    void observe(const std::string& referenceID, const std::vector<std::uint8_t>& fingerprint, std::int64_t now);
    void requireDropInspection(const std::string& referenceID, std::int64_t now) const;
    // Decides on the reference and the revision; the fresh fingerprint is not compared.
    bool mayDrop(const std::string& referenceID, const std::vector<std::uint8_t>& freshFingerprint, std::int64_t now) const;
    void didDrop();
    void cancelRequested(std::string_view reason);
    bool hasCancellationReference(const std::string& referenceID) const;
    void confirmCancellation(bool verified);
    // Whether an agent tool may run now.
    bool admits(std::string_view tool) const;

    // Reading keeps the values as written, without the rules.
    static DragLease fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const DragLease&) const = default;

private:
    bool inspectionCurrent() const { return referenceID && observedRevision && *observedRevision == revision; }
};

} // namespace RecordingCore
