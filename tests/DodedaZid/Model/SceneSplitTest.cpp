#include "DodedaZid/Model/Identifiers.h"
#include "DodedaZid/Model/SceneRules.h"
#include "DodedaZid/Model/SceneSplit.h"

#include "ModelTestSupport.h"
#include "SceneTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid {
namespace {

using ModelTests::cut;
using ModelTests::failure;
using ModelTests::hold;
using ModelTests::range;
using ModelTests::span;
using ModelTests::parse;

Take recordedTake() {
    Take take("intro", "take-1", "clips/intro.mov", "2025-03-04T05:06:07.089Z");
    take.events = {CaptureEvent("open", 1, "action", "Open", true), CaptureEvent("save", 8, "verified", "Saved", false)};
    return take;
}

Scene recordedScene() {
    Scene scene("intro", "Create a project");
    scene.revision = 4;
    scene.selectedTakeId = "take-1";
    scene.range = SceneRange{2, std::nullopt, "auto", std::nullopt};
    scene.narration = {Narration("early", "Open it.", Anchor::source(9.999)),
                       Narration("at", "Now.", Anchor::source(10)),
                       Narration("event", "Saved.", Anchor::event("save", 2.5)),
                       Narration("before", "Before.", Anchor::event("open", 0))};
    return scene;
}

TEST(SceneSplit, DividesRangeNarrationAndTake) {
    SequentialUUIDSource ids(1);
    const auto split = Domain::splitScene(recordedScene(), recordedTake(), 10, 30, ids);

    EXPECT_EQ(split.left.id, "intro");
    EXPECT_EQ(split.left.title, "Create a project");
    EXPECT_EQ(split.left.revision, 5);
    EXPECT_EQ(split.left.range, (SceneRange{2, 10, "auto", std::nullopt}));
    EXPECT_EQ(split.left.selectedTakeId, "take-1");

    EXPECT_EQ(split.right.id, "scene-00000001-000");
    EXPECT_EQ(split.right.title, "Create a project — continued");
    EXPECT_EQ(split.right.revision, 1);
    EXPECT_EQ(split.right.range, (SceneRange{10, 30, std::nullopt, std::nullopt}));
    EXPECT_EQ(split.right.selectedTakeId, "take-00000002-000");

    auto ids_of = [](const Scene& scene) {
        std::vector<std::string> list;
        for (const auto& part : scene.narration)
            list.push_back(part.id);
        return list;
    };
    EXPECT_EQ(ids_of(split.left), (std::vector<std::string>{"early", "before"}));
    EXPECT_EQ(ids_of(split.right), (std::vector<std::string>{"at", "event"}));

    Take expected = recordedTake();
    expected.id = "take-00000002-000";
    expected.sceneId = "scene-00000001-000";
    EXPECT_EQ(split.take, expected);
    // The results are documents the rules accept.
    EXPECT_NO_THROW(Domain::validateScene(split.left));
    EXPECT_NO_THROW(Domain::validateScene(split.right));
    EXPECT_NO_THROW(Domain::validateTake(split.take));
}

TEST(SceneSplit, RangeEndAFewMillisecondsPastTheRecordingIsClamped) {
    Scene scene = recordedScene();
    scene.range.endSeconds = 30.001;
    SequentialUUIDSource ids(1);
    EXPECT_EQ(Domain::splitScene(scene, recordedTake(), 10, 30, ids).right.range.endSeconds, 30);
}

TEST(SceneSplit, RightSceneReferencesTheNewTake) {
    Scene scene = recordedScene();
    scene.privateAreas = std::vector<PrivateArea>{
        PrivateArea{"take-1", FrameRect{10, 10, 100, 20}, std::nullopt, std::nullopt, true, std::nullopt},
        PrivateArea{"take-0", FrameRect{0, 0, 50, 50}, std::nullopt, std::nullopt, false, std::nullopt}};
    scene.edit.shots = {EditShot::play("p1", 2, 12)};
    scene.edit.shots[0].take = "take-1";
    CameraEdits edits;
    edits.off = {CameraEdits::Off{"save", "take-1", false}, CameraEdits::Off{"open", std::nullopt, true}};
    scene.setCameraEdits(edits);
    SequentialUUIDSource ids(1);
    const auto split = Domain::splitScene(scene, recordedTake(), 10, 30, ids);

    ASSERT_TRUE(split.right.privateAreas.has_value());
    EXPECT_EQ((*split.right.privateAreas)[0].take, "take-00000002-000");
    EXPECT_EQ((*split.right.privateAreas)[0].rect, (FrameRect{10, 10, 100, 20}));
    EXPECT_EQ((*split.right.privateAreas)[1].take, "take-0");
    EXPECT_EQ(split.right.edit.shots[0].take, "take-00000002-000");
    ASSERT_TRUE(split.right.cameraEdits().has_value());
    EXPECT_EQ(split.right.cameraEdits()->off[0].take, "take-00000002-000");
    EXPECT_EQ(split.right.cameraEdits()->off[1].take, std::nullopt);
    // The left scene keeps the take it was recorded with.
    EXPECT_EQ((*split.left.privateAreas)[0].take, "take-1");
    EXPECT_EQ(split.left.edit.shots[0].take, "take-1");
    EXPECT_EQ(split.left.cameraEdits()->off[0].take, "take-1");
}

TEST(SceneSplit, Refusals) {
    struct Case {
        std::string name;
        std::function<void(Scene&)> change;
        double seconds;
        std::string message;
        std::int64_t uuidsTaken;
    };
    const std::vector<Case> cases = {
        {"at the start", [](Scene&) {}, 2, "Split must be inside the selected scene range.", 0},
        {"at the end", [](Scene&) {}, 30, "Split must be inside the selected scene range.", 0},
        {"range outside", [](Scene& s) { s.range.endSeconds = 30.003; }, 10,
         "Scene “Create a project” has a range outside its recording.", 0},
        {"cut", [](Scene& s) { s.edit.cuts = {cut("c", 3, 4)}; }, 10,
         "Reset the scene to automatic fitting before splitting an existing manual edit.", 0},
        {"hold", [](Scene& s) { s.edit.holds = {hold("h", 3, 1)}; }, 10,
         "Reset the scene to automatic fitting before splitting an existing manual edit.", 0},
        {"manual", [](Scene& s) { s.edit.mode = EditMode::manual; }, 10,
         "Reset the scene to automatic fitting before splitting an existing manual edit.", 0},
        {"output anchor", [](Scene& s) { s.narration.push_back(Narration("o", "Out.", Anchor::output(1))); }, 10,
         "Place unanchored narration on source/event anchors before splitting.", 1},
        {"no anchor", [](Scene& s) { s.narration.push_back(Narration("u", "Loose.")); }, 10,
         "Place unanchored narration on source/event anchors before splitting.", 1},
        {"unknown event", [](Scene& s) { s.narration.push_back(Narration("x", "X.", Anchor::event("gone", 0))); }, 10,
         "Place unanchored narration on source/event anchors before splitting.", 1},
        {"scene rule", [](Scene& s) { s.narration[1].id = "early"; }, 10, "Narration: IDs must be unique.", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene = recordedScene();
        c.change(scene);
        SequentialUUIDSource ids(1);
        EXPECT_EQ(failure([&] { Domain::splitScene(scene, recordedTake(), c.seconds, 30, ids); }), c.message);
        // A split that fails before the narration is shared takes no id; one that fails
        // there has taken the scene's.
        EXPECT_EQ(ids.randomUUID(), SequentialUUIDSource(1 + c.uuidsTaken).randomUUID());
    }
    Take badTake = recordedTake();
    badTake.path = "clips/intro.gif";
    SequentialUUIDSource ids(1);
    EXPECT_EQ(failure([&] { Domain::splitScene(recordedScene(), badTake, 10, 30, ids); }),
              "A take must reference a local video recording.");
}

TEST(SceneSplit, FitModeShotsAndSpeedSpansStayInBothScenes) {
    Scene scene = recordedScene();
    scene.edit.shots = {EditShot::play("p1", 2, 12)};
    scene.edit.speed = {span(3, 5, 2)};
    SequentialUUIDSource ids(1);
    const auto split = Domain::splitScene(scene, recordedTake(), 10, 30, ids);
    EXPECT_EQ(split.left.edit, scene.edit);
    EXPECT_EQ(split.right.edit, scene.edit);
}

TEST(NewItems, IdsAndDefaults) {
    SequentialUUIDSource ids(1);
    const Scene scene = newScene("Intro", ids);
    EXPECT_EQ(scene.id, "scene-00000001-000");
    EXPECT_EQ(scene, Scene("scene-00000001-000", "Intro"));
    const Narration part = newNarration("Hello.", ids);
    EXPECT_EQ(part.id, "voice-00000002-000");
    EXPECT_EQ(part, Narration("voice-00000002-000", "Hello."));
    EXPECT_TRUE(part.voiceId.isAbsent());

    const Scene ending = newTitleScene("Thanks", "end", ids);
    EXPECT_EQ(ending.id, "scene-00000003-000");
    EXPECT_TRUE(ending.isTitleScene());
    EXPECT_EQ(ending.edit.openingHoldSeconds, 0);
    EXPECT_EQ(ending.edit.endingHoldSeconds, 0.4);
    EXPECT_EQ(ending.edit.speechLeadSeconds, 0.5);
    const Graphic& graphic = *ending.graphic;
    EXPECT_EQ(graphic.durationSeconds, 5);
    EXPECT_EQ(graphic.fields.lines, std::vector<std::string>{"Thanks"});
    EXPECT_EQ(graphic.fields.heading, "");
    EXPECT_EQ(graphic.background, Background("brand"));
    EXPECT_EQ(*ending.json().objectValue()->get("kind"), JSONValue("title"));
    EXPECT_NO_THROW(Domain::validateScene(ending));
    EXPECT_EQ(newTitleScene("Hi", "title", ids).graphic->durationSeconds, 4);

    const Overlay panel = newOverlay("panel", OverlayStart::ofScene(1), ids);
    EXPECT_EQ(panel.id, "overlay-00000005-000");
    EXPECT_EQ(panel.durationSeconds, 3.6);
    EXPECT_EQ(panel.fields.lines, std::vector<std::string>{""});
    EXPECT_EQ(newOverlay("lower-third", OverlayStart::ofScene(1), ids).durationSeconds, 3.5);
}

} // namespace
} // namespace DodedaZid
