#include "CanvasTestSupport.h"

#include "GraphicsKit/Canvas/RecordingCanvas.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using namespace GraphicsKit;
using namespace CanvasTests;

namespace {

const BrandColor red(255, 0, 0, 1);
const BrandColor green(0, 255, 0, 1);
const BrandColor blue(0, 0, 255, 1);
const Pixel opaqueBlack{0, 0, 0, 255};
const Pixel clear{0, 0, 0, 0};

} // namespace

TEST(BitmapCanvas, StartsClearAndFillsRectanglesOfEitherSign) {
    CoreGraphicsCanvas canvas(100, 50);
    EXPECT_EQ(canvas.width(), 100);
    EXPECT_EQ(canvas.height(), 50);
    PlatformKit::PixelPicture picture = decoded(canvas);
    ASSERT_EQ(picture.width, 100);
    ASSERT_EQ(picture.height, 50);
    EXPECT_EQ(inkedColumns(picture), std::pair(-1, -1));

    canvas.fillRect(0, 0, 10, 10);
    canvas.fillRect(50, 0, -10, 10);  // the ten units left of 50
    canvas.fillRect(70, 0, 0, 10);    // nothing
    picture = decoded(canvas);
    EXPECT_EQ(pixelAt(picture, 0, 0), opaqueBlack);
    EXPECT_EQ(pixelAt(picture, 9, 9), opaqueBlack);
    EXPECT_EQ(pixelAt(picture, 10, 10), clear);
    EXPECT_EQ(pixelAt(picture, 40, 5), opaqueBlack);
    EXPECT_EQ(pixelAt(picture, 49, 5), opaqueBlack);
    EXPECT_EQ(pixelAt(picture, 50, 5), clear);
    EXPECT_EQ(pixelAt(picture, 70, 5), clear);
}

TEST(BitmapCanvas, RefusesSizesNoBitmapCanHave) {
    EXPECT_THAT([] { CoreGraphicsCanvas(0, 10); },
                testing::ThrowsMessage<std::runtime_error>(testing::StrEq("Could not create a 0 × 10 bitmap context.")));
    EXPECT_THAT([] { CoreGraphicsCanvas(100000, 2); },
                testing::ThrowsMessage<std::runtime_error>(
                    testing::StrEq("Could not create a 100000 × 2 bitmap context.")));
}

TEST(BitmapCanvas, RoundRectClampsItsRadius) {
    // Reference: the same rectangle with corners of radius 20, drawn by Cairo itself
    // (tolerance: 2 levels per channel for differing curve flattening).
    CoreGraphicsCanvas canvas(120, 60);
    canvas.beginPath();
    canvas.roundRect(10, 10, 100, 40, 50);
    canvas.fill();
    PlatformKit::PixelPicture reference(120, 60);
    {
        PlatformKit::CairoCanvas cairo(reference);
        cairo_t* cr = cairo.context();
        const double r = 20, pi = 3.141592653589793;
        cairo_new_sub_path(cr);
        cairo_arc(cr, 90, 30, r, -pi / 2, 0);
        cairo_arc(cr, 90, 30, r, 0, pi / 2);
        cairo_arc(cr, 30, 30, r, pi / 2, pi);
        cairo_arc(cr, 30, 30, r, pi, 3 * pi / 2);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo.flush();
    }
    EXPECT_EQ(differences(decoded(canvas), PlatformKit::decodePNG(PlatformKit::encodePNG(reference)), 2), 0);

    // A NaN radius gives square corners; a zero width adds nothing.
    CoreGraphicsCanvas square(40, 40);
    square.beginPath();
    square.roundRect(10, 10, 20, 20, std::nan(""));
    square.roundRect(0, 0, 0, 30, 5);
    square.fill();
    const auto picture = decoded(square);
    EXPECT_EQ(pixelAt(picture, 10, 10), opaqueBlack);
    EXPECT_EQ(pixelAt(picture, 29, 29), opaqueBlack);
    EXPECT_EQ(pixelAt(picture, 5, 5), clear);
}

TEST(BitmapCanvas, PathsAreUsedUpByFillAndKeptByStroke) {
    CoreGraphicsCanvas canvas(60, 30);
    canvas.setLineWidth(4);
    canvas.setStrokeStyle(red);
    canvas.beginPath();
    canvas.rect(5, 5, 20, 20);
    canvas.fill();
    canvas.stroke();  // strokes nothing: fill used the path up
    auto picture = decoded(canvas);
    EXPECT_EQ(pixelAt(picture, 5, 5), opaqueBlack);
    EXPECT_EQ(pixelAt(picture, 4, 4), clear);

    canvas.beginPath();
    canvas.rect(35, 5, 20, 20);
    canvas.stroke();
    canvas.fill();  // the stroked path is filled as well
    picture = decoded(canvas);
    EXPECT_EQ(pixelAt(picture, 34, 15), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(picture, 45, 15), opaqueBlack);
}

TEST(BitmapCanvas, EllipsesIgnoreBadArguments) {
    CoreGraphicsCanvas canvas(40, 40);
    canvas.beginPath();
    canvas.ellipse(20, 20, -1, 5, 0, 0, 7);
    canvas.ellipse(20, 20, 5, 5, 0, 0, std::numeric_limits<double>::infinity());
    canvas.fill();
    EXPECT_EQ(inkedColumns(decoded(canvas)), std::pair(-1, -1));
    canvas.beginPath();
    canvas.ellipse(20, 20, 10, 10, 0, 0, 7);  // a whole turn or more: the whole ellipse
    canvas.fill();
    const auto picture = decoded(canvas);
    EXPECT_EQ(pixelAt(picture, 20, 12), opaqueBlack);
    EXPECT_EQ(pixelAt(picture, 27, 20), opaqueBlack);
    EXPECT_EQ(inkedColumns(picture), std::pair(10, 29));
}

TEST(BitmapCanvas, AnEmptyClipHidesEverythingUntilRestored) {
    CoreGraphicsCanvas canvas(20, 20);
    canvas.save();
    canvas.beginPath();
    canvas.clip();
    EXPECT_TRUE(canvas.state.clipped);
    canvas.fillRect(0, 0, 20, 20);
    EXPECT_EQ(inkedColumns(decoded(canvas)), std::pair(-1, -1));
    canvas.restore();
    EXPECT_FALSE(canvas.state.clipped);
    canvas.fillRect(0, 0, 20, 20);
    EXPECT_EQ(pixelAt(decoded(canvas), 10, 10), opaqueBlack);
}

TEST(BitmapCanvas, GradientStopsPaintInOffsetOrderKeepingEqualOffsetsAsAdded) {
    CoreGraphicsCanvas canvas(100, 4);
    auto gradient = canvas.createLinearGradient(0, 0, 100, 0);
    gradient->addColorStop(0.5, red);
    gradient->addColorStop(0.5, blue);
    gradient->addColorStop(0.2, green);
    canvas.setFillStyle(gradient);
    canvas.fillRect(0, 0, 100, 4);
    const auto picture = decoded(canvas);
    // Green up to a fifth, then towards red, then blue beyond the middle (tolerance 8).
    EXPECT_TRUE(near(pixelAt(picture, 10, 2), {0, 255, 0, 255}, 8));
    EXPECT_TRUE(near(pixelAt(picture, 49, 2), {247, 8, 0, 255}, 8));
    EXPECT_TRUE(near(pixelAt(picture, 51, 2), {0, 0, 255, 255}, 8));
    EXPECT_TRUE(near(pixelAt(picture, 90, 2), {0, 0, 255, 255}, 8));

    CoreGraphicsCanvas single(20, 20);
    auto one = single.createRadialGradient(10, 10, 0, 10, 10, 2);
    one->addColorStop(0.3, red);
    single.setFillStyle(one);
    single.fillRect(0, 0, 20, 20);
    EXPECT_EQ(pixelAt(decoded(single), 0, 0), (Pixel{255, 0, 0, 255}));

    CoreGraphicsCanvas none(20, 20);
    none.setFillStyle(none.createLinearGradient(0, 0, 20, 0));
    none.fillRect(0, 0, 20, 20);
    EXPECT_EQ(inkedColumns(decoded(none)), std::pair(-1, -1));
}

TEST(BitmapCanvas, LayersPaintWithTheAlphaInForceWhenOpened) {
    CoreGraphicsCanvas canvas(20, 20);
    canvas.setGlobalAlpha(0.5);
    canvas.beginLayer();
    EXPECT_EQ(canvas.globalAlpha(), 1);
    canvas.setFillStyle(red);
    canvas.fillRect(0, 0, 10, 20);
    canvas.fillRect(5, 0, 10, 20);  // overlapping inside the layer: still one half in all
    canvas.endLayer();
    EXPECT_EQ(canvas.globalAlpha(), 0.5);
    const auto picture = decoded(canvas);
    EXPECT_TRUE(near(pixelAt(picture, 2, 10), {255, 0, 0, 128}, 1));
    EXPECT_TRUE(near(pixelAt(picture, 7, 10), {255, 0, 0, 128}, 1));
    EXPECT_EQ(pixelAt(picture, 17, 10), clear);
}

TEST(BitmapCanvas, ShadowsFallBelowByTheirOffset) {
    CoreGraphicsCanvas canvas(40, 40);
    canvas.setShadowColor(blue);
    canvas.setShadowOffsetY(10);
    canvas.fillRect(10, 0, 10, 10);
    auto picture = decoded(canvas);
    EXPECT_EQ(pixelAt(picture, 15, 5), opaqueBlack);
    EXPECT_EQ(pixelAt(picture, 15, 15), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(picture, 15, 25), clear);

    // A blurred shadow spreads on both sides of its edge.
    canvas.reset();
    canvas.setShadowColor(blue);
    canvas.setShadowBlur(8);
    canvas.fillRect(10, 10, 20, 20);
    picture = decoded(canvas);
    EXPECT_GT(pixelAt(picture, 8, 20)[3], 10);
    EXPECT_EQ(pixelAt(picture, 20, 20), opaqueBlack);
}

TEST(BitmapCanvas, ResetDropsSavedStatesAndClearsOrFills) {
    CoreGraphicsCanvas canvas(10, 10);
    canvas.fillRect(0, 0, 10, 10);
    for (int i = 0; i < 3; ++i) {
        canvas.save();
        canvas.translate(1, 1);
    }
    canvas.setLineWidth(3);
    canvas.reset(red);
    EXPECT_TRUE(canvas.stack.empty());
    EXPECT_EQ(canvas.lineWidth(), 1);
    EXPECT_EQ(pixelAt(decoded(canvas), 0, 0), (Pixel{255, 0, 0, 255}));
    canvas.reset();
    EXPECT_EQ(pixelAt(decoded(canvas), 5, 5), clear);

    // A transform set with nothing saved stays in force.
    canvas.translate(5, 0);
    canvas.reset();
    canvas.fillRect(0, 0, 1, 1);
    const auto picture = decoded(canvas);
    EXPECT_EQ(pixelAt(picture, 0, 0), clear);
    EXPECT_EQ(pixelAt(picture, 5, 0), opaqueBlack);
}

TEST(BitmapCanvas, TextStandsWhereItsAlignmentSays) {
    const auto drawn = [](TextAlign align) {
        CoreGraphicsCanvas canvas(200, 40);
        canvas.setFont({FontRole::body, 400, 20});
        canvas.setTextAlign(align);
        canvas.setTextBaseline(TextBaseline::middle);
        canvas.fillText("Hello", 100, 20);
        return std::pair(decoded(canvas), canvas.measureText("Hello"));
    };
    const auto [left, width] = drawn(TextAlign::left);
    ASSERT_GT(width, 20);
    EXPECT_EQ(differences(drawn(TextAlign::start).first, left, 0), 0);
    EXPECT_EQ(differences(drawn(TextAlign::end).first, drawn(TextAlign::right).first, 0), 0);
    // Ink stays within the measured advance, one pixel of antialiasing either side.
    const auto [leftFirst, leftLast] = inkedColumns(left);
    EXPECT_GE(leftFirst, 99);
    EXPECT_LE(leftLast, 100 + width + 1);
    const auto [rightFirst, rightLast] = inkedColumns(drawn(TextAlign::right).first);
    EXPECT_GE(rightFirst, 100 - width - 1);
    EXPECT_LE(rightLast, 100);
    const auto [centreFirst, centreLast] = inkedColumns(drawn(TextAlign::center).first);
    EXPECT_NEAR((centreFirst + centreLast) / 2.0, 100, 3);

    // Hanging from the top: no ink above y.
    CoreGraphicsCanvas top(200, 60);
    top.setFont({FontRole::body, 700, 20});
    top.setTextBaseline(TextBaseline::top);
    top.fillText("Hello", 10, 30);
    const auto picture = decoded(top);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(pixelAt(picture, x, y)[3], 0) << x << "," << y;
}

TEST(BitmapCanvas, LetterSpacingWidensMeasureAndDrawingAlike) {
    CoreGraphicsCanvas canvas(300, 40);
    canvas.setFont({FontRole::body, 400, 20});
    const double plain = canvas.measureText("abcd");
    canvas.setLetterSpacing(5);
    EXPECT_NEAR(canvas.measureText("abcd"), plain + 20, 0.01);
    canvas.fillText("abcd", 10, 30);
    const auto [first, last] = inkedColumns(decoded(canvas));
    EXPECT_LE(last, 10 + plain + 20 + 1);
    EXPECT_GT(last - first, plain);
}

TEST(BitmapCanvas, SVGPathsFillWithTheFillStyle) {
    CoreGraphicsCanvas canvas(30, 30);
    canvas.setFillStyle(red);
    canvas.fill("M1.5 0h21l-1.91 21.563L11.977 24l-8.564-2.438L1.5 0z");
    auto picture = decoded(canvas);
    EXPECT_EQ(pixelAt(picture, 12, 10), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(picture, 12, 27), clear);
    canvas.reset();
    canvas.fill("1 2 L 3 4");
    EXPECT_EQ(inkedColumns(decoded(canvas)), std::pair(-1, -1));
}

TEST(BitmapCanvas, ImagesDrawScaledAndBlurred) {
    auto pixels = std::make_shared<PlatformKit::PixelPicture>(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            std::uint8_t* p = pixels->row(y) + x * 4;
            p[2] = x == y ? 255 : 0;  // red on the diagonal, blue off it
            p[0] = x == y ? 0 : 255;
            p[3] = 255;
        }
    const CanvasImage image("checks", pixels);
    EXPECT_EQ(image.width(), 2);
    const CanvasImage nameOnly("named", 300, 200);
    EXPECT_EQ(nameOnly.width(), 300);
    EXPECT_FALSE(nameOnly.cgImage());

    CoreGraphicsCanvas canvas(40, 40);
    canvas.setImageSmoothingEnabled(false);
    canvas.drawImage(image, 0, 0, 20, 20);
    canvas.drawImage(nameOnly, 0, 0, 40, 40);  // no pixels: nothing
    canvas.drawImage(image, Canvas2D::Rect{1, 0, 1, 1}, 20, 20, 20, 20);  // the top right: blue
    auto picture = decoded(canvas);
    EXPECT_EQ(pixelAt(picture, 5, 5), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(picture, 15, 5), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(picture, 30, 30), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(picture, 25, 5), clear);

    canvas.reset();
    canvas.setFilter(CanvasFilter::blurred(4));
    canvas.drawImage(image, 10, 10, 20, 20);
    picture = decoded(canvas);
    EXPECT_GT(pixelAt(picture, 8, 20)[3], 0);    // spread beyond the rectangle
    EXPECT_LT(pixelAt(picture, 10, 20)[3], 255);  // its edge softened
}

TEST(BitmapCanvas, DrawingOnManyThreadsGivesTheSamePicture) {
    const auto draw = [] {
        CoreGraphicsCanvas canvas(64, 64);
        canvas.setShadowColor(BrandColor(0, 0, 0, 0.5));
        canvas.setShadowBlur(6);
        canvas.setFillStyle(red);
        canvas.beginPath();
        canvas.ellipse(32, 32, 20, 12, 0.3, 0, 7);
        canvas.fill();
        canvas.setFont({FontRole::body, 600, 14});
        canvas.fillText("Aa", 10, 20);
        // Images without clip or shadow are drawn outside the drawing lock.
        static const auto checks = std::make_shared<const PlatformKit::PixelPicture>(*canvas.makeImage());
        canvas.setShadowColor(BrandColor(0, 0, 0, 0));
        canvas.setImageSmoothingQuality(ImageSmoothingQuality::high);
        canvas.drawImage(CanvasImage("checks", checks), 3.5, 40, 20, 20);
        canvas.setImageSmoothingQuality(ImageSmoothingQuality::medium);
        canvas.drawImage(CanvasImage("checks", checks), 40, 40, 20, 20);
        return PlatformKit::encodePNG(*canvas.makeImage());
    };
    const std::string expected = draw();
    std::vector<std::string> results(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { results[i] = draw(); });
    for (auto& thread : threads)
        thread.join();
    for (const auto& result : results)
        EXPECT_EQ(result, expected);
}

// A partly transparent drawing equals the same drawing made opaque on a clear bitmap and
// then laid on the picture at that alpha, whatever the transform: the part of the bitmap
// it composites covers all it draws.
TEST(BitmapCanvas, TransparentDrawingsCompositeAllTheyDraw) {
    auto picture = std::make_shared<PlatformKit::PixelPicture>(60, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            std::uint8_t* p = picture->row(y) + x * 4;
            p[0] = static_cast<std::uint8_t>(x * 4), p[1] = 90, p[2] = static_cast<std::uint8_t>(y * 6), p[3] = 255;
        }
    const CanvasImage image("picture", picture);
    const std::vector<std::pair<const char*, std::function<void(CoreGraphicsCanvas&)>>> drawings = {
        {"rectangle", [](CoreGraphicsCanvas& c) { c.fillRect(-20, 30, 140, 50); }},
        {"path", [](CoreGraphicsCanvas& c) {
             c.beginPath();
             c.moveTo(10, 10);
             c.bezierCurveTo(200, -40, 150, 160, 20, 120);
             c.closePath();
             c.fill();
         }},
        {"text", [](CoreGraphicsCanvas& c) {
             c.setFont({FontRole::title, 800, 44});
             c.setLetterSpacing(6);
             c.fillText("Wavy jig", 5, 70);
         }},
        {"picture", [&image](CoreGraphicsCanvas& c) { c.drawImage(image, 10, 10, 120, 80); }},
        {"fine picture", [&image](CoreGraphicsCanvas& c) {
             c.setImageSmoothingQuality(ImageSmoothingQuality::high);
             c.drawImage(image, 7.5, 12.25, 90, 60);
         }},
    };
    for (const auto& [name, draw] : drawings) {
        for (const bool turned : {false, true}) {
            const auto transform = [turned](CoreGraphicsCanvas& c) {
                c.translate(40, 20);
                if (turned)
                    c.rotate(0.4);
                c.scale(1.3, 0.9);
            };
            CoreGraphicsCanvas faded(200, 150);
            faded.reset(BrandColor(30, 160, 220, 1));
            transform(faded);
            faded.setFillStyle(BrandColor(250, 200, 20, 1));
            faded.setGlobalAlpha(0.5);
            draw(faded);

            CoreGraphicsCanvas opaque(200, 150);
            transform(opaque);
            opaque.setFillStyle(BrandColor(250, 200, 20, 1));
            draw(opaque);
            CoreGraphicsCanvas expected(200, 150);
            expected.reset(BrandColor(30, 160, 220, 1));
            expected.setGlobalAlpha(0.5);
            expected.drawImage(CanvasImage("opaque", opaque.makeImage()), 0, 0, 200, 150);

            EXPECT_EQ(differences(decoded(faded), decoded(expected), 1), 0) << name << (turned ? " turned" : "");
        }
    }
}

// A gradient covering much of the bitmap is painted from a kept picture of it: the pixels
// equal those of the same gradient painted directly, tile by tile (each tile too small
// for a kept picture; within one level for a linear gradient, which is rounded along each
// run of pixels), for linear and radial gradients under a transform, with stops of any
// alpha, in the first frame and the next.
TEST(BitmapCanvas, LargeGradientsPaintTheSamePixelsFromAKeptPicture) {
    const auto paint = [](bool whole, bool radial, double alpha) {
        CoreGraphicsCanvas canvas(640, 360);
        canvas.reset(BrandColor(30, 60, 90, 1));
        canvas.scale(640.0 / 2880, 360.0 / 1620);
        auto gradient = radial ? canvas.createRadialGradient(1440, 730, 0, 1440, 730, 1900)
                               : canvas.createLinearGradient(300, 1700, 2500, -100);
        gradient->addColorStop(0, BrandColor(200, 20, 40, 1));
        gradient->addColorStop(0.45, BrandColor(20, 180, 90, 0.5));
        gradient->addColorStop(1, BrandColor(250, 240, 10, 0.9));
        canvas.setFillStyle(gradient);
        canvas.setGlobalAlpha(alpha);
        if (whole) {
            canvas.fillRect(0, 0, 2880, 1620);
        } else {
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    canvas.fillRect(x * 720, y * 405, 720, 405);
        }
        return canvas.picture().bytes;
    };
    for (const bool radial : {false, true})
        for (const double alpha : {1.0, 0.6}) {
            const auto direct = paint(false, radial, alpha);
            for (int frame = 0; frame < 2; ++frame) {
                const auto kept = paint(true, radial, alpha);
                int most = 0;
                std::size_t count = 0;
                for (std::size_t i = 0; i < direct.size(); ++i) {
                    const int d = std::abs(int(direct[i]) - int(kept[i]));
                    most = std::max(most, d);
                    count += d != 0;
                }
                // Pixman steps a linear gradient along each run of pixels from where the run
                // starts, so runs that start elsewhere may round one level apart.
                EXPECT_LE(most, radial ? 0 : 1) << "radial " << radial << " alpha " << alpha << " frame " << frame << ": " << count
                                   << " bytes differ";
            }
        }
}
