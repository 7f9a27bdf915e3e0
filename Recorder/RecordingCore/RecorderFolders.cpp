#include "Recorder/RecordingCore/RecorderFolders.h"

#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Files/Folders.h"
#include "PlatformKit/System/UserFolders.h"
#include "Recorder/RecordingCore/BramelProcesses.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace RecordingCore {

namespace RecorderFolders {

std::filesystem::path mac() {
    return PlatformKit::homeFolder() / ".wendlorin";
}

std::filesystem::path own(const std::map<std::string, std::string>& environment) {
    const auto demo = PlatformKit::demoFolder([&](std::string_view name) -> std::optional<std::string> {
        const auto found = environment.find(std::string(name));
        return found == environment.end() ? std::nullopt : std::optional<std::string>(found->second);
    });
    return demo ? *demo / "Recorder" : mac();
}

std::filesystem::path own() {
    if (const auto demo = PlatformKit::demoFolder())
        return *demo / "Recorder";
    return mac();
}

std::string copyName() {
    return PlatformKit::demoFolder() ? "the demo copy of Wendlorin" : "the Wendlorin agents use";
}

} // namespace RecorderFolders

std::filesystem::path DemoCopyNote::defaultURL() {
    return RecorderFolders::mac() / "demo-copy.json";
}

DemoCopyNote DemoCopyNote::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {reader.requiredInt32("processID"), reader.requiredString("folder"),
            reader.requiredStrings("agents")};
}

JSONValue DemoCopyNote::json() const {
    return RecordWriter()
        .set("processID", processID)
        .set("folder", folder)
        .set("agents", DodedaZid::makeJSON(agents));
}

void DemoCopyNote::write(const std::filesystem::path& path) const {
    PlatformKit::createFolders(path.parent_path(), 0700);
    const std::string bytes = encodePretty(json(), Slashes::plain);
    // Created 0600 from the start, never widened and narrowed afterwards.
    PlatformKit::writeFileAtomically(path, bytes, 0600);
}

std::optional<DemoCopyNote> DemoCopyNote::read(const std::filesystem::path& path) {
    try {
        const std::string text = PlatformKit::readFile(path);
        return fromJSON(parseRecordText(text, "demo-copy.json"), "demo-copy.json");
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void DemoCopyNote::remove(std::int32_t processID, const std::filesystem::path& path) {
    const auto note = read(path);
    if (note && note->processID == processID)
        ::unlink(path.c_str());
}

std::optional<DemoCopyNote>
DemoCopyNote::serving(const std::filesystem::path& path,
                      const std::function<bool(std::int32_t)>& isRunningDemoCopy) {
    auto note = read(path);
    if (!note || note->processID < 2 || note->folder.empty() || note->folder.front() != '/')
        return std::nullopt;
    const bool running =
        isRunningDemoCopy ? isRunningDemoCopy(note->processID) : BramelProcesses::isDemoCopy(note->processID);
    if (!running)
        return std::nullopt;
    return note;
}

std::optional<std::string> DemoCopyNote::folderForAgent(const std::optional<std::string>& agent,
                                                        const std::optional<DemoCopyNote>& note) {
    if (!agent || !note || std::find(note->agents.begin(), note->agents.end(), *agent) == note->agents.end())
        return std::nullopt;
    return note->folder;
}

} // namespace RecordingCore
