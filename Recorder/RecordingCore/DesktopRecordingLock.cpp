#include "Recorder/RecordingCore/DesktopRecordingLock.h"

#include "DodedaZid/JSON/JSNumbers.h"
#include "PlatformKit/Files/FileDescriptor.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Files/Folders.h"
#include "PlatformKit/System/ProcessInfo.h"
#include "Recorder/RecordingCore/RecorderFolders.h"
#include "Recorder/RecordingCore/RecorderText.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingCore/ScreenReservation.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace RecordingCore {

namespace {

constexpr std::size_t maximumNameCharacters = 64;
// A record is four short lines; anything longer is not one of ours.
constexpr std::size_t largestRecord = 65536;

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> pieces;
    for (;;) {
        const auto end = text.find('\n');
        pieces.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            return pieces;
        text.remove_prefix(end + 1);
    }
}

// An optional "+" that from_chars does not take; a sign after it is not a number.
std::string_view withoutPlus(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '+' || text.front() == '-')
            return {};
    }
    return text;
}

std::optional<std::int32_t> processIDText(std::string_view text) {
    text = withoutPlus(text);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> secondsText(std::string_view text) {
    text = withoutPlus(text);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::filesystem::path DesktopRecordingLock::defaultDirectory() { return RecorderFolders::own(); }

DesktopRecordingLock DesktopRecordingLock::acquire(const std::filesystem::path& directory, const std::string& name) {
    const std::string text = directory.string();
    struct stat info {};
    if (text.empty() || text.front() != '/' || (::lstat(directory.c_str(), &info) == 0 && S_ISLNK(info.st_mode)))
        throw RecordingError::invalid("Recorder lock must be in a local non-symlink directory.");
    PlatformKit::createFolders(directory, 0700);
    PlatformKit::FileDescriptor file(
        ::open((directory / name).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.isOpen())
        throw RecordingError::io("Cannot open recorder lock", errno);
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
        throw RecordingError::busy();
    const std::string record = std::to_string(::getpid()) + "\n" + PlatformKit::currentProcessName() + "\n" +
                               RecorderFolders::copyName() + "\n" + std::to_string(std::time(nullptr)) + "\n";
    // The record only helps a refused process name the holder; the lock holds without it.
    if (::ftruncate(file.get(), 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(file.get(), record.data(), record.size(), 0);
    }
    return DesktopRecordingLock(file.release());
}

DesktopRecordingLock DesktopRecordingLock::acquireRealInput(const std::filesystem::path& directory) {
    try {
        return acquire(directory, realInputLockName);
    } catch (const RecordingError& error) {
        if (error.kind() == RecordingError::Kind::busy)
            throw RecordingError::invalid(realInputBusyMessage(directory));
        throw;
    }
}

std::optional<DesktopRecordingLock::Holder> DesktopRecordingLock::holder(const std::filesystem::path& directory,
                                                                         const std::string& name) {
    std::string text;
    try {
        text = PlatformKit::readRegularFile(directory / name, largestRecord);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const auto pieces = lines(text);
    if (pieces.size() < 2 || pieces[0].empty())
        return std::nullopt;
    const auto processID = processIDText(pieces[0]);
    if (!processID || *processID <= 0 || !PlatformKit::processExists(*processID))
        return std::nullopt;
    Holder holder;
    holder.processID = *processID;
    holder.name = characterPrefix(pieces[1], maximumNameCharacters);
    if (holder.name.empty())
        holder.name = "process " + std::to_string(*processID);
    if (pieces.size() >= 3 && !pieces[2].empty())
        holder.copy = characterPrefix(pieces[2], maximumNameCharacters);
    if (pieces.size() >= 4)
        if (const auto seconds = secondsText(pieces[3])) {
            // A moment that the clock cannot hold is no moment this program wrote: the
            // record is stale.
            const auto ticks = DodedaZid::checkedInt64(
                std::round(*seconds * std::chrono::system_clock::period::den / std::chrono::system_clock::period::num));
            if (!ticks)
                return std::nullopt;
            holder.since = std::chrono::system_clock::time_point(std::chrono::system_clock::duration(*ticks));
        }
    return holder;
}

std::string DesktopRecordingLock::busyMessage(const std::filesystem::path& directory,
                                              std::chrono::system_clock::time_point now) {
    std::string who = "another process";
    if (const auto live = holder(directory, takeLockName)) {
        who = live->name + " (process " + std::to_string(live->processID);
        if (live->since)
            // In floating point: the difference of two far-apart moments does not fit the clock.
            who += ", for " + ScreenReservation::span(
                                  std::chrono::duration<double>(now.time_since_epoch()).count() -
                                  std::chrono::duration<double>(live->since->time_since_epoch()).count());
        who += ")";
    }
    return "Another recording session holds the recorder lock of " + RecorderFolders::copyName() + ": " + who +
           ", another agent's take or the recorder's test suite. Nothing was changed. Wait until it stops, then "
           "start again; if it is your own earlier session, stop its take there.";
}

std::string DesktopRecordingLock::realInputBusyMessage(const std::filesystem::path& directory) {
    std::string who = "another process";
    if (const auto live = holder(directory, realInputLockName)) {
        who = live->name + " (process " + std::to_string(live->processID) + ")";
        if (live->copy)
            who += " of " + *live->copy;
    }
    return "Another take uses the Mac's real pointer and keys: " + who +
           ". Only one take at a time may (decision 0099). Nothing was changed. Use virtual or CDP input in a "
           "window take, or wait until that take stops.";
}

DesktopRecordingLock::DesktopRecordingLock(DesktopRecordingLock&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

DesktopRecordingLock& DesktopRecordingLock::operator=(DesktopRecordingLock&& other) noexcept {
    if (this != &other) {
        unlock();
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

DesktopRecordingLock::~DesktopRecordingLock() { unlock(); }

void DesktopRecordingLock::unlock() {
    if (descriptor_ < 0)
        return;
    ::flock(descriptor_, LOCK_UN);
    ::close(std::exchange(descriptor_, -1));
}

} // namespace RecordingCore
