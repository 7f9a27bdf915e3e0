#pragma once
// Folder creation with a chosen mode.
#include <filesystem>
#include <sys/types.h>

namespace PlatformKit {

// Creates path and every missing parent folder, each new one with mode; folders that
// exist keep their mode. Throws SystemError ("Could not create folder <path>: ...") on
// failure, also when a part of the path exists and is not a folder.
void createFolders(const std::filesystem::path& path, mode_t mode);

} // namespace PlatformKit
