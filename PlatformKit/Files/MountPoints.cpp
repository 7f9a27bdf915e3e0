#include "PlatformKit/Files/MountPoints.h"

#include <sys/stat.h>

namespace PlatformKit {

bool isMountRoot(const std::filesystem::path& folder) {
    struct stat self {};
    struct stat parent {};
    if (::stat(folder.c_str(), &self) != 0 || !S_ISDIR(self.st_mode))
        return false;
    // ".." of the folder itself, so a symbolic link on the way leads to the real parent.
    if (::stat((folder / "..").c_str(), &parent) != 0)
        return false;
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

} // namespace PlatformKit
