#pragma once
// Where the recorder's shared files live, and the note by which a demo copy of the
// product that serves agents announces itself to the normal copy.
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingCore {

namespace RecorderFolders {

inline constexpr std::string_view demoFolderEnvironmentKey = "WENDLORIN_DEMO_FOLDER";

// The per-user product folder <home>/.wendlorin, the same for every copy of the product.
std::filesystem::path mac();
// The recorder folder of a process with this environment: <demo folder>/Recorder when
// WENDLORIN_DEMO_FOLDER holds an absolute path, else mac(). Nothing is created.
std::filesystem::path own(const std::map<std::string, std::string>& environment);
// own() of this process's environment, read anew on each call.
std::filesystem::path own();
// "the demo copy of Wendlorin" or "the Wendlorin agents use", from this process's environment.
std::string copyName();

} // namespace RecorderFolders

// demo-copy.json: which running demo copy serves which agents, from which demo folder.
struct DemoCopyNote {
    std::int32_t processID = 0;
    std::string folder;
    std::vector<std::string> agents;

    // The agent names a demo copy can serve, in this order.
    static std::vector<std::string> servableAgents() { return {"codex", "claude"}; }
    // Always in the per-user product folder, never in a demo folder.
    static std::filesystem::path defaultURL();

    // Writes the note atomically, pretty with sorted keys and "/" unescaped, mode 0600,
    // creating missing folders with mode 0700. Passes every failure on.
    void write(const std::filesystem::path& path) const;
    // Deletes the note only when it is this process's; does nothing on any failure.
    static void remove(std::int32_t processID, const std::filesystem::path& path);
    static std::optional<DemoCopyNote> read(const std::filesystem::path& path);
    // The note when its process is a running demo copy with an absolute folder.
    static std::optional<DemoCopyNote> serving(const std::filesystem::path& path,
                                               const std::function<bool(std::int32_t)>& isRunningDemoCopy = {});
    static std::optional<std::string> folderForAgent(const std::optional<std::string>& agent,
                                                     const std::optional<DemoCopyNote>& note);

    static DemoCopyNote fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const DemoCopyNote&) const = default;
};

} // namespace RecordingCore
