#pragma once
// Semantic app events of a recorded page: the page calls a debugging binding with one
// short JSON text, the transport turns the notification into a binding call stamped with
// its arrival, and the strict parser turns the call into one app event or refuses it.
#include "Recorder/RecordingCore/CDP/CDPAppEventFields.h"
#include "Recorder/RecordingCore/CDP/CDPJSON.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore {

// One accepted binding call; it exists only after its checks passed.
class CDPBindingCall {
public:
    static constexpr std::string_view bindingName = "__bramelBridgeEmit";
    static constexpr std::string_view legacyBindingName = "__fnhTutorialEmit";
    static constexpr std::array<std::string_view, 2> bindingNames = {bindingName, legacyBindingName};
    static constexpr std::size_t maximumPayloadBytes = 4096;

    // From the params of a "Runtime.bindingCalled" notification. Throws RecordingError invalid.
    static CDPBindingCall fromNotification(const CDPJSON& params, std::int64_t receivedAt);
    // Checks the name (one of bindingNames), the payload's size (1 to 4096 bytes) and that
    // it holds no NUL. Throws RecordingError invalid.
    CDPBindingCall(std::string name, std::string payload, std::optional<std::int64_t> executionContextId,
                   std::int64_t receivedAt);

    const std::string& name() const { return name_; }
    const std::string& payload() const { return payload_; }
    const std::optional<std::int64_t>& executionContextId() const { return executionContextId_; }
    std::int64_t receivedAt() const { return receivedAt_; }

    bool operator==(const CDPBindingCall&) const = default;

private:
    std::string name_;
    std::string payload_;
    std::optional<std::int64_t> executionContextId_;
    std::int64_t receivedAt_ = 0;
};

// One parsed app event.
struct CDPAppEvent {
    static constexpr std::size_t maximumDetailBytes = 2048;
    static constexpr std::size_t maximumLabelCharacters = 160;

    std::string type;
    std::string detail = "{}"; // canonical compact JSON of the detail object
    std::optional<std::int64_t> sequence;
    std::optional<double> pageMilliseconds;
    std::int64_t receivedAt = 0;
    std::optional<std::int64_t> executionContextId;
    std::optional<std::string> status;
    std::optional<std::string> span;
    std::optional<std::string> label;
    std::optional<CDPAppEventTarget> target;
    std::optional<std::string> binding;

    CDPAppEventFields fields() const { return {status, span, label, target}; }

    // The event of a call, or RecordingError invalid with the first failing check's message.
    static CDPAppEvent parse(const CDPBindingCall& call);
    // Reads the payload's present "target" (the field is also named target, so the reader has
    // its own name). Throws RecordingError invalid.
    static CDPAppEventTarget readTarget(const CDPJSON& value);

    // ^[a-z][a-z0-9._-]{0,63}$
    static bool validType(std::string_view type);
    // ^[a-z][a-z0-9_-]{0,31}$
    static bool validStatus(std::string_view status);
    // 1 to 64 of A-Z a-z 0-9 . _ : -
    static bool validSpan(std::string_view span);

    static CDPAppEvent fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CDPAppEvent&) const = default;
};

} // namespace RecordingCore
