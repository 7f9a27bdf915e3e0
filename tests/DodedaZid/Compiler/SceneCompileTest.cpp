#include "tests/DodedaZid/Compiler/ShotFixtures.h"

#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/Compiler/SceneCompileInput.h"
#include "DodedaZid/Compiler/SceneCompiler.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/Model/Domain.h"
#include "DodedaZid/Model/Scene.h"

#include <pthread.h>

#include <filesystem>
#include <string>

using namespace DodedaZid;
using CompilerTests::failure;
using CompilerTests::parse;
using CompilerTests::readFile;

namespace {

const std::string moviePath = "scenes/open-settings/takes/take-1/movie.mov";

JSONValue document(const std::string& relative) {
    return ShotFixtures::fixtureDocument(relative);
}

// The open-settings scene of the fixture tutorial with its take, media facts and voices,
// as the studio gathers them for a compile.
SceneCompileInput fixtureInput() {
    const JSONValue facts = document("scenes/open-settings/media-facts.json");
    std::map<std::string, VoiceEntry> voices;
    for (const auto& key : facts["voices"]->objectValue()->keys())
        voices.emplace(key, VoiceEntry::fromJSON(*(*facts["voices"])[key], "$.voices"));
    return SceneCompileInput(Domain::tutorial(document("tutorial.json")),
                             Scene::fromJSON(document("scenes/open-settings/scene.json"), "$"),
                             Domain::take(document("scenes/open-settings/takes/take-1.json")),
                             SourceMedia(*facts["source"]->objectValue()), std::move(voices), "current", std::nullopt,
                             std::nullopt);
}

struct ShotSummary {
    ShotKind type;
    std::int64_t frames;
    std::string reason;
    double at;
    bool operator==(const ShotSummary&) const = default;
};

std::vector<ShotSummary> summary(const std::vector<Shot>& shots) {
    std::vector<ShotSummary> result;
    for (const auto& shot : shots)
        result.push_back({shot.type, shot.outputFrames, shot.reason,
                          shot.type == ShotKind::hold ? shot.atSeconds : shot.startSeconds});
    return result;
}

std::vector<std::string> codes(const ScenePlan& plan) {
    std::vector<std::string> result;
    for (const auto& issue : plan.issues)
        result.push_back(issue.code);
    return result;
}

} // namespace

TEST(SceneCompile, FixtureSceneCompilesIntoItsSchedule) {
    const ScenePlan plan = SceneCompiler::compileScene(fixtureInput());
    // Opening hold of 0.5 s on the first picture, the whole take, ending hold on the last frame.
    EXPECT_EQ(summary(plan.shots), (std::vector<ShotSummary>{{ShotKind::hold, 15, "opening", 0},
                                                             {ShotKind::play, 300, "recorded-action", 0},
                                                             {ShotKind::hold, 15, "ending", 10 - 1.0 / 30}}));
    EXPECT_EQ(plan.totalFrames, 330);
    EXPECT_EQ(plan.totalSamples, 528000);
    EXPECT_EQ(plan.durationSeconds, 11);
    ASSERT_EQ(plan.beats.size(), 2u);
    // n1 starts at the speech lead; n2 so that "Save" (1.0 s into its voice) lands on action-b at 6 s.
    EXPECT_EQ(*plan.beats[0].audioStartSample, 5760);
    EXPECT_EQ(*plan.beats[1].audioStartSample, 264000);
    EXPECT_EQ(*plan.beats[1].sourceAnchorSeconds.value(), 5.0);
    EXPECT_FALSE(*plan.beats[1].fixedOutput);
    EXPECT_TRUE(plan.issues.empty());
    EXPECT_TRUE(plan.warnings.empty());
    EXPECT_TRUE(plan.ready);
    EXPECT_FALSE(plan.estimated);
    EXPECT_EQ(plan.heldFrames, 30);
    EXPECT_EQ(*plan.shots[1].id, "passage-1");
    EXPECT_EQ(*plan.shots[1].shotIndex, 1);
    EXPECT_EQ(*plan.shots[1].beatIndex, 1);
    EXPECT_EQ(plan.captureBefore, "The app is open.");
    EXPECT_EQ(plan.takeId, "take-1");
    EXPECT_EQ(plan.output["sampleRate"]->numberValue(), 48000);
    EXPECT_FALSE(plan.reduction);
    EXPECT_FALSE(plan.pictureAnalysis);
}

TEST(SceneCompile, SchedulesAreTheSameOnEveryRunAndOnASmallStack) {
    const SceneCompileInput input = fixtureInput();
    const std::string first = JSONWriter::stringify(SceneCompiler::compileScene(input).json());
    EXPECT_EQ(JSONWriter::stringify(SceneCompiler::compileSceneHere(input).json()), first);

    std::string text;
    std::string failed;
    ASSERT_TRUE(ShotFixtures::runOnStack(512 * 1024, [&] {
        text = JSONWriter::stringify(SceneCompiler::compileScene(input).json());
        SceneCompileInput broken = input;
        broken.take.sceneId = "elsewhere";
        failed = failure([&] { SceneCompiler::compileScene(broken); });
    }));
    EXPECT_EQ(text, first);
    EXPECT_EQ(failed, "The selected take belongs to a different scene.");
}

TEST(SceneCompile, AnchoredPartsWaitForTheVoiceBefore) {
    // n2 is anchored a second after n1's event: its start waits for n1's 1.5 s and the
    // 0.2 s gap, and an anchor-fit hold before its moment keeps the picture with it.
    SceneCompileInput input = fixtureInput();
    input.scene.narration[0].anchor = Anchor::event("action-a", 0);
    input.scene.narration[1].anchor = Anchor::event("action-a", 1);
    const ScenePlan plan = SceneCompiler::compileScene(input);
    ASSERT_EQ(plan.beats.size(), 2u);
    EXPECT_EQ(*plan.beats[0].audioStartSample, 105 * 1600);
    EXPECT_EQ(*plan.beats[1].audioStartSample, 105 * 1600 + 72000 + 9600);
    std::int64_t held = 0;
    for (const auto& shot : plan.shots)
        if (shot.reason == "anchor-fit") {
            held += shot.outputFrames;
            EXPECT_EQ(*shot.outputStartFrame, 135);
            EXPECT_NEAR(shot.atSeconds, 119.0 / 30, 1e-9);
        }
    EXPECT_EQ(held, 21);
    EXPECT_TRUE(plan.ready);

    // On one event no frame after what n1 tied down is left for a pause: n2 follows n1 and
    // the unmet tie is explained.
    input.scene.narration[0].anchor = Anchor::event("action-b", 0);
    input.scene.narration[1].anchor = Anchor::event("action-b", 0);
    const ScenePlan same = SceneCompiler::compileScene(input);
    EXPECT_EQ(*same.beats[1].audioStartSample, 195 * 1600 + 72000 + 9600);
    ASSERT_EQ(same.warnings.size(), 1u);
    EXPECT_EQ(same.warnings[0], "Narration 2 (n2) cannot start 0.00 s before action-b: no frame of the take is left "
                                "for its pause after the ties before it (action-b), so it starts 0.00 s before action-b "
                                "shows, and the earlier ties keep their timing. Free the line, or tie it to a later "
                                "input.");
}

TEST(SceneCompile, IssuesAndWarningsAreWorded) {
    SceneCompileInput input = fixtureInput();
    input.voices.erase("n1");
    input.captureStatus = "missing";
    input.clickRings = ClickRings{"invalid", {}, std::nullopt};
    input.take.actionOnly = false;
    // n2 speaks past the picture when it is anchored to the take's last moment.
    input.scene.narration[1].anchor = Anchor::source(9.9);
    input.scene.edit.endingHoldSeconds = 0;
    input.scene.edit.mode = EditMode::manual;
    input.scene.edit.shots = {EditShot::play("p1", 0, 10)};
    const ScenePlan plan = SceneCompiler::compileScene(input);
    ASSERT_EQ(codes(plan), (std::vector<std::string>{"TAKE_UNVERIFIED", "VOICE_MISSING"}));
    EXPECT_EQ(plan.issues[0].message,
              "This take has no matching recording-request key. Inspect and accept it before publishing.");
    EXPECT_EQ(plan.issues[1].message, "Record current narration: Open the settings page..");
    EXPECT_FALSE(plan.ready);
    EXPECT_TRUE(plan.estimated);
    EXPECT_EQ(plan.warnings.front(),
              "Click rings unavailable (undefined): held frames were not checked for click rings.");
    EXPECT_EQ(plan.warnings.back(), "This take is not marked action-only. No silence was automatically deleted; review "
                                    "any useful trimming yourself.");
    // A manual edit adds a tail so the voice ends inside the picture: 9.9 s + 2 s − 10 s.
    EXPECT_EQ(plan.shots.back().reason, "manual-tail");
    EXPECT_EQ(*plan.shots.back().id, "manual-tail");
    EXPECT_EQ(plan.shots.back().outputFrames, 57);
}

TEST(SceneCompile, DocumentsItCannotCompileAreRefused) {
    struct Case {
        std::function<void(SceneCompileInput&)> change;
        std::string message;
    };
    const std::vector<Case> cases{
        {[](SceneCompileInput& in) { in.take.status = "recording"; }, "The take has not completed writing."},
        {[](SceneCompileInput& in) { in.source.reset(); }, "The selected source has no valid inspected duration."},
        {[](SceneCompileInput& in) { in.take.events[1].seconds = 10.002; },
         "Event action-b exceeds the recorded-media duration."},
        {[](SceneCompileInput& in) { in.scene.edit.cuts = {EditCut{"c", 9, 10.0005, "remove", {}}}; }, ""},
        {[](SceneCompileInput& in) { in.scene.edit.cuts = {EditCut{"c", 0, 10, "remove", {}}}; },
         "The scene cannot remove every video frame. Exclude the whole scene from the tutorial instead."},
        {[](SceneCompileInput& in) {
             in.scene.edit.mode = EditMode::manual;
             in.scene.edit.shots = {};
         },
         "The manual scene edit has no video passages."},
        {[](SceneCompileInput& in) {
             in.scene.edit.mode = EditMode::manual;
             in.scene.edit.shots = {EditShot::hold("h", 10, 1)};
         },
         "A manual held frame is outside the scene range."},
        {[](SceneCompileInput& in) {
             in.scene.edit.mode = EditMode::manual;
             EditShot other = EditShot::play("p2", 0, 1);
             other.take = "take-9";
             in.scene.edit.shots = {other};
         },
         "Shot p2 shows take take-9, which is not a completed take of this scene with an inspected recording."},
        {[](SceneCompileInput& in) { in.scene.narration[1].anchor = Anchor::event("action-z", 0); },
         "Narration event action-z is not in the selected take."},
    };
    for (const auto& c : cases) {
        SceneCompileInput input = fixtureInput();
        c.change(input);
        if (c.message.empty())
            EXPECT_NO_THROW(SceneCompiler::compileSceneHere(input));
        else
            EXPECT_EQ(failure([&] { SceneCompiler::compileSceneHere(input); }), c.message);
    }
}

TEST(SceneCompile, ScenesOverTheSizeLimitAreRefusedBeforeTheirFramesAreWalked) {
    SceneCompileInput input = fixtureInput();
    const double day = 24 * 3600;
    input.source = SourceMedia(moviePath, day, 1920, 1080, std::nullopt);
    input.tutorial.output.fps = "60";
    QualityContract contract;
    input.tutorial.quality = contract;
    input.pictureAnalysis = PictureAnalysis::current("analysis.json", {{0, day}}, {}, {});
    EXPECT_EQ(failure([&] { SceneCompiler::compileSceneHere(input); }), "Scene exceeds the four-hour / 5,000-shot limit.");

    // Exactly four hours at 30 fps passes (the ending hold is left out to keep it exact).
    SceneCompileInput fourHours = fixtureInput();
    fourHours.source = SourceMedia(moviePath, 14400, 1920, 1080, std::nullopt);
    fourHours.scene.edit.openingHoldSeconds = 0;
    fourHours.scene.edit.endingHoldSeconds = 0;
    EXPECT_EQ(SceneCompiler::compileSceneHere(fourHours).totalFrames, 432000);
    fourHours.scene.edit.endingHoldSeconds = 1.0 / 30;
    EXPECT_EQ(failure([&] { SceneCompiler::compileSceneHere(fourHours); }),
              "Scene exceeds the four-hour / 5,000-shot limit.");
}

TEST(SceneCompile, UncoveredPictureIsReducedWithinTheContract) {
    SceneCompileInput input = fixtureInput();
    input.tutorial.quality = QualityContract();
    // The picture stands still from 7.5 s to the end while nobody speaks.
    input.pictureAnalysis = PictureAnalysis::current("analysis.json", {{7.5, 10}}, {}, {});
    const ScenePlan plan = SceneCompiler::compileScene(input);
    ASSERT_TRUE(plan.reduction);
    EXPECT_TRUE(plan.reduction->applied);
    EXPECT_EQ(plan.reduction->passages, 1);
    // 75 still frames and the 15 frames of the ending hold keep 18 frames in all: 72 go.
    EXPECT_EQ(plan.reduction->trimmedFrames, 72);
    EXPECT_EQ(plan.totalFrames, 330 - 72);
    ASSERT_EQ(plan.warnings.size(), 1u);
    EXPECT_EQ(plan.warnings[0], "Reduced 2.40 s of uncovered picture: 2.40 s static trimmed, 0.00 s of waiting sped up (1 passage).");
    EXPECT_EQ(*plan.pictureAnalysis->get("status")->stringValue(), "current");
    // The voices keep their places: both end before the waiting starts.
    EXPECT_EQ(*plan.beats[1].audioStartSample, 264000);

    input.pictureAnalysis->status = "stale";
    const ScenePlan stale = SceneCompiler::compileScene(input);
    ASSERT_TRUE(stale.reduction);
    EXPECT_FALSE(stale.reduction->applied);
    EXPECT_EQ(stale.warnings[0], "Picture analysis stale: uncovered static time was not reduced.");
}

namespace {

Scene titleScene() {
    Scene scene = Scene::fromJSON(document("scenes/open-settings/scene.json"), "$");
    scene.id = "intro";
    scene.kind = "title";
    scene.selectedTakeId.reset();
    scene.graphic = Graphic("title-card", 4);
    scene.edit.speechLeadSeconds = 0.5;
    scene.edit.setSpeechGapSeconds(0.3);
    scene.edit.endingHoldSeconds = 0.5;
    return scene;
}

} // namespace

TEST(TitleSceneCompile, NarrationFollowsTheLeadAndGapAndTheGraphicLastsAsLong) {
    const SceneCompileInput input = fixtureInput();
    Scene scene = titleScene();
    const ScenePlan plan = SceneCompiler::compileTitleScene(input.tutorial, scene, input.voices);
    ASSERT_EQ(plan.beats.size(), 2u);
    EXPECT_EQ(*plan.beats[0].audioStartSample, 24000);
    EXPECT_EQ(*plan.beats[1].audioStartSample, 24000 + 72000 + 14400);
    EXPECT_TRUE(plan.beats[1].sourceAnchorSeconds.isNull());
    // n2's event anchor means nothing without a recording.
    ASSERT_EQ(plan.issues.size(), 1u);
    EXPECT_EQ(plan.issues[0].code, "TITLE_ANCHOR");
    EXPECT_EQ(plan.issues[0].message, "Narration 2: a title scene has no recording; use an output anchor or none.");
    // The voices end at 206400 samples; with the 0.5 s ending hold that is 4.8 s, past the 4 s graphic.
    EXPECT_EQ(plan.totalFrames, 144);
    ASSERT_EQ(plan.shots.size(), 1u);
    EXPECT_EQ(plan.shots[0].type, ShotKind::graphic);
    EXPECT_EQ(plan.shots[0].sourceId, "graphic:intro");
    EXPECT_EQ(*plan.shots[0].id, "intro-graphic");
    EXPECT_EQ(*plan.graphic->get("durationSeconds")->numberValue(), 4.8);
    EXPECT_EQ(CompilerTests::compact(*plan.graphic->get("background")), R"({"type":"brand"})");
    EXPECT_EQ(*plan.sceneKind, "title");
    EXPECT_EQ(plan.captureStatus, "title");

    // Without narration the graphic's own length.
    scene.narration.clear();
    EXPECT_EQ(SceneCompiler::compileTitleScene(input.tutorial, scene, input.voices).totalFrames, 120);

    // A silent scene leaves every part out; a missing voice and image are issues.
    Scene silent = titleScene();
    silent.silent = true;
    silent.narration[0].removed = true;
    const ScenePlan quiet = SceneCompiler::compileTitleScene(input.tutorial, silent, input.voices);
    ASSERT_EQ(quiet.removedNarration.size(), 2u);
    EXPECT_EQ(*quiet.removedNarration[0].reason, "explicit");
    EXPECT_EQ(*quiet.removedNarration[1].reason, "silent-scene");
    EXPECT_EQ(quiet.totalFrames, 120);
    Scene unvoiced = titleScene();
    unvoiced.narration[1].anchor.reset();
    unvoiced.graphic->background = Background("image");
    const ScenePlan missing = SceneCompiler::compileTitleScene(input.tutorial, unvoiced, {});
    ASSERT_EQ(codes(missing), (std::vector<std::string>{"VOICE_MISSING", "VOICE_MISSING", "GRAPHIC_BACKGROUND"}));
    EXPECT_TRUE(missing.estimated);
    EXPECT_FALSE(missing.ready);

    EXPECT_EQ(failure([&] { SceneCompiler::compileTitleScene(input.tutorial, input.scene, input.voices); }),
              "Not a title scene.");
}

TEST(SceneCompile, TheCameraIsTheScenesOwnOrTheAutomaticOne) {
    SceneCompileInput input = fixtureInput();
    // Without a framing choice and a framing of its own, a scene has no camera, and its
    // annotation is not drawn.
    input.scene.annotations = std::vector<SceneAnnotation>{SceneAnnotation::fromJSON(
        parse(R"({"id": "a1", "type": "box", "target": {"rect": [10, 10, 100, 40]}, "at": {"seconds": 1}})"),
        "$")};
    const ScenePlan bare = SceneCompiler::compileScene(input);
    EXPECT_FALSE(bare.framing);
    ASSERT_EQ(bare.warnings.size(), 1u);
    EXPECT_EQ(bare.warnings[0], "The scene's annotation is not drawn: annotations need a framed scene. Give the scene a "
                                "framing, or frame the tutorial's scenes (output.framing \"auto\").");

    // Its own framing is resolved over its shots.
    input.scene.annotations.reset();
    input.scene.framing = Framing();
    const ScenePlan own = SceneCompiler::compileScene(input);
    ASSERT_TRUE(own.framing);
    EXPECT_FALSE(own.framing->source);
    EXPECT_EQ(own.framing->video, (ResolvedFraming::VideoSize{1920, 1080}));

    // With "auto" and framing facts, the camera planner's framing is used and marked automatic.
    input.scene.framing.reset();
    input.tutorial.output.framing = OutputFraming::fromJSON(JSONValue("auto"), "$.output.framing");
    input.framingFacts.emplace("take-1", TakeFraming(1920, 1080, 1.0, std::nullopt, std::nullopt, {}, {}));
    input.plannedAutomaticFraming = Framing();
    const ScenePlan automatic = SceneCompiler::compileScene(input);
    ASSERT_TRUE(automatic.framing);
    EXPECT_EQ(*automatic.framing->source, "auto");
    EXPECT_TRUE(automatic.framing->automatic);

    // Without a planned framing, the scene's framing is suggested for it.
    input.plannedAutomaticFraming.reset();
    const ScenePlan suggested = SceneCompiler::compileScene(input);
    ASSERT_TRUE(suggested.framing && suggested.framing->automatic);
    ASSERT_FALSE(suggested.framing->automatic->shots.empty());
    EXPECT_EQ(suggested.framing->automatic->shots[0].at, FramingAt("start", 0));
    EXPECT_EQ(*suggested.framing->source, "auto");
}

TEST(SceneCompile, ChecksReportLeftOutNarrationLongHoldsAndRingedHolds) {
    SceneCompileInput input = fixtureInput();
    input.scene.edit.omittedNarration = std::vector<std::string>{"n1"};
    input.scene.edit.holds = {EditHold{"h1", 2.0, 10, 1.0, std::nullopt}};
    input.scene.edit.cuts = {EditCut{"c1", 5.5, 6.5, "remove", std::nullopt}};
    input.clickRings = ClickRings::current({0.9});
    const ScenePlan plan = SceneCompiler::compileScene(input);
    ASSERT_EQ(codes(plan), (std::vector<std::string>{"NARRATION_CUT", "LONG_HOLD"}));
    EXPECT_EQ(plan.issues[0].message,
              "Narration 2 (n2) \u201CNow click Save to\u2026\u201D is left out of the video: the cut at 5.50\u20136.50 s "
              "of the take removes picture while it would speak (15.50\u201317.50 s of the scene before the cut). "
              "Anchor the part after the cut (or before it), or narrow the cut; mark the part removed if it should go.");
    EXPECT_EQ(plan.issues[1].message,
              "A 10.00 s hold at 2.50\u201312.50 s of the scene (frozen take frame 1.00 s, inserted hold h1) exceeds the "
              "8 s limit. Improve the recording/narration, or allow it (edit.allowLongHolds) where the picture is worth "
              "looking at while the sentence ends.");
    EXPECT_EQ(plan.warnings,
              (std::vector<std::string>{
                  "Longest uninterrupted hold: 10.00 s. Review whether the recording should demonstrate more instead.",
                  "1 hold still freezes a click ring: hold h1 at 2.50\u201312.50 s of the scene freezes take time 1.00 s, "
                  "0.10 s after the click at 0.90 s. Move the pause before the click or 0.4 s after it (a frameSeconds "
                  "of at least 0.40 s past the click).",
                  "Narration 1 (n1) \u201COpen the settings page.\u201D is left out of the video: edit.omittedNarration "
                  "lists it. Take it off that list to include it, or mark the part removed."}));
    ASSERT_EQ(plan.removedNarration.size(), 2u);
    EXPECT_EQ(*plan.removedNarration[1].reason, "video-removal");
    EXPECT_TRUE(plan.beats.empty());
    // The cut's 30 frames are gone from the picture and kept, marked, in the editor's shots.
    EXPECT_EQ(plan.totalFrames, 630 - 30);
    EXPECT_EQ(plan.editorShots.size(), plan.shots.size() + 1);

    input.scene.edit.allowLongHolds = true;
    EXPECT_EQ(codes(SceneCompiler::compileScene(input)), (std::vector<std::string>{"NARRATION_CUT"}));
}
