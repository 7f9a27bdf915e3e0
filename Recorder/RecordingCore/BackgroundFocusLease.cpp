#include "Recorder/RecordingCore/BackgroundFocusLease.h"

#include "PlatformKit/System/UUID.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <array>

namespace RecordingCore {

namespace {
constexpr std::array<std::string_view, 5> stateWords = {"preparing", "prepared", "releasing", "released",
                                                        "recovery_required"};
} // namespace

std::string_view toString(BackgroundFocusLeaseState value) { return stateWords[static_cast<std::size_t>(value)]; }
std::optional<BackgroundFocusLeaseState> parseBackgroundFocusLeaseState(std::string_view word) {
    return caseOfWord<BackgroundFocusLeaseState>(stateWords, word);
}

BackgroundFocusLease::BackgroundFocusLease(std::string sessionID, std::string actionID, std::int32_t processID,
                                           double receiverStart, std::uint32_t windowID, NativeFocusRecipe recipe,
                                           std::int64_t deadline, std::uint64_t foregroundGeneration)
    : id_(PlatformKit::UUID::random().text()), sessionID_(std::move(sessionID)), actionID_(std::move(actionID)),
      processID_(processID), receiverStart_(receiverStart), windowID_(windowID), recipe_(recipe),
      deadline_(deadline), foregroundGeneration_(foregroundGeneration) {}

void BackgroundFocusLease::willMutate() {
    if (state_ != BackgroundFocusLeaseState::preparing && state_ != BackgroundFocusLeaseState::releasing)
        throw RecordingError::staleOperation();
    mutationsAttempted_ = true;
}

void BackgroundFocusLease::didPrepare() {
    if (state_ != BackgroundFocusLeaseState::preparing)
        throw RecordingError::staleOperation();
    state_ = BackgroundFocusLeaseState::prepared;
}

void BackgroundFocusLease::retainForDrag(const std::string& dragID) {
    if (state_ != BackgroundFocusLeaseState::prepared || (dragID_ && *dragID_ != dragID))
        throw RecordingError::staleOperation();
    dragID_ = dragID;
}

void BackgroundFocusLease::validateOwner(const std::string& actionID, const std::optional<std::string>& dragID,
                                         std::int64_t now) const {
    const bool owner = actionID == actionID_ || (dragID && dragID_ && *dragID == *dragID_);
    if (state_ != BackgroundFocusLeaseState::prepared || deadline_ < now || !owner)
        throw RecordingError::interrupted(
            "Synthetic focus lease is expired, unresolved or owned by another interaction.");
}

void BackgroundFocusLease::beginRelease(bool heldInput) {
    if (heldInput || state_ == BackgroundFocusLeaseState::released)
        throw RecordingError::busy();
    state_ = BackgroundFocusLeaseState::releasing;
}

void BackgroundFocusLease::didRelease() {
    state_ = BackgroundFocusLeaseState::released;
    cleanupFailure_.reset();
}

void BackgroundFocusLease::requireRecovery(std::string failure) {
    state_ = BackgroundFocusLeaseState::recoveryRequired;
    cleanupFailure_ = std::move(failure);
}

BackgroundFocusLease BackgroundFocusLease::fromJSON(const JSONValue& json, const std::string& path, DateForm dates) {
    const RecordReader reader(json, path);
    BackgroundFocusLease lease;
    lease.id_ = reader.requiredString("id");
    lease.sessionID_ = reader.requiredString("sessionID");
    lease.actionID_ = reader.requiredString("actionID");
    lease.processID_ = reader.requiredInt32("processID");
    lease.receiverStart_ = reader.requiredDate("receiverStart", dates);
    lease.windowID_ = reader.requiredUInt32("windowID");
    lease.recipe_ = reader.requiredWord<NativeFocusRecipe>("recipe", parseNativeFocusRecipe);
    lease.deadline_ = reader.requiredInt64("deadline");
    lease.foregroundGeneration_ = reader.requiredUInt64("foregroundGeneration");
    lease.state_ = reader.requiredWord<BackgroundFocusLeaseState>("state", parseBackgroundFocusLeaseState);
    lease.mutationsAttempted_ = reader.requiredBool("mutationsAttempted");
    lease.dragID_ = reader.optionalString("dragID");
    lease.cleanupFailure_ = reader.optionalString("cleanupFailure");
    return lease;
}

JSONValue BackgroundFocusLease::json(DateForm dates) const {
    return RecordWriter()
        .set("id", id_)
        .set("sessionID", sessionID_)
        .set("actionID", actionID_)
        .set("processID", processID_)
        .set("receiverStart", jsonDate(receiverStart_, dates))
        .set("windowID", windowID_)
        .set("recipe", toString(recipe_))
        .set("deadline", deadline_)
        .set("foregroundGeneration", jsonInteger(foregroundGeneration_))
        .set("state", toString(state_))
        .set("mutationsAttempted", mutationsAttempted_)
        .setIfPresent("dragID", dragID_)
        .setIfPresent("cleanupFailure", cleanupFailure_);
}

std::vector<std::uint8_t> NativeFocusRecord::base(std::uint32_t windowID, std::uint8_t kind) {
    if (windowID == 0)
        throw RecordingError::invalid("Focus records require an exact nonzero window ID.");
    std::vector<std::uint8_t> record(length, 0);
    record[4] = static_cast<std::uint8_t>(length);
    record[8] = kind;
    for (int i = 0; i < 4; ++i)
        record[60 + i] = static_cast<std::uint8_t>(windowID >> (8 * i));
    return record;
}

std::vector<std::uint8_t> NativeFocusRecord::activation(std::uint32_t windowID, bool focused) {
    auto record = base(windowID, 13);
    record[138] = focused ? 1 : 2;
    return record;
}

std::vector<std::uint8_t> NativeFocusRecord::keyWindow(std::uint32_t windowID, std::uint8_t kind) {
    if (kind != 1 && kind != 2)
        throw RecordingError::invalid("Invalid key-window record kind.");
    auto record = base(windowID, kind);
    for (int i = 32; i < 48; ++i)
        record[i] = 0xFF;
    record[58] = 16;
    return record;
}

} // namespace RecordingCore
