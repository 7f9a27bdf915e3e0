#include "DodedaZid/Project/Project.h"

#include "DodedaZid/Documents/Levels.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/Domain.h"
#include "DodedaZid/Model/SceneRules.h"
#include "DodedaZid/Validation/SchemaValidator.h"
#include "DodedaZid/Project/ProjectFiles.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/SystemError.h"

#include <filesystem>

namespace DodedaZid {

namespace {

Project::PaceOfKind& installedPaceOfKind() {
    static Project::PaceOfKind paceOfKind;
    return paceOfKind;
}

// Runs one step of reading a document; any failure is told with the document's path.
template <class Step> auto reading(const std::string& path, Step&& step) {
    try {
        return step();
    } catch (const StudioError& error) {
        throw StudioError(path + ": " + error.message());
    } catch (const PlatformKit::SystemError& error) {
        throw StudioError(path + ": " + error.message());
    } catch (const std::exception& error) {
        throw StudioError(path + ": " + error.what());
    }
}

// The parsed document, or JSON null when the file is missing.
JSONValue documentOrNull(const ProjectFiles& files, const std::string& path) {
    const auto found = files.optionalFile(path);
    if (!found)
        return JSONValue(nullptr);
    return JSONParser::parse(ProjectFiles::text(*found));
}

// A state document: none when missing or not an object.
std::optional<JSONObject> stateDocument(const ProjectFiles& files, const std::string& path) {
    return reading(path, [&]() -> std::optional<JSONObject> {
        JSONValue value = documentOrNull(files, path);
        if (auto* object = value.objectValue())
            return std::move(*object);
        return std::nullopt;
    });
}

} // namespace

Project Project::load(const std::string& folder) {
    return load(ProjectFiles(folder));
}

Project Project::load(const ProjectFiles& files) {
    const Levels levels = Levels::findForTutorial(files.root());
    Tutorial tutorial = reading("tutorial.json", [&] {
        const JSONValue filled = levels.filling(documentOrNull(files, "tutorial.json"));
        SchemaValidator::validate(filled, ProjectSchema::tutorial);
        return Domain::validateTutorial(Tutorial::fromJSON(filled, "$"));
    });

    Project project{files, std::move(tutorial), {}, {}, {}, {}};
    for (const auto& id : project.tutorial.sceneOrder) {
        const std::string scenePath = "scenes/" + id + "/scene.json";
        Scene scene = reading(scenePath, [&] {
            const JSONValue value = documentOrNull(files, scenePath);
            Domain::validateSceneJSON(value);
            return Scene::fromJSON(value, "$");
        });
        if (scene.id != id)
            throw StudioError(scenePath + ": Scene identity mismatch.");
        project.scenes.emplace(id, std::move(scene));

        std::vector<Take> takes;
        const std::string takesFolder = "scenes/" + id + "/takes";
        for (const auto& name : files.directoryNames(takesFolder)) {
            if (!name.ends_with(".json"))
                continue;
            const std::string takePath = takesFolder + "/" + name;
            Take take = reading(takePath, [&] {
                const JSONValue value = documentOrNull(files, takePath);
                Domain::validateTakeJSON(value);
                return Take::fromJSON(value, "$");
            });
            if (take.sceneId != id || take.id + ".json" != name)
                throw StudioError(takePath + ": Take identity does not match folder or filename.");
            takes.push_back(std::move(take));
        }
        project.takes.emplace(id, std::move(takes));

        const std::string statePath = ".studio/scenes/" + id + ".json";
        project.sceneState.emplace(
            id,
            stateDocument(files, statePath)
                .value_or(JSONObject{{"version", 2}, {"voices", JSONObject()}, {"proxies", JSONObject()}}));
    }
    project.state =
        stateDocument(files, ".studio/state.json")
            .value_or(JSONObject{{"version", 2}, {"media", JSONObject()}, {"exports", JSONObject()}});
    project.followPace();
    return project;
}

void Project::followPace() {
    Pace pace = Pace::base();
    try {
        const std::string text = PlatformKit::readRegularFile(root() + "/.production/teaching-brief.json",
                                                              ProjectFiles::textLimit);
        const JSONValue brief = JSONParser::parse(text);
        const JSONValue* kind = brief["kind"];
        if (kind && kind->isString() && installedPaceOfKind())
            if (auto ofKind = installedPaceOfKind()(*kind->stringValue()))
                pace = std::move(*ofKind);
    } catch (const std::exception&) {
        // A missing or broken brief gives the base pace.
    }
    if (tutorial.quality)
        tutorial.quality->follow(pace);
    for (auto& [id, scene] : scenes)
        scene.edit.follow(pace);
}

void Project::installPaceOfKind(PaceOfKind paceOfKind) {
    installedPaceOfKind() = std::move(paceOfKind);
}

} // namespace DodedaZid
