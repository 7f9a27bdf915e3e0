#pragma once
// The record, kept with each recorded action, of how its input was routed while its
// window was not in front: the backend and method, the focus recipe and implementation
// revision, the focus lease it ran under and what is still to be cleaned up.
#include "Recorder/RecordingCore/BackgroundConfiguration.h"
#include "Recorder/RecordingCore/PointerActionEvidence.h"
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cstdint>
#include <optional>
#include <string>

namespace RecordingCore {

struct BackgroundActionEvidence {
    // "cdp" for a browser take, "foreground" for input in the foreground, else the
    // virtual-event backend ("public" or "skylight").
    std::string backend;
    TutorialActionMethod method = TutorialActionMethod::nativeEvents;
    NativeFocusRecipe recipe = NativeFocusRecipe::none;
    std::string capabilityRevision;
    std::optional<std::string> focusLeaseID;
    bool preparationSideEffectsPossible = false;
    std::uint64_t handoffAttempts = 0;
    bool cleanupPending = false;
    std::optional<std::string> reason;
    std::optional<BackgroundConfiguration> configuration;
    std::optional<FocusPreparationEvidence> focusPreparation;

    // Native events under the current implementation revision, nothing attempted or
    // pending. The action runner passes the configuration's recipe in force, or none for
    // a browser take.
    static BackgroundActionEvidence make(std::string backend, NativeFocusRecipe recipe);

    static BackgroundActionEvidence fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const BackgroundActionEvidence&) const = default;
};

} // namespace RecordingCore
