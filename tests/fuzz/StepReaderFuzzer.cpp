// The reader of a scene's recording plan ("steps", "start" and "take" with their
// targets, conditions and pacing) on its own, without the scene schema before it: an
// object is refused with a StudioError or read, and a plan read is written and reads
// back the same.
#include "tests/fuzz/FuzzSupport.h"

#include "DodedaZid/Model/SceneRecordingPlan.h"

using DodedaZid::JSONObject;
using DodedaZid::JSONValue;
using DodedaZid::SceneRecordingPlan;
using WendlorinFuzz::require;

namespace {

JSONObject written(const SceneRecordingPlan& plan) {
    JSONObject scene;
    if (plan.steps()) {
        JSONValue::Array steps;
        for (const auto& step : *plan.steps())
            steps.push_back(step.json());
        scene.set("steps", JSONValue(std::move(steps)));
    }
    if (plan.start())
        scene.set("start", plan.start()->json());
    if (plan.take())
        scene.set("take", plan.take()->json());
    return scene;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    JSONValue document;
    try {
        document = DodedaZid::JSONParser::parse(WendlorinFuzz::text(data, size));
    } catch (const DodedaZid::StudioError&) {
        return 0;
    }
    const JSONObject* scene = document.objectValue();
    if (!scene)
        return 0;
    SceneRecordingPlan::Shared plan;
    try {
        plan = SceneRecordingPlan::read(*scene, "fuzz");
    } catch (const DodedaZid::StudioError&) {
        return 0;
    }
    if (!plan)
        return 0;
    const JSONObject again = written(*plan);
    try {
        require(DodedaZid::samePlan(SceneRecordingPlan::read(again, "fuzz"), plan),
                "the plan read back differs: " + DodedaZid::JSONWriter::stringify(JSONValue(again)));
    } catch (const DodedaZid::StudioError& error) {
        WendlorinFuzz::fail("the written plan does not read back (" + error.message() +
                            "): " + DodedaZid::JSONWriter::stringify(JSONValue(again)));
    }
    return 0;
}
