#include "tests/DodedaZid/Compiler/CompilerTestSupport.h"
#include "tests/DodedaZid/Compiler/ScheduleFixtures.h"

#include "DodedaZid/Compiler/Plan.h"

using namespace DodedaZid;
using CompilerTests::compact;
using CompilerTests::failure;
using CompilerTests::keysOf;
using CompilerTests::parse;

TEST(Shot, WritesTheSecondsOfItsKindAndReadsWithDefaults) {
    // A hold that also carries "startSeconds" keeps it in memory but writes only its held second.
    const Shot hold = Shot::fromJSON(parse(R"({"type":"hold","startSeconds":3,"atSeconds":2,"outputFrames":24.0})"), "$");
    EXPECT_EQ(hold.startSeconds, 3);
    EXPECT_EQ(hold.outputFrames, 24);
    EXPECT_EQ(compact(hold.json()), R"({"type":"hold","atSeconds":2,"outputFrames":24,"reason":"","sceneId":"","sourceId":""})");

    const Shot play = Shot::fromJSON(parse(R"({"type":"play","outputFrames":3,"startSeconds":1,"removed":null})"), "$");
    EXPECT_EQ(compact(play.json()),
              R"({"type":"play","startSeconds":1,"endSeconds":0,"outputFrames":3,"reason":"","sceneId":"","sourceId":""})");
    EXPECT_EQ(play.start(), 0);

    const Shot full = ScheduleFixtures::playShot();
    EXPECT_EQ(keysOf(full.json()),
              (std::vector<std::string>{"type", "startSeconds", "endSeconds", "outputFrames", "speed", "reason",
                                        "sceneId", "sourceId", "id", "removed", "outputStartFrame", "outputEndFrame",
                                        "baseStartFrame", "editorStartFrame", "editorEndFrame", "shotIndex",
                                        "beatIndex", "graphicOffsetFrames"}));
    EXPECT_EQ(Shot::fromJSON(full.json(), "$"), full);
}

TEST(Shot, RefusesWithThePathOfTheBadKey) {
    const std::vector<CompilerTests::Refusal> cases = {
        {"[]", "$.shots[2]: must be an object."},
        {R"({"type":"Play","outputFrames":1})", "$.shots[2].type: unknown shot type."},
        {R"({"type":7,"outputFrames":1})", "$.shots[2].type: must be string."},
        {R"({"type":"play"})", "$.shots[2].outputFrames: must be an integer."},
        {R"({"type":"play","outputFrames":24.5})", "$.shots[2].outputFrames: must be an integer."},
        {R"({"type":"play","startSeconds":"1","outputFrames":1})", "$.shots[2].startSeconds: must be a number or null."},
        {R"({"type":"play","outputFrames":1,"speed":true})", "$.shots[2].speed: must be a number or null."},
        {R"({"type":"play","outputFrames":1,"reason":3})", "$.shots[2].reason: must be string or null."},
        {R"({"type":"play","outputFrames":1,"removed":"yes"})", "$.shots[2].removed: must be boolean."},
        {R"({"type":"play","outputFrames":1,"shotIndex":1e16})", "$.shots[2].shotIndex: must be an integer."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(failure([&] { Shot::fromJSON(parse(c.text), "$.shots[2]"); }), c.message);
    }
}

TEST(Beat, CarriesVoiceValuesUnreadAndTellsAbsentFromNull) {
    const Beat bare = Beat::fromJSON(
        parse(R"({"segmentId":"s/n","itemId":"n","sceneId":"s","text":"Hi","audioSamples":48000,"estimated":true,"path":null,"anchor":null,"sourceAnchorSeconds":null})"),
        "$");
    EXPECT_EQ(compact(bare.json()),
              R"({"segmentId":"s/n","itemId":"n","sceneId":"s","text":"Hi","audioSamples":48000,"estimated":true,"path":null,"words":[],"anchor":null,"sourceAnchorSeconds":null})");
    EXPECT_TRUE(bare.sourceAnchorSeconds.isNull());
    EXPECT_EQ(bare.start(), 0);

    const Beat placed = ScheduleFixtures::beat();
    EXPECT_EQ(Beat::fromJSON(placed.json(), "$"), placed);
    EXPECT_EQ(compact(Beat::fromJSON(placed.json(), "$").json()), compact(placed.json()));

    const std::vector<CompilerTests::Refusal> cases = {
        {R"({"itemId":"n"})", "$.beats[0].segmentId: must be string."},
        {R"({"segmentId":"a","itemId":"n","sceneId":"s","text":"t","audioSamples":1.5,"estimated":true})",
         "$.beats[0].audioSamples: must be an integer."},
        {R"({"segmentId":"a","itemId":"n","sceneId":"s","text":"t","audioSamples":1,"estimated":true,"sourceAnchorSeconds":"2"})",
         "$.beats[0].sourceAnchorSeconds: must be a finite number."},
        {R"({"segmentId":"a","itemId":"n","sceneId":"s","text":"t","audioSamples":1,"estimated":true,"anchor":{"type":"later"}})",
         "$.beats[0].anchor: does not match an allowed value."},
        {R"({"segmentId":"a","itemId":"n","sceneId":"s","text":"t","audioSamples":1,"estimated":true,"fixedOutput":1})",
         "$.beats[0].fixedOutput: must be boolean."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(failure([&] { Beat::fromJSON(parse(c.text), "$.beats[0]"); }), c.message);
    }
}

TEST(Issue, PutsTheSceneBetweenCodeAndMessage) {
    const Issue plain{"NARRATION_NEEDED", "Add narration.", {}, {}, {}, {}};
    EXPECT_EQ(compact(plain.json()), R"({"code":"NARRATION_NEEDED","message":"Add narration."})");
    const Issue full{"X", "M.", "s1", "n1", 1.235, 0.5};
    EXPECT_EQ(compact(full.json()),
              R"({"code":"X","sceneId":"s1","message":"M.","narrationId":"n1","outputSeconds":1.235,"sourceSeconds":0.5})");
    EXPECT_EQ(Issue::fromJSON(full.json(), "$"), full);
    EXPECT_EQ(failure([] { Issue::fromJSON(parse(R"({"code":"X","message":"M.","outputSeconds":"1"})"), "$.issues[0]"); }),
              "$.issues[0].outputSeconds: must be a number or null.");
}

TEST(ScenePlan, EmptyScheduleWritesItsNullsAndLeavesOptionalKeysOut) {
    const ScenePlan plan("s1", "Open the file", true, "current", JSONObject{{"sampleRate", 48000}}, FrameRate::parse("30"));
    EXPECT_EQ(compact(plan.json()),
              R"({"version":2,"kind":"scene-schedule","sceneId":"s1","title":"Open the file","enabled":true,)"
              R"("sourceRange":null,"takeId":null,"source":null,"captureStatus":"current","output":{"sampleRate":48000},)"
              R"("rate":{"numerator":30,"denominator":1,"value":30,"label":"30"},"shots":[],"editorShots":[],"beats":[],)"
              R"("totalFrames":0,"totalSamples":0,"durationSeconds":0,"removedNarration":[],"issues":[],"warnings":[],)"
              R"("ready":true,"estimated":false,"heldFrames":0,"captureStates":{"before":"","after":""},"overlays":[],)"
              R"("transition":null})");
    EXPECT_EQ(ScenePlan::fromJSON(plan.json(), "$"), plan);
}

TEST(ScenePlan, WriteReadWriteGivesTheSameBytes) {
    const ScenePlan plan = ScheduleFixtures::fullScenePlan();
    const std::string first = JSONWriter::pretty(plan.json());
    const ScenePlan read = ScenePlan::fromJSON(parse(first), "scene.json");
    EXPECT_EQ(JSONWriter::pretty(read.json()), first);
    EXPECT_EQ(read, plan);
    // Every optional member of the fixture is written.
    for (const char* key : {"sceneKind", "sources", "graphic", "pictureAnalysis", "reduction", "framing", "private",
                            "keyPresses", "keyPressStyle", "keyPressesOff"})
        EXPECT_TRUE(read.json().objectValue()->has(key)) << key;
    // Made twice from the same inputs, the document is the same bytes.
    EXPECT_EQ(JSONWriter::pretty(ScheduleFixtures::fullScenePlan().json()), first);
}

TEST(ScenePlan, EmptyAndUnsetKeyPressesStayApart) {
    ScenePlan plan("s1", "T", true, "current", {}, FrameRate::parse("30"));
    plan.keyPresses = std::vector<ResolvedKeyPress>{};
    const JSONValue written = plan.json();
    EXPECT_EQ(compact(*written["keyPresses"]), "[]");
    EXPECT_EQ(ScenePlan::fromJSON(written, "$").keyPresses, std::vector<ResolvedKeyPress>{});
    plan.keyPresses.reset();
    EXPECT_EQ(ScenePlan::fromJSON(plan.json(), "$").keyPresses, std::nullopt);
}

TEST(ScenePlan, ReadsLenientMembersWithoutComplaint) {
    JSONValue document = ScenePlan("s1", "T", true, "current", {}, FrameRate::parse("30")).json();
    JSONObject& object = *document.objectValue();
    object.set("kind", "tutorial-schedule");
    object.set("version", 3);
    object.set("source", "movie.mov");
    object.set("sources", JSONValue::array({1, JSONValue::object({{"path", "b.mov"}})}));
    object.set("output", "none");
    object.set("graphic", 4);
    object.set("keyPressStyle", JSONValue::array({}));
    object.remove("overlays");
    object.remove("transition");
    const ScenePlan plan = ScenePlan::fromJSON(document, "$");
    EXPECT_FALSE(plan.source);
    ASSERT_TRUE(plan.otherSources);
    ASSERT_EQ(plan.otherSources->size(), 1u);
    EXPECT_EQ(plan.otherSources->front().path(), "b.mov");
    EXPECT_TRUE(plan.output.isEmpty());
    EXPECT_FALSE(plan.graphic);
    EXPECT_FALSE(plan.keyPressStyle);
    EXPECT_TRUE(plan.overlays.empty());
    EXPECT_FALSE(plan.transition);
}

TEST(ScenePlan, ErrorsCarryTheNestedPathAndNothingPartialIsReturned) {
    const JSONValue good = ScheduleFixtures::fullScenePlan().json();
    struct Case {
        std::string name;
        std::function<void(JSONObject&)> change;
        std::string message;
    };
    const auto shotAt = [](JSONObject& plan, std::size_t i) -> JSONObject& {
        return *(*plan.get("shots")->arrayValue())[i].objectValue();
    };
    const std::vector<Case> cases = {
        {"no rate", [](JSONObject& o) { o.remove("rate"); }, "plan.rate: must be an object."},
        {"rate not an object", [](JSONObject& o) { o.set("rate", 30); }, "plan.rate: must be an object."},
        {"rate without value", [](JSONObject& o) { o.get("rate")->objectValue()->remove("value"); },
         "plan.rate.value: must be a finite number."},
        {"third shot's type", [&](JSONObject& o) { shotAt(o, 2).set("type", "still"); },
         "plan.shots[2].type: unknown shot type."},
        {"no capture states", [](JSONObject& o) { o.remove("captureStates"); }, "plan.captureStates.before: must be string."},
        {"capture states not an object", [](JSONObject& o) { o.set("captureStates", 1); },
         "plan.captureStates: must be an object."},
        {"overlays an object", [](JSONObject& o) { o.set("overlays", JSONObject()); }, "plan.overlays: must be an array."},
        {"transition frames", [](JSONObject& o) { o.get("transition")->objectValue()->set("frames", 1.5); },
         "plan.transition.frames: must be an integer."},
        {"source range end", [](JSONObject& o) { o.get("sourceRange")->objectValue()->remove("end"); },
         "plan.sourceRange.end: must be a finite number."},
        {"source range not an object", [](JSONObject& o) { o.set("sourceRange", 3); }, "plan.sourceRange: must be an object."},
        {"warning not a string", [](JSONObject& o) { o.set("warnings", JSONValue::array({"a", 2})); },
         "plan.warnings[1]: must be string."},
        {"reduction count", [](JSONObject& o) { o.get("reduction")->objectValue()->remove("passages"); },
         "plan.reduction.passages: must be an integer."},
        {"framing key move", [](JSONObject& o) {
             (*o.get("framing")->objectValue()->get("keys")->arrayValue())[1].objectValue()->set("move", "zoom");
         }, "plan.framing.keys[1].move: unknown move."},
        {"private area rect", [](JSONObject& o) {
             (*o.get("private")->arrayValue())[0].objectValue()->set("rect", JSONValue::array({1, 2}));
         }, "plan.private[0].rect: [x, y, width, height] in the recording's pixels, with a width and height."},
        {"key press caps", [](JSONObject& o) {
             (*o.get("keyPressesOff")->arrayValue())[0].objectValue()->set("caps", "⌘Z");
         }, "plan.keyPressesOff[0].caps: must be an array."},
        {"removed narration", [](JSONObject& o) {
             (*o.get("removedNarration")->arrayValue())[0].objectValue()->remove("estimated");
         }, "plan.removedNarration[0].estimated: must be boolean."},
        {"title missing", [](JSONObject& o) { o.remove("title"); }, "plan.title: must be string."},
        {"scene kind", [](JSONObject& o) { o.set("sceneKind", false); }, "plan.sceneKind: must be string or null."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JSONValue document = good;
        c.change(*document.objectValue());
        std::optional<ScenePlan> read;
        EXPECT_EQ(failure([&] { read = ScenePlan::fromJSON(document, "plan"); }), c.message);
        EXPECT_FALSE(read);
    }
    EXPECT_EQ(failure([] { ScenePlan::fromJSON(parse("[]"), "plan"); }), "plan: must be an object.");
}

TEST(Reduction, CountsAreAlwaysWritten) {
    Reduction reduction{true, 0, 0, 0, 0, 0};
    EXPECT_EQ(compact(reduction.json()),
              R"({"applied":true,"trimmedFrames":0,"spedSourceFrames":0,"spedOutputFrames":0,"savedFrames":0,"passages":0})");
    EXPECT_EQ(failure([] { Reduction::fromJSON(parse(R"({"applied":"yes"})"), "$.reduction"); }),
              "$.reduction.applied: must be boolean.");
}
