#include "Recorder/RecordingCore/SessionStore.h"

#include "PlatformKit/Files/ByteCountText.h"
#include "PlatformKit/Files/Folders.h"
#include "PlatformKit/Files/VolumeSpace.h"
#include "PlatformKit/System/SystemError.h"
#include "PlatformKit/System/UUID.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RecordingCore {

namespace {

constexpr int createFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

// A checkpoint ID is "cp4_" and a UUID in its canonical lower-case form, nothing else;
// it becomes part of a file name, so nothing looser passes.
void checkCheckpointID(const std::string& id) {
    static constexpr std::string_view prefix = "cp4_";
    const std::string_view text(id);
    if (text.substr(0, prefix.size()) == prefix) {
        const auto uuid = PlatformKit::UUID::parse(text.substr(prefix.size()));
        if (uuid && std::string(prefix) + uuid->lowercaseText() == id)
            return;
    }
    throw RecordingError::invalid("Malformed checkpoint ID.");
}

} // namespace

SessionStore::FreeSpace SessionStore::defaultFreeSpace() { return PlatformKit::availableBytes; }

SessionStore::SessionStore(const std::filesystem::path& root, FreeSpace freeSpace) {
    const std::string rootText = root.string();
    if (rootText.empty() || rootText.front() != '/')
        throw RecordingError::invalid("The recording root must be an absolute local directory.");
    struct stat info {};
    if (::lstat(root.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        throw RecordingError::invalid("The recording root must not be a symbolic link.");
    PlatformKit::createFolders(root, 0700);

    const auto free = freeSpace ? freeSpace(root) : std::nullopt;
    if (free && *free >= 1 && *free < minimumFreeBytes)
        throw RecordingError::invalid("The disk has only " + PlatformKit::byteCountText(*free) +
                                      " free, too little to record a take (it needs at least 1 GB). Free some "
                                      "space first: superseded renders and takes no scene uses can go, or empty "
                                      "the Trash. Nothing was recorded.");

    char resolved[PATH_MAX];
    if (!::realpath(root.c_str(), resolved))
        throw PlatformKit::SystemError("Could not resolve " + rootText, errno);
    directory_ = std::filesystem::path(resolved) / ("take-" + PlatformKit::UUID::random().lowercaseText());
    if (::mkdir(directory_.c_str(), 0700) != 0)
        throw PlatformKit::SystemError("Could not create folder " + directory_.string(), errno);

    journal_ = PlatformKit::FileDescriptor(::open((directory_ / "events.jsonl").c_str(), createFlags, 0600));
    if (!journal_.isOpen())
        throw RecordingError::io("Create event journal", errno);
}

void SessionStore::writeBytes(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw RecordingError::io("Write recording metadata", written < 0 ? errno : EIO);
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

void SessionStore::append(const JournalEvent& event) {
    std::string line = encodeCompact(event.json(EventDateForm::referenceSeconds));
    if (line.size() > maximumEventBytes)
        throw RecordingError::invalid("Journal event exceeds 64 KiB.");
    line += '\n';
    const std::lock_guard guard(lock_);
    writeBytes(journal_.get(), line);
}

void SessionStore::flush() {
    const std::lock_guard guard(lock_);
    if (::fsync(journal_.get()) != 0)
        throw RecordingError::io("Flush journal", errno);
}

void SessionStore::writeManifest(const JSONValue& value) {
    const std::string bytes = encodePretty(value);
    const std::lock_guard guard(lock_);
    const auto temporary = directory_ / (".manifest-" + PlatformKit::UUID::random().text());
    PlatformKit::FileDescriptor file(::open(temporary.c_str(), createFlags, 0600));
    if (!file.isOpen())
        throw RecordingError::io("Create manifest", errno);
    auto discard = [&] {
        file.reset();
        ::unlink(temporary.c_str());
    };
    try {
        writeBytes(file.get(), bytes);
    } catch (...) {
        discard();
        throw;
    }
    if (::fsync(file.get()) != 0) {
        const int error = errno;
        discard();
        throw RecordingError::io("Flush manifest", error);
    }
    if (::rename(temporary.c_str(), (directory_ / "manifest.json").c_str()) != 0) {
        const int error = errno;
        discard();
        throw RecordingError::io("Commit manifest", error);
    }
    // The rename survives a crash only once the folder's entries are on disk; a folder
    // that cannot be synced still holds a whole manifest.
    PlatformKit::FileDescriptor folder(::open(directory_.c_str(), O_RDONLY | O_CLOEXEC));
    if (folder.isOpen())
        ::fsync(folder.get());
    file.reset();
}

std::string SessionStore::checkpointImageName(const std::string& checkpointID) {
    return "checkpoint-" + checkpointID + ".png";
}

std::string SessionStore::checkpointControlsName(const std::string& checkpointID) {
    return "checkpoint-" + checkpointID + ".controls.json";
}

void SessionStore::writeCheckpointImage(std::string_view bytes, const std::string& checkpointID) {
    checkCheckpointID(checkpointID);
    if (bytes.empty() || bytes.size() > maximumCheckpointImageBytes)
        throw RecordingError::invalid("Invalid checkpoint image size.");
    const auto path = directory_ / checkpointImageName(checkpointID);
    const std::lock_guard guard(lock_);
    PlatformKit::FileDescriptor file(::open(path.c_str(), createFlags, 0600));
    if (!file.isOpen())
        throw RecordingError::io("Create checkpoint reference", errno);
    try {
        writeBytes(file.get(), bytes);
    } catch (...) {
        file.reset();
        ::unlink(path.c_str());
        throw;
    }
    if (::fsync(file.get()) != 0) {
        const int error = errno;
        file.reset();
        ::unlink(path.c_str());
        throw RecordingError::io("Flush checkpoint reference", error);
    }
}

void SessionStore::writeCheckpointControls(std::string_view bytes, const std::string& checkpointID) {
    checkCheckpointID(checkpointID);
    if (bytes.empty() || bytes.size() > maximumCheckpointControlsBytes)
        throw RecordingError::invalid("Invalid checkpoint controls size.");
    const auto path = directory_ / checkpointControlsName(checkpointID);
    const std::lock_guard guard(lock_);
    PlatformKit::FileDescriptor file(::open(path.c_str(), createFlags, 0600));
    if (!file.isOpen())
        throw RecordingError::io("Create checkpoint controls", errno);
    try {
        writeBytes(file.get(), bytes);
    } catch (...) {
        file.reset();
        ::unlink(path.c_str());
        throw;
    }
}

std::string SessionStore::readCheckpointImage(const std::string& checkpointID) const {
    checkCheckpointID(checkpointID);
    const auto path = directory_ / checkpointImageName(checkpointID);
    PlatformKit::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.isOpen())
        throw RecordingError::io("Open checkpoint reference", errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 1 ||
        static_cast<std::uint64_t>(info.st_size) > maximumCheckpointImageBytes)
        throw RecordingError::invalid("Checkpoint reference is not a bounded regular file.");
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char piece[65536];
    for (;;) {
        const ssize_t count = ::read(file.get(), piece, sizeof piece);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw RecordingError::io("Read checkpoint reference", errno);
        }
        if (count == 0)
            break;
        if (bytes.size() + static_cast<std::size_t>(count) > maximumCheckpointImageBytes)
            throw RecordingError::invalid("Checkpoint image exceeds limit.");
        bytes.append(piece, static_cast<std::size_t>(count));
    }
    return bytes;
}

} // namespace RecordingCore
