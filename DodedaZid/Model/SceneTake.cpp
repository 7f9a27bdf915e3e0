#include "DodedaZid/Model/SceneTake.h"

#include "DodedaZid/Model/SceneStep.h"

namespace DodedaZid {

const std::vector<std::string_view>& SceneTake::pacingKeys() {
    static const std::vector<std::string_view> keys = [] {
        std::vector<std::string_view> made(SceneStep::pacingKeys.begin(), SceneStep::pacingKeys.end());
        made.push_back("typing_wpm");
        made.push_back("caret_steps_per_second");
        return made;
    }();
    return keys;
}

JSONValue SceneTake::json() const {
    JSONObject object;
    object.setIfPresent("appSound", appSound);
    object.setIfPresent("area", area);
    object.setIfPresent("width", width);
    object.setIfPresent("height", height);
    object.setIfPresent("dragMode", dragMode);
    object.setIfPresent("pacing", pacing);
    object.setIfPresent("cursorStart", cursorStart);
    object.setIfPresent("prepare", prepare);
    object.setIfPresent("start", start);
    object.setIfPresent("apps", apps);
    object.setIfPresent("windows", windows);
    return object;
}

} // namespace DodedaZid
