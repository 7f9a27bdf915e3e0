#include "Recorder/RecordingCore/CursorStart.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingCore/RecordingManifest.h"
#include "Recorder/RecordingCore/SessionStore.h"

#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/ISO8601.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace RecordingCore;
using WendlorinTests::TemporaryFolder;

namespace {

JSONObject capture() {
    return JSONObject{{"x", 0}, {"y", 0}, {"width", 800}, {"height", 600}, {"pixelWidth", 1600}, {"pixelHeight", 1200}};
}

RecordingManifest manifest() { return RecordingManifest("take-1", capture(), 30); }

// The manifest's JSON with one member replaced (or removed with nothing).
RecordingManifest readWith(const std::string& key, std::optional<JSONValue> value) {
    JSONValue json = manifest().json();
    if (value)
        json.objectValue()->set(key, *value);
    else
        json.objectValue()->remove(key);
    return RecordingManifest::fromJSON(json, "manifest");
}

} // namespace

TEST(RecordingManifest, NewManifestHasItsFourteenKeys) {
    const JSONValue json = manifest().json();
    std::vector<std::string> keys = json.objectValue()->keys();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"audio", "capture", "captureMode", "codec", "createdAt", "cursorMode", "fps",
                                              "inputMode", "intervals", "phase", "scenes", "schemaVersion", "sessionID",
                                              "videoDurationNanoseconds"}));
    EXPECT_EQ(*json["phase"], JSONValue("paused"));
    EXPECT_EQ(*json["codec"], JSONValue("h264"));
    EXPECT_EQ(*json["schemaVersion"], JSONValue(4));
    EXPECT_EQ(*json["cursorMode"], JSONValue("editable-virtual-track"));
    EXPECT_EQ(*json["videoDurationNanoseconds"], JSONValue(0));
    const std::string createdAt = *json["createdAt"]->stringValue();
    EXPECT_EQ(createdAt.size(), 20u);
    EXPECT_EQ(PlatformKit::iso8601Text(*PlatformKit::parseISO8601(createdAt)), createdAt);
}

TEST(RecordingManifest, CommittedTextIsPrettySortedWithEscapedSlashes) {
    TemporaryFolder folder;
    SessionStore store(folder / "takes");
    auto take = manifest();
    take.exportedFile = "tutorial.mov";
    take.lastError = "Saved to a/b.";
    take.intervals.push_back({100, 200, 0});
    store.writeManifest(take.json());
    const std::string text = PlatformKit::readFile(store.directory() / "manifest.json");
    EXPECT_NE(text.find("\n  \"exportedFile\" : \"tutorial.mov\",\n  \"fps\" : 30,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"lastError\" : \"Saved to a\\/b.\""), std::string::npos);
    EXPECT_NE(text.find("\"intervals\" : [\n    {\n      \"sourceEnd\" : 200,\n      \"sourceStart\" : 100,\n      "
                        "\"videoStart\" : 0\n    }\n  ],"),
              std::string::npos);
    EXPECT_NE(text.back(), '\n');
    const auto back = RecordingManifest::fromJSON(parseRecordText(text, "manifest.json"), "manifest.json");
    EXPECT_EQ(back.exportedFile, "tutorial.mov");
    EXPECT_EQ(back.intervals, take.intervals);
    EXPECT_EQ(back.createdAt(), std::chrono::floor<std::chrono::seconds>(take.createdAt()));
}

TEST(RecordingManifest, NanosecondClocksPast2To53KeepEveryDigit) {
    TemporaryFolder folder;
    SessionStore store(folder / "takes");
    auto take = manifest();
    take.videoDurationNanoseconds = 9007199254740993;
    take.selectedVideoDurationNanoseconds = 9223372036854775807;
    store.writeManifest(take.json());
    const std::string text = PlatformKit::readFile(store.directory() / "manifest.json");
    EXPECT_NE(text.find("\"videoDurationNanoseconds\" : 9007199254740993"), std::string::npos) << text;
    EXPECT_NE(text.find("\"selectedVideoDurationNanoseconds\" : 9223372036854775807"), std::string::npos) << text;
    const auto back = RecordingManifest::fromJSON(parseRecordText(text, "manifest.json"), "manifest.json");
    EXPECT_EQ(back.videoDurationNanoseconds, 9007199254740993);
    EXPECT_EQ(back.selectedVideoDurationNanoseconds, 9223372036854775807);
    // A clock written by a writer that only has doubles still reads when it is whole.
    EXPECT_EQ(readWith("videoDurationNanoseconds", JSONValue(9007199254740994.0)).videoDurationNanoseconds,
              9007199254740994);
}

TEST(RecordingManifest, SchemaVersionAndAudioAreNeverRead) {
    EXPECT_EQ(readWith("schemaVersion", JSONValue(9)).schemaVersion(), 4);
    EXPECT_EQ(readWith("schemaVersion", std::nullopt).schemaVersion(), 4);
    EXPECT_EQ(readWith("audio", JSONValue("stereo")).audio(), "none");
    EXPECT_EQ(*readWith("audio", JSONValue(7)).json()["audio"], JSONValue("none"));
}

TEST(RecordingManifest, ReadingRefusesMissingRequiredKeysAndBadWords) {
    EXPECT_EQ(readWith("lastError", std::nullopt).lastError, std::nullopt);
    EXPECT_EQ(readWith("lastError", JSONValue(nullptr)).lastError, std::nullopt);
    EXPECT_EQ(readWith("processID", JSONValue(-1)).processID, -1);
    EXPECT_EQ(readWith("interruptionEvent", JSONValue(nullptr)).interruptionEvent, std::nullopt);

    const std::vector<std::pair<std::string, std::optional<JSONValue>>> refused = {
        {"scenes", std::nullopt},         {"scenes", JSONValue(nullptr)},    {"codec", JSONValue("vp9")},
        {"windowID", JSONValue(-1)},      {"windowID", JSONValue(4294967296.0)}, {"createdAt", JSONValue("yesterday")},
        {"fps", JSONValue(29.97)},        {"phase", JSONValue("running")},   {"capture", JSONValue(3)},
        {"sessionID", std::nullopt},      {"inputBackend", JSONValue("x")},  {"actions", JSONValue::array({1})},
        {"captureHealth", JSONValue(JSONObject())}, {"appAudio", JSONValue("none")},
    };
    for (const auto& [key, value] : refused) {
        SCOPED_TRACE(key);
        EXPECT_THROW(readWith(key, value), RecordingError);
    }
}

TEST(RecordingManifest, CaptureAndPointerStartAreReadByTheirOwnReaders) {
    struct Case {
        std::string name;
        std::string key;
        JSONValue value;
        std::string message;
    };
    JSONObject noPixels = capture();
    noPixels.remove("pixelWidth");
    JSONObject textWidth = capture();
    textWidth.set("width", JSONValue("800"));
    const JSONValue window(JSONObject{{"x", 10}, {"y", 20}});
    const std::vector<Case> cases = {
        {"empty capture", "capture", JSONValue(JSONObject()), "manifest.capture.x: is required."},
        {"capture without pixel width", "capture", JSONValue(noPixels),
         "manifest.capture.pixelWidth: is required."},
        {"capture width as text", "capture", JSONValue(textWidth), "manifest.capture.width: must be a number."},
        {"empty pointer start", "cursorStart", JSONValue(JSONObject()),
         "manifest.cursorStart.source: is required."},
        {"pointer start of an unknown source", "cursorStart",
         JSONValue(JSONObject{{"source", "elsewhere"}, {"window", window}, {"shape", "arrow"}}),
         "manifest.cursorStart.source: \"elsewhere\" is not one of its words."},
        {"pointer start without a point", "cursorStart",
         JSONValue(JSONObject{{"source", "explicit"}, {"shape", "arrow"}}),
         "manifest.cursorStart.window: is required."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            readWith(c.key, c.value);
            ADD_FAILURE() << "accepted";
        } catch (const RecordingError& error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }

    // What the readers accept is kept as it was written.
    auto take = manifest();
    const JSONValue start = CursorStart::explicitPoint(10, 20).json();
    take.cursorStart = *start.objectValue();
    const RecordingManifest back = RecordingManifest::fromJSON(take.json(), "manifest");
    EXPECT_EQ(back.cursorStart, take.cursorStart);
    EXPECT_EQ(back.capture(), capture());
}

TEST(RecordingManifest, NestedRecordsReadBack) {
    auto take = manifest();
    JournalEvent interruption("session.interrupted", 12);
    interruption.receiverStart = 757479845.0;
    take.interruptionEvent = interruption;
    RecordedScene scene(1, "Open", 0);
    scene.completed = true;
    take.scenes.push_back(scene);
    take.actions = std::vector<RecordedAction>{RecordedAction(
        "ID", "click", 1, ActionAssessment(InputDisposition::verified, CaptureDisposition::recorded), "note")};
    take.checkpoints = RecordingCheckpoints("take-1", CursorPoint{1, 2}, CursorShape::arrow);
    take.inputBackend = TutorialInputBackendKind::cdp;
    take.validationMode = RecordingValidationMode::diagnostic;
    take.exportWarnings = std::vector<RecordingWarning>{{"slow", "Slow export.", std::nullopt}};
    take.backgroundCapabilities = std::vector<JSONObject>{JSONObject{{"name", "focus"}}};
    take.windowID = 4294967295u;
    take.captureHealth = CaptureHealth("stream-1");
    take.appAudio = AppAudioReport{"app-audio.m4a", {"Safari"}, -12.5, std::nullopt};
    take.actions->front().effectivePacing = TutorialPacing::standard();

    const JSONValue json = take.json();
    EXPECT_EQ(*(*json["interruptionEvent"])["receiverStart"], JSONValue("2025-01-02T03:04:05Z"));
    const auto back = RecordingManifest::fromJSON(json, "manifest");
    EXPECT_EQ(back.interruptionEvent, interruption);
    EXPECT_EQ(back.scenes, take.scenes);
    EXPECT_EQ(back.checkpoints, take.checkpoints);
    EXPECT_EQ(back.windowID, 4294967295u);
    EXPECT_EQ(back.captureHealth, take.captureHealth);
    EXPECT_EQ(back.appAudio, take.appAudio);
    EXPECT_EQ(back.actions->front().effectivePacing, TutorialPacing::standard());
    EXPECT_EQ(encodeCompact(back.json()), encodeCompact(json));
}

TEST(RecordingManifest, RefreshErrorTakesTheFirstPresentAndNeverClears) {
    using Text = std::optional<std::string>;
    struct Case {
        RecordingPhase phase;
        Text before, checkpoint, capture, source, interruption, after;
    };
    const std::vector<Case> cases = {
        {RecordingPhase::paused, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {RecordingPhase::paused, "old", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "old"},
        {RecordingPhase::finished, "old", std::nullopt, std::nullopt, std::nullopt, "stopped", "old"},
        {RecordingPhase::suspended, "old", std::nullopt, std::nullopt, std::nullopt, "stopped", "stopped"},
        {RecordingPhase::paused, std::nullopt, "", "capture", "source", "stopped", ""},
        {RecordingPhase::finished, std::nullopt, std::nullopt, "capture", "source", "stopped", "capture"},
        {RecordingPhase::finished, std::nullopt, std::nullopt, std::nullopt, "source", "stopped", "source"},
    };
    for (const auto& c : cases) {
        auto take = manifest();
        take.phase = c.phase;
        take.lastError = c.before;
        take.refreshError(c.checkpoint, c.capture, c.source, c.interruption);
        EXPECT_EQ(take.lastError, c.after);
    }
}

TEST(RecordingManifest, AFieldMadeAbsentLeavesTheFile) {
    auto take = manifest();
    take.exportedFile = "tutorial.mov";
    EXPECT_NE(take.json()["exportedFile"], nullptr);
    take.exportedFile.reset();
    EXPECT_EQ(take.json()["exportedFile"], nullptr);
}

TEST(RecordingManifest, NumbersBeyondTheDoublesAreRefusedAlsoInObjectsCarriedWhole) {
    // The parser reads them as infinities, which the manifest could not be written with
    // again, even inside an object it carries whole such as "backgroundConfiguration".
    std::string text = encodePretty(manifest().json());
    text.insert(text.rfind('}'), R"(, "backgroundConfiguration" : {"scene" : 5.5e2222})");
    try {
        RecordingManifest::fromJSON(parseRecordText(text, "manifest.json"), "manifest.json");
        ADD_FAILURE() << "read " << text;
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.description(), "manifest.json: a number is beyond the range of doubles.");
    }
    text.replace(text.find("5.5e2222"), 8, "5.5e22");
    EXPECT_EQ(*RecordingManifest::fromJSON(parseRecordText(text, "manifest.json"), "manifest.json").backgroundConfiguration,
              (JSONObject{{"scene", 5.5e22}}));
}
