#include "Recorder/RecordingKit/RecoveryTicketFiles.h"

#include "PlatformKit/Files/FileDescriptor.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Files/Folders.h"
#include "PlatformKit/System/SystemError.h"
#include "Recorder/RecordingCore/RecorderFolders.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/CaptureTargetDesktop.h"
#include "Recorder/RecordingKit/ProcessStart.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RecordingKit::RecoveryTicketFiles {

using RecordingCore::RecordingError;

namespace {

// The attributes of the entry itself; none when nothing stands there or they cannot be read.
std::optional<struct stat> entry(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    return info;
}

bool withinBounds(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_size >= 0 &&
           std::uint64_t(info.st_size) <= maximumBytes;
}

// File system failures reach the caller as the recorder's error with the system's text.
template <class Step>
auto passingOn(Step step) -> decltype(step()) {
    try {
        return step();
    } catch (const PlatformKit::SystemError& error) {
        throw RecordingError::io(error.what());
    }
}

} // namespace

std::filesystem::path ensureSafeDirectory() {
    const std::filesystem::path folder = RecordingCore::RecorderFolders::own();
    if (const auto info = entry(folder); info && S_ISLNK(info->st_mode))
        throw RecordingError::io("Drag recovery directory must not be a symlink.");
    passingOn([&] { PlatformKit::createFolders(folder, 0700); });
    refuseLink(folder / dragFile, "Drag recovery ticket must not be a symlink.");
    return folder;
}

std::filesystem::path checkedTicket(std::string_view file, std::string_view linkMessage,
                                    std::optional<std::string_view> boundsMessage) {
    const auto path = ensureSafeDirectory() / file;
    refuseLink(path, linkMessage);
    if (boundsMessage && RecoveryTicketFiles::exists(path))
        checkBounds(path, *boundsMessage);
    return path;
}

void refuseLink(const std::filesystem::path& path, std::string_view message) {
    if (const auto info = entry(path); info && S_ISLNK(info->st_mode))
        throw RecordingError::io(std::string(message));
}

bool exists(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

void checkBounds(const std::filesystem::path& path, std::string_view message) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        throw RecordingError::io("Could not read the attributes of " + path.string(), errno);
    if (!withinBounds(info))
        throw RecordingError::io(std::string(message));
}

RecordingCore::JSONValue read(const std::filesystem::path& path, std::string_view boundsMessage) {
    // Opened without following a link and without waiting on a FIFO; the open file is
    // checked again, so an entry swapped after the first check is refused as well.
    PlatformKit::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.isOpen()) {
        if (errno == ELOOP)
            throw RecordingError::io(std::string(boundsMessage));
        throw RecordingError::io("Could not read " + path.string(), errno);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throw RecordingError::io("Could not read " + path.string(), errno);
    if (!withinBounds(info))
        throw RecordingError::io(std::string(boundsMessage));
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw RecordingError::io("Could not read " + path.string(), errno);
        }
        if (n == 0)
            break;
        text.append(buffer, std::size_t(n));
        if (text.size() > maximumBytes)
            throw RecordingError::io(std::string(boundsMessage));
    }
    return RecordingCore::parseRecordText(text, path.filename().string());
}

void write(const std::filesystem::path& path, const RecordingCore::JSONValue& ticket) {
    const std::string bytes = RecordingCore::encodeCompact(ticket);
    passingOn([&] { PlatformKit::writeFileAtomically(path, bytes, 0600); });
}

void remove(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw RecordingError::io("Could not remove " + path.string(), errno);
}

void writeOnce(const std::filesystem::path& path, std::string_view boundsMessage, const RecordingCore::JSONValue& ticket,
               const std::function<bool(const RecordingCore::JSONValue&)>& same, std::string_view refusal) {
    if (RecoveryTicketFiles::exists(path)) {
        if (same(read(path, boundsMessage)))
            return;
        throw RecordingError::interrupted(std::string(refusal));
    }
    write(path, ticket);
}

bool recover(const std::filesystem::path& path, std::string_view boundsMessage, bool confirmed,
             const std::function<Receiver(const RecordingCore::JSONValue&)>& receiverOf,
             const std::function<std::string(const Receiver&)>& refusal) {
    if (!RecoveryTicketFiles::exists(path))
        return false;
    checkBounds(path, boundsMessage);
    const Receiver receiver = receiverOf(read(path, boundsMessage));
    if (!confirmed && sameReceiver(receiver.processID, receiver.start))
        throw RecordingError::interrupted(refusal(receiver));
    RecoveryTicketFiles::remove(path);
    return true;
}

bool sameReceiver(std::int32_t processID, double recordedStart) {
    if (processID <= 0 || isTerminated(processID))
        return false;
    const auto start = ProcessStart::referenceDate(processID);
    return start && *start == recordedStart;
}

} // namespace RecordingKit::RecoveryTicketFiles
