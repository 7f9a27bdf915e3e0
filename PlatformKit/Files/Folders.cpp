#include "PlatformKit/Files/Folders.h"

#include "PlatformKit/System/SystemError.h"

#include <cerrno>
#include <sys/stat.h>

namespace PlatformKit {

void createFolders(const std::filesystem::path& path, mode_t mode) {
    const std::filesystem::path normal = path.lexically_normal();
    std::filesystem::path sofar;
    for (const auto& part : normal) {
        sofar /= part;
        if (part.empty() || part == "/" || part == "." || part == "..")
            continue;
        if (::mkdir(sofar.c_str(), mode) == 0)
            continue;
        const int error = errno;
        struct stat info {};
        if (error == EEXIST && ::stat(sofar.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            continue;
        throw SystemError("Could not create folder " + sofar.string(), error == EEXIST ? ENOTDIR : error);
    }
}

} // namespace PlatformKit
