#include "Recorder/RecordingKit/RecordingReceipt.h"

namespace RecordingKit {

using namespace RecordingCore;

const std::vector<std::string_view>& RecordingReceipt::codingKeys() {
    static const std::vector<std::string_view> keys = {
        "actionID",   "recording",   "videoStartNanoseconds", "videoEndNanoseconds", "scene",
        "note",       "input",       "capture",               "review",              "completion",
        "checkpointBefore", "checkpoint", "restoration",      "background",          "cursorPresentation",
        "effectivePacing",  "warnings",   "settle",           "domTarget",           "appEvents",
        "pageChange"};
    return keys;
}

RecordingReceipt RecordingReceipt::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    RecordingReceipt receipt;
    receipt.actionID = reader.requiredString("actionID");
    receipt.recording = reader.requiredString("recording");
    receipt.videoStartNanoseconds = reader.requiredInt64("videoStartNanoseconds");
    receipt.videoEndNanoseconds = reader.requiredInt64("videoEndNanoseconds");
    receipt.scene = reader.optionalInt64("scene");
    receipt.note = reader.optionalString("note");
    receipt.input = reader.requiredWord<InputDisposition>("input", parseInputDisposition);
    receipt.capture = reader.requiredWord<CaptureDisposition>("capture", parseCaptureDisposition);
    receipt.review = reader.requiredWord<ReviewDisposition>("review", parseReviewDisposition);
    receipt.completion = reader.optionalWord<CompletionEvidence>("completion", parseCompletionEvidence);
    receipt.checkpointBefore = reader.optionalRecord<RecordingCheckpoint>("checkpointBefore");
    receipt.checkpoint = reader.optionalRecord<RecordingCheckpoint>("checkpoint");
    receipt.restoration = reader.requiredBool("restoration");
    receipt.background = reader.optionalRecord<BackgroundActionEvidence>("background");
    receipt.cursorPresentation = reader.optionalRecord<CursorPresentationEvidence>("cursorPresentation");
    receipt.effectivePacing = reader.optionalRecord<TutorialPacing>("effectivePacing");
    receipt.warnings = reader.optionalRecords<RecordingWarning>("warnings");
    receipt.settle = reader.optionalRecord<VisualSettleResult>("settle");
    receipt.domTarget = reader.optionalRecord<DOMTargetEvidence>("domTarget");
    receipt.appEvents = reader.optionalRecords<CDPAppEventSummary>("appEvents");
    receipt.pageChange = reader.optionalRecord<CDPPageChange>("pageChange");
    return receipt;
}

JSONValue RecordingReceipt::json() const {
    RecordWriter writer;
    writer.set("actionID", actionID)
        .set("recording", recording)
        .set("videoStartNanoseconds", videoStartNanoseconds)
        .set("videoEndNanoseconds", videoEndNanoseconds)
        .setIfPresent("scene", scene)
        .setIfPresent("note", note)
        .set("input", toString(input))
        .set("capture", toString(capture))
        .set("review", toString(review));
    if (completion)
        writer.set("completion", toString(*completion));
    return writer.setIfPresent("checkpointBefore", checkpointBefore)
        .setIfPresent("checkpoint", checkpoint)
        .set("restoration", restoration)
        .setIfPresent("background", background)
        .setIfPresent("cursorPresentation", cursorPresentation)
        .setIfPresent("effectivePacing", effectivePacing)
        .setIfPresent("warnings", warnings)
        .setIfPresent("settle", settle)
        .setIfPresent("domTarget", domTarget)
        .setIfPresent("appEvents", appEvents)
        .setIfPresent("pageChange", pageChange);
}

} // namespace RecordingKit
