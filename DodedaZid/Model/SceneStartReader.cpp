// Reading a scene's start: all keys are checked before any value, then continues, setup
// and requires in this order.
#include "DodedaZid/Model/SceneStepReader.h"

namespace DodedaZid::SceneStepReader {

std::optional<SceneStart> start(const JSONObject& scene, std::string_view sceneID) {
    const JSONValue* value = scene.get("start");
    if (value == nullptr)
        return std::nullopt;
    const std::string id(sceneID);
    const std::string prefix = "Scene " + id + ", start: ";
    const JSONObject* object = value->objectValue();
    if (object == nullptr)
        throw StudioError("Scene " + id +
                          ": \"start\" must be an object with some of continues, setup and requires.");
    for (const auto& key : object->keys())
        if (key != "continues" && key != "setup" && key != "requires")
            throw StudioError(prefix + "\"" + key +
                              "\" is not a field of a scene's start (continues, setup, requires).");

    SceneStart result;
    if (const JSONValue* continues = object->get("continues")) {
        if (!continues->isBool())
            throw StudioError(prefix + "\"continues\" must be true or false.");
        result.continues = continues->boolValue();
    }
    if (const JSONValue* setup = object->get("setup")) {
        const JSONValue::Array* array = setup->arrayValue();
        if (array == nullptr)
            throw StudioError(prefix + "\"setup\" must be a list of steps.");
        if (array->size() > static_cast<std::size_t>(SceneStep::maximumSteps))
            throw StudioError(prefix + "\"setup\" has " + std::to_string(array->size()) +
                              " steps; at most 80.");
        std::vector<SceneStep> steps;
        steps.reserve(array->size());
        // Off camera a select-all press before typing does no harm: the setup list is not
        // checked for it.
        for (std::size_t i = 0; i < array->size(); ++i)
            steps.push_back(step(
                (*array)[i], Place{id, "start.setup step", static_cast<std::int64_t>(i + 1), std::nullopt},
                SceneStep::Place::setup));
        result.setup = std::move(steps);
    }
    if (const JSONValue* requires_ = object->get("requires"))
        result.requires_ = condition(*requires_, "requires", false, [&prefix](std::string_view message) {
            return StudioError(prefix + std::string(message));
        });
    return result;
}

} // namespace DodedaZid::SceneStepReader
