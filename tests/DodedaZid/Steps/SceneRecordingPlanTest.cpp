#include "DodedaZid/Model/SceneRecordingPlan.h"

#include "DodedaZid/Model/Scene.h"
#include "DodedaZid/Model/SceneStepChecks.h"
#include "StepsTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid {
namespace {

using StepsTest::json;
using StepsTest::object;
using StepsTest::refusal;
using StepsTest::repeated;

// The members a scene document writes for a plan.
JSONObject written(const SceneRecordingPlan& plan) {
    JSONObject scene;
    scene.set("id", JSONValue("intro"));
    scene.setIfPresent("steps", plan.steps());
    scene.setIfPresent("start", plan.start());
    scene.setIfPresent("take", plan.take());
    return scene;
}

TEST(SceneRecordingPlan, MakeNeedsAtLeastOnePart) {
    EXPECT_EQ(SceneRecordingPlan::make(std::nullopt, std::nullopt, std::nullopt), nullptr);
    const auto steps = SceneRecordingPlan::make(std::vector<SceneStep>{}, std::nullopt, std::nullopt);
    ASSERT_TRUE(steps);
    EXPECT_TRUE(steps->steps() && steps->steps()->empty());
    EXPECT_TRUE(SceneRecordingPlan::make(std::nullopt, SceneStart{}, std::nullopt));
    EXPECT_TRUE(SceneRecordingPlan::make(std::nullopt, std::nullopt, SceneTake{}));
}

TEST(SceneRecordingPlan, ReadsTheThreePartsInOrder) {
    EXPECT_EQ(SceneRecordingPlan::read(JSONObject{}, "intro"), nullptr);
    EXPECT_EQ(SceneRecordingPlan::read(object(R"({"id": "intro", "title": "Intro"})"), "intro"), nullptr);

    const auto start = SceneRecordingPlan::read(object(R"({"start": {}})"), "intro");
    ASSERT_TRUE(start);
    EXPECT_FALSE(start->steps());
    EXPECT_EQ(start->start(), SceneStart{});
    EXPECT_FALSE(start->take());

    const auto steps = SceneRecordingPlan::read(object(R"({"steps": []})"), "intro");
    ASSERT_TRUE(steps);
    EXPECT_EQ(steps->steps(), std::vector<SceneStep>{});

    // The steps are read first, then the start, then the take.
    EXPECT_EQ(refusal([] {
                  SceneRecordingPlan::read(object(R"({"take": {}, "start": [], "steps": 1})"), "intro");
              }),
              "Scene intro: \"steps\" must be a list of steps.");
    EXPECT_EQ(refusal([] { SceneRecordingPlan::read(object(R"({"take": {}, "start": []})"), "intro"); }),
              "Scene intro: \"start\" must be an object with some of continues, setup and requires.");
    EXPECT_EQ(refusal([] { SceneRecordingPlan::read(object(R"({"take": {}})"), "intro"); }),
              "Scene intro: \"take\" must be an object with some of appSound, area, width, height, dragMode, "
              "pacing, cursorStart, prepare, start, apps, windows.");
}

TEST(SceneRecordingPlan, ComparesByValue) {
    const auto a =
        SceneRecordingPlan::read(object(R"({"steps": [{"do": "hold", "what": "Look"}]})"), "intro");
    const auto b =
        SceneRecordingPlan::read(object(R"({"steps": [{"do": "hold", "what": "Look"}]})"), "intro");
    const auto c = SceneRecordingPlan::read(object(R"({"steps": [{"do": "hold", "what": "See"}]})"), "intro");
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(*a, *b);
    EXPECT_NE(*a, *c);
    EXPECT_TRUE(samePlan(a, b));
    EXPECT_FALSE(samePlan(a, c));
    EXPECT_FALSE(samePlan(a, nullptr));
    EXPECT_TRUE(samePlan(nullptr, nullptr));
}

// Every plan read from a scene, written as the scene writes it and read again, is equal.
TEST(SceneRecordingPlan, ReadWriteReadGivesAnEqualPlan) {
    const std::vector<std::string> scenes = {
        R"({"steps": []})",
        R"({"start": {}})",
        R"({"take": {"area": "window"}})",
        R"({"steps": [{"do": "click", "what": "Save", "target": {"text": "Save"}, "then": {"text": "Saved"}, "waitMs": 0},
                      {"do": "dialog", "what": "Pick", "window": "Open",
                       "steps": [{"do": "type", "text": "photo"}, {"do": "press", "keys": ["return"]}]},
                      {"do": "choose-file", "what": "F", "path": "demo/photo.jpg", "navigate": true}],
            "start": {"continues": true, "setup": [{"do": "open", "url": "https://a.test"},
                                                   {"do": "click", "target": {"label": "Menu"}, "unless": {"text": "Open"}},
                                                   {"do": "press", "keys": ["cmd+a"]}, {"do": "enter", "text": "x"}],
                      "requires": {"fields": {"Name": ""}}},
            "take": {"appSound": true, "area": "page", "width": 1280, "height": 720, "dragMode": "html5",
                     "pacing": {"typing_wpm": 80}, "cursorStart": {"take": "take-1"}, "prepare": {"a": 1},
                     "start": {"settle_timeout_ms": 200}, "apps": ["Finder"],
                     "windows": [{"app": "Finder", "frame": {"x": 0, "y": 0, "width": 600}}]}})",
        R"({"steps": [{"do": "scroll", "what": "S", "distance": 300, "direction": "down", "ms": 800},
                      {"do": "drag", "what": "D", "target": {"point": [0.1, 0.2]}, "by": [12.5, -3]}],
            "take": {"cursorStart": "previous"}})",
    };
    for (const auto& text : scenes) {
        SCOPED_TRACE(text);
        const auto plan = SceneRecordingPlan::read(object(text), "intro");
        ASSERT_TRUE(plan);
        const JSONObject scene = written(*plan);
        const auto again = SceneRecordingPlan::read(scene, "intro");
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, *plan);
        EXPECT_EQ(written(*again), scene);
        // The plan writes back what was read.
        JSONObject original = object(text);
        original.set("id", JSONValue("intro"));
        EXPECT_EQ(JSONValue(scene), JSONValue(original));
    }
}

// Steps made directly: the warnings also cover steps the reader would refuse on camera
// (a step without "what").
SceneStep hold(std::optional<std::string> line, std::optional<std::string> what = std::nullopt) {
    SceneStep step(SceneStep::Action::hold, std::move(what));
    step.line = std::move(line);
    return step;
}

SceneStep drag(std::optional<std::string> what = std::nullopt) {
    SceneStep step(SceneStep::Action::drag, std::move(what));
    step.target = StepTarget(StepTarget::Kind::text, "Card");
    step.to = StepTarget(StepTarget::Kind::text, "Done");
    return step;
}

SceneRecordingPlan::Shared planOf(std::vector<SceneStep> steps,
                                  std::optional<SceneTake> take = std::nullopt) {
    return SceneRecordingPlan::make(std::move(steps), std::nullopt, std::move(take));
}

std::vector<Narration> lines(std::initializer_list<std::tuple<std::string, std::string, bool>> made) {
    std::vector<Narration> out;
    for (const auto& [id, text, removed] : made)
        out.emplace_back(id, text, std::nullopt, removed);
    return out;
}

SceneTake recordingSound() {
    SceneTake take;
    take.appSound = true;
    return take;
}

const std::string unnamedTail =
    " name no narration line: give each \"line\", so the edit puts the words on the right action.";

TEST(SceneStepChecks, NarrationWarnings) {
    const auto narration = lines({{"a", "Gone", true},
                                  {"b", "First we open it.", false},
                                  {"c", "Then <voice lang=\"fr\">voilà</voice>.", false}});
    const auto plan = planOf({hold("b", "Look"), hold("a"), hold("zz", "x")});
    EXPECT_EQ(
        SceneStepChecks::warnings(std::nullopt, narration, plan),
        (std::vector<std::string>{
            "step 2 names the line a, which is a removed or empty line of this scene (its lines: b, c).",
            "step 3 (“x”) names the line zz, which is not a narration line of this scene (its lines: b, c).",
            "no step names narration line 2 (c, “Then voilà.”): add the step it speaks about (a hold or a "
            "point "
            "will do), or drop the line.",
        }));

    const auto unnamed =
        planOf({hold("b"), hold(std::nullopt), hold(std::nullopt), hold("c"), hold(std::nullopt)});
    EXPECT_EQ(SceneStepChecks::warnings(std::nullopt, narration, unnamed),
              (std::vector<std::string>{"steps 2, 3 and 5" + unnamedTail}));
    const auto one = planOf({hold("b"), hold("c"), hold("b"), hold(std::nullopt, "Read it")});
    EXPECT_EQ(
        SceneStepChecks::warnings(std::nullopt, narration, one),
        (std::vector<std::string>{"step 4 (“Read it”) names no narration line: give it \"line\", so the edit "
                                  "puts the words on the right action."}));
    const auto oneBare = planOf({hold("b"), hold("c"), hold("b"), hold(std::nullopt)});
    EXPECT_EQ(
        SceneStepChecks::warnings(std::nullopt, narration, oneBare),
        (std::vector<std::string>{"step 4 names no narration line: give it \"line\", so the edit puts the "
                                  "words on the right action."}));
}

TEST(SceneStepChecks, LongLinesAreCutAndTooManyStepsWarn) {
    const auto cut = lines({{"b", repeated("w", 61), false}, {"c", "  " + repeated("v", 60) + "\n", false}});
    EXPECT_EQ(SceneStepChecks::warnings(std::nullopt, cut, planOf({hold("zz")})),
              (std::vector<std::string>{
                  "step 1 names the line zz, which is not a narration line of this scene (its lines: b, c).",
                  "no step names narration line 1 (b, “" + repeated("w", 57) +
                      "…”): add the step it speaks about (a hold or a point will do), or drop the line.",
                  "no step names narration line 2 (c, “" + repeated("v", 60) +
                      "”): add the step it speaks about (a hold or a point will do), or drop the line.",
              }));

    const auto single = lines({{"b", "Hello", false}});
    EXPECT_EQ(
        SceneStepChecks::warnings(std::nullopt, single, planOf({hold("b"), hold("b"), hold("b"), hold("b")})),
        (std::vector<std::string>{
            "4 steps under 1 line: the viewer will watch much that is not said; add lines or drop steps."}));
    EXPECT_EQ(SceneStepChecks::warnings(std::nullopt, single, planOf({hold("b"), hold("b"), hold("b")})),
              std::vector<std::string>{});
    const auto two = lines({{"b", "Hello", false}, {"c", "There", false}});
    std::vector<SceneStep> seven;
    for (int i = 0; i < 7; ++i)
        seven.push_back(hold(i % 2 ? "b" : "c"));
    EXPECT_EQ(SceneStepChecks::warnings(std::nullopt, two, planOf(seven)), std::vector<std::string>{});
    seven.push_back(hold("b"));
    EXPECT_EQ(
        SceneStepChecks::warnings(std::nullopt, two, planOf(seven)),
        (std::vector<std::string>{
            "8 steps under 2 lines: the viewer will watch much that is not said; add lines or drop steps."}));
}

TEST(SceneStepChecks, DragAndSoundWarnings) {
    // No spoken line: only the drag and sound warnings.
    const auto silent =
        lines({{"a", "  ", false}, {"b", "Said", true}, {"c", "<voice lang=\"fr\"> </voice>", false}});
    SceneStep staged = drag("Move");
    staged.staged = true;
    SceneStep checked = drag();
    checked.then = StepCondition{};
    checked.then->text = "Moved";
    SceneStep stagedAndLooked = drag();
    stagedAndLooked.staged = true;
    stagedAndLooked.dropWhen = checked.then;
    stagedAndLooked.then = checked.then;
    const auto plan = planOf({staged, checked, drag(), stagedAndLooked}, recordingSound());
    EXPECT_EQ(
        SceneStepChecks::warnings(std::nullopt, silent, plan),
        (std::vector<std::string>{
            "step 1 (“Move”) is a staged drag without \"dropWhen\": nothing is looked at before the drop. "
            "Say "
            "what shows where it will land (a selector of the insertion mark), or leave out \"staged\".",
            "step 1 (“Move”) is a drag without \"then\": say what shows that it landed where it should, so a "
            "wrong take is not kept.",
            "step 3 is a drag without \"then\": say what shows that it landed where it should, so a wrong "
            "take is not kept.",
            "the take records the app's sound, and no step waits for it: give the step that makes the sound "
            "\"pacing\": {\"post_action_delay_ms\": …} as long as the sound (2000 to 3000 for a spoken "
            "word), "
            "or the sound is cut off when the action ends.",
        }));

    SceneStep waiting = hold(std::nullopt);
    waiting.pacing = object(R"({"post_action_delay_ms": 0})");
    EXPECT_EQ(SceneStepChecks::warnings(std::nullopt, silent, planOf({waiting}, recordingSound())),
              std::vector<std::string>{});
    // Setup steps do not count, and a plan without filmed steps has no warnings at all.
    const auto setupOnly = SceneRecordingPlan::read(
        object(R"({"start": {"setup": [{"do": "hold"}]}, "take": {"appSound": true}})"), "intro");
    EXPECT_EQ(SceneStepChecks::warnings(std::nullopt, silent, setupOnly), std::vector<std::string>{});
    EXPECT_EQ(SceneStepChecks::warnings(std::nullopt, silent, planOf({}, recordingSound())),
              std::vector<std::string>{});
    EXPECT_EQ(SceneStepChecks::warnings(std::string("title"), silent, plan), std::vector<std::string>{});
    EXPECT_EQ(SceneStepChecks::warnings(std::nullopt, silent, nullptr), std::vector<std::string>{});
}

TEST(SceneStepChecks, ReadsTheScenesOwnParts) {
    Scene scene("intro", "Intro");
    scene.narration = lines({{"b", "Hello", false}});
    EXPECT_EQ(SceneStepChecks::warnings(scene), std::vector<std::string>{});
    scene.recordingPlan = planOf({hold("b"), hold("b"), hold("b"), hold("b")});
    const std::vector<std::string> tooMany = {
        "4 steps under 1 line: the viewer will watch much that is not said; add lines or drop steps."};
    EXPECT_EQ(SceneStepChecks::warnings(scene), tooMany);
    scene.kind = "title";
    EXPECT_EQ(SceneStepChecks::warnings(scene), std::vector<std::string>{});
}

TEST(SceneStepChecks, ListsWordsAsProse) {
    EXPECT_EQ(SceneStepChecks::list({}), "");
    EXPECT_EQ(SceneStepChecks::list({"1"}), "1");
    EXPECT_EQ(SceneStepChecks::list({"1", "2"}), "1 and 2");
    EXPECT_EQ(SceneStepChecks::list({"1", "2", "4"}), "1, 2 and 4");
}

} // namespace
} // namespace DodedaZid
