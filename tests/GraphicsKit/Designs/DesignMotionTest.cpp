// Entrances, exit factors and title lines of the design painter.
#include "DesignTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace GraphicsKit;
using namespace DesignTests;

namespace {

void square(DesignPainter& painter) {
    painter.ctx.setFillStyle(BrandColor(200, 30, 30, 1));
    painter.ctx.fillRect(1000, 500, 400, 300);
}

} // namespace

TEST(DesignMotion, RevealMovesAndDimsTheDrawing) {
    Recorded r;
    int drawn = 0;
    // At the start, with exit 0, and with an exit that is not a number: no call at all.
    r.painter.reveal(2, 2, 1, Motion::rise(20), 1, [&] { ++drawn; });
    r.painter.reveal(5, 2, 1, Motion::rise(20), 0, [&] { ++drawn; });
    r.painter.reveal(5, 2, 1, Motion::rise(20), std::nan(""), [&] { ++drawn; });
    EXPECT_EQ(drawn, 0);
    EXPECT_TRUE(r.log().empty());

    auto half = [](double) { return 0.5; };
    Recorded rise;
    rise.painter.reveal(1, 0, 2, Motion::rise(20), 1, half, [&] { square(rise.painter); });
    EXPECT_EQ(names(rise.log()), (std::vector<std::string>{"save", "globalAlpha", "translate", "fillStyle",
                                                           "fillRect", "restore"}));
    EXPECT_EQ(number(named(rise.log(), "globalAlpha")[0], 1), 0.5);
    EXPECT_EQ(number(named(rise.log(), "translate")[0], 2), 10);

    Recorded over;
    over.painter.reveal(1, 0, 2, Motion::rise(20), 1, [](double) { return 1.1; }, [] {});
    EXPECT_EQ(number(named(over.log(), "globalAlpha")[0], 1), 1);
    EXPECT_NEAR(number(named(over.log(), "translate")[0], 2), -2, 1e-12);

    Recorded full;
    full.painter.reveal(3, 2, 1, Motion::rise(20), 1, [] {});
    EXPECT_EQ(number(named(full.log(), "translate")[0], 2), 0);
    Recorded jump;
    jump.painter.reveal(2.000001, 2, 0, Motion::fade(), 1, [] {});
    EXPECT_EQ(number(named(jump.log(), "globalAlpha")[0], 1), 1);

    Recorded zoom;
    zoom.painter.reveal(1, 0, 2, Motion::zoom(0.6, 100, 200), 1, half, [] {});
    EXPECT_EQ(names(zoom.log()),
              (std::vector<std::string>{"save", "globalAlpha", "translate", "scale", "translate", "restore"}));
    EXPECT_DOUBLE_EQ(number(named(zoom.log(), "globalAlpha")[0], 1), 0.75);
    EXPECT_DOUBLE_EQ(number(named(zoom.log(), "scale")[0], 1), 0.8);

    Recorded swing;
    swing.painter.reveal(1, 0, 2, Motion::swing(100, 200, 0.4), 1, half, [] {});
    EXPECT_EQ(number(named(swing.log(), "globalAlpha")[0], 1), 1);
    EXPECT_DOUBLE_EQ(number(named(swing.log(), "rotate")[0], 1), 0.2);
    EXPECT_DOUBLE_EQ(number(named(swing.log(), "scale")[0], 1), 0.91);

    Recorded wipe;
    wipe.painter.reveal(1, 0, 2, Motion::wipe(100, 200, 400, 50), 0.5, [](double) { return 0.25; }, [] {});
    EXPECT_EQ(names(wipe.log()),
              (std::vector<std::string>{"save", "globalAlpha", "beginPath", "rect", "clip", "beginPath", "restore"}));
    EXPECT_EQ(number(named(wipe.log(), "rect")[0], 3), 100);
    EXPECT_EQ(number(named(wipe.log(), "globalAlpha")[0], 1), 0.5);
}

TEST(DesignMotion, RevealOnPixels) {
    // A rise at half way is the drawing 10 design pixels low at half opacity.
    auto revealed = bitmap(2880, 1620);
    DesignPainter painter(*revealed, plainKit(), {});
    painter.reveal(1, 0, 2, Motion::rise(20), 1, [](double) { return 0.5; }, [&] { square(painter); });
    auto direct = bitmap(2880, 1620);
    direct->setGlobalAlpha(0.5);
    direct->setFillStyle(BrandColor(200, 30, 30, 1));
    direct->fillRect(1000, 510, 400, 300);
    EXPECT_EQ(CanvasTests::differences(CanvasTests::decoded(*revealed), CanvasTests::decoded(*direct), 0), 0);
    EXPECT_EQ(revealed->globalAlpha(), 1);

    // A mask shows nothing outside its box; a wipe at a quarter shows the box's left quarter.
    auto masked = bitmap(2880, 1620);
    DesignPainter maskPainter(*masked, plainKit(), {});
    maskPainter.reveal(1, 0, 2, Motion::mask(1000, 500, 400, 300), 1, [](double) { return 0.5; }, [&] {
        maskPainter.ctx.setFillStyle(BrandColor(0, 0, 0, 1));
        maskPainter.ctx.fillRect(900, 400, 600, 500);
    });
    const auto m = CanvasTests::decoded(*masked);
    // The content, 150 low, begins at y 550; the box keeps it to 1000…1400 × 500…800.
    EXPECT_EQ(CanvasTests::pixelAt(m, 1200, 540)[3], 0);
    EXPECT_EQ(CanvasTests::pixelAt(m, 1200, 560)[3], 255);
    EXPECT_EQ(CanvasTests::pixelAt(m, 1200, 790)[3], 255);
    EXPECT_EQ(CanvasTests::pixelAt(m, 1200, 850)[3], 0);
    EXPECT_EQ(CanvasTests::pixelAt(m, 950, 700)[3], 0);
    EXPECT_EQ(CanvasTests::pixelAt(m, 1450, 700)[3], 0);

    auto wiped = bitmap(2880, 1620);
    DesignPainter wipePainter(*wiped, plainKit(), {});
    wipePainter.reveal(1, 0, 2, Motion::wipe(1000, 500, 400, 300), 1, [](double) { return 0.25; }, [&] {
        square(wipePainter);
    });
    const auto w = CanvasTests::decoded(*wiped);
    EXPECT_EQ(CanvasTests::pixelAt(w, 1050, 600)[3], 255);
    EXPECT_EQ(CanvasTests::pixelAt(w, 1150, 600)[3], 0);
}

TEST(DesignMotion, ExitFactors) {
    Graphic card("title");
    for (double t : {0.0, 9.9, 10.0})
        EXPECT_EQ(DesignPainter::exitFade(card, t, 10), 1);
    card.exit = false;
    EXPECT_EQ(DesignPainter::exitFade(card, 10, 10), 1);
    card.exit = true;
    EXPECT_EQ(DesignPainter::exitFade(card, 9.4, 10), 1);
    EXPECT_DOUBLE_EQ(DesignPainter::exitFade(card, 9.75, 10), 0.5);
    EXPECT_EQ(DesignPainter::exitFade(card, 10, 10), 0);
    Graphic end("end");
    end.exit = true;
    EXPECT_EQ(DesignPainter::exitFade(end, 10, 10), 1);

    EXPECT_EQ(DesignPainter::lowerThirdExit(5.6, 6, 0.4), 1);
    EXPECT_NEAR(DesignPainter::lowerThirdExit(5.8, 6, 0.4), 0.5, 1e-9);
    EXPECT_EQ(DesignPainter::lowerThirdExit(6, 6, 0.4), 0);
    EXPECT_EQ(DesignPainter::lowerThirdExit(7, 6, 0.4), 0);
    EXPECT_EQ(DesignPainter::lowerThirdExit(6, 6, 0), 1);
    EXPECT_EQ(DesignPainter::lowerThirdExit(6.000001, 6, 0), 0);
}

TEST(DesignMotion, TitleLines) {
    Graphic g("title");
    EXPECT_EQ(DesignPainter::titleLines(g), "");
    g.lines = std::vector<std::string>{"  ", "One", "", "Two ", "Three", "Four"};
    EXPECT_EQ(DesignPainter::titleLines(g), "One\nTwo \nThree");
}
