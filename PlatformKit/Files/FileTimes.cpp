#include "PlatformKit/Files/FileTimes.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace PlatformKit {

std::optional<std::chrono::system_clock::time_point> creationDate(const std::filesystem::path& path) {
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &info) != 0)
        return std::nullopt;
    if ((info.stx_mask & STATX_BTIME) == 0)
        return std::nullopt;
    const auto since1970 =
        std::chrono::seconds(info.stx_btime.tv_sec) + std::chrono::nanoseconds(info.stx_btime.tv_nsec);
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(since1970));
}

} // namespace PlatformKit
