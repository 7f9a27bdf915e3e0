#pragma once
// The process and window a take films, the only ones the agent may observe during it, and
// the check of an observation request against them.
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace RecordingCore {

struct TutorialObservationTarget {
    std::int64_t processID = 0;
    std::int64_t windowID = 0;
    std::vector<std::string> applicationAliases;

    // "PID:" and the process id.
    std::string processTarget() const { return "PID:" + std::to_string(processID); }

    // Throws RecordingError invalid at the first rule the request breaks.
    void validate(std::optional<std::int64_t> requestedPID, std::optional<std::int64_t> requestedWindow,
                  const std::optional<std::string>& appSelector, bool hasAlternateWindowSelector, bool webFocus,
                  bool reusingSnapshot) const;

    JSONValue json() const;
};

} // namespace RecordingCore
