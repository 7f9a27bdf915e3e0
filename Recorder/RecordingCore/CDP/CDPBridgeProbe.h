#pragma once
// Questions to a recorded page about its app bridge, each one script run in the page:
// any script's JSON value, what the bridge declares, and the bridge's own state.
#include "Recorder/RecordingCore/CDP/CDPBridgeDescriptor.h"
#include "Recorder/RecordingCore/CDP/CDPTransport.h"

#include <optional>
#include <string>

namespace RecordingCore {

struct CDPBridgeState {
    static constexpr std::size_t maximumBytes = 16384; // of its compact JSON with sorted keys

    bool available = false;
    std::optional<CDPJSON> state;
    std::optional<std::string> problem;

    // The state script's answer. Never fails.
    static CDPBridgeState parse(const CDPJSON& answer);

    static CDPBridgeState fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CDPBridgeState&) const = default;
};

namespace CDPBridgeProbe {

// Runs a script in the page ("Runtime.evaluate" by value, silent, without a user gesture,
// 2000 ms) and returns its value (JSON null when it has none). A script that throws fails
// with RecordingError invalid: label, " threw: " and the first 300 characters of its text.
// Transport failures pass unchanged.
Task<CDPJSON> evaluate(CDPTransport& transport, std::string script, std::string label);
// What the page's bridge declares.
Task<CDPBridgeDescriptor> describe(CDPTransport& transport);
// The bridge's state; a failure while the transport stays connected (a throwing state(),
// a protocol error) is told in the state's problem. Cancellation and a lost connection pass.
Task<CDPBridgeState> state(CDPTransport& transport);

} // namespace CDPBridgeProbe

} // namespace RecordingCore
