#include "PlatformKit/Files/FileIO.h"

#include "PlatformKit/System/SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <random>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PlatformKit {

namespace {

void writeAll(int fd, std::string_view bytes, const std::string& step) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw SystemError(step, errno);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

std::string randomSuffix() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 10; ++i)
        suffix += letters[generator() % 36];
    return suffix;
}

std::filesystem::path folderOf(const std::filesystem::path& path) {
    auto folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Everything left to read from an open file, at most maxBytes (EFBIG beyond).
std::string readToEnd(int fd, const std::string& step, std::uint64_t maxBytes) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw SystemError(step, errno);
        }
        if (n == 0)
            return bytes;
        if (bytes.size() + static_cast<std::uint64_t>(n) > maxBytes)
            throw SystemError(step, EFBIG);
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace

std::optional<std::string> readFileIfPresent(const std::filesystem::path& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw SystemError("Could not read " + path.string(), errno);
    }
    return readToEnd(fd.get(), "Could not read " + path.string(), std::numeric_limits<std::uint64_t>::max());
}

FileDescriptor openRegularFile(const std::filesystem::path& path) {
    const std::string step = "Could not read " + path.string();
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        throw SystemError(step, errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throw SystemError(step, errno);
    if (S_ISDIR(info.st_mode))
        throw SystemError(step, EISDIR);
    if (!S_ISREG(info.st_mode))
        throw SystemError(step, EINVAL);
    return fd;
}

std::string readRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes) {
    const std::string step = "Could not read " + path.string();
    const FileDescriptor fd = openRegularFile(path);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throw SystemError(step, errno);
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes)
        throw SystemError(step, EFBIG);
    return readToEnd(fd.get(), step, maxBytes);
}

std::string readFile(const std::filesystem::path& path) {
    auto bytes = readFileIfPresent(path);
    if (!bytes)
        throw SystemError("Could not read " + path.string(), ENOENT);
    return std::move(*bytes);
}

void syncFolder(const std::filesystem::path& folder) {
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0)
        throw SystemError("Could not open folder " + folder.string(), errno);
    if (::fsync(fd.get()) != 0 && errno != EINVAL)
        throw SystemError("Could not sync folder " + folder.string(), errno);
}

void writeFileExclusively(const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
    const std::string step = "Could not write " + path.string();
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd.get() < 0)
        throw SystemError(step, errno);
    try {
        writeAll(fd.get(), bytes, step);
        if (::fsync(fd.get()) != 0)
            throw SystemError(step, errno);
    } catch (...) {
        ::unlink(path.c_str());
        throw;
    }
    if (::close(fd.release()) != 0)
        throw SystemError(step, errno);
    syncFolder(folderOf(path));
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
    writeFileAtomically(path, bytes, mode, [&] { return "." + path.filename().string() + "." + randomSuffix() + ".tmp"; });
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, mode_t mode,
                         const std::function<std::string()>& temporaryName) {
    const std::string step = "Could not write " + path.string();
    const auto folder = folderOf(path);
    std::filesystem::path temporary;
    int raw = -1;
    for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
        temporary = folder / temporaryName();
        raw = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (raw < 0 && errno != EEXIST)
            throw SystemError(step, errno);
    }
    if (raw < 0)
        throw SystemError(step, EEXIST);
    FileDescriptor fd(raw);
    try {
        // The umask may have narrowed the mode; the file must end with exactly mode.
        if (::fchmod(fd.get(), mode) != 0)
            throw SystemError(step, errno);
        writeAll(fd.get(), bytes, step);
        if (::fsync(fd.get()) != 0)
            throw SystemError(step, errno);
        if (::close(fd.release()) != 0)
            throw SystemError(step, errno);
        if (::rename(temporary.c_str(), path.c_str()) != 0)
            throw SystemError(step, errno);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    syncFolder(folder);
}

void renameExclusively(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
        throw SystemError("Could not move " + from.string() + " to " + to.string(), errno);
}

void exchangePaths(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0)
        throw SystemError("Could not exchange " + a.string() + " and " + b.string(), errno);
}

} // namespace PlatformKit
