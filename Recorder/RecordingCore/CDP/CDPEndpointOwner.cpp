#include "Recorder/RecordingCore/CDP/CDPEndpointOwner.h"

#include "PlatformKit/System/ProcessInfo.h"
#include "PlatformKit/System/SocketListeners.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <set>

namespace RecordingCore {

namespace {

std::vector<CDPListener> converted(const std::vector<PlatformKit::TCPListener>& found) {
    std::vector<CDPListener> result;
    for (const auto& listener : found)
        result.push_back({static_cast<std::int32_t>(listener.processID), listener.port, listener.address});
    return result;
}

// Walks up at most four parents from start; whether target is met. Stops at a missing
// parent, a parent below 2, or one already met.
bool reaches(std::int32_t start, std::int32_t target, const CDPEndpointOwner::ParentLookup& parent) {
    std::set<std::int32_t> met{start};
    std::int32_t current = start;
    for (int step = 0; step < 4; ++step) {
        const auto next = parent(current);
        if (!next || *next < 2 || !met.insert(*next).second)
            return false;
        if (*next == target)
            return true;
        current = *next;
    }
    return false;
}

std::string describe(std::int32_t processID) {
    if (const auto name = CDPEndpointOwner::processName(processID))
        return *name + " (PID " + std::to_string(processID) + ")";
    return "PID " + std::to_string(processID);
}

} // namespace

CDPEndpointOwner::Verdict CDPEndpointOwner::verdict(const CDPEndpoint& endpoint, std::int32_t processID,
                                                    const std::vector<CDPListener>& listeners,
                                                    const ParentLookup& parent) {
    if (endpoint.host().empty() || endpoint.port() < 1)
        return {};
    std::vector<std::string> addresses;
    if (endpoint.host() == "127.0.0.1")
        addresses = {"127.0.0.1", "0.0.0.0"};
    else if (endpoint.host() == "::1" || endpoint.host() == "[::1]")
        addresses = {"::1", "::"};
    std::set<std::int32_t> ids;
    for (const auto& listener : listeners)
        if (listener.port == endpoint.port() &&
            std::find(addresses.begin(), addresses.end(), listener.address) != addresses.end())
            ids.insert(listener.processID);
    if (ids.empty())
        return {};
    for (const std::int32_t listener : ids) {
        if (listener == processID)
            return {Verdict::Kind::owned, {}};
        if (processID >= 2 && reaches(listener, processID, parent))
            return {Verdict::Kind::owned, {}};
        if (listener >= 2 && reaches(processID, listener, parent))
            return {Verdict::Kind::owned, {}};
    }
    return {Verdict::Kind::foreign, std::vector<std::int32_t>(ids.begin(), ids.end())};
}

void CDPEndpointOwner::verify(const CDPEndpoint& endpoint, std::int32_t processID) {
    if (endpoint.port() < 1)
        return;
    const Verdict found = verdict(endpoint, processID, listeners(endpoint.port()), parentProcessID);
    if (found.kind != Verdict::Kind::foreign)
        return;
    std::string holders;
    for (const std::int32_t id : found.processIDs)
        holders += (holders.empty() ? "" : ", ") + describe(id);
    throw RecordingError::invalid(
        "The debugging endpoint " + endpoint.url() + " belongs to " + holders + ", not to the selected window's app, " +
        describe(processID) +
        ": another browser already held this port when yours was launched, so its pages are not the ones in this "
        "window. Nothing was changed. Launch the dedicated instance again on a free port (quit the other browser "
        "only if it is yours), then list targets on the new endpoint.");
}

std::vector<CDPListener> CDPEndpointOwner::listeners(int port) { return converted(PlatformKit::listeningTCPSockets(port)); }

std::vector<CDPListener> CDPEndpointOwner::listeners(std::int32_t processID, int port) {
    return converted(PlatformKit::listeningTCPSockets(port, processID));
}

std::optional<std::int32_t> CDPEndpointOwner::parentProcessID(std::int32_t processID) {
    const auto parent = PlatformKit::parentProcessID(processID);
    if (!parent)
        return std::nullopt;
    return static_cast<std::int32_t>(*parent);
}

std::optional<std::string> CDPEndpointOwner::processName(std::int32_t processID) { return PlatformKit::processName(processID); }

} // namespace RecordingCore
