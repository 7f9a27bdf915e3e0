#include "tests/DodedaZid/Compiler/CompilerTestSupport.h"

#include "DodedaZid/Compiler/FramingCamera.h"
#include "DodedaZid/Compiler/ResolvedFraming.h"

#include <cmath>
#include <thread>

using namespace DodedaZid;

namespace {

using Key = ResolvedFraming::Key;
const FrameRate thirty = FrameRate::parse("30");
const FrameRect wideView{0, 0, 2880, 1800};
const FrameRect nearView{1000, 500, 960, 600};

ResolvedFraming framingWith(std::vector<Key> keys) {
    ResolvedFraming::Source a;
    a.sourceId = "A";
    a.width = 2880;
    a.height = 1800;
    ResolvedFraming::Source b = a;
    b.sourceId = "B";
    return ResolvedFraming("s1", JSONObject{{"padding", 0.05}}, {}, {1920, 1080}, std::move(keys), {a, b}, 300);
}

Key key(std::int64_t frame, std::string source, FrameRect view, FramingMove move = FramingMove::cut,
        std::int64_t frames = 0, bool follow = false) {
    return Key{frame, std::move(source), view, move, frames, follow, std::nullopt, FramingFollow::cursor};
}

// The evaluation as the rule states it, recursing once per frozen start; the framing's own
// evaluation walks that chain with a loop and must give the same views.
ResolvedFraming::View reference(const ResolvedFraming& framing, std::int64_t frame, const std::string& source,
                                const ResolvedFraming::FollowFunction& follow) {
    const auto b = framing.blend(static_cast<double>(frame), frame, source, static_cast<bool>(follow));
    if (!b.key)
        return {framing.canvasView(source), false, std::nullopt};
    const Key& owner = framing.keys[static_cast<std::size_t>(*b.key)];
    FrameRect target = owner.follow && follow ? follow(owner.view, frame) : owner.view;
    if (!b.start)
        return {target, owner.follow, std::nullopt};
    FrameRect from;
    if (b.start->kind == ResolvedFraming::Blend::Start::Kind::following) {
        from = framing.keys[static_cast<std::size_t>(b.start->value)].view;
        if (follow)
            from = follow(from, frame);
    } else {
        from = reference(framing, b.start->value, source, follow).view;
    }
    if (b.fade)
        return {target, owner.follow, ResolvedFraming::Fade{from, b.progress}};
    if (b.progress <= 0)
        return {from, owner.follow, std::nullopt};
    if (b.progress >= 1)
        return {target, owner.follow, std::nullopt};
    return {FramingCamera::interpolate(from, target, b.progress, std::nullopt), owner.follow, std::nullopt};
}

} // namespace

TEST(CameraEvaluation, AGlideStartsFromTheFrameBeforeAndEndsOnItsView) {
    const ResolvedFraming framing = framingWith({key(0, "A", wideView), key(30, "A", nearView, FramingMove::glide, 12)});
    EXPECT_EQ(framing.view(29, "A", thirty).view, wideView);
    EXPECT_EQ(framing.view(30, "A", thirty).view, framing.view(29, "A", thirty).view);
    const auto blend = framing.blend(36, 36, "A", false);
    EXPECT_EQ(blend.progress, 0.5);
    EXPECT_EQ(framing.view(36, "A", thirty).view, FramingCamera::interpolate(wideView, nearView, 0.5, std::nullopt));
    EXPECT_EQ(framing.view(42, "A", thirty).view, nearView);
    EXPECT_EQ(framing.view(200, "A", thirty).view, nearView);
    EXPECT_FALSE(framing.view(36, "A", thirty).fade);

    // Before the first key the canvas shows.
    const ResolvedFraming late = framingWith({key(10, "A", nearView)});
    EXPECT_EQ(late.view(5, "A", thirty), (ResolvedFraming::View{late.canvasView("A"), false, std::nullopt}));
    EXPECT_EQ(framingWith({}).view(5, "A", thirty).view, late.canvasView("A"));
}

TEST(CameraEvaluation, AKeyOfAnotherSourceTakesOverAtOnce) {
    const ResolvedFraming framing = framingWith({key(0, "A", wideView), key(30, "B", nearView, FramingMove::glide, 12)});
    EXPECT_EQ(framing.view(30, "B", thirty), (ResolvedFraming::View{nearView, false, std::nullopt}));
    EXPECT_EQ(framing.view(30, "A", thirty).view, framing.canvasView("A"));
    EXPECT_FALSE(framing.blend(30, 30, "A", false).key);
}

TEST(CameraEvaluation, FadesMixTwoViewsAndCutsNever) {
    const ResolvedFraming framing = framingWith({key(0, "A", wideView), key(30, "A", nearView, FramingMove::fade, 10)});
    const auto mid = framing.view(35, "A", thirty);
    EXPECT_EQ(mid.view, nearView);
    ASSERT_TRUE(mid.fade);
    EXPECT_EQ(mid.fade->from, wideView);
    EXPECT_EQ(mid.fade->amount, 0.5);
    EXPECT_EQ(framing.view(30, "A", thirty).fade->amount, 0);
    EXPECT_FALSE(framing.view(40, "A", thirty).fade);
    EXPECT_FALSE(framingWith({key(0, "A", wideView), key(30, "A", nearView)}).view(30, "A", thirty).fade);
}

TEST(CameraEvaluation, AGlideFromAMidGlideViewDoesNotJump) {
    const FrameRect third{200, 100, 1440, 900};
    const ResolvedFraming framing = framingWith(
        {key(0, "A", wideView), key(10, "A", nearView, FramingMove::glide, 20), key(20, "A", third, FramingMove::glide, 10)});
    const auto start = framing.blend(20, 20, "A", false).start;
    ASSERT_TRUE(start);
    EXPECT_EQ(start->kind, ResolvedFraming::Blend::Start::Kind::frozen);
    EXPECT_EQ(start->value, 19);
    const FrameRect midGlide = FramingCamera::interpolate(wideView, nearView, FramingCamera::ease(0.45), std::nullopt);
    EXPECT_EQ(framing.view(19, "A", thirty).view, midGlide);
    EXPECT_EQ(framing.view(20, "A", thirty).view, midGlide);
    EXPECT_EQ(framing.view(30, "A", thirty).view, third);
}

TEST(CameraEvaluation, AFollowingPreviousKeyIsLeftAsFollowedNow) {
    const auto follow = [](const FrameRect& view, std::int64_t frame) {
        return FrameRect{view.x + static_cast<double>(frame), view.y, view.width, view.height};
    };
    const ResolvedFraming framing =
        framingWith({key(0, "A", nearView, FramingMove::cut, 0, true), key(30, "A", wideView, FramingMove::glide, 12)});
    const auto blend = framing.blend(36, 36, "A", true);
    ASSERT_TRUE(blend.start);
    EXPECT_EQ(blend.start->kind, ResolvedFraming::Blend::Start::Kind::following);
    EXPECT_EQ(framing.view(36, "A", thirty, follow).view,
              FramingCamera::interpolate(follow(nearView, 36), wideView, 0.5, std::nullopt));
    EXPECT_EQ(framing.view(10, "A", thirty, follow), (ResolvedFraming::View{follow(nearView, 10), true, std::nullopt}));
    // Without a follow function the move starts frozen, and the key still says it follows.
    EXPECT_EQ(framing.view(10, "A", thirty).view, nearView);
    EXPECT_TRUE(framing.view(10, "A", thirty).follow);
}

TEST(CameraEvaluation, TheLoopGivesTheViewsOfTheRuleOnAChainOfMoves) {
    std::vector<Key> keys = {key(0, "A", wideView, FramingMove::cut, 0, true)};
    for (std::int64_t i = 1; i < 60; ++i)
        keys.push_back(key(i * 3, "A", FrameRect{static_cast<double>(i * 10), static_cast<double>(i * 5), 900.0 + i * 20, 500.0 + i * 10},
                           i % 4 == 0 ? FramingMove::fade : FramingMove::glide, 4 + i % 5, i % 3 == 0));
    const ResolvedFraming framing = framingWith(keys);
    const auto follow = [](const FrameRect& view, std::int64_t frame) {
        return FrameRect{view.x + static_cast<double>(frame % 7), view.y, view.width, view.height};
    };
    for (std::int64_t frame = 0; frame < 200; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(framing.view(frame, "A", thirty), reference(framing, frame, "A", {}));
        EXPECT_EQ(framing.view(frame, "A", thirty, follow), reference(framing, frame, "A", follow));
    }
}

TEST(CameraEvaluation, AHundredThousandFrozenStartsAreWalkedWithoutRecursion) {
    std::vector<Key> keys = {key(0, "A", wideView)};
    const std::int64_t count = 100000;
    keys.reserve(count);
    for (std::int64_t i = 1; i < count; ++i)
        keys.push_back(key(i * 2, "A", i % 2 ? nearView : wideView, FramingMove::glide, 5));
    const ResolvedFraming framing = framingWith(std::move(keys));
    const std::int64_t last = (count - 1) * 2;
    const auto start = framing.blend(static_cast<double>(last), last, "A", false).start;
    ASSERT_TRUE(start);
    EXPECT_EQ(start->value, last - 1);
    const auto atKey = framing.view(last, "A", thirty);
    EXPECT_TRUE(std::isfinite(atKey.view.width) && std::isfinite(atKey.view.x));
    EXPECT_EQ(atKey.view, framing.view(last - 1, "A", thirty).view);
    EXPECT_EQ(framing.view(last + 5, "A", thirty).view, nearView);
}

TEST(CameraEvaluation, ManyThreadsEvaluateOneFraming) {
    std::vector<Key> keys = {key(0, "A", wideView)};
    for (std::int64_t i = 1; i < 40; ++i)
        keys.push_back(key(i * 7, i % 5 ? "A" : "B", i % 2 ? nearView : wideView, i % 3 ? FramingMove::glide : FramingMove::fade, 9));
    const ResolvedFraming framing = framingWith(keys);
    std::vector<ResolvedFraming::View> expected;
    for (std::int64_t frame = 0; frame < 300; ++frame)
        expected.push_back(framing.view(frame, "A", thirty));
    std::vector<int> mismatches(8, 0);
    {
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < mismatches.size(); ++t)
            threads.emplace_back([&, t] {
                for (int round = 0; round < 20; ++round)
                    for (std::int64_t frame = 0; frame < 300; ++frame)
                        if (!(framing.view(frame, "A", thirty) == expected[static_cast<std::size_t>(frame)]))
                            ++mismatches[t];
            });
    }
    EXPECT_EQ(mismatches, std::vector<int>(8, 0));
}

TEST(CameraEvaluation, CanvasViewsAndWhetherTheCanvasShows) {
    ResolvedFraming framing = framingWith({});
    EXPECT_EQ(framing.canvasView("missing"), (FrameRect{0, 0, 1920, 1080}));
    EXPECT_EQ(framing.canvasView("A"), FramingCamera::canvasView({2880, 1800}, {1920, 1080}, 0.05));
    framing.canvas.set("padding", "wideView");
    EXPECT_EQ(framing.canvasView("A"), FramingCamera::canvasView({2880, 1800}, {1920, 1080}, 0.06));

    const double canvasWidth = framing.canvasView("A").width;
    const auto showing = [&](double share) {
        ResolvedFraming f = framing;
        f.keys = {key(0, "A", FrameRect{0, 0, canvasWidth * share, 100})};
        return f.showsCanvas();
    };
    EXPECT_FALSE(showing(0.994));
    EXPECT_TRUE(showing(0.995));
    EXPECT_FALSE(framing.showsCanvas());
    framing.keys = {key(0, "unknown", FrameRect{0, 0, 1920, 100})};
    EXPECT_TRUE(framing.showsCanvas());
    EXPECT_EQ(framing.sourceNamed("B")->sourceId, "B");
    EXPECT_EQ(framing.sourceNamed("C"), nullptr);
}

TEST(CameraEvaluation, CaretRunsAndSpans) {
    const ResolvedFraming::CaretRun run{1, 3, {{1.5, 10, 20, 12}, {2, 20, 40, 12}, {2, 30, 50, 12}}};
    using Point = ResolvedFraming::CaretPoint;
    EXPECT_EQ(run.at(0.999), std::nullopt);
    EXPECT_EQ(run.at(3.001), std::nullopt);
    EXPECT_EQ(run.at(1), (Point{10, 20}));
    EXPECT_EQ(run.at(1.5), (Point{10, 20}));
    EXPECT_EQ(run.at(1.75), (Point{15, 30}));
    EXPECT_EQ(run.at(2), (Point{20, 40}));
    EXPECT_EQ(run.at(3), (Point{30, 50}));
    EXPECT_EQ((ResolvedFraming::CaretRun{0, 1, {}}).at(0.5), std::nullopt);
    const ResolvedFraming::Span span{1, 2};
    EXPECT_TRUE(span.contains(1));
    EXPECT_TRUE(span.contains(2));
    EXPECT_FALSE(span.contains(2.0001));
}
