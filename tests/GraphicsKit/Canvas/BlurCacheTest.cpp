#include "CanvasTestSupport.h"

#include "GraphicsKit/Canvas/BlurCache.h"

#include <gtest/gtest.h>

using namespace GraphicsKit;
using namespace CanvasTests;

namespace {

CGImage square(int size, std::uint8_t level) {
    auto picture = std::make_shared<PlatformKit::PixelPicture>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            std::uint8_t* p = picture->row(y) + x * 4;
            p[0] = p[1] = p[2] = level;
            p[3] = 255;
        }
    return picture;
}

} // namespace

TEST(BlurCache, BlurredImagesCarryAMarginOfThreeSigma) {
    const CGImage source = square(50, 200);
    const CGImage blurred = BlurCache::shared().image(source, 200, 200, 4);
    ASSERT_TRUE(blurred);
    EXPECT_EQ(blurred->width, 224);
    EXPECT_EQ(blurred->height, 224);
    EXPECT_EQ(BlurCache::shared().image(source, 200, 200, 4), blurred);  // rendered once

    // Drawn at 100 × 100 under a scale of 2, the blur reaches 6 units beyond each side.
    CoreGraphicsCanvas canvas(300, 300);
    canvas.scale(2, 2);
    canvas.setFilter(CanvasFilter::blurred(4));
    canvas.drawImage(CanvasImage("square", source), 20, 20, 100, 100);
    const auto picture = decoded(canvas);
    EXPECT_EQ(pixelAt(picture, 140, 140)[3], 255);
    EXPECT_GT(pixelAt(picture, 36, 140)[3], 0);   // within the margin
    EXPECT_EQ(pixelAt(picture, 25, 140)[3], 0);   // beyond it
    EXPECT_LT(pixelAt(picture, 40, 140)[3], 255);  // the edge is soft

    // A part of an image is drawn sharp whatever the filter.
    CoreGraphicsCanvas part(100, 100);
    part.setFilter(CanvasFilter::blurred(4));
    part.drawImage(CanvasImage("square", source), Canvas2D::Rect{0, 0, 50, 50}, 10, 10, 50, 50);
    const auto sharp = decoded(part);
    EXPECT_EQ(pixelAt(sharp, 10, 30)[3], 255);
    EXPECT_EQ(pixelAt(sharp, 9, 30)[3], 0);
}

TEST(BlurCache, IsEmptiedWholeWhenFull) {
    // Fill the cache to its nine entries whatever it held, then store a tenth.
    std::vector<CGImage> sources;
    while (BlurCache::shared().count() < 9) {
        sources.push_back(square(4, static_cast<std::uint8_t>(sources.size())));
        BlurCache::shared().image(sources.back(), 8, 8, 1);
    }
    sources.push_back(square(4, 99));
    BlurCache::shared().image(sources.back(), 8, 8, 1);
    EXPECT_EQ(BlurCache::shared().count(), 1u);
    // The same image again comes from the cache.
    EXPECT_EQ(BlurCache::shared().image(sources.back(), 8, 8, 1), BlurCache::shared().image(sources.back(), 8, 8, 1));
    EXPECT_EQ(BlurCache::shared().count(), 1u);
}

TEST(BlurCache, AHugeCoveredBackdropBlursOnlyWhatReachesTheBitmap) {
    // A 1 × 10,000 picture cover-fitted to a 320 × 180 canvas asks for a 320 × 3,200,000
    // blurred picture; only the part near the bitmap is made, with the same pixels.
    auto tall = std::make_shared<PlatformKit::PixelPicture>(1, 10000);
    for (int y = 0; y < 10000; ++y) {
        std::uint8_t* p = tall->row(y);
        p[2] = static_cast<std::uint8_t>(y % 256);
        p[3] = 255;
    }
    CoreGraphicsCanvas huge(320, 180);
    huge.setFilter(CanvasFilter::blurred(6));
    huge.drawImage(CanvasImage("tall", tall), 0, -1600000, 320, 3200000);
    const auto picture = decoded(huge);
    EXPECT_GT(pixelAt(picture, 160, 90)[3], 240);
    EXPECT_GT(pixelAt(picture, 0, 0)[3], 40);  // the image's own edge, softened

    // Where the picture starts off the bitmap, the part made gives the same pixels as the
    // whole picture drawn further right on a wider bitmap (tolerance: one level).
    const CGImage small = square(10, 100);
    CoreGraphicsCanvas whole(128, 64), cropped(64, 64);
    whole.setFilter(CanvasFilter::blurred(3));
    whole.drawImage(CanvasImage("small", small), 40, 10, 40, 40);
    cropped.setFilter(CanvasFilter::blurred(3));
    cropped.drawImage(CanvasImage("small", small), -20, 10, 40, 40);
    const auto a = decoded(whole), b = decoded(cropped);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_TRUE(near(pixelAt(a, x + 60, y), pixelAt(b, x, y), 1)) << x << "," << y;
    EXPECT_GT(pixelAt(b, 5, 30)[3], 200);
}
