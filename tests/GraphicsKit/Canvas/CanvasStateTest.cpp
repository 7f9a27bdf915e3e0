#include "GraphicsKit/Canvas/CoreGraphicsCanvas.h"
#include "GraphicsKit/Canvas/RecordingCanvas.h"
#include "GraphicsKit/Canvas/SVGPath.h"

#include "DodedaZid/JSON/JSONWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace GraphicsKit;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
const double nan_ = std::nan("");

// A measurer that gives every character 10 units.
class TenEach : public TextMeasurer {
public:
    double width(std::string_view text, const CanvasFont&, double spacing) const override {
        return static_cast<double>(text.size()) * (10 + spacing);
    }
};

std::string logText(const RecordingCanvas& canvas) {
    std::string text;
    for (const auto& entry : canvas.log())
        text += entry.description() + "\n";
    return text;
}

} // namespace

TEST(CanvasState, PropertyWritesFollowTheValidityRulesOnBothCanvases) {
    struct Case {
        const char* name;
        void (*write)(Canvas2D&);
        double (*read)(const Canvas2D&);
        double bitmap;
        double recording;
    };
    const Case cases[] = {
        {"alpha 1.5", [](Canvas2D& c) { c.setGlobalAlpha(1.5); }, [](const Canvas2D& c) { return c.globalAlpha(); }, 1, 1},
        {"alpha -0.1", [](Canvas2D& c) { c.setGlobalAlpha(-0.1); }, [](const Canvas2D& c) { return c.globalAlpha(); }, 1, 1},
        {"alpha NaN", [](Canvas2D& c) { c.setGlobalAlpha(std::nan("")); }, [](const Canvas2D& c) { return c.globalAlpha(); }, 1, 1},
        {"alpha 0", [](Canvas2D& c) { c.setGlobalAlpha(0); }, [](const Canvas2D& c) { return c.globalAlpha(); }, 0, 0},
        {"line width 0", [](Canvas2D& c) { c.setLineWidth(0); }, [](const Canvas2D& c) { return c.lineWidth(); }, 1, 1},
        {"line width -2", [](Canvas2D& c) { c.setLineWidth(-2); }, [](const Canvas2D& c) { return c.lineWidth(); }, 1, 1},
        {"line width 3", [](Canvas2D& c) { c.setLineWidth(3); }, [](const Canvas2D& c) { return c.lineWidth(); }, 3, 3},
        {"shadow blur 0", [](Canvas2D& c) { c.setShadowBlur(0); }, [](const Canvas2D& c) { return c.shadowBlur(); }, 0, 0},
        {"shadow blur -1", [](Canvas2D& c) { c.setShadowBlur(-1); }, [](const Canvas2D& c) { return c.shadowBlur(); }, 0, 0},
        {"shadow offset inf", [](Canvas2D& c) { c.setShadowOffsetY(inf); }, [](const Canvas2D& c) { return c.shadowOffsetY(); }, 0, 0},
        {"spacing inf", [](Canvas2D& c) { c.setLetterSpacing(inf); }, [](const Canvas2D& c) { return c.letterSpacing(); }, 0, inf},
        {"spacing 2", [](Canvas2D& c) { c.setLetterSpacing(2); }, [](const Canvas2D& c) { return c.letterSpacing(); }, 2, 2},
    };
    for (const auto& test : cases) {
        CoreGraphicsCanvas bitmap(4, 4);
        RecordingCanvas recording(4, 4, std::make_shared<TenEach>());
        test.write(bitmap);
        test.write(recording);
        EXPECT_EQ(test.read(bitmap), test.bitmap) << test.name;
        EXPECT_EQ(test.read(recording), test.recording) << test.name;
        EXPECT_EQ(recording.log().size(), 1u) << test.name;  // logged even when refused
    }
}

TEST(CanvasState, DefaultsAndSavedStates) {
    CoreGraphicsCanvas canvas(4, 4);
    EXPECT_EQ(canvas.font(), CanvasFont::canvasDefault());
    EXPECT_EQ(canvas.font(), (CanvasFont{FontRole::body, 400, 10}));
    EXPECT_EQ(canvas.shadowColor(), BrandColor(0, 0, 0, 0));
    canvas.restore();  // nothing saved: nothing happens
    EXPECT_EQ(canvas.globalAlpha(), 1);
    canvas.setLineWidth(5);
    canvas.save();
    canvas.setLineWidth(7);
    canvas.beginPath();
    canvas.clip();
    EXPECT_TRUE(canvas.state.clipped);
    canvas.restore();
    EXPECT_EQ(canvas.lineWidth(), 5);
    EXPECT_FALSE(canvas.state.clipped);
}

TEST(CanvasState, WordsOfTheSettings) {
    EXPECT_EQ(compositeOperationNamed("soft-light"), CompositeOperation::softLight);
    for (const char* word : {"Soft-light", "soft_light", "", "SOURCE-OVER"})
        EXPECT_FALSE(compositeOperationNamed(word)) << word;
    for (auto op : {CompositeOperation::sourceOver, CompositeOperation::lighter, CompositeOperation::sourceAtop})
        EXPECT_EQ(compositeOperationNamed(word(op)), op);
    EXPECT_EQ(word(TextAlign::end), "end");
    EXPECT_EQ(textBaselineNamed("middle"), TextBaseline::middle);
    EXPECT_EQ(lineJoinNamed("bevel"), LineJoin::bevel);
    EXPECT_EQ(imageSmoothingQualityNamed("high"), ImageSmoothingQuality::high);
    EXPECT_EQ(fontRoleNamed("title"), FontRole::title);
    EXPECT_FALSE(lineCapNamed("Round"));
}

TEST(CanvasState, GradientsKeepStopsAsAdded) {
    CanvasGradient gradient(CanvasGradient::Linear{0, 0, 1, 0});
    gradient.addColorStop(1.5, BrandColor::white);
    gradient.addColorStop(0.8, BrandColor::black);
    gradient.addColorStop(0.2, BrandColor::white);
    ASSERT_EQ(gradient.stops().size(), 3u);
    EXPECT_EQ(gradient.stops()[0].offset, 1.5);
    EXPECT_EQ(gradient.stops()[1].offset, 0.8);
    EXPECT_EQ(gradient.stops()[2].offset, 0.2);
    EXPECT_EQ(gradient.logID, 0);
}

TEST(RecordingCanvas, LogsEveryCallWithItsArguments) {
    RecordingCanvas canvas(320, 180, std::make_shared<TenEach>());
    canvas.restore();
    canvas.setGlobalAlpha(1.5);
    canvas.setFont({FontRole::title, 700, 24});
    canvas.setFont({FontRole::body, 700, 24});
    canvas.setFillStyle(BrandColor(255, 128, 0, 0.5));
    canvas.setFilter(CanvasFilter::blurred(3));
    canvas.setFilter(CanvasFilter::none());
    canvas.setTextAlign(TextAlign::center);
    canvas.fillRect(0, 0, 10, 20);
    canvas.fill("M0 0h1z");
    canvas.drawImage(CanvasImage("logo", 10, 10), Canvas2D::Rect{10, 5, -4, 2}, 1, 2, 3, 4);
    EXPECT_EQ(canvas.measureText("abc"), 30);
    canvas.setLetterSpacing(inf);
    EXPECT_EQ(canvas.letterSpacing(), inf);
    EXPECT_EQ(logText(canvas), "[\"restore\"]\n"
                               "[\"globalAlpha\",1.5]\n"
                               "[\"font\",700,24]\n"
                               "[\"font\",700,24]\n"
                               "[\"fillStyle\",[255,128,0,0.5]]\n"
                               "[\"filter\",{\"blur\":3}]\n"
                               "[\"filter\",\"none\"]\n"
                               "[\"textAlign\",\"center\"]\n"
                               "[\"fillRect\",0,0,10,20]\n"
                               "[\"fillPath\",\"M0 0h1z\"]\n"
                               "[\"drawImageSource\",\"logo\",6,5,4,2,1,2,3,4]\n"
                               "[\"measureText\",\"abc\",30]\n"
                               "[\"letterSpacing\",null]\n");
    EXPECT_EQ(canvas.globalAlpha(), 1);
}

TEST(RecordingCanvas, GradientsTakeIdsAndLogTheirStops) {
    auto canvas = std::make_unique<RecordingCanvas>(10, 10, nullptr);
    auto first = canvas->createLinearGradient(0, 0, 10, 0);
    auto second = canvas->createRadialGradient(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(first->logID, 1);
    EXPECT_EQ(second->logID, 2);
    first->addColorStop(0.5, BrandColor(1, 2, 3, 1));
    canvas->setFillStyle(first);
    EXPECT_EQ(logText(*canvas), "[\"createLinearGradient\",1,0,0,10,0]\n"
                                "[\"createRadialGradient\",2,1,2,3,4,5,6]\n"
                                "[\"addColorStop\",1,0.5,[1,2,3,1]]\n"
                                "[\"fillStyle\",{\"gradient\":1}]\n");
    // A second canvas takes the gradient over; a gone canvas logs nothing.
    RecordingCanvas other(10, 10, nullptr);
    other.createLinearGradient(0, 0, 1, 1);
    canvas.reset();
    second->addColorStop(1, BrandColor::white);
    EXPECT_EQ(second->stops().size(), 1u);
}

TEST(SVGPath, ParsesTheNotation) {
    using K = PathElement::Kind;
    const auto points = [](std::string_view text) {
        std::vector<std::pair<double, double>> ends;
        for (const auto& e : SVGPath::parse(text))
            if (e.kind != K::close)
                ends.emplace_back(e.kind == K::curve ? e.points[4] : e.points[0],
                                  e.kind == K::curve ? e.points[5] : e.points[1]);
        return ends;
    };
    const auto shield = SVGPath::parse("M1.5 0h21l-1.91 21.563L11.977 24l-8.564-2.438L1.5 0z");
    ASSERT_EQ(shield.size(), 7u);
    EXPECT_EQ(shield.back().kind, K::close);
    EXPECT_NEAR(shield[2].points[0], 20.59, 1e-9);
    EXPECT_NEAR(shield[4].points[0], 3.413, 1e-9);
    EXPECT_NEAR(shield[4].points[1], 21.562, 1e-9);

    using Ends = std::vector<std::pair<double, double>>;
    EXPECT_EQ(points("M0 0 10 0 10 10"), (Ends{{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ(points("m10 10 5 0"), (Ends{{10, 10}, {15, 10}}));
    EXPECT_EQ(SVGPath::parse("M0,0L10,10"), SVGPath::parse("M 0 0 L 10 10"));
    EXPECT_EQ(points("M0 0L10 10,,"), (Ends{{0, 0}, {10, 10}}));
    EXPECT_EQ(points("M1.5.5 1-2"), (Ends{{1.5, 0.5}, {1, -2}}));
    EXPECT_EQ(points("M0 0 A 5 5 0 1 1 0 0"), (Ends{{0, 0}}));
    EXPECT_EQ(SVGPath::parse("M0 0 A 0 5 0 0 1 10 0")[1].kind, K::line);
    EXPECT_TRUE(SVGPath::parse("1 2 L 3 4").empty());
    EXPECT_TRUE(SVGPath::parse("").empty());
    EXPECT_EQ(points("L10 10 20 0"), (Ends{{10, 10}, {10, 10}, {20, 0}}));
    EXPECT_EQ(points("Q5 5 10 0"), (Ends{{0, 0}, {10, 0}}));
    const auto zed = SVGPath::parse("M0 0 L10 0 Z 5 5");
    ASSERT_EQ(zed.size(), 3u);
    EXPECT_EQ(zed.back().kind, K::close);

    // S without a C before takes the current point; T reflects Q's control point.
    const auto smooth = SVGPath::parse("M0 0 S10 10 20 0");
    EXPECT_EQ(smooth[1].points[0], 0);
    EXPECT_EQ(smooth[1].points[1], 0);
    const auto quadratic = SVGPath::parse("M0 0 Q5 10 10 0 T20 0");
    // The cubic form of the control (15, −10) from (10, 0).
    EXPECT_NEAR(quadratic[2].points[0], 10 + 2.0 / 3 * 5, 1e-12);
    EXPECT_NEAR(quadratic[2].points[1], 2.0 / 3 * -10, 1e-12);

    // Radii too small for the distance are scaled up so the arc reaches the end point.
    const auto arc = SVGPath::parse("M0 0 A 1 1 0 0 1 10 0");
    ASSERT_GE(arc.size(), 2u);
    EXPECT_EQ(arc.back().points[4], 10);
    double lowest = 0;
    for (const auto& e : arc)
        if (e.kind == K::curve)
            lowest = std::min(lowest, e.points[5]);
    EXPECT_NEAR(lowest, -5, 1e-9);
}

TEST(SVGPath, CacheIsEmptiedWholeBeyondItsBound) {
    const auto first = SVGPath::path("M0 0h1");
    EXPECT_EQ(SVGPath::path("M0 0h1"), first);
    for (int i = 0; SVGPath::cachedCount() <= 512; ++i)
        SVGPath::path("M0 0h" + std::to_string(i + 2));
    EXPECT_EQ(SVGPath::cachedCount(), 513u);
    SVGPath::path("M5 5h5");
    EXPECT_EQ(SVGPath::cachedCount(), 1u);
}
