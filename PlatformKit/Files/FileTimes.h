#pragma once
// When a file or folder came into being, where the file system records it.
#include <chrono>
#include <filesystem>
#include <optional>

namespace PlatformKit {

// The birth time of what path names (following links), from statx; none when the file
// system does not record it or the path cannot be examined.
std::optional<std::chrono::system_clock::time_point> creationDate(const std::filesystem::path& path);

} // namespace PlatformKit
