#include "DodedaZid/Compiler/FramingSuggestion.h"

#include "DodedaZid/Compiler/CameraPlanner.h"
#include "DodedaZid/Compiler/FramingResolution.h"
#include "tests/DodedaZid/Compiler/FramingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace DodedaZid;
using FramingTests::actionAt;
using FramingTests::clickAt;
using FramingTests::shownActions;
using FramingTests::planOf;
using FramingTests::play;

namespace {


struct TakeScene {
    ScenePlan plan;
    FramingCompiler::ShownTake shown;
};

// Thirty seconds of take "take-1" (2880 × 1800, 2 pixels per point) with the actions, each
// event at its action's landing moment and the pointer on each target just before.
TakeScene sceneWith(std::vector<TakeFraming::Action> actions, double seconds = 30) {
    const auto shown = shownActions(actions);
    ScenePlan plan = planOf({play("movie", 0, seconds, 0, static_cast<std::int64_t>(seconds * 30))});
    return {plan, shown};
}

TakeScene tour() {
    return sceneWith({clickAt("a1", 4, {300, 200, 120, 40}), clickAt("a2", 5.5, {500, 260, 120, 40}),
                      clickAt("a3", 16, {2400, 300, 100, 40}), clickAt("a4", 24, {400, 1500, 140, 40})});
}

} // namespace

TEST(FramingSuggestion, EveryStyleGivesAFramingTheReaderAndCompilerTake) {
    const TakeScene scene = tour();
    for (const FramingStyle style : allFramingStyles) {
        SCOPED_TRACE(std::string(toString(style)));
        const auto suggestion = FramingSuggestion::make(scene.plan, scene.shown, {1920, 1080}, 0.06, style, std::nullopt);
        const Framing& framing = suggestion.framing;
        EXPECT_EQ(Framing::fromJSON(framing.json(), "$"), framing);
        EXPECT_GT(framing.shots.size(), 1u);
        EXPECT_EQ(framing.style, style == FramingStyle::promo ? std::optional(FramingStyle::promo) : std::nullopt);
        const auto resolved = FramingCompiler::resolve(framing, scene.plan, scene.shown, {}, {1920, 1080}, std::nullopt,
                                                       {}, {}, {}, {}, {});
        EXPECT_FALSE(resolved.framing.keys.empty());
        if (style == FramingStyle::promo) {
            EXPECT_FALSE(suggestion.notes.empty());
        }
        if (style != FramingStyle::promo) {
            const CameraPlanner::SceneInput input(scene.plan.sceneId, scene.plan, scene.shown, std::nullopt, false,
                                                  true, true, std::nullopt, {}, {}, std::nullopt, false);
            const auto planned = CameraPlanner::planSingleScene(input, {1920, 1080}, 0.06, style, std::nullopt, false);
            EXPECT_EQ(suggestion.framing, planned.framing);
            EXPECT_EQ(suggestion.notes, planned.notes);
        }
    }
}

TEST(FramingSuggestion, ScenesThatCannotBePlannedStayWide) {
    TakeScene empty = tour();
    empty.plan.totalFrames = 0;
    EXPECT_EQ(FramingSuggestion::make(empty.plan, empty.shown, {1920, 1080}, 0.06, FramingStyle::calm, std::nullopt),
              (FramingSuggestion::Suggestion{CameraPlanner::fallbackFraming(), {}}));

    // Promo without framing facts: 13-point text at the canvas scale (1.056) and the window's
    // (1.2) are both too small to pick the window, so the scene stays on the canvas.
    TakeScene bare = tour();
    bare.shown.facts.reset();
    bare.shown.width = 1440;
    bare.shown.height = 900;
    const auto suggestion =
        FramingSuggestion::make(bare.plan, bare.shown, {1920, 1080}, 0.06, FramingStyle::promo, std::nullopt);
    ASSERT_EQ(suggestion.framing.shots.size(), 1u);
    EXPECT_EQ(suggestion.framing.shots[0].view, FramingView::canvas());
    EXPECT_EQ(suggestion.framing.style, FramingStyle::promo);
    EXPECT_EQ(suggestion.notes,
              (std::vector<std::string>{"Take take-1 has no recorded regions; the scene stays on the canvas."}));

    // Facts without actions: the opening shot alone.
    const TakeScene still = sceneWith({});
    const auto wide = FramingSuggestion::make(still.plan, still.shown, {1920, 1080}, 0.06, FramingStyle::promo, std::nullopt);
    ASSERT_EQ(wide.framing.shots.size(), 1u);
    EXPECT_EQ(wide.notes, (std::vector<std::string>{
                              "Shot 1: the scene starts on the canvas.",
                              "No action stays in an area small enough to zoom into; the scene stays wide."}));
}

TEST(FramingSuggestion, PromoShotsAndNotes) {
    const TakeScene scene = tour();
    const auto suggestion = FramingSuggestion::make(scene.plan, scene.shown, {1920, 1080}, 0.06, FramingStyle::promo,
                                                    std::nullopt);
    const auto& shots = suggestion.framing.shots;
    ASSERT_GE(shots.size(), 2u);
    EXPECT_EQ(shots[0].at, FramingAt("start", 0));
    // The first three clicks share one zoom, which a glide of under 0.5 s cannot reach in
    // time: the opening shows it. Each zoom backs out when time allows.
    EXPECT_EQ(suggestion.notes,
              (std::vector<std::string>{
                  "Shot 1: zoom in for 3 actions from \u201cClick a1\u201d to \u201cClick a3\u201d (they stay in one "
                  "area; text 22 px) from the scene's start (its first work comes too soon for a move).",
                  "Shot 2: back out after \u201cClick a3\u201d, before work elsewhere.",
                  "Shot 3: zoom in for \u201cClick a4\u201d (they stay in one area; text 22 px), with a cut (no time "
                  "for a glide).",
                  "Shot 4: back out after \u201cClick a4\u201d to end on the whole picture."}));
    ASSERT_EQ(shots.size(), 4u);
    EXPECT_EQ(shots[1].at.event, "a3");
    EXPECT_EQ(shots[1].view, FramingView::canvas());
    EXPECT_EQ(shots[2].move, FramingMove::cut);
    EXPECT_EQ(shots[2].at.event, "a4");
    for (const auto& shot : shots)
        if (shot.view.kind == FramingView::Kind::rect) {
            EXPECT_EQ(shot.view.rect.x, std::round(shot.view.rect.x));
            EXPECT_NE(shot.at.event, "");
        }

    // A first work 0.2 s into the scene comes too soon for a move: the opening shows it.
    const TakeScene early = sceneWith({clickAt("e", 0.2, {300, 200, 120, 40})}, 10);
    const auto opening = FramingSuggestion::make(early.plan, early.shown, {1920, 1080}, 0.06, FramingStyle::promo,
                                                 std::nullopt);
    ASSERT_FALSE(opening.notes.empty());
    const std::string suffix = " from the scene's start (its first work comes too soon for a move).";
    ASSERT_GE(opening.notes[0].size(), suffix.size());
    EXPECT_EQ(opening.notes[0].substr(opening.notes[0].size() - suffix.size()), suffix);
    EXPECT_EQ(opening.framing.shots[0].view.kind, FramingView::Kind::rect);
}

TEST(FramingSuggestion, CaretAndZoomViews) {
    const TakeScene scene = tour();
    TakeFraming::Action typing = actionAt("t", "type", "Type a name", 6);
    typing.inputStart = 5.5;
    typing.caret = {{5.6, 1200, 900, 30}};
    EXPECT_EQ(FramingSuggestion::caretView(typing, scene.shown, {1920, 1080}), std::nullopt);
    typing.caret.push_back({5.8, 1300, 900, 30});
    const auto view = FramingSuggestion::caretView(typing, scene.shown, {1920, 1080});
    ASSERT_TRUE(view);
    // 13-point text of 26 pixels at twice the readable 20 pixels: zoom 1.54, a view of the
    // video's shape with the first caret sample a third into it and centred vertically.
    const double width = 1920 / (40.0 / 26);
    EXPECT_NEAR(view->width, width, 1e-9);
    EXPECT_NEAR(view->x, 1200 - width / 3, 1e-9);
    EXPECT_NEAR(view->y, 900 - view->height / 2, 1e-9);
    const auto work = FramingSuggestion::caretWork(typing, 200, scene.plan, scene.shown, {1920, 1080});
    ASSERT_TRUE(work);
    EXPECT_EQ(work->frame, 165);
    EXPECT_TRUE(work->caret);
    typing.tool = "press";
    EXPECT_EQ(FramingSuggestion::caretWork(typing, 200, scene.plan, scene.shown, {1920, 1080}), std::nullopt);

    const auto geometry = FramingSuggestion::Geometry::of(scene.shown, {1920, 1080}, 0.06);
    EXPECT_EQ(geometry.minimumZoom, 1);
    const FrameRect tooWide{100, 100, 3000, 40};
    EXPECT_EQ(geometry.zoomView(tooWide), std::nullopt);
    EXPECT_EQ(geometry.zoomViewOf(tooWide).x, 100 > 2880 - geometry.zoomViewOf(tooWide).width
                                                  ? 2880 - geometry.zoomViewOf(tooWide).width
                                                  : 100);
    EXPECT_GE(geometry.areaView({1000, 1000, 10, 10}).width, 1920 / geometry.minimumZoom);
}

TEST(FramingSuggestion, HostileNumbersGiveAFraming) {
    const double huge = 1e300;
    const double nan = std::nan("");
    TakeFraming::Action typing = actionAt("t", "type", "Type", 6);
    typing.inputStart = 5.5;
    typing.caret = {{5.6, huge, -huge, 30}, {5.8, nan, 900, 30}};
    typing.textPoints = -huge;
    TakeFraming::Action wide = clickAt("w", 8, {0, 0, huge, huge});
    wide.settled = huge;
    wide.changed = FrameRect{nan, nan, huge, huge};
    wide.settleEventId = "w";
    TakeScene scene = sceneWith({typing, wide, clickAt("late", huge, {10, 10, 10, 10})});
    TakeFraming::WindowState state;
    state.windows = {{std::string("App"), FrameRect{-huge, 0, huge, nan}}};
    scene.shown.facts->windows = {state};
    scene.shown.facts->pageZoom = huge;
    for (const FramingStyle style : allFramingStyles) {
        SCOPED_TRACE(std::string(toString(style)));
        const auto suggestion = FramingSuggestion::make(scene.plan, scene.shown, {1920, 1080}, 0.06, style, std::nullopt);
        EXPECT_FALSE(suggestion.framing.shots.empty());
    }
    TakeScene zeroRate = tour();
    zeroRate.plan.rate = FrameRate(0, 1);
    const auto flat = FramingSuggestion::make(zeroRate.plan, zeroRate.shown, {1920, 1080}, 0.06, FramingStyle::promo,
                                              std::nullopt);
    EXPECT_EQ(flat.framing.shots.size(), 1u);
}

TEST(FramingSuggestion, PlansStartingTooCloseAreMerged) {
    // Two clicks 20 frames apart in opposite corners: the shortest plan at 30 frames a second
    // is 18 + 9 = 27 frames, so their plans become one, too wide to zoom into.
    const TakeScene scene = sceneWith({clickAt("a", 4, {300, 200, 120, 40}), clickAt("b", 4 + 20.0 / 30, {2500, 1500, 120, 40})}, 10);
    const auto suggestion = FramingSuggestion::make(scene.plan, scene.shown, {1920, 1080}, 0.06, FramingStyle::promo,
                                                    std::nullopt);
    ASSERT_EQ(suggestion.framing.shots.size(), 1u);
    EXPECT_EQ(suggestion.framing.shots[0].view, FramingView::canvas());
    EXPECT_EQ(suggestion.notes,
              (std::vector<std::string>{
                  "Shot 1: the scene starts on the canvas.",
                  "No action stays in an area small enough to zoom into; the scene stays wide.",
                  "The text stays small at some actions, whose work spreads over too much of the recording to zoom "
                  "into calmly; zoom into them one by one with focus views (more moves), or record the app larger."}));
    // Apart by a second, each click keeps its own zoom.
    const TakeScene apart = sceneWith({clickAt("a", 4, {300, 200, 120, 40}), clickAt("b", 6, {2500, 1500, 120, 40})}, 10);
    const auto zooms = FramingSuggestion::make(apart.plan, apart.shown, {1920, 1080}, 0.06, FramingStyle::promo,
                                               std::nullopt);
    const auto rects = std::count_if(zooms.framing.shots.begin(), zooms.framing.shots.end(),
                                     [](const FramingShot& shot) { return shot.view.kind == FramingView::Kind::rect; });
    EXPECT_EQ(rects, 2);
}
