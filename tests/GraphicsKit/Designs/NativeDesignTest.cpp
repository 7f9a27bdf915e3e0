// Thumbnail layers and artwork of a native design, and design layouts made into templates.
#include "DesignTestSupport.h"
#include "GraphicsKit/Designs/DesignLayout.h"
#include "GraphicsKit/Designs/NativeDesign.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace GraphicsKit;
using namespace DesignTests;

namespace {

// Paints a red square at (100, 50)–(200, 150) for "square" and records every name asked.
class SquareDesign : public NativeDesign {
public:
    BrandKit kit_ = plainKit();
    BrandImages images_;
    mutable std::vector<std::string> asked;
    mutable std::optional<double> pixels;

    const BrandKit& kit() const override { return kit_; }
    const BrandImages& images() const override { return images_; }
    void backdrop(DesignPainter&, double) const override {}
    void card(DesignPainter&, const Graphic&, double, double) const override {}
    void chapter(DesignPainter&, const Graphic&, double, double) const override {}
    DesignBox lowerThirdBox(const Graphic&, DesignPainter&) const override { return {}; }
    void lowerThird(DesignPainter&, const Graphic&, double, double) const override {}
    void list(DesignPainter&, const Graphic&, double, double) const override {}
    ThumbnailTemplate thumbnail(const std::string&) const override { return {}; }
    void art(const std::string& name, DesignPainter& painter) const override {
        asked.push_back(name);
        pixels = painter.pixels;
        if (name == "square") {
            painter.ctx.setFillStyle(BrandColor(255, 0, 0, 1));
            painter.ctx.fillRect(100, 50, 100, 100);
        }
    }
};

} // namespace

TEST(NativeDesign, LayersForThumbnails) {
    const auto art = NativeDesigns::artLayer("garden back", 0.8);
    EXPECT_EQ(art.name, "garden back");
    EXPECT_EQ(art.file, "design:garden back");
    EXPECT_EQ(art.role, "artwork");
    EXPECT_EQ(art.width, 2880);
    EXPECT_EQ(art.height, 1620);
    EXPECT_EQ(art.opacity, 0.8);
    EXPECT_FALSE(art.cornerRadius);

    const auto frame = NativeDesigns::frameLayer({500, 300, -200, 100}, 0);
    EXPECT_EQ(frame.name, "picture");
    EXPECT_EQ(frame.role, "frame");
    EXPECT_EQ(frame.x, 300);
    EXPECT_EQ(frame.width, 200);
    EXPECT_EQ(frame.cornerRadius, 0.0);
    EXPECT_FALSE(frame.file);

    DesignLayout layout(BrandColor(0, 0, 0, 1), BrandColor(0, 0, 0, 1));
    layout.layers.push_back(art);
    layout.magnifier({10, 20, 300, 200}, 2, ThumbnailPath{{ThumbnailPath::Move{{0, 0}}, ThumbnailPath::Close{}}});
    ASSERT_EQ(layout.layers.size(), 2u);
    EXPECT_EQ(layout.layers[0], art);
    EXPECT_EQ(layout.layers[1].name, "picture, magnified");
    EXPECT_EQ(layout.layers[1].role, "frame");
    EXPECT_EQ(layout.layers[1].magnify, 2.0);
    EXPECT_EQ(layout.layers[1].cornerRadius, 0.0);
    EXPECT_TRUE(layout.layers[1].clip);
}

TEST(NativeDesign, ArtworkPicturesShowTheirRectangleOfTheFrame) {
    SquareDesign design;
    const auto picture = NativeDesigns::art(design, "design:square", {100, 50, 300.5, 200}, nullptr);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->name(), "design:square");
    EXPECT_EQ(picture->width(), 301);
    EXPECT_EQ(picture->height(), 200);
    EXPECT_EQ(design.asked.back(), "square");
    EXPECT_EQ(design.pixels, 1.0);
    const auto& bitmap = *picture->cgImage();
    EXPECT_EQ(CanvasTests::pixelAt(bitmap, 0, 0), (CanvasTests::Pixel{255, 0, 0, 255}));
    EXPECT_EQ(CanvasTests::pixelAt(bitmap, 99, 99), (CanvasTests::Pixel{255, 0, 0, 255}));
    EXPECT_EQ(CanvasTests::pixelAt(bitmap, 100, 100)[3], 0);

    const auto thin = NativeDesigns::art(design, "design:panel", {0, 0, 0.2, 10}, nullptr);
    ASSERT_TRUE(thin);
    EXPECT_EQ(thin->width(), 1);
    EXPECT_EQ(design.asked.back(), "panel");
    // The first seven characters are dropped whatever they are.
    NativeDesigns::art(design, "abcdefgsquare", {0, 0, 10, 10}, nullptr);
    EXPECT_EQ(design.asked.back(), "square");
    // Sizes no canvas can have give no picture instead of failing.
    for (double width : {1e300, std::nan(""), 40000.0})
        EXPECT_FALSE(NativeDesigns::art(design, "design:square", {0, 0, width, 10}, nullptr));
}

TEST(DesignLayout, TemplateFromTheDefaults) {
    const BrandKit kit = plainKit();
    const DesignLayout layout(BrandColor(255, 255, 255, 1), BrandColor(200, 200, 200, 1));
    const ThumbnailTemplate t = layout.template_(kit);
    EXPECT_EQ(t.title.x, 140);
    EXPECT_EQ(t.title.fontSize, 230);
    ASSERT_EQ(t.title.baselines.size(), 2u);
    EXPECT_NEAR(t.title.baselines[0], 768.6, 1e-9);
    EXPECT_NEAR(t.title.baselines[1], 1017, 1e-9);
    EXPECT_EQ(t.title.minFontSize, 115);
    EXPECT_EQ(t.title.weight, kit.fonts.title.weight);
    EXPECT_TRUE(t.title.keepWords);
    EXPECT_EQ(t.title.thirdLineRise, 0);
    EXPECT_EQ(t.heading.fontSize, 58);
    EXPECT_NEAR(t.heading.baseline, 539, 1e-9);
    EXPECT_EQ(t.heading.gap, 64.0);
    EXPECT_EQ(t.heading.minFontSize, 32);
    EXPECT_EQ(t.heading.weight, kit.fonts.body.weight);
    EXPECT_NEAR(t.titleBox.height, 276, 1e-9);
    EXPECT_NEAR(t.titleBox.y.at(0), 538.6, 1e-9);
    EXPECT_EQ(t.titleBox.color.alpha, 0);
    EXPECT_EQ(t.titleBox.shadowColor, BrandColor(0, 0, 0, 1));
}

TEST(DesignLayout, AnchorsMinimumsHeadingsAndBoxes) {
    const BrandKit kit = plainKit();
    DesignLayout layout(BrandColor(255, 255, 255, 1), BrandColor(200, 200, 200, 1));
    layout.size = 200;
    layout.anchor = ThumbnailTemplate::Title::Anchor::top(100);
    EXPECT_NEAR(layout.template_(kit).title.baselines[0], 244, 1e-9);
    layout.anchor = ThumbnailTemplate::Title::Anchor::bottom(1500);
    layout.leading = 1.2;
    EXPECT_NEAR(layout.template_(kit).title.baselines[0], 1260, 1e-9);
    layout.size = 150;
    EXPECT_EQ(layout.template_(kit).title.minFontSize, 75);
    layout.size = 151;
    EXPECT_EQ(layout.template_(kit).title.minFontSize, 76);
    layout.minimum = 90;
    EXPECT_EQ(layout.template_(kit).title.minFontSize, 90);

    layout.headingAt = ThumbnailPoint{300, 400};
    const auto fixed = layout.template_(kit);
    EXPECT_FALSE(fixed.heading.gap);
    EXPECT_EQ(fixed.heading.baseline, 400);
    EXPECT_EQ(fixed.heading.x, 300);

    DesignLayout boxed(BrandColor(255, 255, 255, 1), BrandColor(200, 200, 200, 1));
    boxed.size = 180;
    DesignLayout::Boxes boxes;
    boxes.color = BrandColor(0, 0, 255, 1);
    boxes.padding = 40;
    boxes.top = 0.93;
    boxes.height = 1.16;
    boxed.boxes = boxes;
    const auto t = boxed.template_(kit);
    const double b1 = t.title.baselines[0];
    EXPECT_EQ(t.titleBox.x, 140 - 40);
    EXPECT_NEAR(t.titleBox.y[0], b1 - 167.4, 1e-9);
    EXPECT_NEAR(t.titleBox.height, 208.8, 1e-9);
    EXPECT_EQ(t.titleBox.paddingRight, 40);
    EXPECT_EQ(t.titleBox.color, BrandColor(0, 0, 255, 1));
}
