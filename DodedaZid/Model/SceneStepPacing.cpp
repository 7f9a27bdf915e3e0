// The check of a "pacing" object: the studio does not interpret pacing, it makes sure each
// key is one the recorder knows and each value has the form the recorder expects.
#include "DodedaZid/Model/SceneStepReader.h"
#include "DodedaZid/Model/StepText.h"

namespace DodedaZid::SceneStepReader {

JSONObject pacing(const JSONValue& value, std::span<const std::string_view> keys, const Failure& fail) {
    const JSONObject* object = value.objectValue();
    if (object == nullptr || object->isEmpty())
        throw fail("\"pacing\" must be an object with some of " + StepText::joined(keys) +
                   ", as the recorder names them.");
    for (const auto& [key, member] : *object) {
        if (!StepText::contains(keys, key)) {
            const bool knownMistake = key == "postActionDelayMs" || key == "post_roll_ms";
            throw fail("\"pacing." + key + "\" is not a pacing setting of the recorder (" +
                       StepText::joined(keys) + ")." + (knownMistake ? " Write post_action_delay_ms." : ""));
        }
        if (key == "motion_style") {
            const std::string* style = member.stringValue();
            if (style == nullptr || (*style != "organic" && *style != "straight"))
                throw fail("\"pacing.motion_style\" must be organic or straight.");
        } else if (key.ends_with("_ms")) {
            const auto ms = member.safeIntegerValue();
            if (!ms || *ms < 0 || *ms > 10000)
                throw fail("\"pacing." + key + "\" must be a whole number of milliseconds from 0 to 10000.");
        } else {
            const auto number = member.numberValue();
            const bool accepted = number && (key == "curve_strength" ? *number >= 0 : *number > 0);
            if (!accepted)
                throw fail("\"pacing." + key + "\" must be a number.");
        }
    }
    return *object;
}

} // namespace DodedaZid::SceneStepReader
