// Pointer paths, hover patterns, scroll motion and placement, and the wheel schedule.
#include "Recorder/RecordingCore/CaptureTransform.h"
#include "Recorder/RecordingCore/HoverPath.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingCore/ScrollMotion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {

using namespace RecordingCore;
using testing::StrEq;
using testing::ThrowsMessage;

const CursorMotionSettings organic = CursorMotionSettings::standard();
const CursorMotionSettings straight = CursorMotionSettings::straightLine();

std::vector<std::int64_t> offsets(const std::vector<CursorSample>& samples) {
    std::vector<std::int64_t> result;
    for (const auto& sample : samples)
        result.push_back(sample.offsetNanoseconds);
    return result;
}

TEST(CursorPath, SamplesAreEasedOnTheClockOfTheRate) {
    const auto path = CursorPath::make({0, 0}, {300, 0}, 500, 60, straight, std::nullopt);
    ASSERT_EQ(path.size(), 31u);
    EXPECT_EQ(path[1].offsetNanoseconds, 16666667);
    EXPECT_EQ(path[2].offsetNanoseconds, 33333333);
    EXPECT_EQ(path.back().offsetNanoseconds, 500000000);
    EXPECT_EQ(path.front().point, (CursorPoint{0, 0}));
    EXPECT_EQ(path.back().point, (CursorPoint{300, 0}));
    // Halfway in time is halfway along the line; the first step is slow.
    EXPECT_NEAR(path[15].point.x, 150, 1e-9);
    EXPECT_LT(path[1].point.x, 0.2);

    EXPECT_EQ(CursorPath::make({0, 0}, {300, 0}, 10, 60, straight, std::nullopt).size(), 2u);
    const auto instant = CursorPath::make({1, 2}, {3, 4}, 0, 60, organic, std::nullopt);
    EXPECT_EQ(offsets(instant), (std::vector<std::int64_t>{0, 0}));
    EXPECT_EQ(CursorPath::position(instant, -1, 0).second, (CursorPoint{1, 2}));
    EXPECT_EQ(CursorPath::position(instant, 0, 0).second, (CursorPoint{3, 4}));
}

TEST(CursorPath, AnOrganicMoveBowsTheSameWayEveryTime) {
    const auto first = CursorPath::make({10, 10}, {400, 300}, 400, 60, organic, std::nullopt);
    EXPECT_EQ(first, CursorPath::make({10, 10}, {400, 300}, 400, 60, organic, std::nullopt));
    const auto line = CursorPath::make({10, 10}, {400, 300}, 400, 60, straight, std::nullopt);
    EXPECT_NE(first, line);
    EXPECT_EQ(CursorPath::make({10, 10}, {400, 300}, 400, 60,
                               CursorMotionSettings(CursorMotionStyle::organic, 0), std::nullopt),
              line);
    EXPECT_EQ(CursorPath::make({10, 10}, {12, 11}, 400, 60, organic, std::nullopt),
              CursorPath::make({10, 10}, {12, 11}, 400, 60, straight, std::nullopt));
}

TEST(CursorPath, ControlPointsStayInsideBoundsThatHoldBothEnds) {
    const CoordinateRect bounds{0, 0, 100, 100};
    // A long move along the bottom edge would bow out of the display.
    for (const auto& [from, to] : std::vector<std::pair<CursorPoint, CursorPoint>>{{{1, 99.5}, {99, 99.5}},
                                                                                   {{99, 99.5}, {1, 99.5}},
                                                                                   {{0.5, 1}, {0.5, 99}},
                                                                                   {{99.9, 99}, {99.9, 1}}}) {
        const auto controls = CursorPath::controls(organic, from, to, bounds);
        ASSERT_TRUE(controls);
        for (const CursorPoint& control : {controls->first, controls->second}) {
            EXPECT_TRUE(contains(bounds, control)) << control.x << "," << control.y;
        }
    }
    // Bounds that do not hold the start leave the curve free.
    const auto free = CursorPath::controls(organic, {-50, 99.5}, {99, 99.5}, bounds);
    const auto unbounded = CursorPath::controls(organic, {-50, 99.5}, {99, 99.5}, std::nullopt);
    EXPECT_EQ(free, unbounded);
    EXPECT_EQ(CursorPath::controls(straight, {0, 0}, {500, 500}, std::nullopt), std::nullopt);
    EXPECT_THAT(
        [] {
            CursorPath::controls(organic, {-1e308, 0}, {1e308, 0}, std::nullopt);
        },
        ThrowsMessage<RecordingError>(StrEq("Cursor path distance is excessive.")));
}

TEST(CursorPath, RefusesParametersOutOfRange) {
    for (const auto& make : std::vector<std::function<void()>>{
             [] {
                 CursorPath::make({NAN, 0}, {1, 1}, 100, 60, straight, std::nullopt);
             },
             [] {
                 CursorPath::make({0, 0}, {1, 1}, -1, 60, straight, std::nullopt);
             },
             [] {
                 CursorPath::make({0, 0}, {1, 1}, 10001, 60, straight, std::nullopt);
             },
             [] {
                 CursorPath::make({0, 0}, {1, 1}, 100, 0, straight, std::nullopt);
             },
             [] {
                 CursorPath::make({0, 0}, {1, 1}, 100, 241, straight, std::nullopt);
             },
             [] {
                 CursorPath::make({-1e308, 0}, {1e308, 0}, 100, 60, straight, std::nullopt);
             }})
        EXPECT_THAT(make, ThrowsMessage<RecordingError>(StrEq("Invalid cursor path parameters.")));
    EXPECT_EQ(CursorPath::make({0, 0}, {1, 1}, 10000, 240, straight, std::nullopt).size(), 2401u);
}

TEST(CursorPath, PositionSearchesForwardFromItsHint) {
    const std::vector<CursorSample> samples = {{{0, 0}, 0}, {{10, 0}, 100}, {{30, 0}, 200}};
    EXPECT_EQ(CursorPath::position(samples, 50, 0), (std::pair<std::int64_t, CursorPoint>{0, {5, 0}}));
    EXPECT_EQ(CursorPath::position(samples, 150, 0), (std::pair<std::int64_t, CursorPoint>{1, {20, 0}}));
    EXPECT_EQ(CursorPath::position(samples, 50, 1), (std::pair<std::int64_t, CursorPoint>{1, {10, 0}}));
    EXPECT_EQ(CursorPath::position(samples, 900, 0), (std::pair<std::int64_t, CursorPoint>{2, {30, 0}}));
    EXPECT_EQ(CursorPath::position(samples, -5, 7), (std::pair<std::int64_t, CursorPoint>{2, {30, 0}}));
}

TEST(HoverPath, PatternsReturnToWhereTheyBegan) {
    const auto ellipse = HoverPath::make({100, 100}, HoverPattern::ellipse, 1000, 1, 20, 10, 60);
    ASSERT_EQ(ellipse.size(), 61u);
    EXPECT_EQ(ellipse.front().point, (CursorPoint{120, 100}));
    EXPECT_EQ(ellipse.back().point, (CursorPoint{120, 100}));
    EXPECT_EQ(ellipse.back().offsetNanoseconds, 1000000000);
    // Halfway through one turn the pointer is on the far side.
    EXPECT_NEAR(ellipse[30].point.x, 80, 1e-9);
    EXPECT_EQ(HoverPath::make({0, 0}, HoverPattern::vertical, 100, 1, 0, 5, 30).size(), 5u);
    EXPECT_EQ(offsets(HoverPath::make({3, 4}, HoverPattern::still, 500, 1, 0, 0, 60)),
              (std::vector<std::int64_t>{0, 500000000}));

    const std::string message =
        "Invalid hover geometry, duration (100\u201330000 ms), or cycles (1\u201310).";
    for (const auto& make : std::vector<std::function<void()>>{
             [] {
                 HoverPath::make({0, 0}, HoverPattern::vertical, 500, 1, 5, 0, 60);
             },
             [] {
                 HoverPath::make({0, 0}, HoverPattern::still, 500, 1, 20000, 0, 60);
             },
             [] {
                 HoverPath::make({0, 0}, HoverPattern::ellipse, 500, 1, 0, 5, 60);
             },
             [] {
                 HoverPath::make({0, 0}, HoverPattern::still, 99, 1, 0, 0, 60);
             },
             [] {
                 HoverPath::make({0, 0}, HoverPattern::still, 500, 11, 0, 0, 60);
             },
             [] {
                 HoverPath::make({INFINITY, 0}, HoverPattern::still, 500, 1, 0, 0, 60);
             }})
        EXPECT_THAT(make, ThrowsMessage<RecordingError>(StrEq(message)));
}

std::int64_t total(const ScrollMotion& motion) {
    std::int64_t sum = 0;
    for (const auto& sample : motion.samples())
        sum += sample.pixels;
    return sum;
}

TEST(ScrollMotion, AFlickDecaysAndKeepsMovingAPointPerFrameAtItsTail) {
    const ScrollMotion tick = ScrollDistance{ScrollDistance::Kind::ticks, 1}.motion(1, std::nullopt);
    EXPECT_EQ(tick.distance(), 40);
    EXPECT_EQ(tick.curveMilliseconds(), 600);
    ASSERT_TRUE(tick.shape().tail);
    EXPECT_EQ(tick.durationMilliseconds(), 358);
    EXPECT_EQ(tick.samples().size(), 22u);
    EXPECT_EQ(total(tick), 40);
    EXPECT_EQ(tick.wholePoints(358000000), 40);
    EXPECT_EQ(tick.wholePoints(-5), 0);

    const ScrollMotion far = ScrollMotion::points(2000, 1, std::nullopt);
    EXPECT_EQ(far.curveMilliseconds(), 2000);
    EXPECT_EQ(far.durationMilliseconds(), 1983);
    EXPECT_EQ(total(far), 2000);

    for (const auto& [speed, like] : std::vector<std::pair<double, double>>{{10, 3}, {0, 0.25}, {NAN, 1}})
        EXPECT_EQ(ScrollMotion::points(300, speed, std::nullopt).curveMilliseconds(),
                  ScrollMotion::points(300, like, std::nullopt).curveMilliseconds());
}

TEST(ScrollMotion, AScrollOfGivenDurationRampsAtAWholeCruiseSpeed) {
    const ScrollMotion ramp = ScrollMotion::points(400, 1, 600);
    EXPECT_EQ(ramp.shape().kind, ScrollMotion::Shape::Kind::ramp);
    EXPECT_NEAR(ramp.shape().rampFraction, 1 - (400.0 / 36) / 14, 1e-12);
    EXPECT_EQ(ramp.samples().size(), 36u);
    EXPECT_EQ(total(ramp), 400);

    const ScrollMotion ease = ScrollMotion::points(10, 1, 600);
    EXPECT_EQ(ease.shape().kind, ScrollMotion::Shape::Kind::ease);
    EXPECT_EQ(total(ease), 10);
    EXPECT_GT(std::count_if(ease.samples().begin(), ease.samples().end(),
                            [](const auto& s) { return s.pixels == 0; }),
              18);

    EXPECT_EQ(ScrollMotion::points(100, 1, 50).durationMilliseconds(), 100);
    EXPECT_EQ(ScrollMotion::points(100, 1, 30000).durationMilliseconds(), 20000);
    const ScrollMotion none = ScrollMotion::points(0, 1, std::nullopt);
    EXPECT_TRUE(none.samples().empty());
    EXPECT_EQ(none.stillLimitMilliseconds(), 100);
    EXPECT_GE(ease.stillLimitMilliseconds(), 100);
}

TEST(ScrollDistance, LimitsPerKind) {
    EXPECT_TRUE((ScrollDistance{ScrollDistance::Kind::ticks, 50}.valid()));
    EXPECT_FALSE((ScrollDistance{ScrollDistance::Kind::ticks, 51}.valid()));
    EXPECT_FALSE((ScrollDistance{ScrollDistance::Kind::points, 0}.valid()));
    EXPECT_TRUE((ScrollDistance{ScrollDistance::Kind::glide, 30000}.valid()));
    EXPECT_EQ((ScrollDistance{ScrollDistance::Kind::ticks, 3}.points()), 120);
}

TEST(ScrollPlacement, WantedPlacesAndFlicks) {
    const CoordinateRect picture{0, 100, 800, 600};
    EXPECT_EQ(ScrollPlacement::wantedTop(picture, 50, ScrollAlignment::top), 124);
    EXPECT_EQ(ScrollPlacement::wantedTop(picture, 50, ScrollAlignment::bottom), 626);
    EXPECT_EQ(ScrollPlacement::wantedTop(picture, 50, ScrollAlignment::center), 375);
    EXPECT_EQ(ScrollPlacement::wantedTop(picture, 900, ScrollAlignment::center), 124);
    EXPECT_EQ(ScrollPlacement::remaining({0, 1000, 10, 50}, picture, ScrollAlignment::top), 876);

    EXPECT_EQ(ScrollPlacement::flickLimit(800), 640);
    EXPECT_EQ(ScrollPlacement::flickLimit(100), 200);
    EXPECT_EQ(ScrollPlacement::flickLimit(2000), 1000);
    EXPECT_EQ(ScrollPlacement::flickLimit(NAN), 200);
    EXPECT_EQ(ScrollPlacement::nextFlick(1500, 800), 500);
    EXPECT_EQ(ScrollPlacement::nextFlick(5000, 800), 5000);
    EXPECT_EQ(ScrollPlacement::nextFlick(40000, 800), 30000);
    EXPECT_EQ(ScrollPlacement::nextFlick(-100, 800), -100);
    EXPECT_EQ(ScrollPlacement::nextFlick(0.4, 800), 0);
}

TEST(WheelFrames, FallHalfAPeriodAfterARefresh) {
    const WheelFrames late(1000000000, 990000000, 16666667);
    EXPECT_EQ(late.start, 1015000000);
    const WheelFrames early(1000000000, 1000000000, 16666667);
    EXPECT_EQ(early.start, 1008333333);
    EXPECT_EQ(WheelFrames(0, 0, 1000000).period, 16666667);
    EXPECT_EQ(early.due(2), 1008333333 + 2 * 16666667);
    EXPECT_EQ(early.elapsed(3), 3 * 16666667);
    EXPECT_EQ(early.frame(early.due(5) + 8000000, 0), 5);
    EXPECT_EQ(early.frame(early.due(5) + 8400000, 0), 6);
    EXPECT_EQ(early.frame(early.due(1), 4), 4);
}

} // namespace
