#include "PlatformKit/Files/FolderLock.h"

#include "PlatformKit/System/SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace PlatformKit {

std::optional<FileDescriptor> lockFolder(const std::filesystem::path& folder) {
    FileDescriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!descriptor.isOpen())
        return std::nullopt;
    while (::flock(descriptor.get(), LOCK_EX) != 0) {
        const int error = errno;
        if (error != EINTR)
            throw SystemError("Could not lock " + folder.string(), error);
    }
    return descriptor;
}

} // namespace PlatformKit
