// The grain picture and the painter's textures: grain tiles, soft layers and the cache of
// still surfaces.
#include "DesignTestSupport.h"
#include "GraphicsKit/Designs/DesignSurfaceCache.h"
#include "GraphicsKit/Designs/DesignTextures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace GraphicsKit;
using namespace DesignTests;

TEST(DesignTextures, GrainIsOneFixedPictureForEveryReader) {
    std::vector<const CanvasImage*> seen(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&seen, i] { seen[i] = &DesignTextures::grain(); });
    for (auto& thread : threads)
        thread.join();
    const CanvasImage& grain = DesignTextures::grain();
    for (const CanvasImage* image : seen)
        EXPECT_EQ(image, &grain);
    EXPECT_EQ(grain.name(), "grain");
    EXPECT_EQ(grain.width(), 256);
    EXPECT_EQ(grain.height(), 256);
    const PlatformKit::PixelPicture& picture = *grain.cgImage();
    EXPECT_EQ(picture.stride, 1024);
    EXPECT_EQ(picture.bytes.size(), 262144u);
    const std::vector<std::uint8_t> first(picture.bytes.begin(), picture.bytes.begin() + 16);
    EXPECT_EQ(first, (std::vector<std::uint8_t>{0, 0, 0, 70, 85, 85, 85, 85, 143, 143, 143, 143, 0, 0, 0, 168}));
    // White and black specks, about half each, colour never above alpha.
    int white = 0;
    for (std::size_t i = 0; i < picture.bytes.size(); i += 4) {
        ASSERT_LE(picture.bytes[i], picture.bytes[i + 3]);
        white += picture.bytes[i] > 0;
    }
    EXPECT_GT(white, 30000);
    EXPECT_LT(white, 35000);
}

TEST(DesignTextures, GrainTilesCoverTheFrame) {
    Recorded none;
    none.painter.grain(0, 1.5, CompositeOperation::multiply);
    none.painter.grain(std::nan(""), 1.5, CompositeOperation::multiply);
    EXPECT_TRUE(none.log().empty());

    Recorded r;
    r.canvas.setGlobalAlpha(0.5);
    r.painter.grain(0.1, 1.5, CompositeOperation::multiply);
    const auto tiles = named(r.log(), "drawImage");
    ASSERT_EQ(tiles.size(), 40u);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(text(tiles[i], 1), "grain");
        EXPECT_EQ(number(tiles[i], 2), (i % 8) * 384.0);
        EXPECT_EQ(number(tiles[i], 3), (i / 8) * 384.0);
        EXPECT_EQ(number(tiles[i], 4), 384);
    }
    const auto alphas = named(r.log(), "globalAlpha");
    EXPECT_DOUBLE_EQ(number(alphas[1], 1), 0.05);
    EXPECT_EQ(r.canvas.globalAlpha(), 0.5);
    EXPECT_TRUE(balanced(r.log()));

    // A scale that would never advance draws one tile instead of looping.
    Recorded flat;
    flat.painter.grain(0.1, 0, CompositeOperation::sourceOver);
    EXPECT_EQ(named(flat.log(), "drawImage").size(), 1u);
}

TEST(DesignTextures, SoftLayerSizes) {
    struct Case {
        int width, height, layerWidth, layerHeight;
    };
    for (const Case& c : {Case{1920, 1080, 480, 270}, Case{3840, 2160, 960, 540}, Case{40, 20, 16, 9},
                          Case{1030, 580, 258, 145}}) {
        auto canvas = bitmap(c.width, c.height);
        DesignPainter painter(*canvas, plainKit(), {});
        int calls = 0;
        painter.soft(0.25, [&](DesignPainter& layer) {
            ++calls;
            EXPECT_NE(&layer.ctx, canvas.get());
            EXPECT_EQ(layer.ctx.width(), c.layerWidth);
            EXPECT_EQ(layer.ctx.height(), c.layerHeight);
            EXPECT_FALSE(layer.pixels);
        });
        EXPECT_EQ(calls, 1);
    }
    // A recording canvas, or a painter with its own scale, draws through the painter itself.
    Recorded r;
    int calls = 0;
    r.painter.soft(0.25, [&](DesignPainter& layer) { calls += &layer == &r.painter; });
    r.painter.cached("recorded", [&](DesignPainter& layer) { calls += &layer == &r.painter; });
    auto canvas = bitmap(320, 180);
    DesignPainter scaled(*canvas, plainKit(), {}, 0.1);
    scaled.soft(0.25, [&](DesignPainter& layer) { calls += &layer == &scaled; });
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(r.log().empty());
}

TEST(DesignTextures, SoftLayerIsASmallDrawingStretched) {
    auto canvas = bitmap(640, 360);
    DesignPainter painter(*canvas, plainKit(), {});
    painter.soft(0.25, [](DesignPainter& layer) {
        layer.ctx.setFillStyle(BrandColor(255, 0, 0, 1));
        layer.ctx.fillRect(0, 0, 1440, 1620);
    });
    const auto picture = CanvasTests::decoded(*canvas);
    EXPECT_TRUE(CanvasTests::near(CanvasTests::pixelAt(picture, 100, 100), {255, 0, 0, 255}, 0));
    EXPECT_EQ(CanvasTests::pixelAt(picture, 540, 100)[3], 0);
    // The edge is soft: some pixels around the middle are partly covered.
    int partial = 0;
    for (int x = 300; x < 340; ++x) {
        const int alpha = CanvasTests::pixelAt(picture, x, 100)[3];
        partial += alpha > 0 && alpha < 255;
    }
    EXPECT_GE(partial, 2);
}

namespace {

int drawSurface(DesignPainter& painter, const std::string& name, int& calls) {
    painter.cached(name, [&](DesignPainter& layer) {
        ++calls;
        layer.ctx.setFillStyle(BrandColor(0, 0, 255, 1));
        layer.ctx.fillRect(0, 0, 2880, 810);
    });
    return calls;
}

CanvasImage logoPicture() {
    return CanvasImage("logo", std::make_shared<PlatformKit::PixelPicture>(4, 4), std::make_pair(600.0, 150.0));
}

} // namespace

TEST(DesignTextures, CachedSurfacesAreDrawnOncePerKitNameSizeAndPictures) {
    BrandKit kit = plainKit();
    kit.name = "Cache test";
    BrandImages images;
    images.logo = logoPicture();
    auto canvas = bitmap(320, 180);
    DesignPainter painter(*canvas, kit, images);
    int calls = 0;
    EXPECT_EQ(drawSurface(painter, "paper", calls), 1);
    EXPECT_EQ(drawSurface(painter, "paper", calls), 1);
    const auto picture = CanvasTests::decoded(*canvas);
    EXPECT_TRUE(CanvasTests::near(CanvasTests::pixelAt(picture, 10, 10), {0, 0, 255, 255}, 0));
    EXPECT_EQ(CanvasTests::pixelAt(picture, 10, 170)[3], 0);

    // Another name, another canvas size, a changed kit, or another logo object (same
    // pixels) draws anew.
    EXPECT_EQ(drawSurface(painter, "grid", calls), 2);
    auto other = bitmap(160, 90);
    DesignPainter smaller(*other, kit, images);
    EXPECT_EQ(drawSurface(smaller, "paper", calls), 3);
    BrandKit renamed = kit;
    renamed.name = "Cache test 2";
    DesignPainter changed(*canvas, renamed, images);
    EXPECT_EQ(drawSurface(changed, "paper", calls), 4);
    const std::size_t before = DesignSurfaceCache::shared().count();
    BrandImages otherLogo = images;
    otherLogo.logo = logoPicture();
    DesignPainter relogoed(*canvas, kit, otherLogo);
    EXPECT_EQ(drawSurface(relogoed, "paper", calls), 5);
    if (before < DesignSurfaceCache::capacity)
        EXPECT_EQ(DesignSurfaceCache::shared().count(), before);
    EXPECT_EQ(drawSurface(relogoed, "paper", calls), 5);
    // The first logo no longer matches the replaced entry.
    EXPECT_EQ(drawSurface(painter, "paper", calls), 6);
}

TEST(DesignTextures, AFullCacheIsEmptiedByTheNextMiss) {
    BrandKit kit = plainKit();
    kit.name = "Full cache";
    auto canvas = bitmap(64, 36);
    DesignPainter painter(*canvas, kit, {});
    int calls = 0, n = 0;
    while (DesignSurfaceCache::shared().count() < DesignSurfaceCache::capacity)
        drawSurface(painter, "surface " + std::to_string(n++), calls);
    EXPECT_EQ(DesignSurfaceCache::shared().count(), 12u);
    drawSurface(painter, "one more", calls);
    EXPECT_EQ(DesignSurfaceCache::shared().count(), 1u);
}
