#include "PlatformKit/Files/Trash.h"

#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Files/Folders.h"
#include "PlatformKit/System/SystemError.h"
#include "PlatformKit/System/UserFolders.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PlatformKit {

namespace {

// The texts of a .trashinfo note: the location as a URI path (RFC 2396 escaping, "/"
// kept), the deletion time in local time without a zone.
std::string escapedPath(const std::string& path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || c == '/' || c == '-' || c == '_' || c == '.' ||
                           c == '~';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        }
    }
    return out;
}

std::string deletionDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

struct TrashFolder {
    std::filesystem::path folder;
    // The folder that relative locations in the notes start from; empty for the home
    // trash, whose notes hold absolute locations.
    std::filesystem::path top;
};

// A folder the trash may use: a real folder (no link) owned by the user.
bool isOwnFolder(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

// The mount point of the volume that holds path: the highest ancestor on the same device.
std::filesystem::path topFolder(const std::filesystem::path& path, dev_t device) {
    std::filesystem::path top = path;
    for (;;) {
        const auto parent = top.parent_path();
        if (parent == top || parent.empty())
            return top;
        struct stat info {};
        if (::stat(parent.c_str(), &info) != 0 || info.st_dev != device)
            return top;
        top = parent;
    }
}

void makeTrashFolders(const std::filesystem::path& folder) {
    createFolders(folder / "files", 0700);
    createFolders(folder / "info", 0700);
    if (!isOwnFolder(folder) || !isOwnFolder(folder / "files") || !isOwnFolder(folder / "info"))
        throw SystemError("Could not use the trash folder " + folder.string(), EPERM);
}

TrashFolder trashFor(const std::filesystem::path& item, dev_t device) {
    const auto home = homeTrashFolder();
    createFolders(home.parent_path(), 0700);
    struct stat homeInfo {};
    if (::stat(home.parent_path().c_str(), &homeInfo) == 0 && homeInfo.st_dev == device) {
        makeTrashFolders(home);
        return {home, {}};
    }
    const auto top = topFolder(item.parent_path(), device);
    const std::string uid = std::to_string(::getuid());
    // An administrator's shared .Trash counts only as a real sticky folder.
    struct stat shared {};
    if (::lstat((top / ".Trash").c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX)) {
        const auto own = top / ".Trash" / uid;
        try {
            makeTrashFolders(own);
            return {own, top};
        } catch (const SystemError&) {
            // The freedesktop.org trash rules fall back to the user's own top folder trash.
        }
    }
    const auto own = top / (".Trash-" + uid);
    makeTrashFolders(own);
    return {own, top};
}

} // namespace

std::filesystem::path homeTrashFolder() {
    return dataHomeFolder() / "Trash";
}

std::filesystem::path moveToTrash(const std::filesystem::path& given) {
    const std::filesystem::path item = std::filesystem::absolute(given).lexically_normal();
    const std::string step = "Could not move " + item.string() + " to the Trash";
    struct stat info {};
    if (::lstat(item.c_str(), &info) != 0)
        throw SystemError(step, errno);
    const TrashFolder trash = trashFor(item, info.st_dev);
    const std::string location =
        trash.top.empty() ? item.string() : item.lexically_relative(trash.top).string();
    const std::string note =
        "[Trash Info]\nPath=" + escapedPath(location) + "\nDeletionDate=" + deletionDate() + "\n";

    const std::string name = item.filename().string();
    for (int attempt = 1; attempt < 10000; ++attempt) {
        const std::string candidate = attempt == 1 ? name : name + "." + std::to_string(attempt);
        const auto infoFile = trash.folder / "info" / (candidate + ".trashinfo");
        const auto target = trash.folder / "files" / candidate;
        // The note is made first and exclusively: it claims the name for this item.
        try {
            writeFileExclusively(infoFile, note, 0600);
        } catch (const SystemError& error) {
            if (error.error() == EEXIST)
                continue;
            throw;
        }
        if (::renameat2(AT_FDCWD, item.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            syncFolder(trash.folder / "files");
            return target;
        }
        const int error = errno;
        ::unlink(infoFile.c_str());
        if (error == EEXIST)
            continue;
        throw SystemError(step, error);
    }
    throw SystemError(step, EEXIST);
}

} // namespace PlatformKit
