#pragma once
// The folder of one take on disk: creates it under the recording root, appends the lines
// of the event journal events.jsonl, commits manifest.json atomically, and stores the
// pictures and control documents of checkpoints. The take controller and the frame
// writer share one store; its lock serialises every file write of the take.
#include "Recorder/RecordingCore/JournalEvent.h"

#include "PlatformKit/Files/FileDescriptor.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore {

class SessionStore {
public:
    // The least free space a take needs on the recording root's volume (decimal 1 GB).
    static constexpr std::uint64_t minimumFreeBytes = 1'000'000'000;
    static constexpr std::size_t maximumEventBytes = 65'536;
    static constexpr std::size_t maximumCheckpointImageBytes = 33'554'432;
    static constexpr std::size_t maximumCheckpointControlsBytes = 8'388'608;

    // The free space of the volume that holds a path; none when it cannot be told.
    using FreeSpace = std::function<std::optional<std::uint64_t>(const std::filesystem::path&)>;

    // Opens a new take folder "take-<uuid>" (0700) under the root, with an empty journal.
    explicit SessionStore(const std::filesystem::path& root, FreeSpace freeSpace = defaultFreeSpace());
    SessionStore(const SessionStore&) = delete;
    SessionStore& operator=(const SessionStore&) = delete;

    static FreeSpace defaultFreeSpace();

    // The take folder, with symbolic links of the root resolved.
    const std::filesystem::path& directory() const { return directory_; }

    void append(const JournalEvent& event);
    // Forces the journal's written lines to stable storage.
    void flush();
    // Commits a value (the take manifest) as manifest.json: pretty, keys sorted, through
    // a temporary file that is synced and renamed over the old manifest.
    void writeManifest(const JSONValue& value);

    void writeCheckpointImage(std::string_view bytes, const std::string& checkpointID);
    void writeCheckpointControls(std::string_view bytes, const std::string& checkpointID);
    std::string readCheckpointImage(const std::string& checkpointID) const;

    static std::string checkpointImageName(const std::string& checkpointID);
    static std::string checkpointControlsName(const std::string& checkpointID);

private:
    void writeBytes(int fd, std::string_view bytes);

    std::filesystem::path directory_;
    PlatformKit::FileDescriptor journal_;
    std::mutex lock_;
};

} // namespace RecordingCore
