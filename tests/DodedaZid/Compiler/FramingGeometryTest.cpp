#include "DodedaZid/Compiler/FramingCamera.h"
#include "DodedaZid/Model/FramingStyle.h"

#include <gtest/gtest.h>

using namespace DodedaZid;
using FramingCamera::Size;

TEST(FramingGeometry, WindowAndAreaViews) {
    const auto window = FramingCamera::windowView({1000, 1000}, {1920, 1080});
    EXPECT_NEAR(window.width, 1777.78, 0.01);
    EXPECT_EQ(window.height, 1000);
    EXPECT_NEAR(window.x, -388.89, 0.01);
    EXPECT_EQ(window.y, 0);

    const auto area = FramingCamera::areaView({100, 100, 200, 100}, {2880, 1800}, {1920, 1080}, 2);
    EXPECT_EQ(area.view, (FrameRect{0, 0, 960, 540}));
    EXPECT_TRUE(area.clamped);
    // Wide enough already: centred on the area, not clamped.
    const auto wide = FramingCamera::areaView({1000, 500, 1600, 900}, {2880, 1800}, {1920, 1080}, 1.5);
    EXPECT_EQ(wide.view, (FrameRect{1000, 500, 1600, 900}));
    EXPECT_FALSE(wide.clamped);
    // A recording smaller than the view the limit needs: the whole recording, centred.
    const auto small = FramingCamera::areaView({10, 10, 20, 20}, {1280, 720}, {1920, 1080}, 1);
    EXPECT_EQ(small.view, (FrameRect{0, 0, 1280, 720}));
    EXPECT_TRUE(small.clamped);
    EXPECT_DOUBLE_EQ(FramingCamera::scale(small.view, {1920, 1080}), 1.5);
}

TEST(FramingGeometry, GlideLengthsAndFollowing) {
    const FramingPace& calm = FramingPace::calm();
    EXPECT_NEAR(FramingCamera::glideSeconds({0, 0, 1000, 500}, {500, 0, 1000, 500}, calm), 1.7, 1e-9);
    EXPECT_NEAR(FramingCamera::glideSeconds({0, 0, 1000, 500}, {250, 125, 500, 250}, calm), 1.2, 1e-9);
    EXPECT_EQ(FramingCamera::glideSeconds({0, 0, 1000, 500}, {0, 0, 1000, 500}, calm), calm.shortestGlide);

    const FrameRect view{100, 100, 1000, 500};
    EXPECT_EQ(FramingCamera::follow(view, 150, 300, {2000, 1000}), (FrameRect{0, 100, 1000, 500}));
    EXPECT_EQ(FramingCamera::follow(view, 1900, 300, {2000, 1000}), (FrameRect{1000, 100, 1000, 500}));
    EXPECT_EQ(FramingCamera::follow(view, 600, 300, {2000, 1000}), view);
    // A view wider than the recording keeps its x whatever the point.
    EXPECT_EQ(FramingCamera::follow({-100, 0, 3000, 500}, 2900, 250, {2000, 1000}).x, -100);
}
