#include "DodedaZid/Documents/ProjectInit.h"

#include "PlanTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid::DocumentsTests {
namespace {

struct Settings {
    std::optional<OutputSize> videoSize = OutputSize{1920, 1080};
    std::optional<OutputFraming> framing;
    std::string fps = "60";
    std::optional<std::string> brand;
    std::optional<TutorialVoice> voice;
    std::optional<std::string> language;
};

ProjectInit::Documents build(const JSONValue& plan, const Settings& settings = {}) {
    SequentialUUIDSource ids(1);
    return ProjectInit::documents(plan, ids, settings.videoSize, settings.framing, settings.fps,
                                  settings.brand, settings.voice, settings.language);
}

std::string member(const JSONObject& object, const std::string& key) {
    const JSONValue* value = object.get(key);
    return value ? JSONWriter::stringify(*value) : "(none)";
}

TEST(TutorialFromPlan, TheDefaultTutorialWithTheResolvedSettings) {
    Settings settings;
    settings.framing = OutputFraming::off();
    settings.brand = "acme";
    settings.voice = TutorialVoice{"eleven", "v1", "Ada"};
    settings.language = "de";
    const ProjectInit::Documents built = build(validPlan(), settings);
    EXPECT_EQ(
        JSONWriter::stringify(built.tutorial),
        R"({"format":"quillory-scenes","version":2,"id":"tutorial-00000001-000","title":"Export a report as PDF",)"
        R"("description":"","goal":"Send the monthly report as a PDF","fixture":{"path":"","entry":"","reset":""},)"
        R"("sceneOrder":["scene-00000002-000","scene-00000004-000"],)"
        R"("voice":{"modelId":"eleven_multilingual_v2","speed":1,"stability":0.8,"similarity":0.75,"style":0,)"
        R"("speakerBoost":true,"continuity":"scene","choice":{"provider":"eleven","voice":"v1","name":"Ada"}},)"
        R"("output":{"fps":"60","format":"auto","size":{"width":1920,"height":1080},"framing":"off",)"
        R"("ending":{"pauseSeconds":3,"fadeToBlack":true}},"publish":{"title":"","description":"","tags":[]},)"
        R"("quality":{"reduceUncovered":true,"requireListening":true,"requireAlignmentEvidence":true,)"
        R"("allowDeadAirScenes":[]},"brand":"acme","language":"de"})");
    ASSERT_EQ(built.scenes.size(), 2u);
    // Ids are drawn in order: the tutorial's, then each scene's and its lines'.
    EXPECT_EQ(
        member(built.scenes[1], "narration"),
        R"([{"id":"voice-00000005-000","text":"Choose Export and then PDF.","anchor":null,"removed":false,)"
        R"("audioPath":null},{"id":"voice-00000006-000","text":"The PDF opens right away.","anchor":null,)"
        R"("removed":false,"audioPath":null}])");
    EXPECT_EQ(
        member(built.scenes[1], "steps"),
        R"([{"what":"Export menu","do":"click","target":{"text":"Export"},"line":"voice-00000005-000"}])");
}

TEST(TutorialFromPlan, TheFirstIdsOfACountingSource) {
    const JSONValue plan = patched(validPlan(), R"([{"op":"replace","path":"/scenes","value":[
        {"title": "Only", "instructions": "Do it.", "narration": ["One sentence."]}]}])");
    const ProjectInit::Documents built = build(plan);
    EXPECT_EQ(member(built.tutorial, "id"), R"("tutorial-00000001-000")");
    EXPECT_EQ(member(built.scenes[0], "id"), R"("scene-00000002-000")");
    const JSONValue& line = built.scenes[0].get("narration")->arrayValue()->at(0);
    EXPECT_EQ(JSONWriter::stringify(*line["id"]), R"("voice-00000003-000")");
}

TEST(TutorialFromPlan, ThePlansTutorialFieldsAreSpreadOverTheDefaults) {
    struct Case {
        std::string patch;
        std::string key;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {R"([{"op":"test","path":"/title","value":"Export a report as PDF"}])", "output",
         R"({"fps":"60","format":"auto","size":{"width":1920,"height":1080},"ending":{"pauseSeconds":3,"fadeToBlack":true}})"},
        // Legacy sizes are validated, then left out of tutorial.json.
        {R"([{"op":"add","path":"/output","value":{"width":1280,"height":720,"bitrate":8000000}}])", "output",
         R"({"fps":"60","format":"auto","size":{"width":1920,"height":1080},"ending":{"pauseSeconds":3,"fadeToBlack":true}})"},
        {R"([{"op":"add","path":"/output","value":{"ending":{"pauseSeconds":1,"fadeToBlack":false}}}])",
         "output",
         R"({"fps":"60","format":"auto","size":{"width":1920,"height":1080},"ending":{"pauseSeconds":1,"fadeToBlack":false}})"},
        {R"([{"op":"add","path":"/voice","value":{"speed":1.2}}])", "voice",
         R"({"modelId":"eleven_multilingual_v2","speed":1.2,"stability":0.8,"similarity":0.75,"style":0,"speakerBoost":true,"continuity":"scene"})"},
        {R"([{"op":"add","path":"/fixture","value":{"path":"fixtures/app.json"}}])", "fixture",
         R"({"path":"fixtures/app.json","entry":"","reset":""})"},
        // A falsy member changes nothing.
        {R"([{"op":"add","path":"/publish","value":""},{"op":"add","path":"/fixture","value":0}])", "publish",
         R"({"title":"","description":"","tags":[]})"},
        {R"([{"op":"add","path":"/description","value":"About PDFs."}])", "description", R"("About PDFs.")"},
        // The plan may repeat the person's frame rate.
        {R"([{"op":"add","path":"/output","value":{"fps":"60"}}])", "output",
         R"({"fps":"60","format":"auto","size":{"width":1920,"height":1080},"ending":{"pauseSeconds":3,"fadeToBlack":true}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patch);
        const JSONValue plan = patched(validPlan(), c.patch);
        std::string got;
        try {
            got = member(build(plan).tutorial, c.key);
        } catch (const StudioError& error) {
            got = error.message();
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST(TutorialFromPlan, Refusals) {
    const std::string invalid =
        "The plan's tutorial fields (title, description, goal, fixture, voice, output, publish) "
        "make an invalid tutorial.json: ";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"([{"op":"add","path":"/output","value":{"fps":30}}])",
         "output.fps: The frame rate is the person's choice in Settings > Recording > Frame rate, 60 frames "
         "a second "
         "now (decision 0191). Do not set 30; leave output.fps as Settings gives it. When the person wants "
         "another "
         "rate for this tutorial, they choose it in Settings first; then set output.fps to Settings' rate."},
        {R"([{"op":"remove","path":"/scenes/1/instructions"},{"op":"add","path":"/scenes/1/id","value":"intro"}])",
         "scenes[1] (intro): Each scene needs a title, instructions and proposed narration (or silent:true); "
         "missing: "
         "instructions."},
        {R"([{"op":"remove","path":"/scenes/0/instructions"}])",
         "scenes[0] (\"Open the report\"): Each scene needs a title, instructions and proposed narration (or "
         "silent:true); missing: instructions."},
        {R"([{"op":"replace","path":"/scenes/0","value":4}])",
         "scenes[0]: must be an object {title, instructions, requiredState, resultState, narration}."},
        {R"([{"op":"replace","path":"/scenes/0","value":{"title":"Card","instructions":"Show it.","silent":true,"kind":"title"}}])",
         "scenes[0] (\"Card\"): A title scene needs a graphic. Copy a sceneExample from graphics_catalog."},
        // The scene is refused before the tutorial fields are looked at.
        {R"([{"op":"remove","path":"/scenes/1/instructions"},{"op":"add","path":"/publish","value":"ab"}])",
         "scenes[1] (\"Export it\"): Each scene needs a title, instructions and proposed narration (or "
         "silent:true); "
         "missing: instructions."},
        // A text spread into publish gives members "0" and "1", which the schema refuses.
        {R"([{"op":"add","path":"/publish","value":"ab"}])",
         invalid + "$.publish.0: is not a supported field."},
        // The spread is shallow: an ending replaces the default ending whole.
        {R"([{"op":"add","path":"/output","value":{"ending":{"fadeToBlack":false}}}])",
         invalid + "$.output.ending.pauseSeconds: is required."},
        // A rate given as a number or true passes the frame rate check; output.fps is a text.
        {R"([{"op":"add","path":"/output","value":{"fps":60}}])",
         invalid + "$.output.fps: choose \"24\", \"25\", \"30\", \"50\", \"60\", \"24000/1001\", "
                   "\"30000/1001\", \"60000/1001\"."},
        {R"([{"op":"add","path":"/output","value":{"fps":true}}])",
         invalid + "$.output.fps: choose \"24\", \"25\", \"30\", \"50\", \"60\", \"24000/1001\", "
                   "\"30000/1001\", \"60000/1001\"."},
        {R"([{"op":"add","path":"/scenes/0/id","value":"same"},{"op":"add","path":"/scenes/1/id","value":"same"}])",
         invalid + "$.sceneOrder: items must be unique."},
        {R"([{"op":"remove","path":"/teachingBrief/outcome"}])", "Teaching brief needs outcome."},
    };
    for (const auto& [patch, message] : cases) {
        SCOPED_TRACE(patch);
        const JSONValue plan = patched(validPlan(), patch);
        EXPECT_EQ(failure([&] { build(plan); }), message);
    }
    Settings thirty;
    thirty.fps = "30";
    EXPECT_NO_THROW(
        build(patched(validPlan(), R"([{"op":"add","path":"/output","value":{"fps":"30"}}])"), thirty));
}

TEST(TutorialFromPlan, FramingIsWrittenBecauseTheSchemaDeclaresIt) {
    EXPECT_TRUE(ProjectInit::schemaHasOutputFraming());
    SequentialUUIDSource ids(1);
    const JSONObject withoutFraming =
        ProjectInit::newTutorial("T", ids, std::nullopt, OutputFraming::automatic(), "50", false);
    EXPECT_EQ(member(withoutFraming, "output"),
              R"({"fps":"50","format":"auto","ending":{"pauseSeconds":3,"fadeToBlack":true}})");
    const JSONObject withFraming =
        ProjectInit::newTutorial("T", ids, std::nullopt, OutputFraming::automatic(), "50", true);
    EXPECT_EQ(
        member(withFraming, "output"),
        R"({"fps":"50","format":"auto","framing":"auto","ending":{"pauseSeconds":3,"fadeToBlack":true}})");
}

} // namespace
} // namespace DodedaZid::DocumentsTests
