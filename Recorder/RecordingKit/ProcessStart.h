#pragma once
// Process ids are reused by the system: the recorder keeps a process's start time beside
// its id and treats the process as gone when a later reading differs. And the running
// application a request names, by process id, application id or name.
#include "PlatformKit/X11/RunningApplications.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace RecordingKit {

namespace ProcessStart {
// When the process started, in kernel clock ticks since boot; none when the process does
// not exist or its record cannot be read. Readings compare exactly.
std::optional<std::uint64_t> date(std::int32_t processID);
// A start time as seconds since 1970: the boot time plus the ticks; none when the boot
// time cannot be read.
std::optional<double> seconds(std::uint64_t ticks);
// The same start as seconds since 2001-01-01T00:00:00Z, the form in which takes and
// recovery tickets keep it. One computation, so that two readings compare exactly.
std::optional<double> referenceSeconds(std::uint64_t ticks);
// The start of a process in that form; none when it does not run or cannot be read.
std::optional<double> referenceDate(std::int32_t processID);
} // namespace ProcessStart

namespace RunningApps {
// The application named by the query among the running ones (in the desktop's order):
// "PID:<n>" in any letter case picks by process id; otherwise the first whose application
// id, then the first whose name, equals the query ignoring case, the product's own
// processes being tried last. Blanks and line breaks around the query are ignored.
std::optional<PlatformKit::RunningApplication> find(std::string_view query,
                                                    const std::vector<PlatformKit::RunningApplication>& running);
} // namespace RunningApps

} // namespace RecordingKit
