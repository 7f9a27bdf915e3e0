#include "EditTestSupport.h"

#include <limits>

using namespace DodedaZid;
using namespace DodedaZid::SceneEditing;
using SceneTests::describe;
using SceneTests::failure;
using SceneTests::Line;
using SceneTests::outputAnchors;
using SceneTests::planOf;
using SceneTests::sceneOf;
using testing::DoubleNear;
using testing::Pointwise;

namespace {

const FrameRate thirty = FrameRate::parse("30");
constexpr double infinity = std::numeric_limits<double>::infinity();

// A scene in manual mode whose shots are the given ones.
Scene manualScene(const std::vector<EditShot>& shots, const std::vector<Line>& lines = {}) {
    Scene scene = sceneOf(lines);
    scene.edit.mode = EditMode::manual;
    scene.edit.shots = shots;
    return scene;
}

} // namespace

TEST(CaptureManual, TakesTheCompiledEditorShotsOver) {
    Shot play(ShotKind::play, 60, "speed-ramp", "scene", "take");
    play.startSeconds = 0;
    play.endSeconds = 4;
    play.speed = 1.9;  // the shown speed is (4 − 0) × 30 / 60 = 2
    play.id = "p1";
    Shot hold(ShotKind::hold, 45, "result-hold", "scene", "take");
    hold.atSeconds = 4;
    Shot removed(ShotKind::play, 30, "static-trim", "scene", "take");
    removed.startSeconds = 4;
    removed.endSeconds = 5;
    removed.removed = true;
    removed.id = "";
    Shot tail(ShotKind::hold, 15, "manual-tail", "scene", "take");
    tail.atSeconds = 5;
    tail.id = "manual-tail-1";
    const auto editor = editorLayout(std::vector<Shot>{play, hold, removed, tail}, thirty);

    Beat beat("scene/n1", "n1", "scene", "Hi", 48000, false);
    beat.audioStartSample = 72000;
    Beat unplaced("scene/n2", "n2", "scene", "Ho", 48000, false);
    Beat gone("scene/n3", "n3", "scene", "Gone", 48000, false);
    gone.reason = "video-removal";
    Beat other("scene/n4", "n4", "scene", "Other", 48000, false);
    other.reason = "something-else";
    const PlanView plan({editor[0]}, editor, thirty, {beat, unplaced}, {gone, other, gone});

    Scene scene = sceneOf({{"n1", 9}, {"n2", 9}, {"n5", 9}});
    scene.narration[2].anchor = Anchor::source(3);
    scene.edit.omittedNarration = std::vector<std::string>{"n0", "n3"};
    scene.edit.holds.push_back(EditHold{"h", 1, 1, std::nullopt, std::nullopt});
    scene.edit.cuts.push_back(EditCut{"c", 1, 2, "remove", std::nullopt});
    scene.edit.speed = std::vector<SpeedSpan>{};

    SequentialUUIDSource ids(1);
    const Scene captured = captureManual(scene, plan, false, ids);
    EXPECT_EQ(captured.edit.mode, EditMode::manual);
    EXPECT_EQ(describe(captured.edit.shots),
              "p1 play 0-4 x2 | shot-00000001-000 hold at 4 for 1.5 | shot-00000002-000 play 4-5 removed");
    EXPECT_TRUE(captured.edit.holds.empty());
    EXPECT_TRUE(captured.edit.cuts.empty());
    EXPECT_EQ(captured.edit.speed, std::nullopt);
    EXPECT_EQ(captured.edit.omittedNarration, (std::vector<std::string>{"n0", "n3"}));
    EXPECT_EQ(captured.narration[0].anchor, Anchor::output(1.5));
    EXPECT_EQ(captured.narration[1].anchor, Anchor::output(0));
    EXPECT_EQ(captured.narration[2].anchor, Anchor::source(3));

    const Scene withTail = captureManual(scene, plan, true, ids);
    EXPECT_EQ(describe({withTail.edit.shots.back()}), "manual-tail-1 hold at 5 for 0.5");

    EXPECT_EQ(failure([&] { captureManual(scene, PlanView({}, editor, thirty, {}, {}), true, ids); }),
              "A compiled scene is required for manual editing.");
}

TEST(CaptureManual, AddsNarrationRemovedWithItsVideoOnce) {
    Beat gone("scene/n3", "n3", "scene", "Gone", 48000, false);
    gone.reason = "video-removal";
    PlanView plan = planOf({EditShot::play("a", 0, 1)});
    plan.removedNarration = {gone, gone};
    SequentialUUIDSource ids(1);
    EXPECT_EQ(captureManual(sceneOf({}), plan, false, ids).edit.omittedNarration, std::vector<std::string>{"n3"});
    EXPECT_EQ(captureManual(sceneOf({}), planOf({EditShot::play("a", 0, 1)}), false, ids).edit.omittedNarration,
              std::vector<std::string>{});
}

TEST(RemoveEditorRange, CutsTheSelectionOutAndPullsLaterNarrationIn) {
    const std::vector<Line> lines = {{"n1", 2.5}, {"n2", 1.2}, {"n3", 0.5}};
    const std::vector<EditShot> shots = {EditShot::play("a", 0, 3)};
    const Scene scene = sceneOf(lines);
    for (auto [from, to] : std::vector<std::pair<double, double>>{{1.0, 2.0}, {2.0, 1.0}}) {
        SequentialUUIDSource ids(1);
        const Scene changed = removeEditorRange(scene, planOf(shots, lines), from, to, ids);
        EXPECT_EQ(describe(changed.edit.shots),
                  "a play 0-1 | shot-00000001-000 play 1-2 removed | shot-00000002-000 play 2-3");
        EXPECT_THAT(outputAnchors(changed), Pointwise(DoubleNear(1e-9), std::vector<double>{1.5, 1.0, 0.5}));
        EXPECT_EQ(changed.edit.mode, EditMode::manual);
    }
}

TEST(RemoveEditorRange, RefusalsAndNothingToRemove) {
    const std::vector<EditShot> shots = {EditShot::play("a", 0, 1), EditShot::play("b", 1, 2, std::nullopt, true),
                                         EditShot::play("c", 2, 3)};
    const Scene fit = sceneOf({{"n1", 0.5}});
    SequentialUUIDSource ids(1);
    // A range wholly inside removed passages gives the scene back as it was, still fitted.
    EXPECT_EQ(removeEditorRange(fit, planOf(shots), 1.2, 1.8, ids), fit);

    const std::vector<SceneTests::Refusal> cases = {
        {"everything", "Keep at least one picture frame, or exclude this scene."},
        {"1.0-1.01", "Select at least one frame."},
        {"past the end", "Select at least one frame."},
        {"not finite", "Invalid selection."},
        {"too large", "Invalid selection."},
    };
    const std::vector<std::pair<double, double>> ranges = {{0, 3}, {1.0, 1.01}, {3, 5}, {0, infinity}, {0, 1e300}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(failure([&] { removeEditorRange(fit, planOf(shots), ranges[i].first, ranges[i].second, ids); }),
                  cases[i].message);
    }
    EXPECT_EQ(failure([&] { removeEditorRange(fit, planOf(shots), NAN, 1, ids); }), "Invalid selection.");
}

TEST(RemoveSourceRange, RemovesEveryPictureOfTheRangeFromTheLastToTheFirst) {
    // Output: a 0-3 s, the hold 3-4 s (source 5), b 4-7 s (source 6-9).
    const std::vector<EditShot> shots = {EditShot::play("a", 0, 3), EditShot::hold("h", 5, 1), EditShot::play("b", 6, 9)};
    const std::vector<Line> lines = {{"n1", 1.5}, {"n2", 4.5}, {"n3", 6.0}};
    SequentialUUIDSource ids(1);
    const Scene changed = removeSourceRange(sceneOf(lines), planOf(shots, lines), 1, 7, ids);
    EXPECT_EQ(describe(changed.edit.shots),
              "a play 0-1 | shot-00000002-000 play 1-3 removed | h hold at 5 for 1 removed | b play 6-7 removed | "
              "shot-00000001-000 play 7-9");
    // The line at source 8 now plays at output 2; the others fall to the cut at 1.
    EXPECT_THAT(outputAnchors(changed), Pointwise(DoubleNear(1e-9), std::vector<double>{1.0, 1.0, 2.0}));

    const Scene untouched = sceneOf(lines);
    EXPECT_EQ(removeSourceRange(untouched, planOf(shots, lines), 20, 30, ids), untouched);
    EXPECT_EQ(removeSourceRange(untouched, planOf(shots, lines), 3, 1, ids), untouched);
    EXPECT_EQ(removeSourceRange(untouched, planOf(shots, lines), NAN, 2, ids), untouched);
}

TEST(RemoveSourceRange, ASpedShotMapsSourceSecondsThroughItsSpeed) {
    // 0-10 s of source shown in 100 frames: one source second is a third of an output second.
    SequentialUUIDSource ids(1);
    const Scene changed = removeSourceRange(sceneOf({}), planOf({EditShot::play("a", 0, 10, 3.0)}), 3, 6, ids);
    EXPECT_EQ(describe(changed.edit.shots),
              "a play 0-3 x3 | shot-00000001-000 play 3-6 x3 removed | shot-00000002-000 play 6-10 x3");
}

TEST(RestorePassage, BringsThePassageBackAndPushesLaterNarration) {
    const std::vector<EditShot> shots = {EditShot::play("a", 0, 1), EditShot::play("b", 1, 2, std::nullopt, true),
                                         EditShot::play("c", 2, 3)};
    const std::vector<Line> lines = {{"n1", 0.5}, {"n2", 1.0}, {"n3", 1.5}};
    SequentialUUIDSource ids(1);
    const Scene restored = restorePassage(manualScene(shots, lines), planOf(shots, lines), "b", ids);
    EXPECT_EQ(describe(restored.edit.shots), "a play 0-1 | b play 1-2 | c play 2-3");
    EXPECT_THAT(outputAnchors(restored), Pointwise(DoubleNear(1e-9), std::vector<double>{0.5, 2.0, 2.5}));

    for (const std::string id : {"a", "zz"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(failure([&] { restorePassage(manualScene(shots), planOf(shots), id, ids); }),
                  "This removed passage no longer exists.");
    }
}

TEST(Piece, CutsAShotByOutputFrames) {
    SequentialUUIDSource ids(1);
    const EditShot sped = EditShot::play("s", 0, 10, 3.0);
    EXPECT_EQ(describe({piece(sped, 0, 50, thirty, ids)}), "s play 0-5 x3");
    EXPECT_EQ(describe({piece(sped, 50, 100, thirty, ids)}), "shot-00000001-000 play 5-10 x3");
    EXPECT_EQ(describe({piece(EditShot::hold("h", 2, 1), 10, 30, thirty, ids)}),
              "shot-00000002-000 hold at 2 for 0.6666666666666666");
    // A piece that reaches the shot's last frame keeps its exact end.
    EXPECT_EQ(describe({piece(EditShot::play("p", 0, 1.01), 0, 30, thirty, ids)}), "p play 0-1.01");
    EXPECT_EQ(describe({piece(EditShot::play("p", 0, 1.01), 0, 15, thirty, ids)}), "p play 0-0.5");
}

TEST(InsertHold, FreezesThePictureAtTheOutputTime) {
    const std::vector<EditShot> shots = {EditShot::play("a", 0, 3)};
    const std::vector<Line> lines = {{"n1", 0.5}, {"n2", 1.0}, {"n3", 2}};
    SequentialUUIDSource ids(1);
    const Scene held = insertHold(sceneOf(lines), planOf(shots, lines), 1.0, 0.5, ids);
    EXPECT_EQ(describe(held.edit.shots), "a play 0-1 | shot-00000001-000 hold at 1 for 0.5 | shot-00000002-000 play 1-3");
    EXPECT_THAT(outputAnchors(held), Pointwise(DoubleNear(1e-9), std::vector<double>{0.5, 1.5, 2.5}));

    struct Case {
        std::string name;
        double at;
        double duration;
        std::string shots;
    };
    const std::vector<Case> cases = {
        {"at the start", 0, 1, "shot-00000001-000 hold at 0 for 1 | a play 0-3"},
        {"past the end", 99, 1, "a play 0-3 | shot-00000001-000 hold at 2.966666666666667 for 1"},
        {"a thousandth", 1, 0.001, "a play 0-1 | shot-00000001-000 hold at 1 for 0.03333333333333333 | shot-00000002-000 play 1-3"},
        {"negative time", -4, 1, "shot-00000001-000 hold at 0 for 1 | a play 0-3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SequentialUUIDSource fresh(1);
        EXPECT_EQ(describe(insertHold(sceneOf({}), planOf(shots), c.at, c.duration, fresh).edit.shots), c.shots);
    }

    // A hold inside a hold shows the same picture; one after removed shots attaches to
    // the last kept shot's last frame.
    SequentialUUIDSource more(1);
    EXPECT_EQ(describe(insertHold(sceneOf({}), planOf({EditShot::hold("h", 7, 1)}), 0.5, 1, more).edit.shots),
              "h hold at 7 for 0.5 | shot-00000001-000 hold at 7 for 1 | shot-00000002-000 hold at 7 for 0.5");
    const std::vector<EditShot> endsRemoved = {EditShot::play("a", 0, 1), EditShot::play("b", 1, 2, std::nullopt, true)};
    EXPECT_EQ(describe(insertHold(sceneOf({}), planOf(endsRemoved), 5, 1, more).edit.shots),
              "a play 0-1 | shot-00000003-000 hold at 0.9666666666666667 for 1 | b play 1-2 removed");
}

TEST(InsertHold, Refusals) {
    SequentialUUIDSource ids(1);
    const std::vector<EditShot> shots = {EditShot::play("a", 0, 3)};
    EXPECT_EQ(failure([&] { insertHold(sceneOf({}), planOf(shots), NAN, 1, ids); }), "Invalid hold position.");
    EXPECT_EQ(failure([&] { insertHold(sceneOf({}), planOf(shots), 1, infinity, ids); }), "Invalid hold length.");
    EXPECT_EQ(failure([&] { insertHold(sceneOf({}), planOf(shots), 1, 1e300, ids); }), "Invalid hold length.");
    // Every editor shot removed: nothing of the video is left to hold.
    PlanView allRemoved = planOf({EditShot::play("a", 0, 1, std::nullopt, true)});
    allRemoved.shots = planOf(shots).shots;
    EXPECT_EQ(failure([&] { insertHold(sceneOf({}), allRemoved, 0, 1, ids); }), "Choose an included picture for the hold.");
}

TEST(ResizeHold, TheEndEdgeChangesTheLengthAndMovesLaterNarration) {
    const std::vector<EditShot> shots = {EditShot::play("a", 0, 1), EditShot::hold("h", 1, 1), EditShot::play("b", 1, 2)};
    const std::vector<Line> lines = {{"n1", 0.5}, {"n2", 1.6}, {"n3", 2.0}, {"n4", 2.5}};
    SequentialUUIDSource ids(1);

    const Scene longer = resizeHold(sceneOf(lines), planOf(shots, lines), "h", "end", 2.5, ids);
    EXPECT_EQ(describe(longer.edit.shots), "a play 0-1 | h hold at 1 for 1.5 | b play 1-2");
    EXPECT_THAT(outputAnchors(longer), Pointwise(DoubleNear(1e-9), std::vector<double>{0.5, 1.6, 2.5, 3.0}));

    const Scene shorter = resizeHold(sceneOf(lines), planOf(shots, lines), "h", "end", 1.5, ids);
    EXPECT_EQ(describe(shorter.edit.shots), "a play 0-1 | h hold at 1 for 0.5 | b play 1-2");
    EXPECT_THAT(outputAnchors(shorter), Pointwise(DoubleNear(1e-9), std::vector<double>{0.5, 1.5, 1.5, 2.0}));

    const Scene longest = resizeHold(sceneOf({}), planOf(shots), "h", "end", 701, ids);
    EXPECT_EQ(describe({longest.edit.shots[1]}), "h hold at 1 for 600");
    const Scene shortest = resizeHold(sceneOf({}), planOf(shots), "h", "end", 0, ids);
    EXPECT_EQ(describe({shortest.edit.shots[1]}), "h hold at 1 for 0.03333333333333333");
}

TEST(ResizeHold, TheStartEdgeSlidesThePauseOverContinuousFootage) {
    const std::vector<EditShot> shots = {EditShot::play("a", 0, 1), EditShot::hold("h", 1, 1), EditShot::play("b", 1, 2)};
    const std::vector<Line> lines = {{"n1", 1.5}};
    SequentialUUIDSource ids(1);
    const Scene later = resizeHold(sceneOf(lines), planOf(shots, lines), "h", "start", 1.5, ids);
    EXPECT_EQ(describe(later.edit.shots), "a play 0-1.5 | h hold at 1.4666666666666666 for 1 | b play 1.5-2");
    EXPECT_THAT(outputAnchors(later), Pointwise(DoubleNear(1e-9), std::vector<double>{1.5}));

    // Sliding beyond a neighbour leaves it one frame.
    const Scene farLater = resizeHold(sceneOf({}), planOf(shots), "h", "start", 9, ids);
    EXPECT_EQ(describe(farLater.edit.shots),
              "a play 0-1.9666666666666668 | h hold at 1.9333333333333333 for 1 | b play 1.9666666666666668-2");
    const Scene farEarlier = resizeHold(sceneOf({}), planOf(shots), "h", "start", -9, ids);
    EXPECT_EQ(describe(farEarlier.edit.shots),
              "a play 0-0.033333333333333326 | h hold at 0 for 1 | b play 0.033333333333333326-2");

    const std::vector<EditShot> spedAfter = {EditShot::play("a", 0, 1), EditShot::hold("h", 1, 1),
                                             EditShot::play("b", 1, 3, 2.0)};
    EXPECT_EQ(failure([&] { resizeHold(sceneOf({}), planOf(spedAfter), "h", "start", 1.5, ids); }),
              "Moving a pause needs continuous footage on both sides. Use the right edge to resize this hold.");
    const std::vector<EditShot> gapAfter = {EditShot::play("a", 0, 1), EditShot::hold("h", 1, 1), EditShot::play("b", 5, 6)};
    EXPECT_FALSE(canSlideHold(editorLayout(gapAfter, thirty), 1));
    EXPECT_TRUE(canSlideHold(editorLayout(shots, thirty), 1));
    EXPECT_FALSE(canSlideHold(editorLayout(shots, thirty), 0));
    EXPECT_FALSE(canSlideHold(editorLayout(shots, thirty), 2));
    EXPECT_FALSE(canSlideHold(editorLayout(shots, thirty), -1));
}

TEST(ResizeHold, Refusals) {
    const std::vector<EditShot> shots = {EditShot::play("a", 0, 1), EditShot::hold("h", 1, 1),
                                         EditShot::hold("r", 1, 1, true)};
    SequentialUUIDSource ids(1);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"h middle 1", "Invalid hold boundary."},
        {"h end nan", "Invalid hold boundary."},
        {"h end huge", "Invalid hold boundary."},
        {"a end 1", "Select an included hold."},
        {"r end 1", "Select an included hold."},
        {"zz end 1", "Select an included hold."},
    };
    for (const auto& [call, message] : cases) {
        SCOPED_TRACE(call);
        const std::string id = call.substr(0, call.find(' '));
        const std::string rest = call.substr(call.find(' ') + 1);
        const std::string edge = rest.substr(0, rest.find(' '));
        const std::string value = rest.substr(rest.find(' ') + 1);
        const double target = value == "nan" ? NAN : value == "huge" ? 1e300 : std::stod(value);
        EXPECT_EQ(failure([&] { resizeHold(sceneOf({}), planOf(shots), id, edge, target, ids); }), message);
    }
}

TEST(UpdatePassage, SetsOneFieldAndMovesNarrationAfterIt) {
    const std::vector<EditShot> shots = {EditShot::play("a", 0, 2, 2.0), EditShot::hold("h", 1, 1), EditShot::play("b", 2, 3)};
    const std::vector<Line> lines = {{"n1", 0.5}, {"n2", 1.5}, {"n3", 2.5}};
    SequentialUUIDSource ids(1);

    // Back to normal speed, the first passage takes a second longer.
    const Scene normal = updatePassage(sceneOf(lines), planOf(shots, lines), "a", PassageField::speed, 1, ids);
    EXPECT_EQ(describe(normal.edit.shots), "a play 0-2 | h hold at 1 for 1 | b play 2-3");
    EXPECT_THAT(outputAnchors(normal), Pointwise(DoubleNear(1e-9), std::vector<double>{0.5, 2.5, 3.5}));

    const Scene shorter = updatePassage(sceneOf(lines), planOf(shots, lines), "b", PassageField::endSeconds, 2.5, ids);
    EXPECT_EQ(describe(shorter.edit.shots), "a play 0-2 x2 | h hold at 1 for 1 | b play 2-2.5");
    EXPECT_THAT(outputAnchors(shorter), Pointwise(DoubleNear(1e-9), std::vector<double>{0.5, 1.5, 2.5}));

    // The length of a hold goes through the hold's end edge.
    const Scene hold = updatePassage(sceneOf(lines), planOf(shots, lines), "h", PassageField::durationSeconds, 2, ids);
    EXPECT_EQ(describe(hold.edit.shots), "a play 0-2 x2 | h hold at 1 for 2 | b play 2-3");
    EXPECT_THAT(outputAnchors(hold), Pointwise(DoubleNear(1e-9), std::vector<double>{0.5, 1.5, 3.5}));

    const Scene faster = updatePassage(sceneOf({}), planOf(shots), "b", PassageField::speed, 2.5, ids);
    EXPECT_EQ(describe({faster.edit.shots[2]}), "b play 2-3 x2.5");

    EXPECT_EQ(failure([&] { updatePassage(sceneOf({}), planOf(shots), "h", PassageField::speed, 2.5, ids); }),
              "Only a play passage can be sped up.");
    EXPECT_EQ(failure([&] { updatePassage(sceneOf({}), planOf(shots), "zz", PassageField::atSeconds, 1, ids); }),
              "Passage no longer exists.");
    EXPECT_EQ(failure([&] { updatePassage(sceneOf({}), planOf(shots), "b", PassageField::endSeconds, NAN, ids); }),
              "Invalid passage value.");
    EXPECT_EQ(failure([&] { updatePassage(sceneOf({}), planOf(shots), "b", PassageField::endSeconds, 1e300, ids); }),
              "The passage b has no valid length.");
    EXPECT_EQ(parsePassageField("durationSeconds"), PassageField::durationSeconds);
    EXPECT_EQ(parsePassageField("duration"), std::nullopt);
}

TEST(MoveNarration, SnapsTheLineToTheSampleClock) {
    const std::vector<EditShot> shots = {EditShot::play("a", 0, 3)};
    const std::vector<Line> lines = {{"n1", 0.5}, {"n2", 1}};
    SequentialUUIDSource ids(1);
    EXPECT_EQ(moveNarration(sceneOf(lines), planOf(shots, lines), "n1", 1.00001, ids).narration[0].anchor, Anchor::output(1.0));
    EXPECT_EQ(moveNarration(sceneOf(lines), planOf(shots, lines), "n1", -2, ids).narration[0].anchor, Anchor::output(0));
    for (auto [id, seconds] : std::vector<std::pair<std::string, double>>{{"zz", 1}, {"n1", NAN}, {"n1", 1e300}}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(failure([&] { moveNarration(sceneOf(lines), planOf(shots, lines), id, seconds, ids); }),
                  "Invalid narration position.");
    }
}

TEST(AddCut, MergesTheRemoveCutsItTouches) {
    Scene scene = sceneOf({});
    scene.edit.cuts = {EditCut{"k", 2, 7, "keep", std::nullopt}, EditCut{"r1", 1, 3.5, "remove", std::string("auto")},
                       EditCut{"r2", 4.5, 6, "remove", std::nullopt}, EditCut{"r3", 8, 9, "remove", std::nullopt}};
    SequentialUUIDSource ids(1);
    const Scene cut = addCut(scene, 5, 3, ids);
    EXPECT_EQ(SceneTests::compact(JSONValue(JSONValue::Array{cut.edit.cuts[0].json(), cut.edit.cuts[1].json(),
                                                              cut.edit.cuts[2].json()})),
              R"([{"id":"r1","startSeconds":1,"endSeconds":6,"action":"remove"},{"id":"k","startSeconds":2,"endSeconds":7,"action":"keep"},{"id":"r3","startSeconds":8,"endSeconds":9,"action":"remove"}])");
    EXPECT_EQ(cut.edit.mode, EditMode::fit);
    EXPECT_TRUE(cut.edit.shots.empty());

    const Scene fresh = addCut(sceneOf({}), 1, 2, ids);
    EXPECT_EQ(fresh.edit.cuts.at(0).id, "cut-00000001-000");
    // A chain of touching cuts merges all of it.
    Scene chain = sceneOf({});
    chain.edit.cuts = {EditCut{"late", 6, 8, "remove", std::nullopt}, EditCut{"early", 3, 6, "remove", std::nullopt}};
    const Scene merged = addCut(chain, 2, 3, ids);
    ASSERT_EQ(merged.edit.cuts.size(), 1u);
    EXPECT_EQ(merged.edit.cuts[0].id, "early");
    EXPECT_EQ(merged.edit.cuts[0].endSeconds, 8);

    for (auto [a, b] : std::vector<std::pair<double, double>>{{2, 2}, {NAN, 1}, {0, infinity}}) {
        SCOPED_TRACE(a);
        EXPECT_EQ(failure([&] { addCut(scene, a, b, ids); }), "Select a non-empty source range.");
    }
}
