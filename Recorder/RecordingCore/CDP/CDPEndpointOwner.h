#pragma once
// Whether the browser behind a debugging endpoint belongs to the selected window's app:
// the processes listening on the endpoint's port are related (within four generations)
// to the app's process, or the endpoint's pages are not the ones in the filmed window.
// It changes nothing; an inconclusive answer never refuses.
#include "Recorder/RecordingCore/CDP/CDPEndpoint.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace RecordingCore {

struct CDPListener {
    std::int32_t processID = 0;
    int port = 0;
    std::string address; // numeric: "127.0.0.1", "0.0.0.0", "::1", "::"

    bool operator==(const CDPListener&) const = default;
};

namespace CDPEndpointOwner {

struct Verdict {
    enum class Kind { foreign, owned, unknown };
    Kind kind = Kind::unknown;
    std::vector<std::int32_t> processIDs; // foreign only: distinct, ascending

    bool operator==(const Verdict&) const = default;
};

using ParentLookup = std::function<std::optional<std::int32_t>(std::int32_t)>;

// Refuses (RecordingError invalid) when unrelated processes hold the endpoint's port.
void verify(const CDPEndpoint& endpoint, std::int32_t processID);
Verdict verdict(const CDPEndpoint& endpoint, std::int32_t processID, const std::vector<CDPListener>& listeners,
                const ParentLookup& parent);
std::vector<CDPListener> listeners(int port);
std::vector<CDPListener> listeners(std::int32_t processID, int port);
std::optional<std::int32_t> parentProcessID(std::int32_t processID);
std::optional<std::string> processName(std::int32_t processID);

} // namespace CDPEndpointOwner

} // namespace RecordingCore
