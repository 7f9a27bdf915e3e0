#include "DodedaZid/Compiler/PlanAssembly.h"

namespace DodedaZid {

JSONValue AssemblyScene::json() const {
    JSONObject object;
    object.set("sceneId", sceneId);
    object.set("title", title);
    object.set("takeId", takeId);
    object.setIfPresent("kind", kind);
    object.set("outputStartFrame", JSONValue::integer(outputStartFrame));
    object.set("outputEndFrame", JSONValue::integer(outputEndFrame));
    object.set("ready", ready);
    return object;
}

JSONValue Chapter::json() const {
    JSONObject object;
    object.set("sceneId", sceneId);
    object.set("title", title);
    object.set("seconds", seconds);
    return object;
}

JSONValue Boundary::json() const {
    JSONObject object;
    object.set("beforeScene", beforeScene);
    object.set("afterScene", afterScene);
    object.set("seconds", seconds);
    object.set("notes", notes);
    object.set("previousText", previousText);
    object.set("nextText", nextText);
    object.set("left", left.json());
    object.set("right", right.json());
    return object;
}

JSONValue PacingIssue::json() const {
    const bool opening = code == "OPENING_SILENCE";
    JSONObject object;
    object.set("code", code);
    object.set("sceneId", sceneId);
    object.setIfPresent("sceneIds", sceneIds);
    if (opening)
        object.set("seconds", seconds);
    object.set("startSeconds", startSeconds);
    object.set("endSeconds", endSeconds);
    if (!opening)
        object.set("seconds", seconds);
    object.set("message", message);
    return object;
}

JSONValue AssemblyPacing::json() const {
    JSONObject object;
    object.set("issues", issues);
    object.set("longestSilentStaticSeconds", longestSilentStaticSeconds);
    object.set("totalSilentStaticSeconds", totalSilentStaticSeconds);
    object.set("silentMovingSeconds", silentMovingSeconds);
    object.set("frozenShare", frozenShare);
    object.set("analysisMissing", analysisMissing);
    return object;
}

} // namespace DodedaZid
