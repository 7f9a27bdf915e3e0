// Reading a scene's take settings: all keys are checked before any value, then each member
// in the order of the take's fields. The free-form members are kept as read.
#include "DodedaZid/Model/SceneStepReader.h"
#include "DodedaZid/Model/StepText.h"

namespace DodedaZid::SceneStepReader {

namespace {

std::string takeKeyHint(std::string_view key) {
    if (key == "app_audio" || key == "appAudio" || key == "sound")
        return " Write \"appSound\": true.";
    if (key == "capture_area" || key == "captureArea")
        return " Write \"area\": \"page\" or \"window\".";
    if (key == "capture_width" || key == "capture_height")
        return " Write \"width\" and \"height\", in points.";
    if (key == "drag_mode")
        return " Write \"dragMode\".";
    if (key == "cursor_start")
        return " Write \"cursorStart\".";
    return " Another argument of recording_start goes in \"start\", by its own name; one of "
           "recording_prepare in "
           "\"prepare\".";
}

bool isCursorStart(const JSONValue& value) {
    if (const std::string* word = value.stringValue())
        return *word == "previous";
    const JSONObject* object = value.objectValue();
    if (object == nullptr)
        return false;
    if (object->count() == 1 && object->has("take"))
        return (*object)["take"]->isString();
    return object->count() == 2 && object->has("x") && object->has("y") && (*object)["x"]->isNumber() &&
           (*object)["y"]->isNumber();
}

bool isWindowEntry(const JSONValue& value) {
    const JSONObject* entry = value.objectValue();
    if (entry == nullptr)
        return false;
    for (const auto& key : entry->keys())
        if (key != "app" && key != "frame")
            return false;
    const JSONValue* frameValue = entry->get("frame");
    const JSONObject* frame = frameValue ? frameValue->objectValue() : nullptr;
    if (frame == nullptr || !frame->has("x") || !frame->has("y"))
        return false;
    for (const auto& [key, member] : *frame)
        if ((key != "x" && key != "y" && key != "width" && key != "height") || !member.isNumber())
            return false;
    if (const JSONValue* app = entry->get("app")) {
        const std::string* name = app->stringValue();
        if (name == nullptr || StepText::isBlank(*name))
            return false;
    }
    return true;
}

} // namespace

std::optional<SceneTake> take(const JSONObject& scene, std::string_view sceneID) {
    const JSONValue* value = scene.get("take");
    if (value == nullptr)
        return std::nullopt;
    const std::string id(sceneID);
    const std::string prefix = "Scene " + id + ", take: ";
    const std::string fieldList = StepText::joined(SceneTake::fields);
    const JSONObject* object = value->objectValue();
    if (object == nullptr || object->isEmpty())
        throw StudioError("Scene " + id + ": \"take\" must be an object with some of " + fieldList + ".");
    for (const auto& key : object->keys())
        if (!StepText::contains(SceneTake::fields, key))
            throw StudioError(prefix + "\"" + key + "\" is not a field of a scene's take (" + fieldList +
                              ")." + takeKeyHint(key));

    SceneTake result;
    if (const JSONValue* appSound = object->get("appSound")) {
        if (!appSound->isBool())
            throw StudioError(prefix +
                              "\"appSound\" must be true or false: true records the sound the app plays.");
        result.appSound = appSound->boolValue();
    }
    if (const JSONValue* area = object->get("area")) {
        const std::string* word = area->stringValue();
        if (word == nullptr || !StepText::contains(SceneTake::areas, *word))
            throw StudioError(prefix +
                              "\"area\" must be \"page\" (the app's content, without the title bar and "
                              "toolbar) or \"window\".");
        result.area = *word;
    }
    for (const std::string_view key : {"width", "height"}) {
        const JSONValue* size = object->get(key);
        if (size == nullptr)
            continue;
        const auto points = size->safeIntegerValue();
        if (!points || *points < 64 || *points > 16384)
            throw StudioError(prefix + "\"" + std::string(key) +
                              "\" must be a whole number of points from 64 to 16384.");
        (key == "width" ? result.width : result.height) = points;
    }
    if (const JSONValue* dragMode = object->get("dragMode")) {
        const std::string* word = dragMode->stringValue();
        if (word == nullptr || !StepText::contains(SceneTake::dragModes, *word))
            throw StudioError(prefix +
                              "\"dragMode\" must be \"pointer\" (the page follows the mouse itself) or "
                              "\"html5\" (the browser's own drag and drop).");
        result.dragMode = *word;
    }
    if (const JSONValue* pacingValue = object->get("pacing"))
        result.pacing = pacing(*pacingValue, SceneTake::pacingKeys(), [&prefix](std::string_view message) {
            return StudioError(prefix + std::string(message));
        });
    if (const JSONValue* cursorStart = object->get("cursorStart")) {
        if (!isCursorStart(*cursorStart))
            throw StudioError(prefix +
                              "\"cursorStart\" must be \"previous\", {\"take\": \"take-…\"} or {\"x\": …, "
                              "\"y\": …} in points of the window.");
        result.cursorStart = *cursorStart;
    }
    for (const std::string_view key : {"prepare", "start"}) {
        const JSONValue* arguments = object->get(key);
        if (arguments == nullptr)
            continue;
        const std::string name(key);
        const JSONObject* members = arguments->objectValue();
        if (members == nullptr || members->isEmpty())
            throw StudioError(prefix + "\"" + name + "\" must be an object of arguments of recording_" +
                              name + ", by their own names.");
        const auto owned = key == "prepare" ? std::span<const std::string_view>(SceneTake::ownedPrepare)
                                            : std::span<const std::string_view>(SceneTake::ownedStart);
        for (const auto& argument : members->keys())
            if (StepText::contains(owned, argument))
                throw StudioError(
                    prefix + "\"" + name + "." + argument +
                    "\" is given by `wendlorin record` itself (the window, the page, the project and "
                    "the video's size); leave it out.");
        (key == "prepare" ? result.prepare : result.start) = *members;
    }
    if (const JSONValue* apps = object->get("apps")) {
        const JSONValue::Array* array = apps->arrayValue();
        bool accepted = array != nullptr && !array->empty() && array->size() <= 8;
        std::vector<std::string> names;
        if (accepted)
            for (const auto& element : *array) {
                const std::string* name = element.stringValue();
                if (name == nullptr || StepText::isBlank(*name) || StepText::length(*name) > 200) {
                    accepted = false;
                    break;
                }
                names.push_back(*name);
            }
        if (!accepted)
            throw StudioError(prefix +
                              "\"apps\" must list 1 to 8 further apps of a screen or desktop take, each by "
                              "its name or bundle ID.");
        result.apps = std::move(names);
    }
    if (const JSONValue* windows = object->get("windows")) {
        const JSONValue::Array* array = windows->arrayValue();
        if (array == nullptr || array->empty() || array->size() > 9)
            throw StudioError(
                prefix + "\"windows\" must list the windows a screen or desktop take arranges: "
                         "[{\"app\": …, \"frame\": {\"x\": …, \"y\": …, \"width\": …, \"height\": …}}].");
        std::vector<JSONObject> entries;
        for (std::size_t i = 0; i < array->size(); ++i) {
            if (!isWindowEntry((*array)[i]))
                throw StudioError(
                    prefix + "\"windows\" entry " + std::to_string(i + 1) +
                    " must be {\"app\": a name (left out: the scene's own app), \"frame\": {\"x\", "
                    "\"y\" and optionally \"width\", \"height\"}} in global display points.");
            entries.push_back(*(*array)[i].objectValue());
        }
        result.windows = std::move(entries);
    }
    return result;
}

} // namespace DodedaZid::SceneStepReader
