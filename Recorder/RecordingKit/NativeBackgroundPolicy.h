#pragma once
// Which kinds of background input a take may send is decided by evidence the host approved
// for one exact environment. NativeBackgroundPolicy describes that environment for the
// recorded application (the system's build, the recorder's architecture, the application
// with its version and runtime, the input backend and the focus recipe) and loads the
// host's evidence file; NativeBackgroundStatus is the report of background input that the
// session gives out while a take runs.
#include "PlatformKit/X11/WindowSystem.h"
#include "Recorder/RecordingCore/BackgroundCapabilities.h"
#include "Recorder/RecordingCore/BackgroundFocusLease.h"
#include "Recorder/RecordingCore/CDP/CDPSessionStatus.h"
#include "Recorder/RecordingCore/CaptureHealth.h"
#include "Recorder/RecordingCore/PointerActionEvidence.h"
#include "Recorder/RecordingKit/RecordingOptions.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace RecordingKit {

namespace NativeBackgroundPolicy {

inline constexpr std::string_view evidenceVariable = "WENDLORIN_CAPABILITY_EVIDENCE";

// The policy of the take whose options name the recorded process; windows are the
// desktop's, in which the application's id is looked up. Fails only when the evidence
// file is refused (never read for a browser take).
RecordingCore::BackgroundCapabilityPolicy make(const RivavuviVurordingOptions& options,
                                               const std::vector<PlatformKit::SystemWindow>& windows);
// The environment alone, as make builds it.
RecordingCore::BackgroundEnvironment environment(const RivavuviVurordingOptions& options,
                                                 const std::vector<PlatformKit::SystemWindow>& windows);
// The records of the file that WENDLORIN_CAPABILITY_EVIDENCE names, in file order; none
// without the variable. Throws RecordingError invalid for a file that is not absolute,
// a link, not a regular file of this user, writable by group or others, larger than
// 1 MiB, or that holds more than 256 records or two with one id.
std::vector<RecordingCore::BackgroundValidationEvidence> loadEvidence();
// The lower-case SHA-256 of a file of at most 512 MiB; "unknown" otherwise.
std::string executableDigest(const std::optional<std::filesystem::path>& file);
// The system's build: its os-release id and version and the kernel release.
std::string osBuild();

} // namespace NativeBackgroundPolicy

struct NativeBackgroundStatus {
    RecordingCore::BackgroundConfiguration configuration;
    RecordingCore::BackgroundEnvironment environment;
    std::vector<RecordingCore::BackgroundCapabilityReport> capabilities;
    bool available = false;
    std::optional<std::string> unavailableReason;
    std::optional<RecordingCore::BackgroundFocusLease> focusLease;
    RecordingCore::CaptureHealth captureHealth;
    std::string label;
    std::optional<RecordingCore::CDPSessionStatus> cdp;
    std::optional<RecordingCore::FocusPreparationEvidence> focusPreparation;

    static NativeBackgroundStatus fromJSON(const RecordingCore::JSONValue& json, const std::string& path);
    RecordingCore::JSONValue json() const;
};

} // namespace RecordingKit
