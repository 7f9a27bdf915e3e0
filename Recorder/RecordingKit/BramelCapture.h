#pragma once
// The windows every capture filter and window picture leaves out: the program's own
// windows when a take films one of the product's applications (a demo copy), and the
// windows of a second running copy of a filmed application. It keeps no state: callers
// pass the window list and the running applications as they read them.
#include "PlatformKit/X11/RunningApplications.h"
#include "PlatformKit/X11/WindowSystem.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace RecordingKit::BramelCapture {

// One of the filmed applications is one of the product's own.
bool includesBramel(const std::vector<PlatformKit::RunningApplication>& filmed);

// This process, its parent, and the running product applications that are not a demo copy.
std::unordered_set<std::int32_t> ownProcesses(const std::vector<PlatformKit::RunningApplication>& running);

// The program's own windows, only when the filmed applications include a product app.
std::vector<PlatformKit::SystemWindow> ownWindows(const std::vector<PlatformKit::SystemWindow>& windows,
                                                  const std::vector<PlatformKit::RunningApplication>& running,
                                                  const std::vector<PlatformKit::RunningApplication>& filmed);

// Windows of other processes that carry a filmed application's id.
std::vector<PlatformKit::SystemWindow> otherInstanceWindows(const std::vector<PlatformKit::SystemWindow>& windows,
                                                            const std::vector<PlatformKit::RunningApplication>& running,
                                                            const std::vector<PlatformKit::RunningApplication>& filmed);

// The own windows, then the other copies' windows, each window once: what filters exclude.
std::vector<PlatformKit::SystemWindow> excludedWindows(const std::vector<PlatformKit::SystemWindow>& windows,
                                                       const std::vector<PlatformKit::RunningApplication>& running,
                                                       const std::vector<PlatformKit::RunningApplication>& filmed);

// Every window, managed or not, whose owner is one of the program's own processes.
std::unordered_set<std::uint32_t> ownWindowIDs(const std::vector<PlatformKit::SystemWindow>& windows,
                                               const std::vector<PlatformKit::RunningApplication>& running);

} // namespace RecordingKit::BramelCapture
