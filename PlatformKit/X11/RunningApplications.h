#pragma once
// The running applications of a desktop: the processes that own managed windows, with the
// names a request may use for them.
#include "PlatformKit/X11/WindowSystem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace PlatformKit {

struct RunningApplication {
    std::int32_t processID = 0;
    // The class half of WM_CLASS of its front-most window.
    std::string name;
    // The application id the toolkit announces on any of its windows (the front-most such),
    // else the class half of WM_CLASS of its front-most window.
    std::string bundleID;
    // Owner of the front-most managed client.
    bool active = false;

    bool operator==(const RunningApplication&) const = default;
};

// One entry per process that owns a managed (not override-redirect) window, in the order
// of each process's front-most window; windows without a known owner are passed over.
std::vector<RunningApplication> runningApplications(const std::vector<SystemWindow>& windowsFrontFirst);

// The owner of the front-most managed client, when it is known.
std::optional<std::int32_t> frontmostProcess(const std::vector<SystemWindow>& windowsFrontFirst);

} // namespace PlatformKit
