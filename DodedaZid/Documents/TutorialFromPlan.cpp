// tutorial.json of a new tutorial: the default tutorial, the settings the creation
// resolved, the plan's tutorial fields laid over it, the scenes built from the plan, and
// the whole checked against the built-in schema and the tutorial rules.
#include "DodedaZid/Documents/ProjectInit.h"

#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/Domain.h"
#include "DodedaZid/Model/FrameRatePreference.h"
#include "DodedaZid/Model/QualityContract.h"
#include "DodedaZid/Validation/ProjectSchema.h"

namespace DodedaZid::ProjectInit {

namespace {

// The plan scene's name in messages: its id, else its quoted title, else nothing.
std::string sceneName(const JSONValue& planScene) {
    if (const JSONValue* id = planScene["id"]; id && id->isString())
        return " (" + *id->stringValue() + ")";
    if (const JSONValue* title = planScene["title"]; title && title->isString())
        return " (\"" + *title->stringValue() + "\")";
    return "";
}

void removeLegacyOutput(JSONObject& tutorial) {
    if (JSONValue* output = tutorial.get("output"); output && output->isObject())
        for (const char* key : {"width", "height", "bitrate"})
            output->objectValue()->remove(key);
}

} // namespace

bool schemaHasOutputFraming() {
    static const bool declared = [] {
        const JSONValue& schema = ProjectSchema(ProjectSchema::tutorial).document();
        const JSONValue* properties = schema["properties"];
        const JSONValue* output = properties ? (*properties)["output"] : nullptr;
        const JSONValue* outputProperties = output ? (*output)["properties"] : nullptr;
        return outputProperties && (*outputProperties)["framing"];
    }();
    return declared;
}

JSONObject newTutorial(const JSONValue& title, UUIDSource& ids, const std::optional<OutputSize>& videoSize,
                       const std::optional<OutputFraming>& framing, const std::string& fps,
                       bool writeFraming) {
    JSONObject output{{"fps", fps}, {"format", "auto"}};
    if (videoSize)
        output.set("size", JSONObject{{"width", JSONValue::integer(videoSize->width)},
                                      {"height", JSONValue::integer(videoSize->height)}});
    if (framing && writeFraming)
        output.set("framing", framing->json());
    output.set("ending", JSONObject{{"pauseSeconds", 3}, {"fadeToBlack", true}});
    return JSONObject{
        {"format", "quillory-scenes"},
        {"version", 2},
        {"id", Domain::uuid("tutorial", ids)},
        {"title", title},
        {"description", ""},
        {"goal", ""},
        {"fixture", JSONObject{{"path", ""}, {"entry", ""}, {"reset", ""}}},
        {"sceneOrder", JSONValue::Array{}},
        {"voice", JSONObject{{"modelId", "eleven_multilingual_v2"},
                             {"speed", 1},
                             {"stability", 0.8},
                             {"similarity", 0.75},
                             {"style", 0},
                             {"speakerBoost", true},
                             {"continuity", "scene"}}},
        {"output", std::move(output)},
        {"publish", JSONObject{{"title", ""}, {"description", ""}, {"tags", JSONValue::Array{}}}},
        {"quality", QualityContract().json()}};
}

Documents documents(const JSONValue& plan, UUIDSource& ids, const std::optional<OutputSize>& videoSize,
                    const std::optional<OutputFraming>& framing, const std::string& fps,
                    const std::optional<std::string>& brand, const std::optional<TutorialVoice>& voice,
                    const std::optional<std::string>& language) {
    const CheckedPlan checked = precheck(plan);
    const JSONObject& fields = checked.plan;

    // The frame rate is the person's setting; a plan may repeat it but not change it.
    if (const JSONValue* output = fields.get("output"); output && output->isObject()) {
        if (const JSONValue* asked = (*output)["fps"]) {
            const std::optional<std::string> rate = FrameRatePreference::rate(asked);
            if (rate && *rate != fps)
                throw StudioError("output.fps: " + FrameRatePreference::agentsFollowSettings(rate, fps));
        }
    }

    JSONObject tutorial =
        newTutorial(*fields.get("title"), ids, videoSize, framing, fps, schemaHasOutputFraming());
    if (brand)
        tutorial.set("brand", *brand);
    if (voice)
        if (JSONValue* settings = tutorial.get("voice"); settings && settings->isObject())
            settings->objectValue()->set("choice", voice->json());
    if (language)
        tutorial.set("language", *language);

    for (const char* key : {"description", "goal"})
        if (const JSONValue* value = fields.get(key))
            tutorial.set(key, *value);
    for (const char* key : {"fixture", "voice", "output", "publish"}) {
        const JSONValue* value = fields.get(key);
        if (!value || !value->isTruthy())
            continue;
        const JSONValue* current = tutorial.get(key);
        JSONObject base = current && current->isObject() ? *current->objectValue() : JSONObject();
        tutorial.set(key, merged(std::move(base), value));
    }

    Documents result;
    JSONValue::Array sceneOrder;
    for (std::size_t i = 0; i < checked.scenes.size(); ++i) {
        const JSONValue& planScene = checked.scenes[i];
        try {
            result.scenes.push_back(scene(planScene, ids));
        } catch (const StudioError& error) {
            std::string message =
                "scenes[" + std::to_string(i) + "]" + sceneName(planScene) + ": " + error.message();
            if (error.message() == "A title scene needs a graphic.")
                message += " Copy a sceneExample from graphics_catalog.";
            throw StudioError(message);
        }
        sceneOrder.push_back(*result.scenes.back().get("id"));
    }
    tutorial.set("sceneOrder", JSONValue(std::move(sceneOrder)));

    try {
        Domain::tutorial(tutorial);
    } catch (const StudioError& error) {
        throw StudioError(
            "The plan's tutorial fields (title, description, goal, fixture, voice, output, publish) "
            "make an invalid tutorial.json: " +
            error.message());
    }
    removeLegacyOutput(tutorial);
    result.tutorial = std::move(tutorial);
    return result;
}

} // namespace DodedaZid::ProjectInit
