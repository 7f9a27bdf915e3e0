#include "DodedaZid/Documents/ProjectDisk.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Project/ProjectFiles.h"
#include "DodedaZid/Project/ProjectWriter.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Hashing/SampledSHA256.h"
#include "PlatformKit/Hashing/SHA256.h"
#include "PlatformKit/System/SystemError.h"
#include "PlatformKit/System/UserFolders.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace DodedaZid::ProjectDisk {

namespace {

StudioError noSuchFile(const std::string& path) {
    return StudioError("[Errno 2] No such file or directory: '" + path + "'");
}

std::optional<std::string> realPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved)
        return std::nullopt;
    return std::string(resolved.get());
}

std::string lastComponent(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string read(const std::string& path) {
    try {
        return PlatformKit::readRegularFile(path, static_cast<std::uint64_t>(documentLimit));
    } catch (const PlatformKit::SystemError& error) {
        if (error.error() == EFBIG)
            throw StudioError(lastComponent(path) + ": exceeds 8 MiB");
        throw noSuchFile(path);
    }
}

JSONValue readJSON(const std::string& path) {
    const std::string bytes = read(path);
    try {
        return JSONParser::parse(bytes);
    } catch (const JSONParser::SyntaxError& error) {
        throw StudioError(lastComponent(path) + ": " + error.message());
    }
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool isFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isSymlink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::optional<std::int64_t> size(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(info.st_size);
}

std::string sha256(const std::string& file) {
    // Without blocking on a FIFO or a device, and only a regular file.
    PlatformKit::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!fd.isOpen() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        throw noSuchFile(file);
    try {
        return PlatformKit::sha256OfRest(fd.get(), file);
    } catch (const PlatformKit::SystemError&) {
        throw noSuchFile(file);
    }
}

std::string resolved(const std::string& path) {
    if (auto real = realPath(path))
        return *real;
    std::string expanded = path;
    if (expanded == "~" || expanded.rfind("~/", 0) == 0)
        expanded = PlatformKit::homeFolder().string() + expanded.substr(1);
    std::string standard = std::filesystem::path(expanded).lexically_normal().string();
    if (standard.size() > 1 && standard.back() == '/')
        standard.pop_back();
    return standard;
}

std::string resolvedAllowingMissing(const std::string& path) {
    std::vector<std::string> missing;
    std::string prefix = path;
    while (!prefix.empty() && prefix != "/") {
        if (auto real = realPath(prefix)) {
            std::string result = *real;
            for (auto it = missing.rbegin(); it != missing.rend(); ++it)
                result += (result == "/" ? "" : "/") + *it;
            return result;
        }
        const auto slash = prefix.rfind('/');
        missing.push_back(slash == std::string::npos ? prefix : prefix.substr(slash + 1));
        prefix = slash == std::string::npos ? std::string() : prefix.substr(0, slash);
    }
    std::string result;
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        result += "/" + *it;
    return result.empty() ? "/" : result;
}

std::string makeTemporaryFolder(const std::string& folder, const std::string& prefix) {
    std::string pattern = folder + "/" + prefix + "XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw StudioError("Cannot create a staging folder in " + folder + ": " + errnoText());
    return pattern;
}

Lock& Lock::operator=(Lock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::move(other.fd_);
    }
    return *this;
}

void Lock::release() {
    if (fd_.isOpen()) {
        ::flock(fd_.get(), LOCK_UN);
        fd_.reset();
    }
}

Lock lock(const std::string& folder, double timeoutSeconds) {
    return lock(folder, timeoutSeconds,
                {".production/adapter.lock", "the project",
                 "Another import or edit holds this project's lock (.production/adapter.lock); retry when it "
                 "is finished."});
}

Lock lock(const std::string& folder, double timeoutSeconds, const LockFile& file) {
    const ProjectFiles files(folder);
    ProjectWriter::resolve(files, file.path, false);
    const auto parent = ProjectWriter::makeParentFolder(files, file.path);
    const std::string name(file.path.substr(file.path.rfind('/') + 1));
    PlatformKit::FileDescriptor fd(
        ::openat(parent.get(), name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd.isOpen()) {
        if (errno == ELOOP)
            throw StudioError("Symlink in output path: " + std::string(file.path));
        throw StudioError("Cannot open " + std::string(file.what) + " lock: " + errnoText());
    }
    // A wait longer than a few decades is as good as waiting for ever.
    const double seconds = timeoutSeconds > 0 ? std::min(timeoutSeconds, 1e9) : 0;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(seconds));
    for (;;) {
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
            return Lock(std::move(fd));
        if (errno != EWOULDBLOCK && errno != EINTR)
            throw StudioError("Cannot lock " + std::string(file.what) + ": " + errnoText());
        if (std::chrono::steady_clock::now() > deadline)
            throw StudioError(std::string(file.busy));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace DodedaZid::ProjectDisk
