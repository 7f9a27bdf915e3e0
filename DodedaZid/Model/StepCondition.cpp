#include "DodedaZid/Model/StepCondition.h"

namespace DodedaZid {

const std::array<std::string_view, 12> StepCondition::parts = {
    "text",     "gone",       "url",    "control",  "noControl", "fields",
    "selector", "noSelector", "window", "noWindow", "enabled",   "disabled"};

const std::array<std::string_view, 2> StepCondition::stepParts = {"event", "newTab"};

std::optional<std::string>* StepCondition::textPart(std::string_view key) {
    if (key == "text")
        return &text;
    if (key == "gone")
        return &gone;
    if (key == "url")
        return &url;
    if (key == "control")
        return &control;
    if (key == "noControl")
        return &noControl;
    if (key == "selector")
        return &selector;
    if (key == "noSelector")
        return &noSelector;
    if (key == "event")
        return &event;
    if (key == "window")
        return &window;
    if (key == "noWindow")
        return &noWindow;
    if (key == "enabled")
        return &enabled;
    if (key == "disabled")
        return &disabled;
    return nullptr;
}

const std::optional<std::string>* StepCondition::textPart(std::string_view key) const {
    return const_cast<StepCondition*>(this)->textPart(key);
}

JSONValue StepCondition::json() const {
    JSONObject object;
    for (const auto key : parts) {
        if (key == "fields") {
            if (fields) {
                JSONObject members;
                for (const auto& field : *fields)
                    members.set(field.name, JSONValue(field.value));
                object.set("fields", JSONValue(std::move(members)));
            }
        } else {
            object.setIfPresent(std::string(key), *textPart(key));
        }
    }
    object.setIfPresent("event", event);
    object.setIfPresent("newTab", newTab);
    return object;
}

} // namespace DodedaZid
