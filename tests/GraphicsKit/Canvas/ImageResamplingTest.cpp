#include "CanvasTestSupport.h"

#include "GraphicsKit/Canvas/ImageResampling.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace GraphicsKit;
using namespace CanvasTests;
namespace IR = GraphicsKit::ImageResampling;

namespace {

// An opaque picture whose red grows along x and green along y.
PlatformKit::PixelPicture ramp(int width, int height) {
    PlatformKit::PixelPicture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = picture.row(y) + x * 4;
            p[2] = static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / std::max(1, height - 1));
            p[3] = 255;
        }
    return picture;
}

bool premultipliedValid(const PlatformKit::PixelPicture& picture) {
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            for (int c = 0; c < 3; ++c)
                if (picture.row(y)[x * 4 + c] > picture.row(y)[x * 4 + 3])
                    return false;
    return true;
}

} // namespace

TEST(ImageResampling, WholePixelsAtScaleOneArePassedThrough) {
    const auto picture = ramp(100, 100);
    const auto rendered = IR::render(picture, {10, 10, 100, 100}, 110, 110);
    ASSERT_TRUE(rendered);
    EXPECT_EQ(rendered->x, 10);
    EXPECT_EQ(rendered->y, 10);
    EXPECT_EQ(differences(rendered->pixels, picture, 0), 0);
}

TEST(ImageResampling, AHalfPixelOffsetFadesTheEdgeColumns) {
    const auto picture = ramp(100, 100);
    const auto rendered = IR::render(picture, {10.5, 10, 100, 100}, 200, 200);
    ASSERT_TRUE(rendered);
    ASSERT_EQ(rendered->pixels.width, 101);
    const auto alpha = [&](int x) { return rendered->pixels.row(50)[x * 4 + 3]; };
    EXPECT_EQ(alpha(0), 128);
    EXPECT_EQ(alpha(100), 128);
    EXPECT_EQ(alpha(50), 255);
    // Inside, each column blends its two neighbours half and half.
    const int left = picture.row(50)[49 * 4 + 2], right = picture.row(50)[50 * 4 + 2];
    EXPECT_NEAR(rendered->pixels.row(50)[50 * 4 + 2], (left + right) / 2.0, 1);
}

TEST(ImageResampling, ReducesByHalvingsThenFilters) {
    const auto big = ramp(400, 400);
    const auto twice = IR::halved(IR::halved(big));
    EXPECT_EQ(twice.width, 100);
    const auto reference = IR::separable(twice, {0, 0, 90, 90}, {0, 0, 90, 90}, 2, IR::triangle);
    const auto rendered = IR::render(big, {0, 0, 90, 90}, 100, 100);
    ASSERT_TRUE(rendered);
    EXPECT_EQ(differences(rendered->pixels, reference, 0), 0);
    // An odd column and row are dropped; each pixel is the rounded 2 × 2 mean.
    PlatformKit::PixelPicture three(3, 3);
    three.row(0)[3] = 1, three.row(0)[7] = 2, three.row(1)[3] = 2, three.row(1)[7] = 2;
    const auto one = IR::halved(three);
    EXPECT_EQ(one.width, 1);
    EXPECT_EQ(one.row(0)[3], 2);  // (7 + 2) >> 2
}

TEST(ImageResampling, EnlargesWithTheCubicFilterWithinAlpha) {
    const auto rendered = IR::render(ramp(50, 50), {0, 0, 200, 200}, 200, 200);
    ASSERT_TRUE(rendered);
    EXPECT_EQ(rendered->pixels.width, 200);
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 200; x += 7)
            ASSERT_EQ(rendered->pixels.row(y)[x * 4 + 3], 255);
    EXPECT_TRUE(premultipliedValid(rendered->pixels));
    EXPECT_NEAR(IR::cubic(0), 16.0 / 18, 1e-15);
    EXPECT_EQ(IR::cubic(2), 0);
}

TEST(ImageResampling, NothingForEmptyOrOffBitmapRectangles) {
    const auto picture = ramp(10, 10);
    EXPECT_FALSE(IR::render(picture, {-20, 0, 20, 10}, 100, 100));
    EXPECT_FALSE(IR::render(picture, {0, 0, 0, 10}, 100, 100));
    EXPECT_FALSE(IR::render(picture, {std::nan(""), 0, 10, 10}, 100, 100));
    EXPECT_FALSE(IR::render(picture, {0, 0, 1e308, 1e308}, 100, 100) == std::nullopt);
    const auto cut = IR::render(picture, {-5, -5, 200, 200}, 100, 50);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->pixels.width, 100);
    EXPECT_EQ(cut->pixels.height, 50);
    // A 2 × 1 picture never halves.
    EXPECT_TRUE(IR::render(ramp(2, 1), {0, 0, 1, 0.5}, 10, 10));
}

TEST(ImageResampling, TheCanvasDrawsFineImagesThroughIt) {
    auto pixels = std::make_shared<const PlatformKit::PixelPicture>(ramp(64, 64));
    CoreGraphicsCanvas canvas(100, 100);
    canvas.setImageSmoothingQuality(ImageSmoothingQuality::high);
    canvas.translate(5, 5);
    canvas.scale(2, 2);
    canvas.drawImage(CanvasImage("ramp", pixels), 5.25, 5, 16, 16);
    const auto expected = IR::render(*pixels, {15.5, 15, 32, 32}, 100, 100);
    ASSERT_TRUE(expected);
    const auto picture = decoded(canvas);
    for (int y = 0; y < expected->pixels.height; ++y)
        for (int x = 0; x < expected->pixels.width; ++x)
            ASSERT_TRUE(near(pixelAt(picture, x + 15, y + 15), pixelAt(expected->pixels, x, y), 1)) << x << "," << y;
    EXPECT_EQ(pixelAt(picture, 14, 20)[3], 0);
}
