#include "DodedaZid/Model/Scene.h"

#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/StudioError.h"

#include <set>

namespace DodedaZid {

namespace {

// A member read by its record's reader when present and not null.
template <class Read>
auto readIfSet(const JSONReader& reader, std::string_view key, Read read)
    -> std::optional<std::remove_cvref_t<decltype(read(std::declval<const JSONValue&>(), std::string()))>> {
    const JSONValue* value = reader.get(key);
    if (!value || value->isNull())
        return std::nullopt;
    return read(*value, reader.pathOf(key));
}

// A required nested object: a missing key fails as a value that is no object.
const JSONValue& requiredObject(const JSONReader& reader, std::string_view key) {
    const JSONValue* value = reader.get(key);
    if (!value)
        throw StudioError(reader.pathOf(key) + ": must be an object.");
    return *value;
}

} // namespace

SceneRange SceneRange::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    SceneRange range;
    range.startSeconds = reader.number("startSeconds");
    range.endSeconds = reader.optionalNumber("endSeconds");
    range.startOrigin = reader.optionalString("startOrigin");
    range.endOrigin = reader.optionalString("endOrigin");
    return range;
}

JSONValue SceneRange::json() const {
    JSONObject object;
    object.set("startSeconds", startSeconds);
    object.set("endSeconds", endSeconds);
    object.setIfPresent("startOrigin", startOrigin);
    object.setIfPresent("endOrigin", endOrigin);
    return object;
}

Scene::Scene(std::string id, std::string title) : id(std::move(id)), title(std::move(title)) {}

Scene Scene::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    Scene scene;
    scene.version = reader.integer("version");
    scene.id = reader.string("id");
    scene.revision = reader.integer("revision");
    scene.title = reader.string("title");
    scene.instructions = reader.string("instructions");
    scene.fixture = Fixture::fromJSON(requiredObject(reader, "fixture"), reader.pathOf("fixture"));
    scene.requiredState = reader.string("requiredState");
    scene.resultState = reader.string("resultState");
    scene.enabled = reader.boolean("enabled");
    scene.silent = reader.boolean("silent");
    scene.selectedTakeId = reader.optionalString("selectedTakeId");
    scene.range = SceneRange::fromJSON(requiredObject(reader, "range"), reader.pathOf("range"));
    scene.narration = reader.array("narration", Narration::fromJSON);
    scene.edit = SceneEdit::fromJSON(requiredObject(reader, "edit"), reader.pathOf("edit"));
    scene.notes = reader.string("notes");
    scene.kind = reader.optionalString("kind");
    scene.graphic = readIfSet(reader, "graphic", Graphic::fromJSON);
    if (reader.get("overlays"))
        scene.overlays = reader.array("overlays", Overlay::fromJSON);
    scene.transition = readIfSet(reader, "transition", Transition::fromJSON);

    scene.beatSeconds = reader.optionalNumber("beatSeconds");
    if (scene.beatSeconds && !(*scene.beatSeconds >= 0.5 && *scene.beatSeconds <= 20))
        throw StudioError(path + ".beatSeconds: between 0.5 and 20 seconds.");
    if (const auto pointer = reader.optionalString("pointer")) {
        if (*pointer != "shown" && *pointer != "hidden")
            throw StudioError(path + ".pointer: \"shown\" or \"hidden\".");
        scene.pointerHidden = *pointer == "hidden";
    }
    scene.framing = readIfSet(reader, "framing", Framing::fromJSON);
    if (const auto edits = readIfSet(reader, "cameraEdits", CameraEdits::fromJSON); edits && !edits->isEmpty())
        scene.cameraEditsBox = std::make_shared<const CameraEditsBox>(CameraEditsBox{*edits});

    if (reader.get("annotations")) {
        auto annotations = reader.array("annotations", SceneAnnotation::fromJSON);
        if (annotations.size() > maximumAnnotations)
            throw StudioError(path + ".annotations: at most 60.");
        std::set<std::string> ids;
        for (const auto& annotation : annotations)
            if (!ids.insert(annotation.id).second)
                throw StudioError(path + ".annotations: the id " + annotation.id + " is used twice.");
        scene.annotations = std::move(annotations);
    }
    if (reader.get("private")) {
        auto areas = reader.array("private", PrivateArea::fromJSON);
        if (areas.size() > maximumPrivateAreas)
            throw StudioError(path + ".private: at most 100.");
        scene.privateAreas = std::move(areas);
    }
    scene.recordingPlan = SceneRecordingPlan::read(reader.object(), scene.id);
    return scene;
}

JSONValue Scene::json() const {
    JSONObject object;
    object.set("version", JSONValue::integer(version));
    object.set("id", id);
    object.set("revision", JSONValue::integer(revision));
    object.set("title", title);
    object.set("instructions", instructions);
    object.set("fixture", fixture);
    object.set("requiredState", requiredState);
    object.set("resultState", resultState);
    object.set("enabled", enabled);
    object.set("silent", silent);
    object.set("selectedTakeId", selectedTakeId);
    object.set("range", range);
    object.set("narration", narration);
    object.set("edit", edit);
    object.set("notes", notes);
    object.setIfPresent("kind", kind);
    object.setIfPresent("graphic", graphic);
    object.setIfPresent("overlays", overlays);
    object.setIfPresent("transition", transition);
    object.setIfPresent("pointer", pointer());
    object.setIfPresent("beatSeconds", beatSeconds);
    object.setIfPresent("framing", framing);
    if (cameraEditsBox)
        object.set("cameraEdits", cameraEditsBox->edits);
    object.setIfPresent("annotations", annotations);
    object.setIfPresent("private", privateAreas);
    if (recordingPlan) {
        object.setIfPresent("steps", recordingPlan->steps());
        object.setIfPresent("start", recordingPlan->start());
        object.setIfPresent("take", recordingPlan->take());
    }
    return object;
}

std::optional<std::string> Scene::pointer() const {
    if (!pointerHidden)
        return std::nullopt;
    return *pointerHidden ? "hidden" : "shown";
}

void Scene::setPointer(const std::optional<std::string>& word) {
    if (word)
        pointerHidden = *word == "hidden";
    else
        pointerHidden.reset();
}

std::optional<CameraEdits> Scene::cameraEdits() const {
    if (!cameraEditsBox)
        return std::nullopt;
    return cameraEditsBox->edits;
}

void Scene::setCameraEdits(const std::optional<CameraEdits>& edits) {
    // The old box may be shared with copies of this scene, so it is replaced, never changed.
    if (!edits || edits->isEmpty())
        cameraEditsBox.reset();
    else
        cameraEditsBox = std::make_shared<const CameraEditsBox>(CameraEditsBox{*edits});
}

// Plans are shared by the copies of a scene, so a change builds a new plan.
std::optional<std::vector<SceneStep>> Scene::steps() const {
    return recordingPlan ? recordingPlan->steps() : std::nullopt;
}

void Scene::setSteps(std::optional<std::vector<SceneStep>> steps) {
    recordingPlan = SceneRecordingPlan::make(std::move(steps), start(), take());
}

std::optional<SceneStart> Scene::start() const {
    return recordingPlan ? recordingPlan->start() : std::nullopt;
}

void Scene::setStart(std::optional<SceneStart> start) {
    recordingPlan = SceneRecordingPlan::make(steps(), std::move(start), take());
}

std::optional<SceneTake> Scene::take() const {
    return recordingPlan ? recordingPlan->take() : std::nullopt;
}

void Scene::setTake(std::optional<SceneTake> take) {
    recordingPlan = SceneRecordingPlan::make(steps(), start(), std::move(take));
}

bool Scene::operator==(const Scene& other) const {
    const bool sameCameraEdits = cameraEdits() == other.cameraEdits();
    return version == other.version && id == other.id && revision == other.revision && title == other.title &&
           instructions == other.instructions && fixture == other.fixture && requiredState == other.requiredState &&
           resultState == other.resultState && enabled == other.enabled && silent == other.silent &&
           selectedTakeId == other.selectedTakeId && range == other.range && narration == other.narration &&
           edit == other.edit && notes == other.notes && kind == other.kind && graphic == other.graphic &&
           overlays == other.overlays && transition == other.transition && beatSeconds == other.beatSeconds &&
           pointerHidden == other.pointerHidden && framing == other.framing && sameCameraEdits &&
           annotations == other.annotations && privateAreas == other.privateAreas &&
           samePlan(recordingPlan, other.recordingPlan);
}

} // namespace DodedaZid
