#include "PlatformKit/Files/VolumeSpace.h"

#include <limits>
#include <sys/statvfs.h>

namespace PlatformKit {

std::optional<std::uint64_t> availableBytes(const std::filesystem::path& path) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0)
        return std::nullopt;
    const std::uint64_t blocks = info.f_bavail;
    const std::uint64_t size = info.f_frsize ? info.f_frsize : info.f_bsize;
    if (size != 0 && blocks > std::numeric_limits<std::uint64_t>::max() / size)
        return std::numeric_limits<std::uint64_t>::max();
    return blocks * size;
}

} // namespace PlatformKit
