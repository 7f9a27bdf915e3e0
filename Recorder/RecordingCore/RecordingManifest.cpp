#include "Recorder/RecordingCore/RecordingManifest.h"

#include "PlatformKit/System/ISO8601.h"
#include "Recorder/RecordingCore/CaptureTransform.h"
#include "Recorder/RecordingCore/CursorStart.h"
#include "Recorder/RecordingCore/RecordingError.h"

namespace RecordingCore {

RecordingManifest::RecordingManifest(std::string sessionID, JSONObject capture, std::int64_t fps)
    : sessionID_(std::move(sessionID)), createdAt_(std::chrono::system_clock::now()), capture_(std::move(capture)),
      fps_(fps) {}

void RecordingManifest::refreshError(const std::optional<std::string>& checkpointFailure,
                                     const std::optional<std::string>& captureFailure,
                                     const std::optional<std::string>& sourceIssue,
                                     const std::optional<std::string>& interruption) {
    if (checkpointFailure)
        lastError = checkpointFailure;
    else if (captureFailure)
        lastError = captureFailure;
    else if (sourceIssue)
        lastError = sourceIssue;
    else if (phase != RecordingPhase::finished && interruption)
        lastError = interruption;
}

RecordingManifest RecordingManifest::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    // The capture transform and the pointer start are kept as they were written, once
    // their own readers have accepted them.
    JSONObject capture = reader.requiredObject("capture");
    CaptureTransform::fromJSON(*reader.member("capture"), reader.pathOf("capture"));
    RecordingManifest manifest(reader.requiredString("sessionID"), std::move(capture), reader.requiredInt64("fps"));
    const auto createdAt = PlatformKit::parseISO8601(reader.requiredString("createdAt"));
    if (!createdAt)
        throw RecordingError::invalid(reader.pathOf("createdAt") + ": must be an ISO 8601 date.");
    manifest.createdAt_ = *createdAt;
    manifest.phase = reader.requiredWord<RecordingPhase>("phase", parseRecordingPhase);
    manifest.cursorMode = reader.requiredString("cursorMode");
    manifest.captureMode = reader.requiredWord<CaptureMode>("captureMode", parseCaptureMode);
    manifest.inputMode = reader.requiredWord<TutorialInputMode>("inputMode", parseTutorialInputMode);
    manifest.codec = reader.requiredWord<RecordingCodec>("codec", parseRecordingCodec);
    manifest.captureGeometry = reader.optionalRecord<ResolvedCaptureGeometry>("captureGeometry");
    manifest.activityFile = reader.optionalString("activityFile");
    manifest.cursorTrackFile = reader.optionalString("cursorTrackFile");
    manifest.compositedFile = reader.optionalString("compositedFile");
    manifest.scenes = reader.requiredRecords<RecordedScene>("scenes");
    manifest.intervals = reader.requiredRecords<RecordingInterval>("intervals");
    manifest.videoDurationNanoseconds = reader.requiredInt64("videoDurationNanoseconds");
    manifest.lastError = reader.optionalString("lastError");
    manifest.pointerburnError = reader.optionalString("pointerburnError");
    manifest.inputCleanupWarning = reader.optionalString("inputCleanupWarning");
    manifest.appAudio = reader.optionalRecord<AppAudioReport>("appAudio");
    manifest.exportedFile = reader.optionalString("exportedFile");
    manifest.actions = reader.optionalRecords<RecordedAction>("actions");
    manifest.drag = reader.optionalRecord<DragLease>("drag");
    manifest.statusLabel = reader.optionalString("statusLabel");
    if (const JSONValue* event = reader.member("interruptionEvent"))
        manifest.interruptionEvent =
            JournalEvent::fromJSON(*event, reader.pathOf("interruptionEvent"), EventDateForm::iso8601);
    manifest.exportValidationFile = reader.optionalString("exportValidationFile");
    manifest.validationMode =
        reader.optionalWord<RecordingValidationMode>("validationMode", parseRecordingValidationMode);
    manifest.exportWarnings = reader.optionalRecords<RecordingWarning>("exportWarnings");
    manifest.checkpoints = reader.optionalRecord<RecordingCheckpoints>("checkpoints");
    manifest.selectedVideoDurationNanoseconds = reader.optionalInt64("selectedVideoDurationNanoseconds");
    manifest.inputBackend = reader.optionalWord<TutorialInputBackendKind>("inputBackend", parseTutorialInputBackendKind);
    manifest.cdp = reader.optionalRecord<CDPSessionStatus>("cdp");
    if (const JSONValue* handoff = reader.member("nativeDialog"))
        manifest.nativeDialog = NativeDialogHandoff::fromJSON(*handoff, reader.pathOf("nativeDialog"), DateForm::iso8601);
    manifest.handoffBlockedCheckpointIDs = reader.optionalStrings("handoffBlockedCheckpointIDs");
    manifest.backgroundRouting = reader.optionalRecord<BackgroundRoutingReport>("backgroundRouting");
    manifest.backgroundConfiguration = reader.optionalObject("backgroundConfiguration");
    manifest.backgroundCapabilities = reader.optionalObjects("backgroundCapabilities");
    manifest.backgroundEnvironment = reader.optionalObject("backgroundEnvironment");
    manifest.backgroundFocusLease = reader.optionalObject("backgroundFocusLease");
    manifest.captureHealth = reader.optionalRecord<CaptureHealth>("captureHealth");
    manifest.backgroundAvailabilityReason = reader.optionalString("backgroundAvailabilityReason");
    manifest.processID = reader.optionalInt32("processID");
    manifest.windowID = reader.optionalUInt32("windowID");
    manifest.cursorStart = reader.optionalObject("cursorStart");
    if (manifest.cursorStart)
        CursorStart::fromJSON(*reader.member("cursorStart"), reader.pathOf("cursorStart"));
    manifest.desktop = reader.optionalRecord<DesktopTakeReport>("desktop");
    manifest.windowTrackFile = reader.optionalString("windowTrackFile");
    return manifest;
}

JSONValue RecordingManifest::json() const {
    RecordWriter writer;
    writer.set("schemaVersion", currentSchemaVersion)
        .set("sessionID", sessionID_)
        .set("createdAt", PlatformKit::iso8601Text(createdAt_))
        .set("phase", toString(phase))
        .set("capture", capture_)
        .set("fps", fps_)
        .set("cursorMode", cursorMode)
        .set("captureMode", toString(captureMode))
        .set("inputMode", toString(inputMode))
        .set("codec", toString(codec))
        .setIfPresent("captureGeometry", captureGeometry)
        .setIfPresent("activityFile", activityFile)
        .setIfPresent("cursorTrackFile", cursorTrackFile)
        .setIfPresent("compositedFile", compositedFile)
        .set("audio", "none")
        .set("scenes", DodedaZid::makeJSON(scenes))
        .set("intervals", DodedaZid::makeJSON(intervals))
        .set("videoDurationNanoseconds", videoDurationNanoseconds)
        .setIfPresent("lastError", lastError)
        .setIfPresent("pointerburnError", pointerburnError)
        .setIfPresent("inputCleanupWarning", inputCleanupWarning)
        .setIfPresent("appAudio", appAudio)
        .setIfPresent("exportedFile", exportedFile)
        .setIfPresent("actions", actions)
        .setIfPresent("drag", drag)
        .setIfPresent("statusLabel", statusLabel);
    if (interruptionEvent)
        writer.set("interruptionEvent", interruptionEvent->json(EventDateForm::iso8601));
    writer.setIfPresent("exportValidationFile", exportValidationFile);
    if (validationMode)
        writer.set("validationMode", toString(*validationMode));
    writer.setIfPresent("exportWarnings", exportWarnings)
        .setIfPresent("checkpoints", checkpoints)
        .setIfPresent("selectedVideoDurationNanoseconds", selectedVideoDurationNanoseconds);
    if (inputBackend)
        writer.set("inputBackend", toString(*inputBackend));
    writer.setIfPresent("cdp", cdp);
    if (nativeDialog)
        writer.set("nativeDialog", nativeDialog->json(DateForm::iso8601));
    writer.setIfPresent("handoffBlockedCheckpointIDs", handoffBlockedCheckpointIDs)
        .setIfPresent("backgroundRouting", backgroundRouting)
        .setIfPresent("backgroundConfiguration", backgroundConfiguration)
        .setIfPresent("backgroundCapabilities", backgroundCapabilities)
        .setIfPresent("backgroundEnvironment", backgroundEnvironment)
        .setIfPresent("backgroundFocusLease", backgroundFocusLease)
        .setIfPresent("captureHealth", captureHealth)
        .setIfPresent("backgroundAvailabilityReason", backgroundAvailabilityReason)
        .setIfPresent("processID", processID)
        .setIfPresent("windowID", windowID)
        .setIfPresent("cursorStart", cursorStart)
        .setIfPresent("desktop", desktop)
        .setIfPresent("windowTrackFile", windowTrackFile);
    return writer;
}

} // namespace RecordingCore
