#include "DodedaZid/Model/SceneStep.h"

namespace DodedaZid {

using Action = SceneStep::Action;

std::span<const Action> SceneStep::actions(Place place) {
    switch (place) {
    case Place::recorded:
        return recordedActions;
    case Place::setup:
        return setupActions;
    case Place::inDialog:
        return inDialogActions;
    }
    return recordedActions;
}

std::string_view toString(Action action) {
    switch (action) {
    case Action::click:
        return "click";
    case Action::point:
        return "point";
    case Action::type:
        return "type";
    case Action::enter:
        return "enter";
    case Action::press:
        return "press";
    case Action::scroll:
        return "scroll";
    case Action::hold:
        return "hold";
    case Action::open:
        return "open";
    case Action::drag:
        return "drag";
    case Action::menu:
        return "menu";
    case Action::dialog:
        return "dialog";
    case Action::chooseFile:
        return "choose-file";
    case Action::move:
        return "move";
    case Action::circle:
        return "circle";
    case Action::action:
        return "action";
    }
    return "click";
}

std::optional<Action> parseSceneStepAction(std::string_view word) {
    for (const auto action : SceneStep::allActions)
        if (toString(action) == word)
            return action;
    return std::nullopt;
}

JSONValue SceneStep::json() const {
    JSONObject object;
    object.set("do", JSONValue(toString(action)));
    object.setIfPresent("target", target);
    object.setIfPresent("to", to);
    object.setIfPresent("by", by);
    object.setIfPresent("via", via);
    object.setIfPresent("staged", staged);
    object.setIfPresent("dropWhen", dropWhen);
    // Both lists of names and a single file share the key; a step holding both keeps one
    // "path" in the place of the first, holding the file.
    object.setIfPresent("path", menuPath);
    object.setIfPresent("path", filePath);
    object.setIfPresent("within", within);
    object.setIfPresent("navigate", navigate);
    object.setIfPresent("window", window);
    object.setIfPresent("steps", steps);
    object.setIfPresent("tool", tool);
    if (arguments)
        object.set("arguments", JSONValue(*arguments));
    object.setIfPresent("url", url);
    object.setIfPresent("text", text);
    object.setIfPresent("replace", replace);
    object.setIfPresent("append", append);
    object.setIfPresent("longReason", longReason);
    object.setIfPresent("keys", keys);
    object.setIfPresent("count", count);
    object.setIfPresent("ms", ms);
    object.setIfPresent("pattern", pattern);
    object.setIfPresent("cycles", cycles);
    object.setIfPresent("amount", amount);
    object.setIfPresent("distance", distance);
    object.setIfPresent("direction", direction);
    object.setIfPresent("align", align);
    object.setIfPresent("over", over);
    object.setIfPresent("double", double_);
    object.setIfPresent("triple", triple);
    object.setIfPresent("button", button);
    object.setIfPresent("modifiers", modifiers);
    if (pacing)
        object.set("pacing", JSONValue(*pacing));
    object.setIfPresent("physical", physical);
    object.setIfPresent("physicalReason", physicalReason);
    object.setIfPresent("reveal", reveal);
    object.setIfPresent("unless", unless);
    object.setIfPresent("what", what);
    object.setIfPresent("why", why);
    object.setIfPresent("line", line);
    object.setIfPresent("then", then);
    object.setIfPresent("waitMs", waitMs);
    return object;
}

} // namespace DodedaZid
