#pragma once
// An exclusive advisory lock (flock) on a folder, which cooperating writers of the files
// inside it hold for one read-change-write, across threads and processes.
#include "PlatformKit/Files/FileDescriptor.h"

#include <filesystem>
#include <optional>

namespace PlatformKit {

// Opens the folder read-only and waits as long as it takes for the exclusive lock on it.
// The lock lasts while the descriptor is open; closing it, also by the process ending,
// releases it. None when the folder cannot be opened. Throws SystemError ("Could not lock
// <folder>: ...") when the file system refuses the lock.
std::optional<FileDescriptor> lockFolder(const std::filesystem::path& folder);

} // namespace PlatformKit
