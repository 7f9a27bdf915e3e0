#pragma once
// Where one mounted file system begins: walks up the folder tree stop there, as they stop
// at the root of a mounted volume.
#include <filesystem>

namespace PlatformKit {

// True when the folder is the root of the file system tree or of a mounted file system:
// it lies on another device than its parent, or it is its own parent. False when the
// folder or its parent cannot be examined. A bind mount of a folder of the same device
// is not seen.
bool isMountRoot(const std::filesystem::path& folder);

} // namespace PlatformKit
