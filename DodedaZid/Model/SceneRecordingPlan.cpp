#include "DodedaZid/Model/SceneRecordingPlan.h"

#include "DodedaZid/Model/SceneStepReader.h"

namespace DodedaZid {

SceneRecordingPlan::Shared SceneRecordingPlan::make(std::optional<std::vector<SceneStep>> steps,
                                                    std::optional<SceneStart> start,
                                                    std::optional<SceneTake> take) {
    if (!steps && !start && !take)
        return nullptr;
    return Shared(new SceneRecordingPlan(std::move(steps), std::move(start), std::move(take)));
}

SceneRecordingPlan::Shared SceneRecordingPlan::read(const JSONObject& scene, std::string_view sceneID) {
    if (!scene.has("steps") && !scene.has("start") && !scene.has("take"))
        return nullptr;
    auto steps = SceneStepReader::steps(scene, sceneID);
    auto start = SceneStepReader::start(scene, sceneID);
    auto take = SceneStepReader::take(scene, sceneID);
    return make(std::move(steps), std::move(start), std::move(take));
}

bool samePlan(const SceneRecordingPlan::Shared& a, const SceneRecordingPlan::Shared& b) {
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

} // namespace DodedaZid
