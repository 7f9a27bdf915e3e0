#pragma once
// A scene's recording plan, what `wendlorin record PROJECT SCENE` carries out: the filmed
// steps, the off-camera start and the take settings. Made once and never changed, so one
// plan is shared by every copy of its scene; plans compare by value.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/SceneStart.h"
#include "DodedaZid/Model/SceneStep.h"
#include "DodedaZid/Model/SceneTake.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace DodedaZid {

class SceneRecordingPlan {
public:
    using Shared = std::shared_ptr<const SceneRecordingPlan>;

    // A plan of the three parts, or none when all three are absent. An empty list of steps,
    // a start or take settings with nothing set all count as present.
    static Shared make(std::optional<std::vector<SceneStep>> steps, std::optional<SceneStart> start,
                       std::optional<SceneTake> take);

    // Reads "steps", "start" and "take" of a scene object in this order; none when the
    // scene has none of the three. Throws the first refusal of the three readers unchanged.
    static Shared read(const JSONObject& scene, std::string_view sceneID);

    const std::optional<std::vector<SceneStep>>& steps() const { return steps_; }
    const std::optional<SceneStart>& start() const { return start_; }
    const std::optional<SceneTake>& take() const { return take_; }

    bool operator==(const SceneRecordingPlan&) const = default;

private:
    SceneRecordingPlan(std::optional<std::vector<SceneStep>> steps, std::optional<SceneStart> start,
                       std::optional<SceneTake> take)
        : steps_(std::move(steps)), start_(std::move(start)), take_(std::move(take)) {}

    std::optional<std::vector<SceneStep>> steps_;
    std::optional<SceneStart> start_;
    std::optional<SceneTake> take_;
};

// Two shared plans are equal when both are absent or both hold equal plans.
bool samePlan(const SceneRecordingPlan::Shared& a, const SceneRecordingPlan::Shared& b);

} // namespace DodedaZid
