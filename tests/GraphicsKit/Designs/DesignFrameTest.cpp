// Styled title lines, and whole frames drawn through the painter: the same bytes every
// time and from many threads at once.
#include "DesignTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace GraphicsKit;
using namespace DesignTests;

TEST(DesignPainter, StyledTextDrawsItsEffectsInOrder) {
    TitleEffects effects;
    effects.gradient = std::vector<BrandGradient::Stop>{{BrandColor(10, 20, 30, 1), 0}};
    effects.glow = BrandColor(255, 255, 0, 1);
    effects.glowBlur = 30;
    effects.chalk = 0;
    effects.cursor = BrandColor(255, 0, 0, 1);
    effects.tracking = 0.1;
    Recorded r;
    r.canvas.scale(0.5, 0.5);
    r.painter.styledText("Hi", 1000, 800, 100, FontRole::title, std::nullopt, std::nullopt, effects,
                         TextAlign::center, false);
    EXPECT_EQ(names(r.log()),
              (std::vector<std::string>{"scale", "font", "letterSpacing", "measureText", "font", "letterSpacing",
                                        "textAlign", "textBaseline", "letterSpacing", "beginLayer", "save",
                                        "shadowColor", "shadowBlur", "fillStyle", "fillText", "restore",
                                        "fillStyle", "fillText", "endLayer", "letterSpacing"}));
    // Centred on its ink width (2 × 60 + 10), the glow blur times the pixel scale (1), and
    // a one-stop gradient gives the glow its colour and leaves the fill solid.
    EXPECT_EQ(number(named(r.log(), "fillText")[1], 2), 1000 - 65);
    EXPECT_EQ(number(named(r.log(), "shadowBlur")[0], 1), 30);
    const auto fills = named(r.log(), "fillStyle");
    EXPECT_EQ(fills[0].description(), JSONValue::array({"fillStyle", RecordingCanvas::logged(BrandColor(10, 20, 30, 1))}).description());
    EXPECT_EQ(fills[1].description(), JSONValue::array({"fillStyle", RecordingCanvas::logged(r.painter.kit.colors.text)}).description());
    EXPECT_EQ(r.canvas.letterSpacing(), 0);

    effects.chalk = 1.7;
    Recorded chalk;
    chalk.painter.styledText("Hi", 1000, 800, 100, FontRole::title, 700, BrandColor(0, 0, 0, 1), effects,
                             TextAlign::left, true);
    EXPECT_EQ(number(named(chalk.log(), "globalAlpha").at(0), 1), 1);
    EXPECT_FALSE(named(chalk.log(), "drawImage").empty());
    EXPECT_EQ(named(chalk.log(), "fillRect").size(), 1u);  // the cursor on the last line
    EXPECT_TRUE(balanced(chalk.log()));
}

namespace {

// A frame using every shared technique: a cached surface, a soft layer, grain, text.
std::vector<std::uint8_t> frame(double t) {
    auto canvas = bitmap(480, 270);
    BrandKit kit = plainKit();
    kit.name = "Frame test";
    DesignPainter painter(*canvas, kit, {});
    painter.cached("frame backdrop", [](DesignPainter& layer) {
        layer.polygon({{0, 0}, {2880, 0}, {2880, 1620}, {0, 1620}}, layer.brandGradient());
        layer.halftone(0, 0, 2880, 400, 40, BrandColor(0, 0, 0, 0.3), [](double, double) { return 6; });
    });
    painter.soft(0.25, [](DesignPainter& layer) {
        layer.polygon({{400, 300}, {1400, 300}, {900, 1200}}, Paint::radial(900, 600, 500, {{0, BrandColor(255, 255, 255, 1)}, {1, BrandColor(255, 255, 255, 0)}}));
    });
    painter.grain(0.2, 1.5, CompositeOperation::multiply);
    painter.reveal(t, 0, 1, Motion::rise(40), 1, [&] {
        painter.text("Wendlorin", 1440, 900, 200, FontRole::title, 800, std::nullopt, 0, TextAlign::center);
    });
    const auto& picture = canvas->picture();
    return picture.bytes;
}

} // namespace

TEST(DesignPainter, FramesAreTheSameBytesTwiceAndOnEightThreads) {
    const auto first = frame(0.5);
    EXPECT_EQ(frame(0.5), first);
    EXPECT_NE(frame(1), first);
    std::vector<std::vector<std::uint8_t>> results(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&results, i] { results[i] = frame(0.5); });
    for (auto& thread : threads)
        thread.join();
    for (const auto& result : results)
        EXPECT_TRUE(result == first);
}
