#include "PlatformKit/Files/FolderWalk.h"

#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>

namespace PlatformKit {

FileDescriptor openFolder(const std::string& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isOpen())
        throw SystemError("Could not open folder " + path, errno);
    return fd;
}

FileDescriptor openFolderBeneath(int base, const std::vector<std::string>& names, bool create, mode_t mode) {
    FileDescriptor current(::fcntl(base, F_DUPFD_CLOEXEC, 0));
    if (!current.isOpen())
        throw SystemError("Could not open folder", errno);
    std::string walked;
    for (const auto& name : names) {
        walked += walked.empty() ? name : "/" + name;
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
            throw SystemError("Could not open folder " + walked, EINVAL);
        if (create && ::mkdirat(current.get(), name.c_str(), mode) != 0 && errno != EEXIST)
            throw SystemError("Could not create folder " + walked, errno);
        FileDescriptor next(
            ::openat(current.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.isOpen()) {
            int error = errno;
            struct stat info {};
            if (::fstatat(current.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
                error = S_ISLNK(info.st_mode) ? ELOOP : S_ISDIR(info.st_mode) ? error : ENOTDIR;
            throw SystemError("Could not open folder " + walked, error);
        }
        current = std::move(next);
    }
    return current;
}

mode_t fileCreationMask() {
    try {
        std::istringstream status(readFile("/proc/self/status"));
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("Umask:", 0) == 0)
                return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    } catch (const std::exception&) {
    }
    return 022;
}

} // namespace PlatformKit
