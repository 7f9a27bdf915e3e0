#include "tests/DodedaZid/Compiler/CompilerTestSupport.h"

#include "DodedaZid/Compiler/FrameRate.h"
#include "DodedaZid/Compiler/FrameRect.h"
#include "DodedaZid/Compiler/FramingCamera.h"
#include "DodedaZid/Compiler/MediaMath.h"
#include "DodedaZid/Compiler/Plan.h"

#include <cmath>
#include <limits>

using namespace DodedaZid;
using CompilerTests::failure;
using CompilerTests::parse;

namespace {

Shot play(double start, double end, std::int64_t frames, std::optional<double> speed = {}) {
    Shot shot(ShotKind::play, frames, "recorded-action", "s1", "takes/t1/movie.mov");
    shot.startSeconds = start;
    shot.endSeconds = end;
    shot.speed = speed;
    return shot;
}

} // namespace

TEST(MediaMath, SamplesAtTheNTSCRateRoundHalvesUp) {
    const FrameRate ntsc = FrameRate::parse("30000/1001");
    EXPECT_EQ(ntsc.sample(std::int64_t{1}), 1602);
    EXPECT_EQ(ntsc.sample(std::int64_t{2}), 3203);
    EXPECT_EQ(ntsc.sample(std::int64_t{3}), 4805);
    EXPECT_EQ(ntsc.sample(1.5), 2402);
}

TEST(MediaMath, SourceAtFrameFollowsTheShotKindAndStopsBeforeTheEnd) {
    const FrameRate thirty = FrameRate::parse("30");
    Shot hold(ShotKind::hold, 30, "result-hold", "s1", "m");
    hold.atSeconds = 4.25;
    EXPECT_EQ(MediaMath::sourceAtFrame(hold, 0, thirty), 4.25);
    EXPECT_EQ(MediaMath::sourceAtFrame(hold, 1000, thirty), 4.25);

    const Shot normal = play(10, 12, 60);
    EXPECT_DOUBLE_EQ(MediaMath::sourceAtFrame(normal, 15, thirty), 10.5);
    EXPECT_EQ(MediaMath::sourceAtFrame(normal, 60, thirty), 12 - 0.0000001);
    EXPECT_DOUBLE_EQ(MediaMath::sourceAtFrame(normal, -30, thirty), 9);
    EXPECT_DOUBLE_EQ(MediaMath::shotStep(normal, thirty), 1.0 / 30);

    // A sped shot spreads its source span over its frames, whatever the rate says.
    const Shot sped = play(0, 6, 60, 3.0);
    EXPECT_DOUBLE_EQ(MediaMath::sourceAtFrame(sped, 30, thirty), 3);
    EXPECT_DOUBLE_EQ(MediaMath::shotStep(sped, thirty), 0.1);

    // A held shot has no rule of its own for the step.
    EXPECT_DOUBLE_EQ(MediaMath::shotStep(hold, thirty), 1.0 / 30);
    EXPECT_TRUE(std::isnan(MediaMath::sourceAtFrame(play(std::nan(""), 1, 10), 0, thirty)));
}

TEST(MediaMath, FitDimensionsGivesEvenSidesScaledDownOnly) {
    struct Case {
        double width;
        double height;
        double maxHeight;
        std::int64_t fitWidth;
        std::int64_t fitHeight;
    };
    const std::vector<Case> cases = {
        {1920, 1080, 720, 1280, 720}, {1921, 1081, 0, 1922, 1082}, {1, 1, 0, 2, 2},
        {1366, 768, 720, 1280, 720},  {1280, 720, 1080, 1280, 720}, {1001, 501, -5, 1002, 502},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(MediaMath::fitDimensions(c.width, c.height, c.maxHeight),
                  (MediaMath::Dimensions{c.fitWidth, c.fitHeight}));
    }
    const double infinity = std::numeric_limits<double>::infinity();
    for (auto [width, height] : std::vector<std::pair<double, double>>{
             {0, 100}, {100, -1}, {infinity, 100}, {std::nan(""), 100}, {1e300, 100}, {100, 1e19}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        EXPECT_EQ(failure([&] { MediaMath::fitDimensions(width, height, 0); }), "Invalid video dimensions.");
    }
}

TEST(StudioTime, ClockTextsOfReports) {
    struct Case {
        double seconds;
        bool ms;
        std::string text;
    };
    const std::vector<Case> cases = {
        {75.5, true, "01:15.500"}, {3725, false, "01:02:05"},   {59.9996, false, "01:00"},
        {360000, false, "100:00:00"}, {-3, false, "00:00"},     {3600, false, "01:00:00"},
        {3599.9995, false, "01:00:00"}, {1e300, false, "2501999792:59:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(studioTime(c.seconds, c.ms), c.text);
    }
}

TEST(FrameRect, ReadsObjectsAndArraysOfFourNumbers) {
    EXPECT_EQ(FrameRect::fromJSON(parse(R"([1, "x", 2, 3, 4])"), "$.view"), (FrameRect{1, 2, 3, 4}));
    EXPECT_EQ(FrameRect::fromJSON(parse(R"({"x": 1, "y": 2, "width": 3, "height": 4})"), "$.view"),
              (FrameRect{1, 2, 3, 4}));
    const std::vector<CompilerTests::Refusal> cases = {
        {"[1, 2, 3]", "$.view: must be an object."},
        {"[1, 2, 3, 4, 5]", "$.view: must be an object."},
        {"null", "$.view: must be an object."},
        {"\"1,2,3,4\"", "$.view: must be an object."},
        {R"({"x": 1, "y": 2, "width": 3})", "$.view.height: must be a finite number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(failure([&] { FrameRect::fromJSON(parse(c.text), "$.view"); }), c.message);
    }
    EXPECT_EQ(CompilerTests::compact(FrameRect{0.125, -0.125, 10, 10}.json()), "[0.13,-0.13,10,10]");
    EXPECT_TRUE((FrameRect{0, 0, 10, 0}).isEmpty());
    EXPECT_TRUE((FrameRect{0, 0, 10, std::nan("")}).isEmpty());
    EXPECT_FALSE((FrameRect{0, 0, 10, 1}).isEmpty());
}

TEST(FramingCamera, EaseAndMovePath) {
    EXPECT_EQ(FramingCamera::ease(-1), 0);
    EXPECT_EQ(FramingCamera::ease(2), 1);
    EXPECT_EQ(FramingCamera::ease(0.5), 0.5);
    EXPECT_EQ(FramingCamera::ease(std::nan("")), 0);

    const FrameRect a{0, 0, 1000, 500};
    const FrameRect b{1000, 0, 1000, 500};
    EXPECT_EQ(FramingCamera::interpolate(a, b, 0, std::nullopt), a);
    EXPECT_EQ(FramingCamera::interpolate(a, b, 1, std::nullopt), b);
    EXPECT_NEAR(FramingCamera::interpolate(a, b, 0.5, std::nullopt).width, 1208, 0.001);
    EXPECT_NEAR(FramingCamera::interpolate(a, FrameRect{2000, 0, 1000, 500}, 0.5, std::nullopt).width, 1240, 0.001);
    // A short pan never pulls back.
    EXPECT_NEAR(FramingCamera::interpolate(a, FrameRect{300, 0, 1000, 500}, 0.5, std::nullopt).width, 1000, 1e-9);
    // Within a recording the pulled-back view stays on it.
    const FrameRect inside = FramingCamera::interpolate(a, b, 0.5, FramingCamera::Size{2000, 1200});
    EXPECT_NEAR(inside.width, 1208, 0.001);
    EXPECT_GE(inside.x, 0);
    EXPECT_GE(inside.y, 0);
    EXPECT_LE(inside.maxX(), 2000 + 1e-9);
    // The canvas view reaches past the recording by the margin.
    const FrameRect canvas = FramingCamera::canvasView({1920, 1080}, {1920, 1080}, 0.06);
    EXPECT_NEAR(canvas.width, 1920 / ((1080 - 129.6) / 1080), 1e-9);
    EXPECT_NEAR(canvas.midX(), 960, 1e-9);
}
