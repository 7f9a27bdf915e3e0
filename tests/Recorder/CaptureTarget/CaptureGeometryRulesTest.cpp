#include "Recorder/RecordingKit/CaptureTarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using RecordingCore::CoordinateRect;
using RecordingKit::CaptureTarget;

namespace {

TEST(CaptureGeometryRulesTest, SameBoundsAllowsLessThanAQuarterPointOnEachEdge) {
    const CoordinateRect base{100, 200, 800, 600};
    struct Case {
        CoordinateRect other;
        bool same;
    } cases[] = {
        {{100, 200, 800, 600}, true},
        {{100.24, 199.76, 800.2, 599.8}, true},
        {{100.25, 200, 800, 600}, false},
        {{100, 200, 800, 599.75}, false},
        {{100, 200.3, 800, 600}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CaptureTarget::sameBounds(base, c.other), c.same) << c.other.x << " " << c.other.height;
}

TEST(CaptureGeometryRulesTest, EvenPixelsLowersToEvenAndKeepsSixteenPixels) {
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double points, scale, expected;
    } cases[] = {
        {7, 2, 8.0}, {100.6, 2, 100.0}, {100, 0, 100.0}, {100, -2, 100.0}, {100, infinity, 100.0},
        {101, 1, 100.0}, {100.5, 1, 100.0}, {1281.4, 1, 1280.0}, {3, 1, 16.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CaptureTarget::evenPixels(c.points, c.scale), c.expected) << c.points << " at " << c.scale;
}

TEST(CaptureGeometryRulesTest, PointsAreWrittenPlainWhenWholeElseWithTwoDecimals) {
    EXPECT_EQ(CaptureTarget::points(1280), "1280");
    EXPECT_EQ(CaptureTarget::points(1280.5), "1280.50");
    EXPECT_EQ(CaptureTarget::points(0.004), "0");
    EXPECT_EQ(CaptureTarget::points(-0.004), "0");
    EXPECT_EQ(CaptureTarget::points(2.999), "3");
    EXPECT_EQ(CaptureTarget::points(12.345), "12.35");
}

TEST(CaptureGeometryRulesTest, FixedSizeMessageNamesTheRoundedSizeTwice) {
    EXPECT_EQ(CaptureTarget::fixedSizeMessage({800.4, 600.5}, false),
              "The app keeps this window at 800 \u00d7 601 points; it cannot be resized to the requested picture. "
              "Record it at its own size: capture_area window, capture_width 800, capture_height 601. "
              "Nothing was moved or resized.");
    const auto moved = CaptureTarget::fixedSizeMessage({640, 480}, true);
    EXPECT_NE(moved.find("640 \u00d7 480"), std::string::npos);
    EXPECT_TRUE(moved.ends_with("The window was moved to fit the display; prepare again before recording."));
}

TEST(CaptureGeometryRulesTest, UsableAreaComesFromTheDisplayUnderTheWindowCentre) {
    // Two displays side by side; the left one has a panel along its top.
    PlatformKit::SystemDisplay left;
    left.frame = {0, 0, 1920, 1080};
    left.usable = {0, 30, 1920, 1050};
    PlatformKit::SystemDisplay right;
    right.frame = {1920, 0, 1280, 1024};
    right.usable = right.frame;
    const std::vector displays{left, right};

    EXPECT_EQ(CaptureTarget::usableArea({100, 100, 800, 600}, displays), (PlatformKit::ScreenSize{1920, 1050}));
    // A centre on the shared edge belongs to the display on its right.
    EXPECT_EQ(CaptureTarget::usableArea({1820, 100, 200, 200}, displays), (PlatformKit::ScreenSize{1280, 1024}));
    EXPECT_FALSE(CaptureTarget::usableArea({3500, 100, 200, 200}, displays));
    EXPECT_FALSE(CaptureTarget::usableArea({100, 100, 800, 600}, {}));

    // A window across both displays is held by neither.
    const CoordinateRect straddling{1700, 100, 400, 300};
    EXPECT_FALSE(CaptureTarget::displayHoldsWindow(left, straddling));
    EXPECT_FALSE(CaptureTarget::displayHoldsWindow(right, straddling));
    EXPECT_TRUE(CaptureTarget::displayHoldsWindow(left, {0, 0, 1920, 1080}));
    EXPECT_TRUE(CaptureTarget::displayHoldsWindow(right, {1920, 0, 400, 300}));
}

} // namespace
