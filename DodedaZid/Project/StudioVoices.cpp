#include "DodedaZid/Project/StudioVoices.h"

#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/SceneRules.h"
#include "PlatformKit/Files/FolderWalk.h"
#include "PlatformKit/System/SystemError.h"
#include "PlatformKit/System/UUID.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace DodedaZid::StudioVoices {

namespace {

// The file's text within the project text limit, or none when there is no such file.
std::optional<std::string> optionalText(const ProjectFiles& files, std::string_view path) {
    const auto found = files.optionalFile(path);
    if (!found)
        return std::nullopt;
    return ProjectFiles::text(*found);
}

JSONObject newSceneState() {
    return JSONObject{{"version", 2}, {"voices", JSONObject()}, {"proxies", JSONObject()}};
}

std::optional<std::string> realPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved)
        return std::nullopt;
    return std::string(resolved.get());
}

bool somethingAt(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> split(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto end = path.find('/', start);
        const auto piece = path.substr(start, end == std::string_view::npos ? end : end - start);
        if (!piece.empty())
            parts.emplace_back(piece);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return parts;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

std::string sceneStatePath(std::string_view sceneId) {
    return ".studio/scenes/" + std::string(sceneId) + ".json";
}

JSONObject readSceneState(const ProjectFiles& files, std::string_view sceneId) {
    const std::string path = sceneStatePath(sceneId);
    const auto text = optionalText(files, path);
    if (!text)
        return newSceneState();
    JSONValue value = JSONParser::parse(*text);
    auto* object = value.objectValue();
    if (!object)
        throw StudioError(path + ": must be a JSON object.");
    return std::move(*object);
}

void writeSceneState(const JSONObject& state, std::string_view sceneId, const ProjectFiles& files) {
    writeJSON(JSONValue(state), sceneStatePath(sceneId), files);
}

JSONObject settingVoice(JSONObject state, const std::string& itemId, JSONValue entry) {
    JSONObject voices;
    if (const auto* stored = state.get("voices"); stored && stored->isObject())
        voices = *stored->objectValue();
    voices.set(itemId, std::move(entry));
    state.set("voices", JSONValue(std::move(voices)));
    if (const auto* failures = state.get("importFailures"); failures && failures->isObject()) {
        JSONObject remaining = *failures->objectValue();
        remaining.remove(itemId);
        state.set("importFailures", JSONValue(std::move(remaining)));
    }
    return state;
}

void checkOwnership(const ProjectFiles& files) {
    const auto text = optionalText(files, ".studio/ownership.json");
    if (!text)
        return;
    const JSONValue document = JSONParser::parse(*text);
    const JSONValue* owner = document["owner"];
    if (owner && owner->isTruthy())
        throw StudioError("Project is owned by " + jsString(*owner) +
                          "; reopen after the production claim is released.");
}

void writeText(std::string_view text, std::string_view path, const ProjectFiles& files) {
    checkProjectFilePath(path);
    const std::string& root = files.root();
    const std::string target = root + "/" + std::string(path);
    const std::string parent = target.substr(0, target.rfind('/'));
    const std::string name = target.substr(target.rfind('/') + 1);
    const auto inside = [&](const std::string& real) {
        return real == root || real.rfind(root == "/" ? root : root + "/", 0) == 0;
    };

    // The nearest folder that exists must lie inside the tutorial folder, links followed.
    std::string ancestor = parent;
    while (ancestor.size() > root.size() && !somethingAt(ancestor))
        ancestor = ancestor.substr(0, ancestor.rfind('/'));
    const auto realAncestor = realPath(ancestor);
    if (!realAncestor || !inside(*realAncestor))
        throw StudioError("Symlink escapes project.");

    // Then the missing folders are made from there one name at a time, never through a
    // link, so that a link planted meanwhile cannot send them outside.
    std::vector<std::string> names =
        split(std::string_view(*realAncestor).substr(std::min(realAncestor->size(), root.size())));
    for (auto& missing : split(std::string_view(parent).substr(ancestor.size())))
        names.push_back(std::move(missing));
    PlatformKit::FileDescriptor folder;
    try {
        const auto rootFolder = PlatformKit::openFolder(root);
        folder = PlatformKit::openFolderBeneath(rootFolder.get(), names, true);
    } catch (const PlatformKit::SystemError& error) {
        if (error.error() == ELOOP)
            throw StudioError("Symlink escapes project.");
        throw;
    }

    struct stat info {};
    if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(info.st_mode))
            throw StudioError("Refusing to write " + std::string(path) + " through a symbolic link.");
        if (!S_ISREG(info.st_mode))
            throw StudioError("Expected a project file at " + std::string(path) + ".");
    }

    const std::string temporary = name + ".tmp-" + PlatformKit::UUID::random().lowercaseText();
    const auto discard = [&] { ::unlinkat(folder.get(), temporary.c_str(), 0); };
    PlatformKit::FileDescriptor fd(::openat(folder.get(), temporary.c_str(),
                                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.isOpen())
        throw StudioError("Could not save " + std::string(path) + ": " + PlatformKit::errnoText(errno));
    if (!writeAll(fd.get(), text) || ::close(fd.release()) != 0) {
        const int error = errno;
        discard();
        throw StudioError("Could not save " + std::string(path) + ": " + PlatformKit::errnoText(error));
    }
    if (::renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) != 0) {
        const int error = errno;
        discard();
        throw StudioError("Could not save " + std::string(path) + " (error " + std::to_string(error) + ").");
    }
}

void writeJSON(const JSONValue& value, std::string_view path, const ProjectFiles& files) {
    writeText(JSONWriter::pretty(value) + "\n", path, files);
}

ProjectGuard ProjectGuard::capture(const ProjectFiles& files, std::string_view sceneId,
                                   const std::optional<std::string>& takeId) {
    ProjectGuard guard;
    const std::string scene(sceneId);
    guard.order = {"tutorial.json", "scenes/" + scene + "/scene.json", "prompt.md"};
    if (takeId)
        guard.order.push_back("scenes/" + scene + "/takes/" + *takeId + ".json");
    for (const auto& path : guard.order)
        guard.texts[path] = optionalText(files, path);
    return guard;
}

std::optional<std::string> ProjectGuard::changedPath(const ProjectFiles& files) const {
    for (const auto& path : order) {
        std::optional<std::string> current;
        try {
            current = optionalText(files, path);
        } catch (const std::exception&) {
            // A document that cannot be read now counts as gone.
        }
        const auto remembered = texts.find(path);
        if (remembered == texts.end() || remembered->second != current)
            return path;
    }
    return std::nullopt;
}

void ProjectGuard::verify(const ProjectFiles& files) const {
    if (const auto path = changedPath(files))
        throw StudioError(*path + " changed during the operation. The saved output was not applied.");
}

void ProjectGuard::accept(const std::string& path, std::string text) {
    if (auto remembered = texts.find(path); remembered != texts.end())
        remembered->second = std::move(text);
}

std::pair<std::string, Scene> sceneReplacingImport(const ProjectFiles& files, std::string_view sceneId,
                                                   std::string_view itemId) {
    const std::string path = "scenes/" + std::string(sceneId) + "/scene.json";
    const auto text = optionalText(files, path);
    const StudioError unreadable(path + ": cannot read the scene.");
    if (!text)
        throw unreadable;
    JSONValue document = JSONParser::parse(*text);
    auto* object = document.objectValue();
    if (!object)
        throw unreadable;
    JSONValue* narration = object->get("narration");
    if (!narration || !narration->isArray())
        throw unreadable;
    bool found = false;
    for (auto& element : *narration->arrayValue()) {
        auto* item = element.objectValue();
        if (!item)
            continue;
        const JSONValue* id = item->get("id");
        if (id && id->isString() && *id->stringValue() == itemId) {
            item->set("audioPath", JSONValue(nullptr));
            found = true;
            break;
        }
    }
    if (!found)
        throw StudioError("Narration no longer exists.");
    const JSONValue* stored = object->get("revision");
    const std::int64_t revision = stored ? stored->safeIntegerValue().value_or(0) : 0;
    object->set("revision", JSONValue::integer(revision + 1));
    Domain::validateSceneJSON(document);
    Scene scene = Scene::fromJSON(document, "$");
    return {JSONWriter::pretty(document) + "\n", std::move(scene)};
}

} // namespace DodedaZid::StudioVoices
