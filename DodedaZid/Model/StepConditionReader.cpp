// Reading a step condition: each key is checked fully, in the object's key order, before the
// next, so the first breach in the object is the one reported.
#include "DodedaZid/Model/SceneStepReader.h"
#include "DodedaZid/Model/StepText.h"

namespace DodedaZid::SceneStepReader {

namespace {

std::string conditionHint(std::string_view key) {
    if (key == "no_control")
        return " Write noControl.";
    if (key == "no_selector")
        return " Write noSelector.";
    if (key == "new_tab")
        return " Write newTab.";
    if (key == "event" || key == "newTab")
        return " Only the \"then\" of a recorded step has it: an app event and a new tab belong to an action "
               "of the "
               "take.";
    if (key == "completion" || key == "app_event")
        return " Write \"event\": the app event's name.";
    return {};
}

} // namespace

StepCondition condition(const JSONValue& value, std::string_view field, bool step, const Failure& fail) {
    std::vector<std::string_view> allowed(StepCondition::parts.begin(), StepCondition::parts.end());
    if (step)
        allowed.insert(allowed.end(), StepCondition::stepParts.begin(), StepCondition::stepParts.end());
    const std::string list = StepText::joined(allowed);
    const std::string at = "\"" + std::string(field);

    const JSONObject* object = value.objectValue();
    if (object == nullptr || object->isEmpty())
        throw fail(at + "\" must be an object with some of " + list + ", such as {\"text\": \"Saved\"}.");

    StepCondition result;
    for (const auto& [key, member] : *object) {
        if (key == "fields") {
            const JSONObject* fields = member.objectValue();
            if (fields == nullptr || fields->isEmpty() || fields->count() > 40)
                throw fail(at +
                           ".fields\" must be an object of field name to the value it must hold, such as "
                           "{\"Role\": \"Founder\"}.");
            std::vector<StepCondition::Field> read;
            for (const auto& [name, held] : *fields) {
                const std::string* text = held.stringValue();
                if (text == nullptr || StepText::length(*text) > 2000)
                    throw fail(at + ".fields\": the value of \"" + name +
                               "\" must be text (what the field must hold).");
                read.push_back({name, *text});
            }
            result.fields = std::move(read);
            continue;
        }
        if (!StepText::contains(allowed, key))
            throw fail(at + "." + key + "\" is not a part of a condition (" + list + ")." +
                       conditionHint(key));
        if (key == "newTab") {
            if (member.boolValue() != true)
                throw fail(at +
                           ".newTab\" must be true: the step opens a new tab, and the take goes on there.");
            result.newTab = true;
            continue;
        }
        const std::string* text = member.stringValue();
        if (text == nullptr || StepText::isBlank(*text) || StepText::length(*text) > 2000)
            throw fail(at + "." + key + "\" must be text.");
        if (key == "event" && (StepText::length(*text) > 100 || text->find(' ') != std::string::npos))
            throw fail(at + ".event\" must be the name of one app event, such as page.saved.");
        *result.textPart(key) = *text;
    }
    return result;
}

} // namespace DodedaZid::SceneStepReader
