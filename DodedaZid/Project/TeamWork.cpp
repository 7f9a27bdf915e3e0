#include "DodedaZid/Project/TeamWork.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/Project/FolderPaths.h"
#include "DodedaZid/Project/ProjectFiles.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Files/Folders.h"
#include "PlatformKit/System/ISO8601.h"
#include "PlatformKit/System/SystemError.h"
#include "PlatformKit/System/UUID.h"
#include "PlatformKit/System/UserFolders.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <unistd.h>

namespace DodedaZid {

namespace TeamFolder {

std::filesystem::path folder(const std::filesystem::path& root) {
    return root / folderName;
}
std::filesystem::path settingsFile(const std::filesystem::path& root) {
    return folder(root) / settingsFileName;
}
std::filesystem::path workingFolder(const std::filesystem::path& root) {
    return folder(root) / workingFolderName;
}

bool isShared(const std::filesystem::path& root) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(settingsFile(root), ignored));
}

std::filesystem::path tutorialsFolder(const PlatformKit::Defaults& settings) {
    if (const auto stored = settings.value(tutorialsFolderKey)) {
        if (const auto* text = stored->stringValue(); text && !text->empty() && text->front() == '/')
            return *text;
    }
    if (const char* demo = std::getenv("WENDLORIN_DEMO_FOLDER"); demo && demo[0] == '/')
        return std::filesystem::path(demo) / "Wendlorin";
    return PlatformKit::homeFolder() / "Documents" / "Wendlorin";
}

bool isUsableMemberID(std::string_view member) {
    return !member.empty() && member.front() != '.' && member.find('/') == std::string_view::npos &&
           member.find('\0') == std::string_view::npos;
}

std::optional<std::string> memberID(const PlatformKit::Defaults& settings) {
    const auto stored = settings.value(memberIDKey);
    if (!stored || !stored->isString() || !isUsableMemberID(*stored->stringValue()))
        return std::nullopt;
    return *stored->stringValue();
}

std::string ensureMemberID(PlatformKit::Defaults& settings) {
    if (auto existing = memberID(settings))
        return *existing;
    std::string made = PlatformKit::UUID::random().lowercaseText();
    settings.set(std::string(memberIDKey), JSONValue(made));
    return made;
}

std::optional<std::string> relativeFolder(const std::string& path, const std::filesystem::path& root) {
    const std::string base = FolderPaths::resolved(root.string());
    const std::string folder = FolderPaths::resolved(path);
    const std::string prefix = base == "/" ? base : base + "/";
    if (folder.size() <= prefix.size() || folder.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    const std::string rest = folder.substr(prefix.size());
    // A tutorial under a hidden folder (the team folder itself among them) never counts.
    if (rest.front() == '.' || rest.find("/.") != std::string::npos)
        return std::nullopt;
    return rest;
}

} // namespace TeamFolder

namespace TeamWork {

namespace {

std::optional<std::string> stringMember(const JSONObject& object, std::string_view key) {
    const JSONValue* value = object.get(key);
    if (!value || !value->isString())
        return std::nullopt;
    return *value->stringValue();
}

std::optional<Time> dateMember(const JSONObject& object, std::string_view key) {
    const auto text = stringMember(object, key);
    return text ? PlatformKit::parseISO8601(*text) : std::nullopt;
}

// Seconds from then to now, with their fractions.
double secondsSince(Time then, Time now) {
    return std::chrono::duration<double>(now - then).count();
}

} // namespace

std::string_view toString(Activity activity) {
    return activity == Activity::working ? "working" : "recording";
}

std::optional<Activity> parseActivity(std::string_view word) {
    if (word == "working")
        return Activity::working;
    if (word == "recording")
        return Activity::recording;
    return std::nullopt;
}

std::string Note::encoded() const {
    JSONValue::Array entries;
    for (const auto& tutorial : tutorials)
        entries.push_back(JSONValue::object({{"folder", tutorial.folder},
                                             {"activity", toString(tutorial.activity)},
                                             {"lastActive", PlatformKit::iso8601Text(tutorial.lastActive)}}));
    const JSONValue value = JSONValue::object({{"version", JSONValue::integer(version)},
                                               {"member", member},
                                               {"person", person},
                                               {"computer", computer},
                                               {"updated", PlatformKit::iso8601Text(updated)},
                                               {"tutorials", JSONValue(std::move(entries))}});
    return JSONWriter::encode(value, {.sortedKeys = true, .prettyPrinted = true, .escapeSlashes = false});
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
    Note note;
    const JSONValue* version = object->get("version");
    const auto member = stringMember(*object, "member");
    const auto person = stringMember(*object, "person");
    const auto computer = stringMember(*object, "computer");
    const auto updated = dateMember(*object, "updated");
    const JSONValue* tutorials = object->get("tutorials");
    if (!version || !version->safeIntegerValue() || !member || !person || !computer || !updated ||
        !tutorials || !tutorials->isArray())
        return std::nullopt;
    note.version = *version->safeIntegerValue();
    note.member = *member;
    note.person = *person;
    note.computer = *computer;
    note.updated = *updated;
    for (const auto& element : *tutorials->arrayValue()) {
        const JSONObject* entry = element.objectValue();
        if (!entry)
            return std::nullopt;
        const auto folder = stringMember(*entry, "folder");
        const auto word = stringMember(*entry, "activity");
        const auto activity = word ? parseActivity(*word) : std::nullopt;
        const auto lastActive = dateMember(*entry, "lastActive");
        if (!folder || !activity || !lastActive)
            return std::nullopt;
        note.tutorials.push_back({*folder, *activity, *lastActive});
    }
    return note;
}

std::string Other::firstName() const {
    std::size_t start = person.find_first_not_of(' ');
    if (start == std::string::npos)
        return "A teammate";
    return person.substr(start, person.find(' ', start) - start);
}

std::filesystem::path file(std::string_view member, const std::filesystem::path& root) {
    return TeamFolder::workingFolder(root) / (std::string(member) + ".json");
}

std::vector<Note> notes(const std::filesystem::path& root) {
    std::vector<Note> found;
    std::error_code error;
    std::filesystem::directory_iterator listing(TeamFolder::workingFolder(root), error);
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
    return found;
}

void write(const Note& note, const std::filesystem::path& root) {
    if (!TeamFolder::isUsableMemberID(note.member))
        throw PlatformKit::SystemError("Could not write the team note of " + note.member, EINVAL);
    PlatformKit::createFolders(TeamFolder::workingFolder(root), 0777);
    PlatformKit::writeFileAtomically(file(note.member, root), note.encoded());
}

void remove(std::string_view member, const std::filesystem::path& root) {
    if (!TeamFolder::isUsableMemberID(member))
        return;
    ::unlink(file(member, root).c_str());
}

std::map<std::string, std::vector<Other>> others(const std::filesystem::path& root,
                                                 const std::optional<std::string>& excluding, Time now) {
    std::map<std::string, std::vector<Other>> merged;
    for (const auto& note : notes(root)) {
        if (excluding && *excluding == note.member)
            continue;
        if (secondsSince(note.updated, now) > staleSeconds)
            continue;
        for (const auto& tutorial : note.tutorials)
            if (secondsSince(tutorial.lastActive, now) <= holdSeconds)
                merged[tutorial.folder].push_back(
                    {note.person, note.computer, tutorial.activity, tutorial.lastActive});
    }
    for (auto& [folder, list] : merged)
        std::stable_sort(list.begin(), list.end(),
                         [](const Other& a, const Other& b) { return a.lastActive > b.lastActive; });
    return merged;
}

std::vector<Other> others(const std::string& project, const std::filesystem::path& root,
                          const std::optional<std::string>& excluding, Time now) {
    const auto folder = TeamFolder::relativeFolder(project, root);
    if (!folder)
        return {};
    auto merged = others(root, excluding, now);
    auto found = merged.find(*folder);
    return found == merged.end() ? std::vector<Other>{} : std::move(found->second);
}

std::optional<JSONValue> statusJSON(const std::string& project, const std::filesystem::path& root,
                                    const std::optional<std::string>& member, Time now) {
    if (!TeamFolder::isShared(root) || !TeamFolder::relativeFolder(project, root))
        return std::nullopt;
    JSONValue::Array list;
    for (const auto& other : others(project, root, member, now)) {
        const double minutes = std::trunc(secondsSince(other.lastActive, now) / 60);
        list.push_back(JSONValue::object({{"person", other.person},
                                          {"computer", other.computer},
                                          {"activity", toString(other.activity)},
                                          {"lastActive", PlatformKit::iso8601Text(other.lastActive)},
                                          {"minutesAgo", minutes > 0 ? minutes : 0.0}}));
    }
    return JSONValue::object({{"othersWorking", JSONValue(std::move(list))}});
}

} // namespace TeamWork

} // namespace DodedaZid
