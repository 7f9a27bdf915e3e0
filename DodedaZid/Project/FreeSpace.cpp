#include "DodedaZid/Project/FreeSpace.h"

#include "PlatformKit/Files/ByteCountText.h"
#include "PlatformKit/Files/VolumeSpace.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <sys/stat.h>

namespace DodedaZid::FreeSpace {

std::optional<std::int64_t> available(const std::string& at) {
    std::filesystem::path path = std::filesystem::absolute(at).lexically_normal();
    struct stat info {};
    while (::lstat(path.c_str(), &info) != 0 && path != path.root_path())
        path = path.parent_path();
    const auto bytes = PlatformKit::availableBytes(path);
    if (!bytes)
        return std::nullopt;
    return static_cast<std::int64_t>(std::min<std::uint64_t>(
        *bytes, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())));
}

std::string describe(std::int64_t bytes) {
    return PlatformKit::byteCountText(static_cast<std::uint64_t>(std::max<std::int64_t>(bytes, 0)));
}

std::optional<std::string> refusal(const std::string& what, std::optional<std::int64_t> free,
                                   std::int64_t needs) {
    if (!free)
        return std::nullopt;
    const std::int64_t needed = std::max(needs, minimumBytes);
    if (*free >= needed)
        return std::nullopt;
    return "The disk that holds this tutorial has only " + describe(*free) + " free, too little for " + what +
           " (it needs at least " + describe(needed) +
           "). Free some space first: superseded renders in output/ and takes no scene uses can go "
           "(studio_status "
           "names what is current), or empty the Trash. Nothing was started.";
}

std::optional<std::string> refusal(const std::string& what, const std::string& at, std::int64_t needs) {
    return refusal(what, available(at), needs);
}

std::optional<std::string> warning(std::optional<std::int64_t> free) {
    if (!free || *free >= warningBytes)
        return std::nullopt;
    return "Only " + describe(*free) +
           " is free on the disk that holds this tutorial. A take writes about 1 MB a second and a final "
           "render "
           "about 0.5 MB a second of video, and both are refused below " +
           describe(minimumBytes) + ". Free some space before recording or rendering more.";
}

std::optional<std::string> warning(const std::string& at) {
    return warning(available(at));
}

} // namespace DodedaZid::FreeSpace
