#include "DodedaZid/Project/AgentProjects.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "PlatformKit/Files/FileDescriptor.h"
#include "DodedaZid/Project/ProjectFiles.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Files/Folders.h"
#include "PlatformKit/System/ISO8601.h"
#include "PlatformKit/System/ProcessInfo.h"
#include "PlatformKit/System/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace DodedaZid::AgentProjects {

std::string Note::encoded() const {
    const JSONValue value = JSONValue::object({{"version", JSONValue::integer(version)},
                                               {"processID", processID},
                                               {"project", project},
                                               {"tool", tool},
                                               {"time", PlatformKit::iso8601Text(time)}});
    return JSONWriter::encode(value, {.sortedKeys = true, .prettyPrinted = false, .escapeSlashes = false});
}

std::optional<Note> Note::decode(std::string_view text) {
    JSONValue value;
    try {
        value = JSONParser::parse(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const JSONObject* object = value.objectValue();
    if (!object)
        return std::nullopt;
    const JSONValue* version = object->get("version");
    const JSONValue* processID = object->get("processID");
    const JSONValue* project = object->get("project");
    const JSONValue* tool = object->get("tool");
    const JSONValue* time = object->get("time");
    if (!version || !processID || !project || !tool || !time || !project->isString() || !tool->isString() ||
        !time->isString())
        return std::nullopt;
    const auto versionNumber = version->safeIntegerValue();
    const auto pid = processID->safeIntegerValue();
    const auto date = PlatformKit::parseISO8601(*time->stringValue());
    if (!versionNumber || !pid || *pid < std::numeric_limits<std::int32_t>::min() ||
        *pid > std::numeric_limits<std::int32_t>::max() || !date)
        return std::nullopt;
    return Note{*versionNumber, static_cast<std::int32_t>(*pid), *project->stringValue(),
                *tool->stringValue(), *date};
}

std::vector<Note> notes(const std::filesystem::path& folder) {
    std::vector<Note> found;
    std::error_code error;
    std::filesystem::directory_iterator listing(folder, error);
    if (error)
        return found;
    for (const auto& entry : listing) {
        if (entry.path().extension() != ".json")
            continue;
        std::string text;
        try {
            text = PlatformKit::readRegularFile(entry.path(), ProjectFiles::textLimit);
        } catch (const std::exception&) {
            continue;
        }
        if (auto note = Note::decode(text); note && note->version == formatVersion)
            found.push_back(std::move(*note));
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Note& a, const Note& b) { return a.time > b.time; });
    return found;
}

bool isRunning(std::int32_t processID) {
    return processID > 0 && PlatformKit::processExists(processID);
}

std::optional<Note> current(const std::filesystem::path& folder, Time now, double withinSeconds,
                            const IsRunning& isRunning) {
    for (auto& note : notes(folder)) {
        const double age = std::chrono::duration<double>(now - note.time).count();
        if (age <= withinSeconds && isRunning(note.processID))
            return std::move(note);
    }
    return std::nullopt;
}

Writer::Writer(std::filesystem::path folder, std::int32_t processID, IsRunning isRunning)
    : folder_(std::move(folder)), file_(folder_ / (std::to_string(processID) + ".json")),
      processID_(processID), isRunning_(std::move(isRunning)) {
    PlatformKit::createFolders(folder_, 0700);
    // Opened without following a link, so that the checks and the mode apply to the
    // folder that is really there.
    PlatformKit::FileDescriptor fd(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!fd.isOpen() || ::fstat(fd.get(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        throw PlatformKit::SystemError("Could not use the agent notes folder " + folder_.string(), EACCES);
    if (::fchmod(fd.get(), 0700) != 0)
        throw PlatformKit::SystemError("Could not use the agent notes folder " + folder_.string(), errno);
    queue_.async([this] {
        for (const auto& note : notes(folder_))
            if (note.processID != processID_ && !isRunning_(note.processID))
                ::unlink((folder_ / (std::to_string(note.processID) + ".json")).c_str());
    });
}

Writer::~Writer() {
    flush();
}

void Writer::note(const std::string& project, const std::string& tool, Time time) {
    Note made{formatVersion, processID_, project, tool, time};
    queue_.async([this, made = std::move(made)] {
        try {
            PlatformKit::writeFileAtomically(file_, made.encoded(), 0600);
        } catch (const std::exception&) {
            // A note that cannot be written leaves the older one; readers judge its age.
        }
    });
}

void Writer::finish() {
    queue_.sync([this] { ::unlink(file_.c_str()); });
}

void Writer::flush() {
    queue_.sync([] {});
}

} // namespace DodedaZid::AgentProjects
