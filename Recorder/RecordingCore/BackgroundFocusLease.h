#pragma once
// The record of one synthetic focus change: the recorded window is given keyboard focus
// while the person's own application stays in front, for one recorded action (or one
// held drag), until a deadline. It says who may still send input under the changed
// focus, whether focus was touched, and whether the change was given back or waits for
// recovery. Also the builder of the fixed-size focus records posted to the window system.
#include "Recorder/RecordingCore/BackgroundConfiguration.h"
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingCore {

enum class BackgroundFocusLeaseState { preparing, prepared, releasing, released, recoveryRequired };
std::string_view toString(BackgroundFocusLeaseState);
std::optional<BackgroundFocusLeaseState> parseBackgroundFocusLeaseState(std::string_view);

class BackgroundFocusLease {
public:
    // A new lease in preparing with a fresh upper-case UUID as its id. `receiverStart` is
    // the receiving process's launch time in seconds since 2001-01-01T00:00:00Z;
    // `deadline` is on the host clock in nanoseconds.
    BackgroundFocusLease(std::string sessionID, std::string actionID, std::int32_t processID, double receiverStart,
                         std::uint32_t windowID, NativeFocusRecipe recipe, std::int64_t deadline,
                         std::uint64_t foregroundGeneration);

    const std::string& id() const { return id_; }
    const std::string& sessionID() const { return sessionID_; }
    const std::string& actionID() const { return actionID_; }
    std::int32_t processID() const { return processID_; }
    double receiverStart() const { return receiverStart_; }
    std::uint32_t windowID() const { return windowID_; }
    NativeFocusRecipe recipe() const { return recipe_; }
    std::int64_t deadline() const { return deadline_; }
    std::uint64_t foregroundGeneration() const { return foregroundGeneration_; }
    BackgroundFocusLeaseState state() const { return state_; }
    bool mutationsAttempted() const { return mutationsAttempted_; }
    const std::optional<std::string>& dragID() const { return dragID_; }
    const std::optional<std::string>& cleanupFailure() const { return cleanupFailure_; }

    // Each operation checks the state first; a refused one throws RecordingError and
    // leaves the lease unchanged.

    // Before every focus record posted under the lease (preparing or releasing).
    void willMutate();
    // Focus is in place (from preparing).
    void didPrepare();
    // Lets a held drag keep using the lease after its action (prepared, same or no drag).
    void retainForDrag(const std::string& dragID);
    // Input may be sent: prepared, not past the deadline, and owned by the action or by
    // the drag the lease was retained for. Throws RecordingError interrupted otherwise.
    void validateOwner(const std::string& actionID, const std::optional<std::string>& dragID,
                       std::int64_t now) const;
    // Starts giving focus back; busy while input is held or once released.
    void beginRelease(bool heldInput);
    void didRelease();
    void requireRecovery(std::string failure);

    // "receiverStart" in the enclosing document's date form: ISO 8601 text in the take
    // manifest, seconds since 2001 in the recovery ticket. "id" is kept as stored.
    static BackgroundFocusLease fromJSON(const JSONValue& json, const std::string& path, DateForm dates);
    JSONValue json(DateForm dates) const;

    bool operator==(const BackgroundFocusLease&) const = default;

private:
    BackgroundFocusLease() = default;

    std::string id_;
    std::string sessionID_;
    std::string actionID_;
    std::int32_t processID_ = 0;
    double receiverStart_ = 0;
    std::uint32_t windowID_ = 0;
    NativeFocusRecipe recipe_ = NativeFocusRecipe::none;
    std::int64_t deadline_ = 0;
    std::uint64_t foregroundGeneration_ = 0;
    BackgroundFocusLeaseState state_ = BackgroundFocusLeaseState::preparing;
    bool mutationsAttempted_ = false;
    std::optional<std::string> dragID_;
    std::optional<std::string> cleanupFailure_;
};

// The 248-byte focus records that activate a window, or make it key, without bringing its
// application to the front. All bytes are zero but the length, the kind, the window ID
// (little-endian at 60 to 63) and the fields of each kind.
struct NativeFocusRecord {
    static constexpr std::size_t length = 248;

    // Kind 13; byte 138 is 1 when focused, 2 when not.
    static std::vector<std::uint8_t> activation(std::uint32_t windowID, bool focused);
    // Kind 1 or 2; bytes 32 to 47 are 0xFF and byte 58 is 16.
    static std::vector<std::uint8_t> keyWindow(std::uint32_t windowID, std::uint8_t kind);

private:
    static std::vector<std::uint8_t> base(std::uint32_t windowID, std::uint8_t kind);
};

} // namespace RecordingCore
