#pragma once
// The notes in which each agent engine process tells which tutorial it works on and with
// which tool, so that the application on the same computer can show the person that their
// agent is at work there. One private folder per user, "agent-projects" in the agent
// endpoint's support folder (engine processes get its path in WENDLORIN_AGENT_PROJECTS);
// one file "<processID>.json" per process, replaced whenever the process notes something.
#include "PlatformKit/System/SerialQueue.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid::AgentProjects {

inline constexpr std::int64_t formatVersion = 1;
inline constexpr std::string_view environmentKey = "WENDLORIN_AGENT_PROJECTS";
inline constexpr std::string_view folderName = "agent-projects";
inline constexpr double recentSeconds = 120;

using Time = std::chrono::system_clock::time_point;
using IsRunning = std::function<bool(std::int32_t)>;

struct Note {
    std::int64_t version = formatVersion;
    std::int32_t processID = 0;
    std::string project;
    std::string tool;
    Time time;

    // One line: keys ascending, "/" unescaped, the time to the whole second in UTC.
    std::string encoded() const;
    // None for a text that is not a note (a key missing, a value of the wrong type, a
    // process id that is not a 32-bit integer, a date that does not parse).
    static std::optional<Note> decode(std::string_view text);

    bool operator==(const Note&) const = default;
};

// Every readable note of version 1 in the folder, newest first (equal times in listing
// order); empty when the folder cannot be listed.
std::vector<Note> notes(const std::filesystem::path& folder);
// A process with this id exists (also one of another user); false for 0 and below.
bool isRunning(std::int32_t processID);
// The newest note at most withinSeconds old (a note from the future counts) whose process
// runs, or none.
std::optional<Note> current(const std::filesystem::path& folder, Time now, double withinSeconds,
                            const IsRunning& isRunning);

// The one writer of a process's note; its file work runs in order on its own serial queue.
class Writer {
public:
    // Makes the folder (mode 0700, parents too) and checks that it is a real folder of the
    // current user, not a link; then queues the removal of notes whose processes ended.
    // Throws PlatformKit::SystemError: the folder's own error when it cannot be made,
    // EACCES when it is a link, not a folder, or another user's.
    Writer(std::filesystem::path folder, std::int32_t processID, IsRunning isRunning);
    ~Writer();

    const std::filesystem::path& file() const { return file_; }
    std::int32_t processID() const { return processID_; }

    // Replaces the note (mode 0600); returns at once. Failures are ignored.
    void note(const std::string& project, const std::string& tool, Time time);
    // Deletes the note; returns when done.
    void finish();
    // Returns when every file operation queued before it is done.
    void flush();

private:
    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::int32_t processID_;
    IsRunning isRunning_;
    PlatformKit::SerialQueue queue_{"com.orvistrand.wendlorin.agent-projects"};
};

} // namespace DodedaZid::AgentProjects
