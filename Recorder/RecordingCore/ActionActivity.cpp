#include "Recorder/RecordingCore/ActionActivity.h"

#include "Recorder/RecordingCore/RecorderText.h"
#include "Recorder/RecordingCore/RecordingError.h"

namespace RecordingCore {

void ActionActivity::validate(std::string_view text, std::size_t maximum) {
    if (isBlank(text) || text.size() > maximum)
        throw RecordingError::invalid("Activity text must be nonempty and at most " + std::to_string(maximum) +
                                      " UTF-8 bytes.");
}

ActionActivity::ActionActivity(std::string description, std::optional<std::string> purpose,
                               std::optional<std::string> stepID, std::optional<std::int64_t> sceneStep) {
    validate(description, maximumTextBytes);
    if (purpose)
        validate(*purpose, maximumTextBytes);
    if (stepID)
        validate(*stepID, maximumStepIDBytes);
    if (sceneStep && (*sceneStep < 1 || *sceneStep > 10000))
        throw RecordingError::invalid("scene_step must be 1 to 10000.");
    description_ = std::move(description);
    purpose_ = std::move(purpose);
    stepID_ = std::move(stepID);
    sceneStep_ = sceneStep;
}

ActionActivity ActionActivity::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    ActionActivity activity{Unchecked{}};
    activity.description_ = reader.requiredString("description");
    activity.purpose_ = reader.optionalString("purpose");
    activity.stepID_ = reader.optionalString("stepID");
    activity.sceneStep_ = reader.optionalInt64("sceneStep");
    return activity;
}

JSONValue ActionActivity::json() const {
    return RecordWriter()
        .set("description", description_)
        .setIfPresent("purpose", purpose_)
        .setIfPresent("stepID", stepID_)
        .setIfPresent("sceneStep", sceneStep_);
}

} // namespace RecordingCore
