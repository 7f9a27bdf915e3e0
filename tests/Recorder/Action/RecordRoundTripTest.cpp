#include "Recorder/RecordingCore/ActivityExporter.h"
#include "Recorder/RecordingCore/RecordingActivity.h"
#include "Recorder/RecordingCore/RecordingManifest.h"

#include "tests/Recorder/Action/ActionTestSupport.h"

#include <gtest/gtest.h>

using namespace RecordingCore;
using namespace ActionTests;

namespace {

// The records of one action as takes hold them: every optional key of each record, and
// numbers with fractions, large integers and escapes in texts.
constexpr const char* actionRecords = R"(
  "input": {"source": "pasted", "text": "https://example.com/a", "keys": "cmd+v", "clear": true, "withheld": false,
            "truncated": true, "prepared": true},
  "targetElement": {"frame": {"x": 10.25, "y": -3, "width": 120.5, "height": 24}, "role": "AXButton",
                    "label": "Save \"draft\"", "identifier": "save-button", "source": "accessibility"},
  "target": {"rect": {"x": 20.5, "y": 0, "width": 241, "height": 48}, "role": "AXButton", "label": "Save",
             "source": "dom", "textPoints": 13.46},
  "opened": [{"rect": {"x": 0, "y": 0, "width": 400, "height": 300.5}, "kind": "menu", "application": "Editor"},
             {"rect": {"x": 1, "y": 2, "width": 3, "height": 4}, "kind": "sheet"}],
  "completion": {"result": "unknown", "conditions": ["app_event saved", "element_exists label=\"Save\" is true"],
                 "timeoutMilliseconds": 10000, "waitedMilliseconds": 9975, "timedOut": true})";

constexpr const char* presentation = R"(
  "cursorPresentation": {"path": "completed", "completionRequested": true, "applicationCondition": "satisfied",
                         "pathCompletedAt": 123456789012345,
                         "frame": {"actionID": "A1", "file": "pointer-evidence/A1.png", "startedAt": 123456789000000,
                                   "capturedAt": 123456789000500, "focusLeaseID": "lease-1", "width": 1280, "height": 800,
                                   "selectedAt": 123456789001000, "frameReceivedAt": 123456789000900,
                                   "capturedBeforeFocusCleanup": true, "coordinateUse": "historical_only"},
                         "frameFailure": "none"})";

std::string manifestText() {
    const std::string text = std::string(R"({
  "schemaVersion": 4, "sessionID": "take-1", "createdAt": "2026-12-17T10:00:00Z",
  "capture": {"x": 0, "y": 0, "width": 800, "height": 600, "pixelWidth": 1600, "pixelHeight": 1200},
  "fps": 30, "audio": "none", "phase": "finished", "cursorMode": "editable-virtual-track", "captureMode": "window",
  "inputMode": "virtual", "codec": "h264", "scenes": [], "intervals": [], "videoDurationNanoseconds": 2000000000,
  "drag": {"phase": "cancel_pending", "id": "drag-1", "position": {"x": 10.5, "y": 20}, "button": 0, "revision": 3,
           "deadlineNanoseconds": 987654321000, "cancellationReason": "Wrong row.", "referenceID": "shot-4",
           "fingerprint": [0, 17, 255], "observedRevision": 3},
  "actions": [{"id": "A1", "name": "hover", "scene": 1,
               "assessment": {"input": "verified", "capture": "recorded", "rejected": false},)") +
                             actionRecords + "," + presentation + R"(},
              {"id": "A2", "name": "type", "assessment": {"input": "sent_needs_inspection", "capture": "recorded", "rejected": false},
               "input": {"source": "typed", "withheld": true}}]
})";
    return encodePretty(parseRecordText(text, "manifest"));
}

std::string activityText() {
    const std::string text = std::string(R"({
  "schemaVersion": 1, "video": "tutorial.mov", "timebase": "exported_video", "durationNanoseconds": 2000000000,
  "entries": [{"actionID": "A1", "tool": "hover", "scene": 1, "observations": [],
               "assessment": {"input": "verified", "capture": "recorded", "rejected": false},
               "segmentStartNanoseconds": 0, "segmentEndNanoseconds": 1000000000, "inputMoments": [],
               "segmentStartSeconds": 0, "segmentEndSeconds": 1,)") +
                             actionRecords + R"(}]
})";
    return encodePretty(parseRecordText(text, "activity"));
}

} // namespace

TEST(RecordedAction, ManifestsRoundTripByteForByte) {
    const std::string text = manifestText();
    const auto manifest = RecordingManifest::fromJSON(parseRecordText(text, "manifest"), "manifest");
    ASSERT_TRUE(manifest.drag);
    EXPECT_EQ(manifest.drag->phase, DragLeasePhase::cancelPending);
    EXPECT_EQ(manifest.drag->fingerprint, (std::vector<std::uint8_t>{0, 17, 255}));
    const auto& action = manifest.actions->front();
    EXPECT_EQ(action.input->text, "https://example.com/a");
    EXPECT_EQ(action.targetElement->frame.x, 10.25);
    EXPECT_EQ(action.target->textPoints, 13.46);
    EXPECT_EQ(action.opened->at(1).application, std::nullopt);
    EXPECT_EQ(action.completion->result, CompletionEvidence::unknown);
    EXPECT_EQ(action.cursorPresentation->frame->selectedAt, 123456789001000);
    EXPECT_TRUE(action.cursorPresentation->frame->frameProducedDuringAction());
    EXPECT_EQ(manifest.actions->back().input->withheld, true);
    EXPECT_EQ(encodePretty(manifest.json()), text);

    // A record of the wrong shape fails the read of the whole manifest.
    JSONValue broken = parseRecordText(text, "manifest");
    (*(*broken.objectValue()->get("actions")->arrayValue())[0].objectValue()->get("input")).objectValue()->remove("withheld");
    EXPECT_EQ(failureOf([&] { RecordingManifest::fromJSON(broken, "manifest"); }),
              "manifest.actions[0].input.withheld: is required.");
}

TEST(RecordedAction, ActivityDocumentsRoundTripByteForByte) {
    const std::string text = activityText();
    const auto document = ActivityDocument::fromJSON(parseRecordText(text, "activity"), "activity");
    const auto& entry = document.entries.front();
    EXPECT_EQ(entry.input->keys, "cmd+v");
    EXPECT_EQ(entry.target->rect.x, 20.5);
    EXPECT_EQ(entry.completion->conditions.size(), 2u);
    EXPECT_EQ(encodePretty(document.json()), text);

    // The exporter copies the typed records of the manifest's actions into the entries.
    Take take;
    take.map({{1, 0, 0, 1'000'000'000}});
    auto interval = event("interval.begin", 1, 0, "");
    interval.details.reset();
    interval.actionID = "A1";
    take.journal({interval});
    const auto manifest = RecordingManifest::fromJSON(parseRecordText(manifestText(), "manifest"), "manifest");
    ActivityExporter::exportActivity(take.folder(), *manifest.actions);
    const auto exported = ActivityDocument::fromJSON(
        parseRecordText(PlatformKit::readFile(take.folder() / "activity.json"), "activity"), "activity");
    ASSERT_FALSE(exported.entries.empty());
    EXPECT_EQ(exported.entries.front().input, manifest.actions->front().input);
    EXPECT_EQ(exported.entries.front().opened, manifest.actions->front().opened);
    EXPECT_EQ(exported.entries.front().completion, manifest.actions->front().completion);
}
