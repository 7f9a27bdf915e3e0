#pragma once
// What the kernel tells about running processes, read from /proc.
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace PlatformKit {

// The argument list of a process, program name first (from /proc/<pid>/cmdline), each
// argument decoded as UTF-8 with ill-formed bytes replaced by U+FFFD. None when the
// process has ended or cannot be read.
std::optional<std::vector<std::string>> processArguments(pid_t pid);

// The parent of a process (the PPid line of /proc/<pid>/status); none when unreadable.
std::optional<pid_t> parentProcessID(pid_t pid);

// When a process started, in kernel clock ticks since boot (field 22 of /proc/<pid>/stat).
// Two readings of one living process are equal; a process id reused by a later process
// reads differently. None when the process has ended or cannot be read.
std::optional<std::uint64_t> processStartTicks(pid_t pid);

// The running process's name: the file name of its executable (/proc/self/exe).
std::string currentProcessName();

// Whether a process with this id exists: a null signal reaches it, or is refused only
// for lack of permission (a process of another user).
bool processExists(pid_t pid);

} // namespace PlatformKit
