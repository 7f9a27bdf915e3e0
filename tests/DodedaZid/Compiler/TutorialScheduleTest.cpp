#include "tests/DodedaZid/Compiler/CompilerTestSupport.h"
#include "tests/DodedaZid/Compiler/ScheduleFixtures.h"

#include "DodedaZid/Compiler/TutorialPlan.h"

using namespace DodedaZid;
using CompilerTests::compact;
using CompilerTests::failure;
using CompilerTests::keysOf;
using CompilerTests::parse;

namespace {

OutputPoint pointOf(const Shot& shot, double seconds) {
    return OutputPoint{shot.sourceId, shot.sceneId, shot.type, seconds, shot};
}

// A tutorial schedule with every optional member set, assembled from the fixture scene.
TutorialPlan fullTutorialPlan() {
    const ScenePlan scene = ScheduleFixtures::fullScenePlan();
    TutorialPlan plan(scene.rate);
    plan.output = scene.output;
    plan.shots = scene.shots;
    plan.beats = scene.beats;
    plan.totalFrames = scene.totalFrames;
    plan.totalSamples = scene.totalSamples;
    plan.durationSeconds = scene.durationSeconds;
    plan.scenes = {AssemblyScene{"s1", scene.title, "t1", "recorded", 0, 90, false},
                   AssemblyScene{"s2", "Closing", std::nullopt, std::nullopt, 90, 120, true}};
    plan.chapters = {Chapter{"s1", scene.title, 0}, Chapter{"s2", "Closing", 3.003}};
    plan.boundaries = {Boundary{"s1", "s2", 3.003, {}, "Open the settings page.", "",
                                pointOf(scene.shots.back(), 0.5), pointOf(scene.shots.front(), 1.5)}};
    plan.assets = JSONObject{{"takes/t1/movie.mov", scene.source->json()}};
    plan.issues = scene.issues;
    plan.warnings = scene.warnings;
    plan.removedNarration = scene.removedNarration;
    plan.ready = false;
    plan.estimated = true;
    plan.overlays = scene.overlays;
    ResolvedTransition transition = *scene.transition;
    transition.sceneId = "s2";
    transition.startFrame = 90;
    plan.transitions = std::vector<ResolvedTransition>{transition};
    plan.graphics = JSONObject{{"brand", "house"}};
    plan.images = std::vector<JSONValue>{JSONValue("images/bg.png"), JSONValue(3)};
    plan.pacing = AssemblyPacing{{PacingIssue{"DEAD_AIR", "s1", std::vector<std::string>{"s1"}, 12.5, 20, 7.5, "Quiet."}},
                                 7.5, 7.5, 1.25, 0.25, {"s2"}};
    plan.framings = std::vector<ResolvedFraming>{*scene.framing};
    plan.appSound = AppSoundPlan{0, -12, {{"takes/t1/app-audio.wav", "s1", 0, 72000, 48000}}, {{0, 24000}}};
    plan.privateAreas = scene.privateAreas;
    plan.ending = PlanEnding{100, 30, 10};
    plan.keyPresses = scene.keyPresses;
    plan.keyPressStyle = scene.keyPressStyle;
    return plan;
}

template <class T, class Read>
std::vector<T> readList(const JSONValue& document, const std::string& key, Read&& read) {
    std::vector<T> list;
    const auto& elements = *document[key]->arrayValue();
    for (std::size_t i = 0; i < elements.size(); ++i)
        list.push_back(read(elements[i], key + "[" + std::to_string(i) + "]"));
    return list;
}

} // namespace

TEST(TutorialPlan, WithoutOptionalMembersWritesTheEighteenKeys) {
    const TutorialPlan plan(FrameRate::parse("30"));
    EXPECT_EQ(keysOf(plan.json()),
              (std::vector<std::string>{"version", "kind", "output", "rate", "shots", "beats", "totalFrames",
                                        "totalSamples", "durationSeconds", "scenes", "chapters", "boundaries",
                                        "assets", "issues", "warnings", "removedNarration", "ready", "estimated"}));
    TutorialPlan empty(FrameRate::parse("30"));
    empty.overlays = std::vector<ResolvedOverlay>{};
    EXPECT_EQ(compact(*empty.json()["overlays"]), "[]");
}

TEST(TutorialPlan, WritesEveryMemberUnderItsKeyAndReadsBackThroughItsRecords) {
    const TutorialPlan plan = fullTutorialPlan();
    const std::string first = JSONWriter::pretty(plan.json());
    EXPECT_EQ(keysOf(plan.json()),
              (std::vector<std::string>{"version", "kind", "output", "rate", "shots", "beats", "totalFrames",
                                        "totalSamples", "durationSeconds", "scenes", "chapters", "boundaries",
                                        "assets", "issues", "warnings", "removedNarration", "ready", "estimated",
                                        "overlays", "transitions", "graphics", "images", "pacing", "framings",
                                        "appSound", "private", "ending", "keyPresses", "keyPressStyle"}));

    // The stored text read back, with every list that the renderer reads element by element
    // taken through its record's reader, writes the same bytes again.
    const JSONValue read = parse(first);
    TutorialPlan again(FrameRate::fromJSON(*read["rate"], "rate"));
    again.output = *read["output"]->objectValue();
    again.shots = readList<Shot>(read, "shots", Shot::fromJSON);
    again.beats = readList<Beat>(read, "beats", Beat::fromJSON);
    again.totalFrames = *read["totalFrames"]->safeIntegerValue();
    again.totalSamples = *read["totalSamples"]->safeIntegerValue();
    again.durationSeconds = *read["durationSeconds"]->numberValue();
    again.scenes = plan.scenes;
    again.chapters = plan.chapters;
    again.boundaries = plan.boundaries;
    again.assets = *read["assets"]->objectValue();
    again.issues = readList<Issue>(read, "issues", Issue::fromJSON);
    again.warnings = plan.warnings;
    again.removedNarration = readList<Beat>(read, "removedNarration", Beat::fromJSON);
    again.ready = *read["ready"]->boolValue();
    again.estimated = *read["estimated"]->boolValue();
    again.overlays = readList<ResolvedOverlay>(read, "overlays", ResolvedOverlay::fromJSON);
    again.transitions = readList<ResolvedTransition>(read, "transitions", ResolvedTransition::fromJSON);
    again.graphics = *read["graphics"]->objectValue();
    again.images = *read["images"]->arrayValue();
    again.pacing = plan.pacing;
    again.framings = readList<ResolvedFraming>(read, "framings", ResolvedFraming::fromJSON);
    again.appSound = AppSoundPlan::fromJSON(*read["appSound"], "appSound");
    again.privateAreas = readList<ResolvedPrivateArea>(read, "private", ResolvedPrivateArea::fromJSON);
    again.ending = PlanEnding::fromJSON(*read["ending"], "ending");
    again.keyPresses = readList<ResolvedKeyPress>(read, "keyPresses", ResolvedKeyPress::fromJSON);
    again.keyPressStyle = *read["keyPressStyle"]->objectValue();
    EXPECT_EQ(JSONWriter::pretty(again.json()), first);
    EXPECT_EQ(again, plan);
    // The same inputs write the same bytes.
    EXPECT_EQ(JSONWriter::pretty(fullTutorialPlan().json()), first);
}

TEST(TutorialPlan, EqualityIgnoresKeyOrderOfObjectsButNotContent) {
    TutorialPlan a(FrameRate::parse("30"));
    a.output = JSONObject{{"width", 1920}, {"height", 1080}};
    TutorialPlan b(FrameRate::parse("30"));
    b.output = JSONObject{{"height", 1080}, {"width", 1920}};
    EXPECT_EQ(a, b);
    b.output.set("height", 720);
    EXPECT_NE(a, b);
}

TEST(PlanEnding, FadesToBlackOverItsLastFrames) {
    const PlanEnding ending{100, 30, 10};
    EXPECT_EQ(ending.fade(0), 0);
    EXPECT_EQ(ending.fade(119), 0);
    EXPECT_NEAR(ending.fade(120), 0.028, 1e-12);
    EXPECT_EQ(ending.fade(124), 0.5);
    EXPECT_EQ(ending.fade(129), 1);
    EXPECT_EQ(ending.fade(130), 1);
    EXPECT_EQ(ending.fade(100000), 1);
    const PlanEnding still{100, 30, 0};
    for (std::int64_t frame : {0, 100, 129, 130, 500})
        EXPECT_EQ(still.fade(frame), 0);
    EXPECT_EQ(std::string(PlanEnding::reason), "video-ending");
    EXPECT_EQ(compact(ending.json()), R"({"startFrame":100,"frames":30,"fadeFrames":10})");
    EXPECT_EQ(failure([] { PlanEnding::fromJSON(parse(R"({"startFrame":0,"frames":30})"), "ending"); }),
              "ending.fadeFrames: must be an integer.");
}

TEST(ScenePlanEntry, WritesTheScheduleOrTheExcludedScene) {
    const ScenePlanEntry excluded{ScenePlanEntry::Excluded{"s9"}};
    EXPECT_EQ(compact(excluded.json()), R"({"enabled":false,"sceneId":"s9"})");
    EXPECT_EQ(excluded.plan(), nullptr);
    const ScenePlanEntry compiled{ScheduleFixtures::fullScenePlan()};
    ASSERT_NE(compiled.plan(), nullptr);
    EXPECT_EQ(compact(compiled.json()), compact(ScheduleFixtures::fullScenePlan().json()));
}

TEST(AssemblyRecords, WriteTheirKeysInOrder) {
    EXPECT_EQ(compact(AssemblyScene{"s1", "Intro", std::nullopt, std::nullopt, 0, 30, true}.json()),
              R"({"sceneId":"s1","title":"Intro","takeId":null,"outputStartFrame":0,"outputEndFrame":30,"ready":true})");
    EXPECT_EQ(compact(AssemblyScene{"s1", "Intro", "t1", "title", 0, 30, false}.json()),
              R"({"sceneId":"s1","title":"Intro","takeId":"t1","kind":"title","outputStartFrame":0,"outputEndFrame":30,"ready":false})");
    EXPECT_EQ(compact(Chapter{"s2", "Next", 900.0 / 30}.json()), R"({"sceneId":"s2","title":"Next","seconds":30})");

    const PacingIssue deadAir{"DEAD_AIR", "s1", std::nullopt, 12.5, 20, 7.5, "Quiet."};
    EXPECT_EQ(compact(deadAir.json()),
              R"({"code":"DEAD_AIR","sceneId":"s1","startSeconds":12.5,"endSeconds":20,"seconds":7.5,"message":"Quiet."})");
    const PacingIssue opening{"OPENING_SILENCE", "s1", std::vector<std::string>{}, 0, 4, 4, "Late."};
    EXPECT_EQ(compact(opening.json()),
              R"({"code":"OPENING_SILENCE","sceneId":"s1","sceneIds":[],"seconds":4,"startSeconds":0,"endSeconds":4,"message":"Late."})");
    EXPECT_EQ(compact(AssemblyPacing{}.json()),
              R"({"issues":[],"longestSilentStaticSeconds":0,"totalSilentStaticSeconds":0,"silentMovingSeconds":0,"frozenShare":0,"analysisMissing":[]})");

    Shot shot(ShotKind::hold, 30, "result-hold", "s1", "m.mov");
    const Boundary join{"s1", "s2", 1, {}, "", "", pointOf(shot, 0), pointOf(shot, 0)};
    EXPECT_EQ(keysOf(join.json()), (std::vector<std::string>{"beforeScene", "afterScene", "seconds", "notes",
                                                             "previousText", "nextText", "left", "right"}));
    EXPECT_EQ(compact(*join.json()["notes"]), "[]");
    Boundary other = join;
    other.left.shot.atSeconds = 1;
    EXPECT_NE(other, join);
}
