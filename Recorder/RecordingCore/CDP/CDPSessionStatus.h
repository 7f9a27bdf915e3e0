#pragma once
// The status record of a browser take: which page the take drives, whether page input is
// ready, suspended or closed, what the page input engine set up on the page, how much
// input it handed over and the browser acknowledged, and what it could not do. It goes
// into the take manifest and the session's status answers.
#include "Recorder/RecordingCore/CDP/CDPBridgeDescriptor.h"
#include "Recorder/RecordingCore/CDP/CDPEndpoint.h"
#include "Recorder/RecordingCore/CDP/CDPViewportMapping.h"
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore {

// Whether the page's app-event bindings are installed.
enum class CDPAppEventsState { off, installed, unavailable };
std::string_view toString(CDPAppEventsState);
std::optional<CDPAppEventsState> parseCDPAppEventsState(std::string_view);

struct CDPSessionStatus {
    // The engine's state words.
    static constexpr std::string_view ready = "ready";
    static constexpr std::string_view closed = "closed";
    static constexpr std::string_view suspended = "suspended";
    static constexpr std::string_view nativeDialogSuspended = "native_dialog_suspended";
    // What protocol acknowledgements say about the recorded application: nothing.
    static constexpr std::string_view applicationEffectsWord = "not_inferred_from_protocol_acknowledgement";

    std::string targetID;
    std::string endpoint;
    std::string state;
    bool focusEmulationAcknowledged = false;
    bool setupEffectsPossible = false;
    CDPDragMode dragMode = CDPDragMode::pointer;
    std::optional<CDPViewportMapping> mapping;
    std::uint64_t handoffAttempts = 0;
    std::uint64_t acknowledgedCommands = 0;
    std::optional<std::int64_t> heldButton;
    std::optional<std::string> failure;
    CDPAppEventsState appEvents = CDPAppEventsState::off;
    std::optional<std::string> appEventsFailure;
    std::optional<CDPBridgeDescriptor> bridge;
    // The bound address when it differs from the expected one.
    std::optional<std::string> url;
    // Documents adopted during the take, when at least one.
    std::optional<std::int64_t> pageLoads;
    // The first target when the take moved to another tab.
    std::optional<std::string> firstTargetID;
    std::optional<std::int64_t> tabChanges;

    std::string_view applicationEffects() const { return applicationEffectsWord; }

    // Every key but "applicationEffects", which always holds its constant.
    static CDPSessionStatus fromJSON(const JSONValue& json, const std::string& path);
    // The fields in order; absent optional fields are left out.
    JSONValue json() const;

    bool operator==(const CDPSessionStatus&) const = default;
};

} // namespace RecordingCore
