#pragma once
// The lock files by which recorder processes exclude each other: recorder.lock (one take
// at a time per copy of the product, in the recorder folder) and real-input.lock (only one
// take at a time drives the real pointer and keys, always in the per-user product folder).
// A lock is held exactly as long as its object lives, and the operating system drops it
// when the holding process ends in any way. The file holds a four-line record of its
// holder so that a refused process can name it.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace RecordingCore {

class DesktopRecordingLock {
public:
    static constexpr const char* takeLockName = "recorder.lock";
    static constexpr const char* realInputLockName = "real-input.lock";

    // A holder as its lock file names it.
    struct Holder {
        std::int32_t processID = 0;
        std::string name;
        std::optional<std::string> copy;
        std::optional<std::chrono::system_clock::time_point> since;

        bool operator==(const Holder&) const = default;
    };

    // The recorder folder of this process, computed on each use.
    static std::filesystem::path defaultDirectory();

    // Takes the lock without waiting; RecordingError busy when another open file holds it.
    static DesktopRecordingLock acquire(const std::filesystem::path& directory, const std::string& name);
    // real-input.lock; a busy lock is refused with realInputBusyMessage as invalid.
    static DesktopRecordingLock acquireRealInput(const std::filesystem::path& directory);

    // The live holder recorded in the lock file, read without locking.
    static std::optional<Holder> holder(const std::filesystem::path& directory, const std::string& name);
    static std::string busyMessage(const std::filesystem::path& directory, std::chrono::system_clock::time_point now);
    static std::string realInputBusyMessage(const std::filesystem::path& directory);

    DesktopRecordingLock(DesktopRecordingLock&& other) noexcept;
    DesktopRecordingLock& operator=(DesktopRecordingLock&& other) noexcept;
    DesktopRecordingLock(const DesktopRecordingLock&) = delete;
    DesktopRecordingLock& operator=(const DesktopRecordingLock&) = delete;
    ~DesktopRecordingLock();

    int descriptor() const { return descriptor_; }

private:
    explicit DesktopRecordingLock(int descriptor) : descriptor_(descriptor) {}
    void unlock();

    int descriptor_ = -1;
};

} // namespace RecordingCore
