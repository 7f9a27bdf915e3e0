#pragma once
// Reads and checks a scene's recording plan from scene.json: the filmed steps, the
// off-camera start and the take settings, with their targets, conditions and pacing. Every
// refusal is one StudioError addressed to the agent that wrote the plan, saying where the
// value stands ("Scene intro, step 3 (“Save the page”): ..."), what is wrong and what to
// write instead. The checks run in a fixed order and the first breach wins; nothing partly
// read is returned.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/SceneStart.h"
#include "DodedaZid/Model/SceneStep.h"
#include "DodedaZid/Model/SceneTake.h"
#include "DodedaZid/Model/StepCondition.h"
#include "DodedaZid/Model/StepTarget.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid::SceneStepReader {

// Makes the error of a message: a place's text and the message, or the scene's prefix.
using Failure = std::function<StudioError(std::string_view message)>;

// Where one step stands, for the messages about it.
struct Place {
    std::string scene;
    // "step", "start.setup step", or "step 4, dialog step" for the steps of a dialog.
    std::string list;
    std::int64_t number = 1;
    // The step's "what", once the reader has seen it.
    std::optional<std::string> what;

    // "Scene intro, step 3 (“Save the page”)".
    std::string text() const;
    // The error whose message is text(), ": " and the message.
    StudioError fail(std::string_view message) const;
};

// The scene's "steps": none when the scene object has no such key.
std::optional<std::vector<SceneStep>> steps(const JSONObject& scene, std::string_view sceneID);

// One step in any place.
SceneStep step(const JSONValue& value, Place place, SceneStep::Place in);

// Refuses a select-all press just before a type or enter step: a value is replaced inside
// the entry instead.
void refuseSelectAll(const std::vector<SceneStep>& steps, std::string_view sceneID, std::string_view list);

// The keys an action accepts in a place, in the order messages name them.
std::vector<std::string> fields(SceneStep::Action action, SceneStep::Place in);

// The words that say what a key holds, after the colon of a value's message.
std::string explain(std::string_view key, SceneStep::Action action);

// A "pacing" object: each key one of keys with a value of the form the recorder expects.
// Gives the object as given.
JSONObject pacing(const JSONValue& value, std::span<const std::string_view> keys, const Failure& fail);

// A target found in a step under path ("target", "to", "over" or "via").
StepTarget target(const JSONValue& value, std::string_view path, const Place& place);

// A condition found under field; step allows the parts only a filmed step's "then" has.
StepCondition condition(const JSONValue& value, std::string_view field, bool step, const Failure& fail);

// The scene's "start": none when the scene object has no such key.
std::optional<SceneStart> start(const JSONObject& scene, std::string_view sceneID);

// The scene's "take": none when the scene object has no such key.
std::optional<SceneTake> take(const JSONObject& scene, std::string_view sceneID);

} // namespace DodedaZid::SceneStepReader
