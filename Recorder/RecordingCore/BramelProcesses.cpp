#include "Recorder/RecordingCore/BramelProcesses.h"

#include "PlatformKit/System/ProcessInfo.h"

#include <algorithm>
#include <unistd.h>

namespace RecordingCore::BramelProcesses {

std::optional<std::vector<std::string>> arguments(std::int32_t processID) {
    return PlatformKit::processArguments(processID);
}

std::optional<std::int32_t> parent(std::int32_t processID) { return PlatformKit::parentProcessID(processID); }

bool isDemoCopy(std::int32_t processID) {
    const auto list = arguments(processID);
    return list && std::find(list->begin(), list->end(), demoArgument) != list->end();
}

bool belongsToDemoCopy(std::int32_t processID) {
    std::int32_t current = processID;
    for (int examined = 0; examined < 64; ++examined) {
        if (isDemoCopy(current))
            return true;
        const auto up = parent(current);
        if (!up || *up < 2 || *up == current)
            return false;
        current = *up;
    }
    return false;
}

bool isOwn(std::int32_t processID, const std::optional<std::string>& bundleIdentifier) {
    if (processID == ::getpid() || processID == ::getppid())
        return true;
    if (bundleIdentifier && bundleIdentifier->starts_with(bundlePrefix))
        return !belongsToDemoCopy(processID);
    return false;
}

} // namespace RecordingCore::BramelProcesses
