#include "DodedaZid/Project/ProjectWriter.h"

#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"
#include "PlatformKit/Files/FolderWalk.h"
#include "PlatformKit/System/SystemError.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace DodedaZid {

namespace {

std::vector<std::string> components(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto end = path.find('/', start);
        parts.emplace_back(path.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

StudioError cannotWrite(std::string_view path, int error) {
    return StudioError("Cannot write " + std::string(path) + ": " + PlatformKit::errnoText(error));
}

// A fresh ".studio-write-XXXXXX" in the folder, made exclusively with mode 0600: six
// characters from the same alphabet as mkstemp's.
PlatformKit::FileDescriptor createTemporary(int folder, std::string& name) {
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    for (int attempt = 0; attempt < 1000; ++attempt) {
        name = ".studio-write-";
        for (int i = 0; i < 6; ++i)
            name += letters[generator() % 62];
        PlatformKit::FileDescriptor fd(
            ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.isOpen() || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return PlatformKit::FileDescriptor();
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

namespace ProjectWriter {

std::string resolve(const ProjectFiles& files, std::string_view path, bool folder) {
    checkProjectFilePath(path);
    std::string current = files.root();
    struct stat info {};
    bool exists = false;
    for (const auto& part : components(path)) {
        current += "/" + part;
        if (::lstat(current.c_str(), &info) == 0) {
            if (S_ISLNK(info.st_mode))
                throw StudioError("Symlink in output path: " + std::string(path));
            exists = true;
        } else if (errno == ENOENT) {
            exists = false;
        } else {
            throw cannotWrite(path, errno);
        }
    }
    if (!folder && exists && S_ISDIR(info.st_mode))
        throw StudioError("Expected a project file: " + std::string(path));
    return current;
}

PlatformKit::FileDescriptor makeParentFolder(const ProjectFiles& files, std::string_view path) {
    auto names = components(path);
    names.pop_back();
    const auto root = PlatformKit::openFolder(files.root());
    try {
        return PlatformKit::openFolderBeneath(root.get(), names, true);
    } catch (const PlatformKit::SystemError& error) {
        if (error.error() == ELOOP)
            throw StudioError("Symlink in output path: " + std::string(path));
        throw;
    }
}

void write(const ProjectFiles& files, std::string_view path, std::string_view bytes, bool exclusive) {
    resolve(files, path, false);
    const auto folder = makeParentFolder(files, path);
    resolve(files, path, false);
    const std::string name = components(path).back();

    std::string temporary;
    PlatformKit::FileDescriptor fd = createTemporary(folder.get(), temporary);
    if (!fd.isOpen())
        throw cannotWrite(path, errno);
    const auto discard = [&] { ::unlinkat(folder.get(), temporary.c_str(), 0); };
    if (!writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0 ||
        ::fchmod(fd.get(), 0666 & ~PlatformKit::fileCreationMask()) != 0) {
        const int error = errno;
        discard();
        throw cannotWrite(path, error);
    }
    if (::close(fd.release()) != 0) {
        const int error = errno;
        discard();
        throw cannotWrite(path, error);
    }
    if (exclusive) {
        const int linked = ::linkat(folder.get(), temporary.c_str(), folder.get(), name.c_str(), 0);
        const int error = errno;
        discard();
        if (linked == 0)
            return;
        if (error == EEXIST)
            throw StudioError(existsMessage(path));
        throw cannotWrite(path, error);
    }
    if (::renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) != 0) {
        const int error = errno;
        discard();
        throw cannotWrite(path, error);
    }
}

void writeJSON(const ProjectFiles& files, std::string_view path, const JSONValue& value, bool exclusive) {
    write(files, path, jsonText(value), exclusive);
}

std::string jsonText(const JSONValue& value) {
    return JSONWriter::pretty(value) + "\n";
}

std::string existsMessage(std::string_view path) {
    return std::string(path) + " already exists.";
}

} // namespace ProjectWriter

std::string errnoText() {
    const int error = errno;
    return PlatformKit::errnoText(error);
}

std::string jsISODate(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto since1970 = floor<milliseconds>(time).time_since_epoch();
    const auto days = floor<std::chrono::days>(since1970);
    const year_month_day date{sys_days{days}};
    const auto rest = since1970 - days;
    const auto hours = duration_cast<std::chrono::hours>(rest);
    const auto minutes = duration_cast<std::chrono::minutes>(rest - hours);
    const auto seconds = duration_cast<std::chrono::seconds>(rest - hours - minutes);
    const auto millis = rest - hours - minutes - seconds;
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(hours.count()), static_cast<int>(minutes.count()),
                  static_cast<int>(seconds.count()), static_cast<int>(millis.count()));
    return text;
}

} // namespace DodedaZid
