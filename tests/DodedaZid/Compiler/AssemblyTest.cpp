#include "tests/DodedaZid/Compiler/ShotFixtures.h"

#include "DodedaZid/Compiler/Assembler.h"
#include "DodedaZid/Compiler/Pacing.h"
#include "DodedaZid/Compiler/SceneCompileInput.h"
#include "DodedaZid/Compiler/SceneCompiler.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/Model/Domain.h"
#include "DodedaZid/Model/Music.h"
#include "DodedaZid/Model/Scene.h"

#include <filesystem>
#include <memory>

using namespace DodedaZid;
using CompilerTests::failure;
using CompilerTests::parse;
using CompilerTests::readFile;

namespace {

Tutorial tutorialOf(std::vector<std::string> scenes, std::string fps = "30") {
    Tutorial tutorial = Domain::tutorial(ShotFixtures::fixtureDocument("tutorial.json"));
    tutorial.sceneOrder = std::move(scenes);
    tutorial.output.fps = std::move(fps);
    return tutorial;
}

// A scene schedule of one played recording of the given frames, with one beat.
ScenePlan planOf(const std::string& id, std::int64_t frames, const FrameRate& rate,
                 std::optional<std::int64_t> beatSamples = {}) {
    ScenePlan plan(id, "Scene " + id, true, "current", JSONObject{}, rate);
    Shot shot(ShotKind::play, frames, "recorded-action", id, "takes/" + id + "/movie.mov");
    shot.startSeconds = 0;
    shot.endSeconds = static_cast<double>(frames) / rate.value;
    shot.outputStartFrame = 0;
    shot.outputEndFrame = frames;
    plan.shots = {shot};
    plan.totalFrames = frames;
    plan.totalSamples = rate.sample(frames);
    plan.durationSeconds = static_cast<double>(frames) / rate.value;
    plan.source = SourceMedia("takes/" + id + "/movie.mov", plan.durationSeconds, 1920, 1080, std::nullopt);
    if (beatSamples) {
        Beat beat(id + "/n1", "n1", id, "Line of " + id + ".", *beatSamples, false);
        beat.audioStartSample = 0;
        plan.beats = {beat};
    }
    return plan;
}

std::map<std::string, ScenePlanEntry> entries(std::vector<ScenePlan> plans) {
    std::map<std::string, ScenePlanEntry> result;
    for (auto& plan : plans) {
        const std::string id = plan.sceneId;
        result.emplace(id, ScenePlanEntry{std::move(plan)});
    }
    return result;
}

} // namespace

TEST(Assembly, ScenesAreLaidEndToEndWithTheirJoins) {
    const FrameRate rate(30, 1);
    ScenePlan first = planOf("a", 90, rate, 48000);
    first.transition = ResolvedTransition("fade", 15, std::nullopt, std::nullopt);
    first.captureAfter = "Saved.";
    first.warnings = {"First warning."};
    ScenePlan second = planOf("b", 60, rate, 48000);
    second.transition = ResolvedTransition("fade", 90, std::nullopt, std::nullopt);
    second.captureBefore = " Open. ";
    second.source = SourceMedia("takes/b/movie.mov", 2, 1920, std::nullopt, std::nullopt);
    second.beats[0].text = " Line of a. ";
    Issue problem{"VOICE_MISSING", "Record current narration: x.", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    second.issues = {problem};
    std::map<std::string, ScenePlanEntry> plans = entries({first, second});
    plans.emplace("c", ScenePlanEntry{ScenePlanEntry::Excluded{"c"}});
    const TutorialPlan plan = Assembler::assemble(tutorialOf({"a", "c", "b"}), plans, {}, {});
    ASSERT_EQ(plan.shots.size(), 2u);
    EXPECT_EQ(*plan.shots[1].outputStartFrame, 90);
    EXPECT_EQ(*plan.shots[1].shotIndex, 1);
    EXPECT_EQ(plan.totalFrames, 150);
    EXPECT_EQ(plan.totalSamples, 240000);
    EXPECT_EQ(*plan.beats[1].audioStartSample, 144000);
    ASSERT_EQ(plan.chapters.size(), 2u);
    EXPECT_EQ(plan.chapters[1].seconds, 3);
    EXPECT_EQ(plan.scenes[1].outputStartFrame, 90);
    // The first scene's transition is dropped; the second's is cut to its scene.
    ASSERT_TRUE(plan.transitions);
    ASSERT_EQ(plan.transitions->size(), 1u);
    EXPECT_EQ((*plan.transitions)[0].frames, 60);
    EXPECT_EQ(*(*plan.transitions)[0].startFrame, 90);
    ASSERT_EQ(plan.boundaries.size(), 1u);
    EXPECT_EQ(plan.boundaries[0].notes,
              (std::vector<std::string>{"Previous ending state differs from the next required starting state.",
                                        "Recording dimensions differ; output uses contain-fit, not crop.",
                                        "Boundary repeats the same narration."}));
    EXPECT_EQ(plan.boundaries[0].left.sourceSeconds, 89.0 / 30);
    EXPECT_EQ(plan.boundaries[0].right.sceneId, "b");
    EXPECT_EQ(plan.warnings, (std::vector<std::string>{"Scene a: First warning."}));
    ASSERT_EQ(plan.issues.size(), 1u);
    EXPECT_EQ(*plan.issues[0].sceneId, "b");
    EXPECT_FALSE(plan.ready);
    EXPECT_FALSE(plan.overlays);
    EXPECT_FALSE(plan.keyPresses);
    EXPECT_FALSE(plan.pacing);
    EXPECT_EQ(plan.assets.keys(), (std::vector<std::string>{"takes/a/movie.mov", "takes/b/movie.mov"}));
    // The same inputs give the same bytes.
    EXPECT_EQ(JSONWriter::stringify(Assembler::assemble(tutorialOf({"a", "c", "b"}), plans, {}, {}).json()),
              JSONWriter::stringify(plan.json()));
}

TEST(Assembly, RefusalsAreWorded) {
    const FrameRate thirty(30, 1);
    ScenePlan empty = planOf("a", 30, thirty);
    empty.shots.clear();
    empty.title = "";
    ScenePlan disabled = planOf("b", 30, thirty);
    disabled.enabled = false;
    const ScenePlan other = planOf("c", 30, FrameRate::parse("30000/1001"));
    struct Case {
        std::vector<std::string> order;
        std::map<std::string, ScenePlanEntry> plans;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"a", "x"}, entries({planOf("a", 30, thirty)}),
         "Scene x is missing or cannot compile. Select its recording or exclude it explicitly."},
        {{"a"}, entries({empty}), "Scene a has no valid source. Complete or exclude it before assembly."},
        {{"b"}, entries({disabled}), "Include at least one scene in the tutorial."},
        {{"a", "c"}, entries({planOf("a", 30, thirty), other}), "All scenes must share the tutorial output frame rate."},
        {{"a", "b"}, entries({planOf("a", 14400 * 30, thirty), planOf("b", 1, thirty)}),
         "Tutorial exceeds the four-hour / 10,000-shot assembly limit."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure([&] { Assembler::assemble(tutorialOf(c.order), c.plans, {}, {}); }), c.message);
    // Exactly four hours, and exactly 10,000 shots, are accepted; one more shot is not.
    EXPECT_NO_THROW(Assembler::assemble(tutorialOf({"a"}), entries({planOf("a", 14400 * 30, thirty)}), {}, {}));
    ScenePlan many = planOf("a", 10000, thirty);
    many.shots.clear();
    for (std::int64_t i = 0; i < 10000; ++i) {
        Shot shot(ShotKind::hold, 1, "inserted", "a", "takes/a/movie.mov");
        shot.outputStartFrame = i;
        shot.outputEndFrame = i + 1;
        many.shots.push_back(shot);
    }
    EXPECT_NO_THROW(Assembler::assemble(tutorialOf({"a"}), entries({many}), {}, {}));
    Tutorial ending = tutorialOf({"a"});
    ending.output.ending = VideoEnding{1, false};
    EXPECT_EQ(failure([&] { Assembler::assemble(ending, entries({many}), {}, {}); }),
              "Tutorial exceeds the four-hour / 10,000-shot assembly limit.");
}

TEST(Assembly, VoicesCrossingASceneEndAtWholeFrameRatesOnly) {
    // A voice one sample past the scene's last sample.
    for (const auto& [fps, raised] : {std::pair<std::string, bool>{"30", true}, {"30000/1001", false}}) {
        const FrameRate rate = FrameRate::parse(fps);
        ScenePlan plan = planOf("a", 30, rate, rate.sample(std::int64_t{30}) + 1);
        const TutorialPlan tutorial = Assembler::assemble(tutorialOf({"a"}, fps), entries({plan}), {}, {});
        ASSERT_EQ(tutorial.issues.size(), raised ? 1u : 0u) << fps;
        if (raised) {
            EXPECT_EQ(tutorial.issues[0].code, "ASSEMBLY_AUDIO_BOUNDARY");
            EXPECT_EQ(tutorial.issues[0].message, "Add a small ending hold; this voice would cross a scene frame boundary.");
            EXPECT_EQ(*tutorial.issues[0].sceneId, "a");
        }
    }
}

TEST(Assembly, ScenesStartOnMusicBeatsAndTheVideoEndsHeld) {
    const FrameRate rate(30, 1);
    Tutorial tutorial = tutorialOf({"a", "b", "c"});
    tutorial.output.cutsOnBeats = true;
    // No music: one warning when more than one scene joins.
    EXPECT_EQ(Assembler::assemble(tutorial, entries({planOf("a", 50, rate), planOf("b", 44, rate), planOf("c", 30, rate)}),
                                  {}, {})
                  .warnings,
              (std::vector<std::string>{"Scenes are to start on the music's beats (output.cutsOnBeats), but the tutorial "
                                        "has no music."}));
    Music music = Music::defaultsFor("music/track.mp3");
    auto grid = std::make_shared<MusicBeatGrid>();
    grid->bpm = 120;
    grid->firstBeatSeconds = 0;
    grid->confidence = 0.9;
    music.beatGrid = grid;
    tutorial.music = music;
    // Beats every 15 frames: a scene ending at 50 waits 10 frames (at most 15.5), then one
    // ending at 104 waits 1; the last scene never waits.
    const TutorialPlan fitted = Assembler::assemble(
        tutorial, entries({planOf("a", 50, rate), planOf("b", 44, rate), planOf("c", 30, rate)}), {}, {});
    ASSERT_EQ(fitted.shots.size(), 5u);
    EXPECT_EQ(fitted.shots[1].reason, "beat-fit");
    EXPECT_EQ(fitted.shots[1].outputFrames, 10);
    EXPECT_EQ(fitted.shots[1].type, ShotKind::hold);
    EXPECT_NEAR(fitted.shots[1].atSeconds, 49.0 / 30, 1e-12);
    EXPECT_EQ(fitted.scenes[0].outputEndFrame, 60);
    EXPECT_EQ(fitted.shots[3].outputFrames, 1);
    EXPECT_EQ(fitted.totalFrames, 135);
    EXPECT_TRUE(fitted.warnings.empty());

    Tutorial ending = tutorialOf({"a"}, "30000/1001");
    ending.output.ending = VideoEnding{10, true};
    const TutorialPlan ended = Assembler::assemble(ending, entries({planOf("a", 30, FrameRate::parse("30000/1001"))}), {}, {});
    ASSERT_TRUE(ended.ending);
    EXPECT_EQ(ended.ending->startFrame, 30);
    EXPECT_EQ(ended.ending->frames, 300);
    EXPECT_EQ(ended.ending->fadeFrames, 30);
    EXPECT_EQ(ended.shots.back().reason, "video-ending");
    EXPECT_EQ(ended.scenes[0].outputEndFrame, 330);
    ending.output.ending = VideoEnding{0.01, false};
    const TutorialPlan brief = Assembler::assemble(ending, entries({planOf("a", 30, FrameRate::parse("30000/1001"))}), {}, {});
    EXPECT_EQ(brief.ending->frames, 1);
    EXPECT_EQ(brief.ending->fadeFrames, 0);
}

TEST(Assembly, PacingReportsDeadAirAndALateFirstVoice) {
    const FrameRate rate(30, 1);
    Tutorial tutorial = tutorialOf({"a", "b"});
    tutorial.quality = QualityContract();
    // Scene a: a 61-frame hold after its played picture and no voice; scene b: one voice
    // from its start, 3.03 s into the tutorial.
    ScenePlan first = planOf("a", 30, rate);
    Shot hold(ShotKind::hold, 61, "inserted", "a", "takes/a/movie.mov");
    hold.outputStartFrame = 30;
    hold.outputEndFrame = 91;
    first.shots.push_back(hold);
    first.totalFrames = 91;
    first.durationSeconds = 91.0 / 30;
    ScenePlan second = planOf("b", 60, rate, 24000);
    PacingInputs inputs;
    inputs.pictureAnalysis["a"] = PictureAnalysis::current("a.json", {}, {}, {});
    const TutorialPlan plan = Assembler::assemble(tutorial, entries({first, second}), inputs, {});
    ASSERT_TRUE(plan.pacing);
    ASSERT_EQ(plan.pacing->issues.size(), 2u);
    EXPECT_EQ(plan.pacing->issues[0].code, "DEAD_AIR");
    EXPECT_EQ(plan.pacing->issues[0].message,
              "2.03 s of silent, unchanging picture at 00:01.000\u201300:03.033 (limit 2 s).");
    EXPECT_EQ(plan.pacing->issues[1].code, "OPENING_SILENCE");
    EXPECT_EQ(plan.pacing->issues[1].message, "The first narration starts at 00:03.033 (limit 1 s).");
    EXPECT_EQ(plan.pacing->analysisMissing, (std::vector<std::string>{"b"}));
    EXPECT_NEAR(plan.pacing->frozenShare, 61.0 / 151, 1e-12);

    // The silent scene is exempt, so neither finding is made.
    inputs.silentScenes = {"a"};
    const TutorialPlan exempt = Assembler::assemble(tutorial, entries({first, second}), inputs, {});
    EXPECT_TRUE(exempt.pacing->issues.empty());

    const auto summary = Pacing::silenceSummary(first, std::nullopt, false);
    ASSERT_TRUE(summary);
    EXPECT_EQ(CompilerTests::compact(JSONValue(*summary)),
              R"({"analysis":"missing","exempt":false,"longestSilentStaticSeconds":2.033333333333333,)"
              R"("totalSilentStaticSeconds":2.033333333333333,"silentMovingSeconds":1,"frozenShare":0.6703296703296703})");
}
