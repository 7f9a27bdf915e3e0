#pragma once
// The page targets a local browser offers on its debugging endpoint, from one request for
// its list: loopback only, no redirect, cookie, cache or proxy, a bounded answer, and only
// pages whose debugger address belongs to the same endpoint.
#include "Recorder/RecordingCore/CDP/CDPTarget.h"
#include "Recorder/RecordingCore/RecorderExecutor.h"

#include <string>
#include <vector>

namespace RecordingCore::CDPDiscovery {

inline constexpr std::size_t maximumBodyBytes = 2'000'000;
inline constexpr std::size_t maximumTargets = 512;

// The "page" targets in the endpoint's order (an empty list when none is open). The
// endpoint text is checked first; the exchange has 5 seconds. Failures are RecordingError.
Task<std::vector<CDPTarget>> targets(std::string endpoint);

} // namespace RecordingCore::CDPDiscovery
