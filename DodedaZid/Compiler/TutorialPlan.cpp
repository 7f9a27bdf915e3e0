#include "DodedaZid/Compiler/TutorialPlan.h"

#include "DodedaZid/JSON/JSONReading.h"

namespace DodedaZid {

double PlanEnding::fade(std::int64_t frame) const {
    if (fadeFrames < 1)
        return 0;
    const std::int64_t end = startFrame + frames;
    const std::int64_t fadeStart = end - fadeFrames;
    if (frame >= end)
        return 1;
    if (frame < fadeStart)
        return 0;
    const double x = static_cast<double>(frame - fadeStart + 1) / static_cast<double>(fadeFrames);
    return x * x * (3 - 2 * x);
}

PlanEnding PlanEnding::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    PlanEnding ending;
    ending.startFrame = reader.integer("startFrame");
    ending.frames = reader.integer("frames");
    ending.fadeFrames = reader.integer("fadeFrames");
    return ending;
}

JSONValue PlanEnding::json() const {
    JSONObject object;
    object.set("startFrame", JSONValue::integer(startFrame));
    object.set("frames", JSONValue::integer(frames));
    object.set("fadeFrames", JSONValue::integer(fadeFrames));
    return object;
}

JSONValue TutorialPlan::json() const {
    JSONObject object;
    object.set("version", JSONValue::integer(2));
    object.set("kind", "tutorial-schedule");
    object.set("output", output);
    object.set("rate", rate.json());
    object.set("shots", shots);
    object.set("beats", beats);
    object.set("totalFrames", JSONValue::integer(totalFrames));
    object.set("totalSamples", JSONValue::integer(totalSamples));
    object.set("durationSeconds", durationSeconds);
    object.set("scenes", scenes);
    object.set("chapters", chapters);
    object.set("boundaries", boundaries);
    object.set("assets", assets);
    object.set("issues", issues);
    object.set("warnings", warnings);
    object.set("removedNarration", removedNarration);
    object.set("ready", ready);
    object.set("estimated", estimated);
    object.setIfPresent("overlays", overlays);
    object.setIfPresent("transitions", transitions);
    object.setIfPresent("graphics", graphics);
    object.setIfPresent("images", images);
    object.setIfPresent("pacing", pacing);
    object.setIfPresent("framings", framings);
    object.setIfPresent("appSound", appSound);
    object.setIfPresent("private", privateAreas);
    object.setIfPresent("ending", ending);
    object.setIfPresent("keyPresses", keyPresses);
    object.setIfPresent("keyPressStyle", keyPressStyle);
    return object;
}

JSONValue ScenePlanEntry::json() const {
    if (const ScenePlan* scene = plan())
        return scene->json();
    return JSONObject{{"enabled", false}, {"sceneId", std::get<Excluded>(value).sceneId}};
}

} // namespace DodedaZid
