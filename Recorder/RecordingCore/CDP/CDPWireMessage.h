#pragma once
// One incoming message of the browser's debugging protocol, decoded strictly: the reply
// to one command (its result, or the error that fails it) or one event.
#include "Recorder/RecordingCore/CDP/CDPJSON.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace RecordingCore {

// One protocol event as the transport queues it.
struct CDPEvent {
    std::string method;
    CDPJSON params;

    bool operator==(const CDPEvent&) const = default;
};

struct CDPWireMessage {
    struct Reply {
        std::int64_t id = 0;
        std::optional<CDPJSON> result; // an object; exactly one of result and error
        std::optional<std::string> error;

        bool operator==(const Reply&) const = default;
    };

    std::variant<Reply, CDPEvent> message;

    static constexpr std::size_t maximumBytes = 32'000'000;

    // Refusals are RecordingError interrupted ("CDP response exceeded size limit.",
    // "Invalid CDP message.", "Invalid CDP command identifier.", "Malformed CDP result.",
    // "Invalid CDP event."); malformed JSON fails with the JSON reader's message.
    static CDPWireMessage decode(std::string_view bytes);

    bool operator==(const CDPWireMessage&) const = default;
};

} // namespace RecordingCore
