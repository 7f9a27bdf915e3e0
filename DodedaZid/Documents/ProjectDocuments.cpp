#include "DodedaZid/Documents/ProjectDocuments.h"

#include "DodedaZid/Capture/PythonCompat.h"
#include "DodedaZid/Documents/JSONPatch.h"
#include "DodedaZid/Documents/ProjectDisk.h"
#include "DodedaZid/Documents/ProjectValidation.h"
#include "DodedaZid/JSON/Hashing.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/Domain.h"
#include "DodedaZid/Model/SceneRules.h"
#include "DodedaZid/Project/ProjectFiles.h"
#include "DodedaZid/Project/ProjectWriter.h"
#include "DodedaZid/Validation/SchemaValidator.h"
#include "PlatformKit/Text/UTF16.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace DodedaZid::ProjectDocuments {

namespace {

std::vector<std::string> parts(std::string_view path) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const auto end = path.find('/', start);
        pieces.emplace_back(path.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return pieces;
        start = end + 1;
    }
}

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string changedMessage(const std::string& path) {
    return path +
           " changed on disk since you read it. Read it again, apply your change to the current version and "
           "retry.";
}

// A document longer than any document read accepts is refused before it is checked or
// written.
void refuseOversize(const std::string& path, std::size_t bytes) {
    if (bytes > static_cast<std::size_t>(ProjectDisk::documentLimit))
        throw StudioError("The new " + path + " would be larger than 8 MiB; nothing was written.");
}

const std::string immutableTakes = "Takes are immutable. Import a new take with a new take ID instead.";

// ".history/<ms>-<uuid>--<path with every / as -->"
std::string historyPath(const std::string& path, UUIDSource& ids, Time now) {
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    std::string flat;
    for (const char c : path)
        flat += c == '/' ? std::string("--") : std::string(1, c);
    return ".history/" + std::to_string(milliseconds) + "-" + ids.randomUUID() + "--" + flat;
}

JSONValue validationJSON(const ProjectValidation& check) {
    JSONObject validation{{"valid", check.valid()}};
    JSONValue::Array errors(check.errors.begin(), check.errors.end());
    validation.set("errors", JSONValue(std::move(errors)));
    if (!check.warnings.empty())
        validation.set("warnings", JSONValue(JSONValue::Array(check.warnings.begin(), check.warnings.end())));
    return JSONValue(std::move(validation));
}

// The rules of the document's kind; a rule's failure names the document.
void checkRules(const Kind& kind, const std::string& path, JSONObject& content,
                const std::optional<JSONValue>& old) {
    if (kind.kind == Kind::Case::scene) {
        const JSONValue* id = content.get("id");
        if (!id || !id->isString() || *id->stringValue() != kind.sceneId)
            throw StudioError(path + ": the scene id must stay " + kind.sceneId + ".");
        const JSONValue* revision = content.get("revision");
        if (old && revision && revision->isNumber()) {
            const JSONValue* stored = (*old)["revision"];
            const double before = stored && stored->isNumber() ? *stored->numberValue() : 0;
            content.set("revision", JSONValue(1 + std::max(*revision->numberValue(), before)));
        }
        const JSONValue value(content);
        try {
            Domain::validateSceneJSON(value);
            (void)Scene::fromJSON(value, "$");
        } catch (const StudioError& error) {
            throw StudioError(path + ": " + error.message());
        }
    } else {
        const JSONValue value(content);
        try {
            SchemaValidator::validate(value, ProjectSchema::tutorial);
            Domain::validateTutorial(Tutorial::fromJSON(value, "$"));
        } catch (const StudioError& error) {
            throw StudioError("tutorial.json: " + error.message());
        }
        if (JSONValue* output = content.get("output"); output && output->isObject())
            for (const char* key : {"width", "height", "bitrate"})
                output->objectValue()->remove(key);
    }
}

} // namespace

Kind kind(std::string_view path) {
    if (path == "tutorial.json")
        return Kind::tutorial();
    const auto pieces = parts(path);
    if (pieces.size() == 3 && pieces[0] == "scenes" && pieces[2] == "scene.json" && PythonCompat::isIdentifier(pieces[1]))
        return Kind::scene(pieces[1]);
    if (pieces.size() == 4 && pieces[0] == "scenes" && pieces[2] == "takes" && pieces[3].size() > 5 &&
        pieces[3].ends_with(".json") && PythonCompat::isIdentifier(pieces[1]) &&
        PythonCompat::isIdentifier(std::string_view(pieces[3]).substr(0, pieces[3].size() - 5)))
        return Kind::take(pieces[1], pieces[3].substr(0, pieces[3].size() - 5));
    throw StudioError(
        "Expected tutorial.json, scenes/<scene>/scene.json or scenes/<scene>/takes/<take>.json, not " +
        std::string(path) + ".");
}

JSONObject read(const std::string& folder, const std::string& path) {
    kind(path);
    const ProjectFiles files(folder);
    const std::string target = ProjectWriter::resolve(files, path, false);
    if (!ProjectDisk::isFile(target))
        return JSONObject{{"path", path}, {"exists", false}, {"sha256", nullptr}};
    const std::string bytes = ProjectDisk::read(target);
    JSONValue document = JSONParser::parse(bytes);
    JSONObject result{{"path", path}, {"exists", true}, {"sha256", sha256Hex(bytes)}};
    if (const JSONValue* revision = document["revision"])
        result.set("revision", *revision);
    result.set("document", std::move(document));
    return result;
}

JSONObject writeLocked(const std::string& folder, const std::string& path,
                       const std::optional<std::string>& expectedSha256, const Kind& kind,
                       const JSONObject& given, UUIDSource& ids, Time now) {
    const ProjectFiles files(folder);
    const std::string target = ProjectWriter::resolve(files, path, false);
    JSONObject content = given;
    std::optional<std::string> oldBytes;
    std::optional<JSONValue> old;
    if (!ProjectDisk::isFile(target)) {
        if (expectedSha256)
            throw StudioError(path + " does not exist; pass expectedSha256 null to create it.");
        if (kind.kind == Kind::Case::tutorial)
            throw StudioError("tutorial.json is missing; create projects with the project init tool.");
    } else {
        oldBytes = ProjectDisk::read(target);
        if (!expectedSha256)
            throw StudioError(path + " already exists; read it first and pass its sha256 as expectedSha256.");
        const std::string current = sha256Hex(*oldBytes);
        if (current != lowercased(*expectedSha256))
            throw StudioError(changedMessage(path));
        old = JSONParser::parse(*oldBytes);
        if (const JSONObject* stored = old->objectValue(); stored && *stored == content)
            return JSONObject{{"path", path},
                              {"changed", false},
                              {"sha256", current},
                              {"note", "The document already has this content; nothing was written."}};
    }

    refuseOversize(path, ProjectWriter::jsonText(JSONValue(content)).size());
    checkRules(kind, path, content, old);
    const std::string bytes = ProjectWriter::jsonText(JSONValue(content));
    refuseOversize(path, bytes.size());

    // The project is checked with the new text in place before anything is written, so a
    // refused change is never on disk, not even for a moment.
    const ProjectValidation before = ProjectValidation::run(files.root());
    const std::set<std::string> errorsBefore(before.errors.begin(), before.errors.end());
    const ProjectValidation after = ProjectValidation::runReplacing(files.root(), path, bytes);
    std::string added;
    for (const auto& error : after.errors)
        if (!errorsBefore.count(error))
            added += (added.empty() ? "" : " ") + error;
    if (oldBytes)
        ProjectWriter::write(files, historyPath(path, ids, now), *oldBytes, true);
    if (!added.empty())
        throw StudioError("Not saved: the change would make the project invalid: " + added);
    ProjectWriter::write(files, path, bytes, false);

    JSONObject result{{"path", path},
                      {"changed", true},
                      {"sha256", sha256Hex(bytes)},
                      {"previousSha256", oldBytes ? JSONValue(sha256Hex(*oldBytes)) : JSONValue(nullptr)}};
    if (const JSONValue* revision = content.get("revision"))
        result.set("revision", *revision);
    result.set("validation", validationJSON(after));
    return result;
}

JSONObject update(const std::string& folder, const std::string& path,
                  const std::optional<std::string>& expectedSha256, const JSONValue& content, UUIDSource& ids,
                  Time now) {
    const Kind documentKind = kind(path);
    if (documentKind.kind == Kind::Case::take)
        throw StudioError(immutableTakes);
    const JSONObject* object = content.objectValue();
    if (!object)
        throw StudioError("The new " + path + " must be a JSON object.");
    const std::string root = ProjectDisk::resolved(folder);
    const auto held = ProjectDisk::lock(root, ProjectDisk::lockTimeoutSeconds);
    return writeLocked(root, path, expectedSha256, documentKind, *object, ids, now);
}

JSONObject patch(const std::string& folder, const std::string& path,
                 const std::optional<std::string>& expectedSha256, const JSONValue& operations,
                 UUIDSource& ids, Time now, const Order& order) {
    const Kind documentKind = kind(path);
    if (documentKind.kind == Kind::Case::take)
        throw StudioError(immutableTakes);
    const std::string root = ProjectDisk::resolved(folder);
    for (int retries = 2;; --retries) {
        try {
            // Read, patched and written under the lock, so only a writer that ignores the
            // lock can change the document in between.
            const auto held = ProjectDisk::lock(root, ProjectDisk::lockTimeoutSeconds);
            const JSONObject current = read(root, path);
            const JSONValue* digest = current.get("sha256");
            const JSONValue* document = current.get("document");
            if (!digest || !digest->isString() || !document)
                throw StudioError(path +
                                  " does not exist; create it with studio_update_document and content.");
            if (expectedSha256 && lowercased(*expectedSha256) != *digest->stringValue())
                throw StudioError(changedMessage(path));
            JSONValue patched;
            try {
                patched = JSONPatch::apply(operations, *document);
            } catch (const StudioError& error) {
                throw StudioError(path + ": " + error.message());
            }
            const JSONValue arranged = order(patched);
            const JSONObject* object = arranged.objectValue();
            if (!object)
                throw StudioError("The new " + path + " must be a JSON object.");
            JSONObject result = writeLocked(root, path, *digest->stringValue(), documentKind, *object, ids, now);
            const auto* list = operations.arrayValue();
            result.set("patched", JSONValue::integer(list ? static_cast<std::int64_t>(list->size()) : 0));
            return result;
        } catch (const StudioError& error) {
            if (expectedSha256 || retries == 0 ||
                error.message().find("changed on disk since you read it") == std::string::npos)
                throw;
        }
    }
}

JSONValue ordered(const JSONValue& value, const std::vector<JSONValue>& like) {
    if (const JSONObject* object = value.objectValue()) {
        std::vector<std::string> keys;
        std::set<std::string> placed;
        for (const auto& model : like)
            if (const JSONObject* shape = model.objectValue())
                for (const auto& key : shape->keys())
                    if (object->has(key) && placed.insert(key).second)
                        keys.push_back(key);
        std::vector<std::string> rest;
        for (const auto& key : object->keys())
            if (!placed.count(key))
                rest.push_back(key);
        std::sort(rest.begin(), rest.end(), PlatformKit::lessByUTF16);
        keys.insert(keys.end(), rest.begin(), rest.end());
        JSONObject result;
        for (const auto& key : keys) {
            std::vector<JSONValue> memberLike;
            for (const auto& model : like)
                if (const JSONValue* member = model[key])
                    memberLike.push_back(*member);
            result.set(key, ordered(*object->get(key), memberLike));
        }
        return JSONValue(std::move(result));
    }
    if (const auto* array = value.arrayValue()) {
        JSONValue::Array result;
        result.reserve(array->size());
        for (std::size_t index = 0; index < array->size(); ++index) {
            const JSONValue& element = (*array)[index];
            const JSONValue* id = element["id"];
            std::vector<JSONValue> elementLike;
            for (const auto& model : like) {
                const auto* list = model.arrayValue();
                if (!list)
                    continue;
                if (id && id->isString()) {
                    for (const auto& candidate : *list) {
                        const JSONValue* candidateId = candidate["id"];
                        if (candidate.isObject() && candidateId && candidateId->isString() &&
                            *candidateId->stringValue() == *id->stringValue()) {
                            elementLike.push_back(candidate);
                            break;
                        }
                    }
                } else if (index < list->size()) {
                    elementLike.push_back((*list)[index]);
                }
            }
            result.push_back(ordered(element, elementLike));
        }
        return JSONValue(std::move(result));
    }
    return value;
}

JSONValue studioOrder(const std::string& folder, const std::string& path, const JSONValue& value) {
    const Kind documentKind = kind(path);
    const ProjectFiles files(folder);
    const std::string target = ProjectWriter::resolve(files, path, false);
    std::vector<JSONValue> like;
    if (ProjectDisk::isFile(target)) {
        try {
            like.push_back(JSONParser::parse(ProjectDisk::read(target)));
        } catch (const StudioError&) {
            // A document that does not parse offers no order.
        }
    }
    try {
        if (documentKind.kind == Kind::Case::scene)
            like.push_back(Scene::fromJSON(value, "$").json());
        else if (documentKind.kind == Kind::Case::tutorial)
            like.push_back(Tutorial::fromJSON(value, "$").json());
    } catch (const StudioError&) {
        // A value that does not read as its document offers no writer's order.
    }
    return ordered(value, like);
}

} // namespace DodedaZid::ProjectDocuments
