#include "DodedaZid/Documents/ProjectInit.h"

#include "PlanTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid::DocumentsTests {
namespace {

JSONObject makeScene(const std::string& planScene, std::int64_t firstUUID = 1) {
    SequentialUUIDSource ids(firstUUID);
    return ProjectInit::scene(parse(planScene), ids);
}

std::string sceneFailure(const std::string& planScene) {
    return failure([&] { makeScene(planScene); });
}

TEST(ScenesFromPlan, ADefaultSceneWithThePlansMembersLaidOver) {
    const JSONObject scene = makeScene(R"({"title": "Open the report", "instructions": "Open Reports.",
        "narration": ["Open the report.", {"text": "It opens.", "id": "own-line"}],
        "fixture": {"path": "fixtures/march.json"}, "notes": "Keep it short."})");
    EXPECT_EQ(
        JSONWriter::stringify(scene),
        R"({"version":2,"id":"scene-00000001-000","revision":1,"title":"Open the report",)"
        R"("instructions":"Open Reports.","fixture":{"path":"fixtures/march.json","entry":"","reset":""},)"
        R"("requiredState":"","resultState":"","enabled":true,"silent":false,"selectedTakeId":null,)"
        R"("range":{"startSeconds":0,"endSeconds":null},)"
        R"("narration":[{"id":"voice-00000002-000","text":"Open the report.","anchor":null,"removed":false,)"
        R"("audioPath":null},{"id":"own-line","text":"It opens.","anchor":null,"removed":false,"audioPath":null}],)"
        R"("edit":{"mode":"fit","openingHoldSeconds":0.35,"endingHoldSeconds":0.25,"speechLeadSeconds":0.12,)"
        R"("speechGapSeconds":0.2,"allowLongHolds":false,"openingFrameSeconds":null,"endingFrameSeconds":null,)"
        R"("holds":[],"cuts":[],"shots":[]},"notes":"Keep it short."})");

    // A plan scene's own id is kept; a silent scene has no lines.
    const JSONObject own = makeScene(R"({"id": "intro", "title": "T", "instructions": "I", "silent": true})");
    EXPECT_EQ(JSONWriter::stringify(*own.get("id")), R"("intro")");
    EXPECT_EQ(JSONWriter::stringify(*own.get("narration")), "[]");
    // The spread is shallow: an edit that gives only its mode replaces the default edit
    // whole, which the scene schema then refuses.
    EXPECT_EQ(sceneFailure(R"({"title": "T", "instructions": "I", "silent": true, "edit": {"mode": "fit"}})"),
              "$.edit.openingHoldSeconds: is required.");
    // Without a title the scene is a "New scene".
    EXPECT_EQ(JSONWriter::stringify(*makeScene(R"({"instructions": "I", "silent": true})").get("title")),
              R"("New scene")");
}

TEST(ScenesFromPlan, WhatANewSceneNeedsAndMustNotSay) {
    const std::string needs =
        "Each scene needs a title, instructions and proposed narration (or silent:true); missing: ";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"3", "must be an object {title, instructions, requiredState, resultState, narration}."},
        {R"({"title": "T", "instructions": "I"})", needs + "narration (or silent: true)."},
        {R"({"title": "  ", "instructions": "I", "silent": true})", needs + "title."},
        {R"({"title": "T", "instructions": "\n", "narration": null})",
         needs + "instructions, narration (or silent: true)."},
        {R"({"title": 5, "narration": false})", needs + "title, instructions, narration (or silent: true)."},
        {R"({"title": "T", "instructions": "I", "narration": 0})", needs + "narration (or silent: true)."},
        {R"({"title": "T", "instructions": "I", "narration": ""})", needs + "narration (or silent: true)."},
        {R"({"title": "T", "instructions": "I", "narration": [{"text": "Said.", "removed": true}]})",
         needs + "narration (or silent: true)."},
        {R"({"title": "T", "instructions": "I", "narration": ["  "]})",
         needs + "narration (or silent: true)."},
        {R"({"title": "T", "instructions": "I", "narration": "Say this."})",
         "narration must be a list of sentences (strings, or objects with text); for a scene without speech "
         "leave it "
         "out and set silent: true."},
        {R"({"title": "T", "instructions": "I", "narration": [{"text": "x", "audioPath": "voices/a.wav"}]})",
         "New plans must not invent takes, audio or timing anchors"},
        {R"({"title": "T", "instructions": "I", "narration": ["x", {"text": "y", "anchor": {"type": "output", "seconds": 1}}]})",
         "New plans must not invent takes, audio or timing anchors"},
        {R"({"title": "T", "instructions": "I", "narration": ["x"], "selectedTakeId": "t1"})",
         "New plans must not invent takes, audio or timing anchors"},
        // A line given as a list is spread into the default line, and the schema refuses its members.
        {R"({"title": "T", "instructions": "I", "narration": ["x", [1]]})",
         "$.narration[1].0: is not a supported field."},
        {R"({"title": "T", "instructions": "I", "silent": true, "kind": "title"})",
         "A title scene needs a graphic."},
        {R"({"title": "T", "instructions": "I", "silent": true, "revision": "2"})",
         "$.revision: must be an integer."},
    };
    for (const auto& [planScene, message] : cases) {
        SCOPED_TRACE(planScene);
        EXPECT_EQ(sceneFailure(planScene), message);
    }
}

TEST(ScenesFromPlan, StepsNameNarrationLinesByNumber) {
    const JSONObject scene = makeScene(R"({"title": "T", "instructions": "I", "narration": ["One.", "Two."],
        "steps": [{"what": "Export", "do": "click", "target": {"text": "Export"}, "line": 2},
                  {"do": "click", "what": "Save", "target": {"text": "Save"}, "line": "voice-00000002-000"},
                  {"do": "press", "what": "Confirm", "keys": ["return"]}]})");
    EXPECT_EQ(JSONWriter::stringify(*scene.get("steps")),
              R"([{"what":"Export","do":"click","target":{"text":"Export"},"line":"voice-00000003-000"},)"
              R"({"do":"click","what":"Save","target":{"text":"Save"},"line":"voice-00000002-000"},)"
              R"({"do":"press","what":"Confirm","keys":["return"]}])");

    const std::vector<JSONValue> lines = {parse(R"({"id": "a"})"), parse(R"({"id": "b"})")};
    const std::vector<std::pair<std::string, std::string>> refusals = {
        {R"([{"what": "Export", "line": 1.5}])", "step 1 (\u201cExport\u201d): line 1.5 is not one of the "
                                                 "scene's narration lines; it has 2 (line 1 is the first)."},
        {R"(["skip", {"line": 0}])",
         "step 2: line 0 is not one of the scene's narration lines; it has 2 (line 1 is the first)."},
        {R"([{"line": 3}])",
         "step 1: line 3 is not one of the scene's narration lines; it has 2 (line 1 is the first)."},
        {R"([{"line": 9007199254740993}])", "step 1: line 9007199254740992 is not one of the scene's "
                                            "narration lines; it has 2 (line 1 is the first)."},
        {R"([{"line": "c", "what": 4}])", "step 1: line \"c\" is not the id of a narration line of this "
                                          "scene. In a plan give the line's number: 1 for "
                                          "the scene's first narration line."},
        {R"([{"line": true}])",
         "step 1: line must be the number of the scene's narration line (1 for the first)."},
        {R"([{"line": null}])",
         "step 1: line must be the number of the scene's narration line (1 for the first)."},
    };
    for (const auto& [steps, message] : refusals) {
        SCOPED_TRACE(steps);
        EXPECT_EQ(failure([&] { ProjectInit::stepsWithLineIds(*parse(steps).arrayValue(), lines); }),
                  message);
    }
    // Steps that are no objects, or name no line, pass unchanged.
    const std::vector<JSONValue> plain = {JSONValue("skip"), parse("{}"), parse(R"({"do":"wait"})")};
    EXPECT_EQ(ProjectInit::stepsWithLineIds(plain, lines), plain);
}

TEST(ScenesFromPlan, TheSpreadRuleIsECMAScriptsObjectSpread) {
    const JSONObject base{{"title", "x"}, {"tags", JSONValue::Array{}}};
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"tags": ["a"], "new": 1})", R"({"title":"x","tags":["a"],"new":1})"},
        {R"("ab")", R"({"0":"a","1":"b","title":"x","tags":[]})"},
        {R"(["p", "q"])", R"({"0":"p","1":"q","title":"x","tags":[]})"},
        {"true", R"({"title":"x","tags":[]})"},
        {"12", R"({"title":"x","tags":[]})"},
        {"null", R"({"title":"x","tags":[]})"},
        // One member per UTF-16 code unit; each half of a surrogate pair alone is U+FFFD.
        {"\"\u00e9\U0001F600\"",
         "{\"0\":\"\u00e9\",\"1\":\"\uFFFD\",\"2\":\"\uFFFD\",\"title\":\"x\",\"tags\":[]}"},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        const JSONValue spreadValue = parse(value);
        EXPECT_EQ(JSONWriter::stringify(ProjectInit::merged(base, &spreadValue)), expected);
    }
    EXPECT_EQ(JSONWriter::stringify(ProjectInit::merged(base, nullptr)), R"({"title":"x","tags":[]})");
    EXPECT_TRUE(ProjectInit::spread(nullptr).empty());
}

} // namespace
} // namespace DodedaZid::DocumentsTests
