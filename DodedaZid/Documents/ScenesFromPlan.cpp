// Scene documents of a new tutorial, one per plan scene: the default scene with the plan
// scene's members laid over it, the proposed sentences made into narration lines with
// fresh ids, steps that name lines by number pointed at those ids, and a refusal of
// anything a new plan cannot know yet (takes, audio, timing anchors).
#include "DodedaZid/Documents/ProjectInit.h"

#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/Scene.h"
#include "DodedaZid/Model/SceneRules.h"
#include "PlatformKit/Text/UTF16.h"

#include <algorithm>

namespace DodedaZid::ProjectInit {

namespace {

bool isBlankText(const JSONValue* value) {
    const std::string* text = value ? value->stringValue() : nullptr;
    return !text || jsTrimmed(*text).empty();
}

bool isTruthy(const JSONValue* value) {
    return value && value->isTruthy();
}

JSONObject emptyFixture() {
    return JSONObject{{"path", ""}, {"entry", ""}, {"reset", ""}};
}

JSONObject newLine(UUIDSource& ids) {
    return JSONObject{{"id", Domain::uuid("voice", ids)},
                      {"text", ""},
                      {"anchor", nullptr},
                      {"removed", false},
                      {"audioPath", nullptr}};
}

} // namespace

std::vector<std::pair<std::string, JSONValue>> spread(const JSONValue* value) {
    std::vector<std::pair<std::string, JSONValue>> entries;
    if (!value)
        return entries;
    if (const JSONObject* object = value->objectValue()) {
        for (const auto& [key, member] : *object)
            entries.emplace_back(key, member);
    } else if (const JSONValue::Array* array = value->arrayValue()) {
        for (std::size_t i = 0; i < array->size(); ++i)
            entries.emplace_back(std::to_string(i), (*array)[i]);
    } else if (const std::string* text = value->stringValue()) {
        const std::u16string units = PlatformKit::toUTF16(*text);
        for (std::size_t i = 0; i < units.size(); ++i)
            entries.emplace_back(std::to_string(i),
                                 PlatformKit::fromUTF16(std::u16string_view(&units[i], 1)));
    }
    return entries;
}

JSONObject merged(JSONObject base, const JSONValue* value) {
    for (auto& [key, member] : spread(value))
        base.set(key, std::move(member));
    return base;
}

JSONObject newScene(const JSONValue& title, UUIDSource& ids) {
    JSONObject edit{{"mode", "fit"},
                    {"openingHoldSeconds", 0.35},
                    {"endingHoldSeconds", 0.25},
                    {"speechLeadSeconds", 0.12},
                    {"speechGapSeconds", 0.2},
                    {"allowLongHolds", false},
                    {"openingFrameSeconds", nullptr},
                    {"endingFrameSeconds", nullptr},
                    {"holds", JSONValue::Array{}},
                    {"cuts", JSONValue::Array{}},
                    {"shots", JSONValue::Array{}}};
    return JSONObject{{"version", 2},
                      {"id", Domain::uuid("scene", ids)},
                      {"revision", 1},
                      {"title", title},
                      {"instructions", ""},
                      {"fixture", emptyFixture()},
                      {"requiredState", ""},
                      {"resultState", ""},
                      {"enabled", true},
                      {"silent", false},
                      {"selectedTakeId", nullptr},
                      {"range", JSONObject{{"startSeconds", 0}, {"endSeconds", nullptr}}},
                      {"narration", JSONValue::Array{}},
                      {"edit", std::move(edit)},
                      {"notes", ""}};
}

std::vector<JSONValue> stepsWithLineIds(const std::vector<JSONValue>& steps,
                                        const std::vector<JSONValue>& narration) {
    std::vector<std::string> lineIds;
    for (const JSONValue& line : narration) {
        const JSONValue* id = line["id"];
        lineIds.push_back(id && id->isString() ? *id->stringValue() : std::string());
    }
    const std::string count = std::to_string(lineIds.size());
    std::vector<JSONValue> result;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        JSONValue step = steps[i];
        JSONObject* object = step.objectValue();
        const JSONValue* line = object ? object->get("line") : nullptr;
        if (!line) {
            result.push_back(std::move(step));
            continue;
        }
        std::string label = "step " + std::to_string(i + 1);
        if (const JSONValue* what = object->get("what"); what && what->isString())
            label += " (\u201c" + *what->stringValue() + "\u201d)";
        if (line->isNumber()) {
            const auto n = line->safeIntegerValue();
            if (!n || *n < 1 || static_cast<std::size_t>(*n) > lineIds.size())
                throw StudioError(label + ": line " + jsString(*line) +
                                  " is not one of the scene's narration lines; it has " + count +
                                  " (line 1 is the first).");
            object->set("line", lineIds[static_cast<std::size_t>(*n - 1)]);
        } else if (const std::string* text = line->stringValue()) {
            if (std::find(lineIds.begin(), lineIds.end(), *text) == lineIds.end())
                throw StudioError(
                    label + ": line \"" + *text +
                    "\" is not the id of a narration line of this scene. In a plan give the line's "
                    "number: 1 for the scene's first narration line.");
        } else {
            throw StudioError(label +
                              ": line must be the number of the scene's narration line (1 for the first).");
        }
        result.push_back(std::move(step));
    }
    return result;
}

JSONObject scene(const JSONValue& planScene, UUIDSource& ids) {
    const JSONObject* plan = planScene.objectValue();
    if (!plan)
        throw StudioError("must be an object {title, instructions, requiredState, resultState, narration}.");
    const JSONValue* title = plan->get("title");
    JSONObject result = merged(newScene(title ? *title : JSONValue("New scene"), ids), &planScene);

    std::vector<JSONValue> elements;
    if (const JSONValue* narration = plan->get("narration"); isTruthy(narration)) {
        if (!narration->isArray())
            throw StudioError(
                "narration must be a list of sentences (strings, or objects with text); for a scene "
                "without speech leave it out and set silent: true.");
        elements = *narration->arrayValue();
    }
    std::vector<JSONValue> lines;
    for (const JSONValue& element : elements) {
        JSONObject line = newLine(ids);
        if (element.isString())
            line.set("text", element);
        else
            line = merged(std::move(line), &element);
        lines.emplace_back(std::move(line));
    }
    result.set("narration", JSONValue(lines));

    const JSONValue* fixture = plan->get("fixture");
    result.set("fixture", merged(emptyFixture(), isTruthy(fixture) ? fixture : nullptr));

    if (const JSONValue* steps = result.get("steps"); steps && steps->isArray())
        result.set("steps", JSONValue(stepsWithLineIds(*steps->arrayValue(), lines)));

    const bool speaks = std::any_of(lines.begin(), lines.end(), [](const JSONValue& line) {
        return line.isObject() && !isBlankText(line["text"]) && !isTruthy(line["removed"]);
    });
    std::vector<std::string> missing;
    if (isBlankText(result.get("title")))
        missing.push_back("title");
    if (isBlankText(result.get("instructions")))
        missing.push_back("instructions");
    if (!speaks && !isTruthy(result.get("silent")))
        missing.push_back("narration (or silent: true)");
    if (!missing.empty()) {
        std::string words;
        for (const std::string& word : missing)
            words += (words.empty() ? "" : ", ") + word;
        throw StudioError(
            "Each scene needs a title, instructions and proposed narration (or silent:true); missing: " +
            words + ".");
    }

    const auto isNull = [](const JSONValue* value) { return value && value->isNull(); };
    const bool invents = !isNull(result.get("selectedTakeId")) ||
                         std::any_of(lines.begin(), lines.end(), [&](const JSONValue& line) {
                             return !line.isObject() || !isNull(line["anchor"]) || !isNull(line["audioPath"]);
                         });
    if (invents)
        throw StudioError("New plans must not invent takes, audio or timing anchors");

    const JSONValue document(result);
    Domain::validateSceneJSON(document);
    Scene::fromJSON(document, "$");
    return result;
}

} // namespace DodedaZid::ProjectInit
