#include "Recorder/RecordingCore/BackgroundActionEvidence.h"

#include "Recorder/RecordingCore/BackgroundCapabilities.h"

namespace RecordingCore {

BackgroundActionEvidence BackgroundActionEvidence::make(std::string backend, NativeFocusRecipe recipe) {
    BackgroundActionEvidence evidence;
    evidence.backend = std::move(backend);
    evidence.recipe = recipe;
    evidence.capabilityRevision = BackgroundEnvironment::currentImplementation;
    return evidence;
}

BackgroundActionEvidence BackgroundActionEvidence::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    BackgroundActionEvidence evidence;
    evidence.backend = reader.requiredString("backend");
    evidence.method = reader.requiredWord<TutorialActionMethod>("method", parseTutorialActionMethod);
    evidence.recipe = reader.requiredWord<NativeFocusRecipe>("recipe", parseNativeFocusRecipe);
    evidence.capabilityRevision = reader.requiredString("capabilityRevision");
    evidence.focusLeaseID = reader.optionalString("focusLeaseID");
    evidence.preparationSideEffectsPossible = reader.requiredBool("preparationSideEffectsPossible");
    evidence.handoffAttempts = reader.requiredUInt64("handoffAttempts");
    evidence.cleanupPending = reader.requiredBool("cleanupPending");
    evidence.reason = reader.optionalString("reason");
    evidence.configuration = reader.optionalRecord<BackgroundConfiguration>("configuration");
    evidence.focusPreparation = reader.optionalRecord<FocusPreparationEvidence>("focusPreparation");
    return evidence;
}

JSONValue BackgroundActionEvidence::json() const {
    return RecordWriter()
        .set("backend", backend)
        .set("method", toString(method))
        .set("recipe", toString(recipe))
        .set("capabilityRevision", capabilityRevision)
        .setIfPresent("focusLeaseID", focusLeaseID)
        .set("preparationSideEffectsPossible", preparationSideEffectsPossible)
        .set("handoffAttempts", jsonInteger(handoffAttempts))
        .set("cleanupPending", cleanupPending)
        .setIfPresent("reason", reason)
        .setIfPresent("configuration", configuration)
        .setIfPresent("focusPreparation", focusPreparation);
}

} // namespace RecordingCore
