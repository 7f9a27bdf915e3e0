#pragma once
// The free space of the volume that holds a path.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace PlatformKit {

// Bytes that an unprivileged writer may still use on the volume of path (statvfs
// f_bavail times f_frsize); none when the volume cannot be asked.
std::optional<std::uint64_t> availableBytes(const std::filesystem::path& path);

} // namespace PlatformKit
