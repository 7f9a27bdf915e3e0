#pragma once
// Small values for the edit planner's tests: recorded actions, compiled scenes built shot
// by shot, narration beats with measured words, scans and scenes with steps.
#include "tests/DodedaZid/Compiler/CompilerTestSupport.h"

#include "DodedaZid/Compiler/EditPlannerState.h"
#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/Model/Scene.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace EditPlannerFixtures {

using namespace DodedaZid;

inline TakeFraming::Action action(std::string eventId, std::string tool, double segmentStart, double segmentEnd,
                                  std::optional<double> inputStart = {}, std::optional<double> inputEnd = {},
                                  std::optional<double> settled = {}) {
    TakeFraming::Action result;
    result.eventId = std::move(eventId);
    result.tool = std::move(tool);
    result.segmentStart = segmentStart;
    result.segmentEnd = segmentEnd;
    result.inputStart = inputStart;
    result.inputEnd = inputEnd;
    result.settled = settled;
    return result;
}

inline EditPlanner::ParsedAction parsedAction(std::string eventId, std::string tool, double segmentStart,
                                              double segmentEnd, std::optional<double> inputStart = {},
                                              std::optional<double> inputEnd = {},
                                              std::optional<double> settled = {}) {
    return EditPlanner::parseActions(
        {action(std::move(eventId), std::move(tool), segmentStart, segmentEnd, inputStart, inputEnd, settled)}, {})[0];
}

inline ScenePlan emptyPlan(std::int64_t fps = 30) {
    return ScenePlan("scene-1", "Scene", true, "current", JSONObject{}, FrameRate(fps, 1));
}

// A play shot of take seconds start to end over output frames first to last.
inline Shot play(double start, double end, std::int64_t first, std::int64_t last, std::optional<double> speed = {}) {
    Shot shot(ShotKind::play, last - first, "recorded-action", "scene-1", "take-1");
    shot.startSeconds = start;
    shot.endSeconds = end;
    shot.outputStartFrame = first;
    shot.outputEndFrame = last;
    shot.speed = speed;
    return shot;
}

// A plan that shows take seconds 0 to `seconds` at normal speed from output frame 0.
inline ScenePlan straightPlan(double seconds, std::int64_t fps = 30) {
    ScenePlan plan = emptyPlan(fps);
    plan.shots.push_back(play(0, seconds, 0, static_cast<std::int64_t>(seconds * static_cast<double>(fps))));
    return plan;
}

// A measured narration beat starting at output second `start`, `seconds` long, with the
// given words at their offsets into the audio.
inline Beat beat(const std::string& itemId, double start, double seconds,
                 const std::vector<std::pair<std::string, double>>& words = {}) {
    JSONValue::Array list;
    for (const auto& word : words) {
        JSONObject object;
        object.set("text", JSONValue(word.first));
        object.set("start", JSONValue(word.second));
        list.emplace_back(std::move(object));
    }
    Beat result("segment-" + itemId, itemId, "scene-1", "", static_cast<std::int64_t>(seconds * 48000), false, {}, {},
                {}, JSONValue(std::move(list)));
    result.audioStartSample = static_cast<std::int64_t>(start * 48000);
    return result;
}

inline TakeScan::DiffSample sample(double seconds, std::vector<std::int64_t> cells) {
    return TakeScan::DiffSample{seconds, std::move(cells), {}};
}

inline TakeScan scan(std::vector<TakeScan::DiffSample> samples = {}) {
    TakeScan result;
    result.takeId = "take-1";
    result.width = 1920;
    result.height = 1080;
    result.samples = std::move(samples);
    return result;
}

// `count` distinct cells from `first` on.
inline std::vector<std::int64_t> cells(std::int64_t first, std::int64_t count) {
    std::vector<std::int64_t> result;
    for (std::int64_t i = 0; i < count; ++i)
        result.push_back(first + i);
    return result;
}

inline SceneStep step(SceneStep::Action kind, std::optional<std::string> what = {},
                      std::optional<std::string> line = {}, std::optional<std::string> why = {}) {
    SceneStep result(kind, std::move(what));
    result.line = std::move(line);
    result.why = std::move(why);
    return result;
}

inline Narration line(std::string id, std::string text, std::optional<Anchor> anchor = {}) {
    return Narration(std::move(id), std::move(text), std::move(anchor));
}

inline EditCut cut(std::string id, double start, double end, std::string action = "remove",
                   std::optional<std::string> origin = {}) {
    return EditCut{std::move(id), start, end, std::move(action), std::move(origin)};
}

inline std::vector<std::pair<double, double>> pairs(const std::vector<EditPlanner::PlannedCut>& cuts) {
    std::vector<std::pair<double, double>> result;
    for (const auto& c : cuts)
        result.emplace_back(c.start, c.end);
    return result;
}

} // namespace EditPlannerFixtures
