// The design painter's text, fitting, paints, lines, dots and logo box: the canvas calls in
// their order, and the pixels where they change any.
#include "DesignTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace GraphicsKit;
using namespace DesignTests;

TEST(DesignPainter, TextShiftsForSpacingByAlignment) {
    struct Case {
        TextAlign align;
        double spacing;
        double x;
    };
    for (const Case& c : {Case{TextAlign::center, 10, 995}, Case{TextAlign::right, 10, 990},
                          Case{TextAlign::end, 10, 990}, Case{TextAlign::start, 10, 1000},
                          Case{TextAlign::left, 10, 1000}, Case{TextAlign::center, 0, 1000},
                          Case{TextAlign::right, 0, 1000}}) {
        Recorded r;
        r.painter.text("Title", 1000, 500, 80, FontRole::title, std::nullopt, std::nullopt, c.spacing, c.align);
        EXPECT_EQ(names(r.log()), (std::vector<std::string>{"font", "letterSpacing", "textBaseline", "fillStyle",
                                                             "textAlign", "fillText", "textAlign"}));
        const auto fill = named(r.log(), "fillText").at(0);
        EXPECT_EQ(number(fill, 2), c.x) << word(c.align) << " " << c.spacing;
        EXPECT_EQ(r.canvas.textAlign(), TextAlign::left);
        EXPECT_EQ(r.canvas.font().weight, r.painter.kit.fonts.title.weight);
    }
    Recorded empty;
    empty.painter.text("", 0, 0, 80, FontRole::body, 700, std::nullopt, 0, TextAlign::left);
    EXPECT_TRUE(empty.log().empty());

    // On a bitmap: centred with spacing 10 lands where a direct draw at x − 5 does.
    auto painted = bitmap(720, 405);
    DesignPainter painter(*painted, plainKit(), {});
    painter.text("Wendlorin", 1440, 800, 160, FontRole::title, 700, Paint::color(BrandColor(20, 40, 200, 1)), 10,
                 TextAlign::center);
    auto direct = bitmap(720, 405);
    direct->setFont({FontRole::title, 700, 160});
    direct->setLetterSpacing(10);
    direct->setFillStyle(BrandColor(20, 40, 200, 1));
    direct->setTextAlign(TextAlign::center);
    direct->fillText("Wendlorin", 1435, 800);
    const auto a = CanvasTests::decoded(*painted), b = CanvasTests::decoded(*direct);
    EXPECT_EQ(CanvasTests::differences(a, b, 0), 0);
    EXPECT_NE(CanvasTests::inkedColumns(a).first, -1);
}

namespace {

// The sizes of the font settings in the log, in order, without repeats in a row.
std::vector<double> sizesTried(const std::vector<JSONValue>& log) {
    std::vector<double> sizes;
    for (const auto& call : named(log, "font"))
        if (sizes.empty() || sizes.back() != number(call, 2))
            sizes.push_back(number(call, 2));
    return sizes;
}

} // namespace

TEST(DesignPainter, FitStepsTheSizeDownToTheMinimum) {
    // Every character is 0.6 of the size wide.
    Recorded r;
    const ThumbnailLayout never = r.painter.fit("Unfittable", 100, 96, 1, 60, FontRole::title, 700, 0, false);
    EXPECT_EQ(sizesTried(r.log()), (std::vector<double>{96, 92, 88, 84, 80, 76, 72, 68, 64, 60}));
    EXPECT_EQ(never.fontSize, 60);
    EXPECT_TRUE(never.overflow);
    EXPECT_TRUE(never.reduced);
    EXPECT_FALSE(never.headingOverflow);

    Recorded fits;
    const ThumbnailLayout shrunk = fits.painter.fit("  ten chars  ", 600, 120, 1, 60, FontRole::title, 700, 0, true);
    // 9 × 0.6 × s ≤ 600 first at s = 108.
    EXPECT_EQ(shrunk.lines, std::vector<std::string>{"TEN CHARS"});
    EXPECT_EQ(shrunk.fontSize, 108);
    EXPECT_DOUBLE_EQ(shrunk.widths.at(0), 9 * 0.6 * 108);
    EXPECT_TRUE(shrunk.reduced);
    EXPECT_FALSE(shrunk.overflow);

    // Tracking adds spacing between characters, not after the last one.
    Recorded tracked;
    const ThumbnailLayout spaced = tracked.painter.fit("abcd", 1000, 100, 1, 60, FontRole::body, 400, 0.1, false);
    EXPECT_DOUBLE_EQ(spaced.widths.at(0), 4 * 60 + 3 * 10);

    Recorded small;
    const ThumbnailLayout once = small.painter.fit("Unfittable", 100, 50, 1, 60, FontRole::title, 700, 0, false);
    EXPECT_EQ(sizesTried(small.log()), std::vector<double>{50});
    EXPECT_FALSE(once.reduced);

    Recorded blank;
    const ThumbnailLayout none = blank.painter.fit(" \t\u3000 ", 100, 96, 2, 60, FontRole::title, 700, 0, false);
    EXPECT_TRUE(blank.log().empty());
    EXPECT_TRUE(none.lines.empty());
    EXPECT_EQ(none.fontSize, 96);
    EXPECT_FALSE(none.overflow);

    // Two lines allowed, three at the minimum: all three come back with their widths.
    Recorded three;
    const ThumbnailLayout wrapped =
        three.painter.fit("aaaa bbbb cccc", 4 * 0.6 * 60, 64, 2, 60, FontRole::title, 700, 0, false);
    EXPECT_EQ(wrapped.lines, (std::vector<std::string>{"aaaa", "bbbb", "cccc"}));
    EXPECT_EQ(wrapped.widths.size(), 3u);
    EXPECT_TRUE(wrapped.overflow);
}

TEST(DesignPainter, FitLineKeepsTheFirstLine) {
    Recorded r;
    const auto long_ = r.painter.fitLine("A long title here", 400, 96, 60, FontRole::title, 700, 0, false);
    EXPECT_EQ(long_.size, 60);
    EXPECT_EQ(long_.text, "A long"); // "A long title" is 12 × 36 = 432 wide
    Recorded broken;
    const auto first = broken.painter.fitLine("One\nTwo", 2000, 96, 60, FontRole::title, 700, 0, false);
    EXPECT_EQ(first.text, "One");
    EXPECT_EQ(first.size, 60);
    EXPECT_DOUBLE_EQ(first.width, 3 * 36);
    Recorded blank;
    const auto none = blank.painter.fitLine("   ", 400, 96, 60, FontRole::title, 700, 0, false);
    EXPECT_EQ(none.text, "");
    EXPECT_EQ(none.size, 96);
    EXPECT_EQ(none.width, 0);
}

TEST(DesignPainter, WrapLinesPacksWordsAndBreaksLongOnes) {
    auto measure = [](const std::string& text, double) { return static_cast<double>(text.size()); };
    EXPECT_TRUE(ThumbnailRenderer::wrapLines("", measure, 10, 5).empty());
    EXPECT_EQ(ThumbnailRenderer::wrapLines("ab cd ef\r\n\rgh", measure, 10, 5),
              (std::vector<std::string>{"ab cd", "ef", "", "gh"}));
    EXPECT_EQ(ThumbnailRenderer::wrapLines("abcdefghijkl mn", measure, 10, 5),
              (std::vector<std::string>{"abcde", "fghij", "kl mn"}));
    EXPECT_EQ(JSText::trim("\u00A0\uFEFF x y \u2029"), "x y");
}

TEST(DesignPainter, PaintsAndTheBrandGradient) {
    Recorded r;
    BrandGradient g;
    g.stops = {{BrandColor(255, 0, 0, 1), 0}, {BrandColor(0, 0, 255, 1), 1}};
    struct Case {
        double angle, x0, y0, x1, y1;
    };
    for (const Case& c : {Case{0, 1440, 1620, 1440, 0}, Case{90, 0, 810, 2880, 810}, Case{45, 315, 1935, 2565, -315}}) {
        g.angle = c.angle;
        const Paint paint = r.painter.brandGradient(g);
        const auto& linear = std::get<Paint::Linear>(paint.fill);
        EXPECT_NEAR(linear.x0, c.x0, 1e-9);
        EXPECT_NEAR(linear.y0, c.y0, 1e-9);
        EXPECT_NEAR(linear.x1, c.x1, 1e-9);
        EXPECT_NEAR(linear.y1, c.y1, 1e-9);
        EXPECT_EQ(linear.stops.size(), 2u);
    }
    EXPECT_EQ(r.painter.brandGradient().fill.index(), 1u);

    // A radial paint never has an outer radius below 1.
    for (double radius : {0.0, -5.0, std::nan("")}) {
        Recorded radial;
        radial.painter.style(Paint::radial(10, 20, radius, {{0, BrandColor(0, 0, 0, 1)}}));
        const auto made = named(radial.log(), "createRadialGradient").at(0);
        EXPECT_EQ(number(made, 4), 0);
        EXPECT_EQ(number(made, 7), 1);
    }

    // On pixels: at 90° red on the left edge, blue on the right.
    g.angle = 90;
    auto canvas = bitmap(320, 180);
    DesignPainter painter(*canvas, plainKit(), {});
    painter.polygon({{0, 0}, {2880, 0}, {2880, 1620}, {0, 1620}}, painter.brandGradient(g));
    const auto picture = CanvasTests::decoded(*canvas);
    EXPECT_TRUE(CanvasTests::near(CanvasTests::pixelAt(picture, 0, 90), {255, 0, 0, 255}, 3));
    EXPECT_TRUE(CanvasTests::near(CanvasTests::pixelAt(picture, 319, 90), {0, 0, 255, 255}, 3));
    EXPECT_TRUE(CanvasTests::near(CanvasTests::pixelAt(picture, 160, 10), CanvasTests::pixelAt(picture, 160, 170), 0));
}

TEST(DesignPainter, LinesPolygonsAndHalftone) {
    Recorded one;
    one.painter.line({{5, 6}}, 4, BrandColor(0, 0, 0, 1), LineCap::round, true);
    EXPECT_EQ(names(one.log()),
              (std::vector<std::string>{"save", "beginPath", "moveTo", "closePath", "strokeStyle", "lineWidth",
                                        "lineCap", "lineJoin", "stroke", "beginPath", "restore"}));
    Recorded none;
    none.painter.line({}, 4, BrandColor(0, 0, 0, 1), LineCap::round, true);
    EXPECT_TRUE(none.log().empty());

    Recorded dots;
    dots.painter.halftone(1000, 500, 100, 20, 14, BrandColor(0, 0, 0, 1), [](double, double) { return 2.6; });
    std::vector<std::pair<double, double>> centres;
    for (const auto& call : named(dots.log(), "ellipse")) {
        centres.emplace_back(number(call, 1) - 1000, number(call, 2) - 500);
        EXPECT_EQ(number(call, 3), 2.6);
    }
    ASSERT_EQ(centres.size(), 14u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(centres[i], std::make_pair(7.0 + 14 * i, 7.0));
        EXPECT_DOUBLE_EQ(centres[7 + i].first, 14.0 + 14 * i);
        EXPECT_NEAR(centres[7 + i].second, 7 + 12.124, 1e-9);
    }
    EXPECT_EQ(names(dots.log()).back(), "beginPath");
    Recorded row;
    row.painter.halftone(0, 0, 100, 10, 14, BrandColor(0, 0, 0, 1), [](double, double) { return 2.6; });
    EXPECT_EQ(named(row.log(), "ellipse").size(), 7u);
    // A cell of 0 would never finish a row: nothing is drawn.
    Recorded flat;
    flat.painter.halftone(0, 0, 100, 10, 0, BrandColor(0, 0, 0, 1), [](double, double) { return 2.6; });
    EXPECT_TRUE(named(flat.log(), "ellipse").empty());

    // Dots on pixels: a dot's centre is inked, the gap between dots is not.
    auto canvas = bitmap(2880, 1620);
    DesignPainter painter(*canvas, plainKit(), {});
    painter.halftone(0, 0, 100, 10, 14, BrandColor(0, 0, 0, 1), [](double, double) { return 2.6; });
    const auto picture = CanvasTests::decoded(*canvas);
    EXPECT_EQ(CanvasTests::pixelAt(picture, 7, 7)[3], 255);
    EXPECT_EQ(CanvasTests::pixelAt(picture, 14, 7)[3], 0);
}

TEST(DesignPainter, LogoSize) {
    Recorded r;
    EXPECT_FALSE(r.painter.logoSize(700, 150, 0.92)); // no logo picture
    r.painter.images.logo = CanvasImage("logo", 600, 150);
    EXPECT_EQ(r.painter.logoSize(700, 150, 0.92), (DesignPainter::Size{552, 138}));
    r.painter.kit.logo->width = 1400;
    r.painter.kit.logo->height = 200;
    EXPECT_EQ(r.painter.logoSize(700, 150, 0.92), (DesignPainter::Size{700, 100}));
    r.painter.kit.logo.reset();
    EXPECT_FALSE(r.painter.logoSize(700, 150, 0.92));
}
