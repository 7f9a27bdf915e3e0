#include "DodedaZid/Model/SceneRules.h"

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
using ModelTests::with;

Scene recordedScene() {
    Scene scene("intro", "Intro");
    scene.narration = {Narration("n1", "Open the app.", Anchor::source(1)),
                       Narration("n2", "Save it.", Anchor::event("save", 0.5))};
    return scene;
}

TEST(DomainScene, ReadsAValidScene) {
    EXPECT_EQ(Domain::scene(recordedScene().json()), recordedScene());
    EXPECT_EQ(Domain::validateScene(recordedScene()), recordedScene());
}

TEST(DomainScene, FirstBrokenRuleWins) {
    auto scene = [](auto change) {
        Scene s = recordedScene();
        change(s);
        return s.json();
    };
    const std::vector<std::pair<JSONValue, std::string>> cases = {
        {scene([](Scene& s) { s.narration[1].id = "n1"; s.edit.cuts = {cut("c", 1, 2), cut("c", 3, 4)}; }),
         "Narration: IDs must be unique."},
        {scene([](Scene& s) { s.edit.cuts = {cut("c", 1, 2), cut("c", 3, 4)}; }),
         "Cut: IDs must be unique."},
        {scene([](Scene& s) { s.edit.holds = {hold("h", 1, 1), hold("h", 2, 1)}; }), "Hold: IDs must be unique."},
        {scene([](Scene& s) { s.edit.shots = {EditShot::play("s", 0, 1), EditShot::hold("s", 1, 1)}; }),
         "Shot: IDs must be unique."},
        {scene([](Scene& s) { s.range = range(5, 5); }), "Scene range end must follow its start."},
        {scene([](Scene& s) { s.edit.cuts = {cut("c", 2, 2)}; }), "Cut end must follow start."},
        {scene([](Scene& s) { s.edit.shots = {EditShot::play("s", 3, 2)}; }), "Shot end must follow start."},
        {scene([](Scene& s) { s.overlays = {Overlay("o", "panel", OverlayStart::ofScene(0), 3),
                                            Overlay("o", "panel", OverlayStart::ofScene(1), 3)}; }),
         "Overlay: IDs must be unique."},
        {scene([](Scene& s) { s.kind = "title"; }), "A title scene needs a graphic."},
        {scene([](Scene& s) { s.kind = "title"; s.graphic = Graphic("title", 4); s.selectedTakeId = "take-1"; }),
         "A title scene has no recording take."},
        {scene([](Scene& s) { s.edit.speed = {span(1, 3, 2), span(2, 5, 2)}; }), "Speed spans must not overlap."},
        {scene([](Scene& s) { s.edit.speed = {span(3, 3, 2), span(5, 6, 2)}; }), "Speed span end must follow start."},
        {with(recordedScene().json(), "version", JSONValue(3)), "$.version: must be 2."},
    };
    for (const auto& [document, message] : cases) {
        SCOPED_TRACE(message);
        EXPECT_EQ(failure([&] { Domain::scene(document); }), message);
    }
}

TEST(DomainScene, RulesThatPass) {
    std::vector<Scene> passing(3, recordedScene());
    passing[0].range = range(5, std::nullopt);
    passing[1].edit.speed = {span(2, 4, 2), span(1, 2, 2)};
    passing[2].kind = "title";
    passing[2].graphic = Graphic("title", 4);
    passing[2].selectedTakeId.reset();
    passing[2].narration.clear();
    for (const Scene& scene : passing)
        EXPECT_EQ(Domain::scene(scene.json()), scene);
}

TEST(DomainScene, TitleSceneHasNoRecordingPlan) {
    JSONValue title = recordedScene().json();
    title.objectValue()->set("kind", JSONValue("title"));
    title.objectValue()->set("steps", parse("[]"));
    EXPECT_EQ(failure([&] { Domain::scene(title); }),
              "Scene intro: a title scene is not recorded, so it has no steps and no start.");
    title.objectValue()->set("id", JSONValue(3));
    EXPECT_EQ(failure([&] { Domain::scene(title); }),
              "Scene ?: a title scene is not recorded, so it has no steps and no start.");
}

TEST(DomainScene, SceneTakeChoice) {
    auto take = [](std::string id, std::string status) {
        Take t("intro", std::move(id), "a.mov", "t");
        t.status = std::move(status);
        return t;
    };
    Scene scene = recordedScene();
    const std::vector<Take> twoComplete = {take("a", "complete"), take("b", "complete"), take("c", "failed")};
    EXPECT_EQ(Domain::sceneTake(twoComplete, scene), std::nullopt);
    const std::vector<Take> oneComplete = {take("c", "failed"), take("a", "complete")};
    EXPECT_EQ(Domain::sceneTake(oneComplete, scene)->id, "a");
    EXPECT_EQ(Domain::sceneTake({take("c", "failed")}, scene), std::nullopt);
    scene.selectedTakeId = "c";
    EXPECT_EQ(Domain::sceneTake(oneComplete, scene)->id, "c");
    scene.selectedTakeId = "missing";
    EXPECT_EQ(Domain::sceneTake(oneComplete, scene), std::nullopt);
    scene.selectedTakeId = "";
    EXPECT_EQ(Domain::sceneTake(oneComplete, scene)->id, "a");
}

TEST(DomainScene, EffectiveFixtureFieldByField) {
    Tutorial tutorial("t", "T");
    tutorial.fixture = Fixture{"site", "home.html", "git checkout ."};
    Scene scene = recordedScene();
    scene.fixture = Fixture{"", "index.html", ""};
    EXPECT_EQ(Domain::effectiveFixture(tutorial, scene), (Fixture{"site", "index.html", "git checkout ."}));
}

TEST(DomainScene, SourceRange) {
    Scene scene = recordedScene();
    scene.range = range(0, 10.001);
    EXPECT_EQ(Domain::sourceRange(scene, 10), (SourceRange{0, 10}));
    scene.range = range(2, std::nullopt);
    EXPECT_EQ(Domain::sourceRange(scene, 30), (SourceRange{2, 30}));
    for (const SceneRange& outside : {range(0, 10.003), range(-0.5, 5), range(12, std::nullopt)}) {
        scene.range = outside;
        EXPECT_EQ(failure([&] { Domain::sourceRange(scene, 10); }), "Scene “Intro” has a range outside its recording.");
    }
}

} // namespace
} // namespace DodedaZid
