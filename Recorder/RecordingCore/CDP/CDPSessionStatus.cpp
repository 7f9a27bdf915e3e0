#include "Recorder/RecordingCore/CDP/CDPSessionStatus.h"

#include <array>

namespace RecordingCore {

namespace {
constexpr std::array<std::string_view, 3> appEventsWords = {"off", "installed", "unavailable"};
} // namespace

std::string_view toString(CDPAppEventsState state) {
    return appEventsWords[static_cast<std::size_t>(state)];
}

std::optional<CDPAppEventsState> parseCDPAppEventsState(std::string_view word) {
    return caseOfWord<CDPAppEventsState>(appEventsWords, word);
}

CDPSessionStatus CDPSessionStatus::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    CDPSessionStatus status;
    status.targetID = reader.requiredString("targetID");
    status.endpoint = reader.requiredString("endpoint");
    status.state = reader.requiredString("state");
    status.focusEmulationAcknowledged = reader.requiredBool("focusEmulationAcknowledged");
    status.setupEffectsPossible = reader.requiredBool("setupEffectsPossible");
    status.dragMode = reader.requiredWord<CDPDragMode>("dragMode", parseCDPDragMode);
    status.mapping = reader.optionalRecord<CDPViewportMapping>("mapping");
    status.handoffAttempts = reader.requiredUInt64("handoffAttempts");
    status.acknowledgedCommands = reader.requiredUInt64("acknowledgedCommands");
    status.heldButton = reader.optionalInt64("heldButton");
    status.failure = reader.optionalString("failure");
    status.appEvents = reader.requiredWord<CDPAppEventsState>("appEvents", parseCDPAppEventsState);
    status.appEventsFailure = reader.optionalString("appEventsFailure");
    status.bridge = reader.optionalRecord<CDPBridgeDescriptor>("bridge");
    status.url = reader.optionalString("url");
    status.pageLoads = reader.optionalInt64("pageLoads");
    status.firstTargetID = reader.optionalString("firstTargetID");
    status.tabChanges = reader.optionalInt64("tabChanges");
    return status;
}

JSONValue CDPSessionStatus::json() const {
    RecordWriter writer;
    writer.set("targetID", targetID)
        .set("endpoint", endpoint)
        .set("state", state)
        .set("focusEmulationAcknowledged", focusEmulationAcknowledged)
        .set("setupEffectsPossible", setupEffectsPossible)
        .set("dragMode", toString(dragMode));
    if (mapping)
        writer.set("mapping", mapping->json());
    writer.set("handoffAttempts", jsonInteger(handoffAttempts)).set("acknowledgedCommands", jsonInteger(acknowledgedCommands));
    if (heldButton)
        writer.set("heldButton", jsonInteger(*heldButton));
    writer.setIfPresent("failure", failure);
    writer.set("appEvents", toString(appEvents));
    writer.setIfPresent("appEventsFailure", appEventsFailure);
    if (bridge)
        writer.set("bridge", bridge->json());
    writer.setIfPresent("url", url);
    if (pageLoads)
        writer.set("pageLoads", jsonInteger(*pageLoads));
    writer.setIfPresent("firstTargetID", firstTargetID);
    if (tabChanges)
        writer.set("tabChanges", jsonInteger(*tabChanges));
    writer.set("applicationEffects", applicationEffects());
    return writer;
}

} // namespace RecordingCore
