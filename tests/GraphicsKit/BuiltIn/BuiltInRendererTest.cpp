// The built-in graphics and backgrounds as call logs: what is drawn where, in which order,
// and what is left out.
#include "RendererTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace GraphicsKit;
using namespace RendererTests;

namespace {

std::vector<JSONValue> drawn(const BuiltInRenderer& renderer, const Graphic& g, double t,
                             std::optional<double> duration = std::nullopt) {
    RecordingCanvas canvas(2880, 1620, measurer());
    renderer.drawGraphic(g, t, duration, canvas);
    return canvas.log();
}

BuiltInRenderer plainRenderer() { return BuiltInRenderer(plainKit(), BrandImages::fernhaleStandIns()); }

// The texts drawn, with their x and y.
std::vector<std::tuple<std::string, double, double>> texts(const std::vector<JSONValue>& log) {
    std::vector<std::tuple<std::string, double, double>> found;
    for (const auto& call : named(log, "fillText"))
        found.emplace_back(text(call, 1), number(call, 2), number(call, 3));
    return found;
}

} // namespace

TEST(BuiltInRenderer, RoutesTemplatesAndRefusesUnknownOnes) {
    const BuiltInRenderer renderer = plainRenderer();
    for (const char* name : {"Panel", "", "lower third", "thumbnail"}) {
        RecordingCanvas canvas(2880, 1620, measurer());
        try {
            renderer.drawGraphic(Graphic(name), 1, std::nullopt, canvas);
            ADD_FAILURE() << name;
        } catch (const GraphicsError& error) {
            EXPECT_EQ(error.name(), name);
            EXPECT_EQ(std::string(error.what()), std::string("Unknown graphic template \u201C") + name + "\u201D.");
        }
        EXPECT_TRUE(canvas.log().empty()) << name;
    }

    // The thumbnail intro gets the canvas as it is, unscaled and unsaved, and its failure
    // comes back unchanged.
    BuiltInRenderer withIntro = renderer;
    double seen = -1;
    withIntro.thumbnailIntro = [&](const Graphic&, double t, Canvas2D& canvas) {
        seen = t;
        canvas.fillRect(0, 0, 1, 1);
    };
    RecordingCanvas canvas(640, 360, measurer());
    withIntro.drawGraphic(Graphic("thumbnail"), -2, std::nullopt, canvas);
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(names(canvas.log()), std::vector<std::string>{"fillRect"});
    withIntro.thumbnailIntro = [](const Graphic&, double, Canvas2D&) { throw std::runtime_error("no thumbnail"); };
    EXPECT_THROW(withIntro.drawGraphic(Graphic("thumbnail"), 0, std::nullopt, canvas), std::runtime_error);

    // Every other template is drawn inside one save and scale to the design frame, and
    // leaves the canvas balanced at every time.
    for (const char* json : {R"({"template":"panel","heading":"01","lines":["A","B"]})",
                             R"({"template":"title","heading":"T","lines":["A"],"note":"n","exit":true})",
                             R"({"template":"end","heading":"E","lines":["A"],"url":"example.org","note":"n"})",
                             R"({"template":"lower-third","kicker":"K","lines":["A"],"position":"right"})",
                             R"({"template":"list","heading":"L","items":[{"text":"a"},{"text":"b"}],"exit":true})",
                             R"({"template":"logos","heading":"H","title":"T","chips":[{"text":"c"}],
                                 "rows":[{"items":[{"name":"N","path":"M0 0h24v24H0z"}]}]})"}) {
        for (double t : {-1.0, 0.0, 0.4, 1.2, 2.5, 3.4, 7.9, 20.0}) {
            RecordingCanvas canvas(1920, 1080, measurer());
            renderer.drawGraphic(graphic(json), t, std::nullopt, canvas);
            const auto& log = canvas.log();
            ASSERT_GE(log.size(), 3u) << json;
            EXPECT_EQ(name(log[0]), "save");
            EXPECT_EQ(name(log[1]), "scale");
            EXPECT_DOUBLE_EQ(number(log[1], 1), 1920.0 / 2880);
            EXPECT_DOUBLE_EQ(number(log[1], 2), 1080.0 / 1620);
            EXPECT_EQ(name(log.back()), "restore");
            EXPECT_TRUE(balanced(log)) << json << " t=" << t;
            EXPECT_TRUE(canvas.stack.empty());
        }
    }
}

TEST(BuiltInRenderer, DefaultDurations) {
    EXPECT_EQ(BuiltInRenderer::defaultDuration(Graphic("logos")), 8);
    EXPECT_EQ(BuiltInRenderer::defaultDuration(Graphic("panel")), 3.6);
    EXPECT_EQ(BuiltInRenderer::defaultDuration(Graphic("unknown")), 4);
    Graphic zero("title");
    zero.durationSeconds = 0;
    EXPECT_EQ(BuiltInRenderer::defaultDuration(zero), 4.5);
    zero.durationSeconds = 2.25;
    EXPECT_EQ(BuiltInRenderer::defaultDuration(zero), 2.25);

    // A negative time draws the first frame; a duration below 0.1 s counts as 0.1 s.
    const BuiltInRenderer renderer = plainRenderer();
    const Graphic panel = graphic(R"({"template":"panel","lines":["One"]})");
    EXPECT_EQ(drawn(renderer, panel, -3), drawn(renderer, panel, 0));
    EXPECT_EQ(drawn(renderer, panel, 0.05, 0.01), drawn(renderer, panel, 0.05, 0.1));
}

TEST(BuiltInRenderer, ChapterPanelLayout) {
    const BuiltInRenderer renderer = plainRenderer();
    const auto boxTops = [](const std::vector<JSONValue>& log) {
        std::vector<std::pair<double, double>> tops;
        for (const auto& call : named(log, "roundRect"))
            tops.emplace_back(number(call, 2), number(call, 4));
        return tops;
    };
    // One line: heading at 557, one 218-high box at 865.
    auto log = drawn(renderer, graphic(R"({"template":"panel","heading":"01 · Create","lines":["Start"],"exit":false})"), 3);
    EXPECT_EQ(texts(log), (std::vector<std::tuple<std::string, double, double>>{{"01 · CREATE", 307, 557}, {"START", 0, 0}}));
    EXPECT_EQ(boxTops(log), (std::vector<std::pair<double, double>>{{865, 218}}));
    // A blank line does not count; a fourth is not drawn; the heading moves up to 510.
    log = drawn(renderer,
                graphic(R"({"template":"panel","heading":"H","lines":["A"," \n ","B","C","D"],"exit":false})"), 3);
    EXPECT_EQ(boxTops(log), (std::vector<std::pair<double, double>>{{789, 231}, {1039, 231}, {1289, 231}}));
    EXPECT_EQ(std::get<2>(texts(log).front()), 510);
    // The text of a box rises into place in the box, squeezed to 98 %.
    const auto translates = named(log, "translate");
    ASSERT_FALSE(translates.empty());
    EXPECT_EQ(number(translates.back(), 1), 278 + 30);
    EXPECT_EQ(number(translates.back(), 2), 1475);

    // Without a panel picture the flat slanted shape is drawn in the primary colour.
    BuiltInRenderer flat = renderer;
    flat.images.panel.reset();
    log = drawn(flat, graphic(R"({"template":"panel","lines":["A"],"exit":false})"), 3);
    for (const auto& call : named(log, "drawImage"))
        EXPECT_NE(text(call, 1), "panel");
    const auto lines = named(log, "lineTo");
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(number(lines[1], 1), 1913);
    EXPECT_EQ(number(lines[1], 2), 440);
    EXPECT_EQ(number(lines[2], 1), 1210);

    // Exit: absent slides out in the last 0.55 × pace seconds; false stays.
    const auto panelX = [&](std::string_view json, double t) {
        for (const auto& call : named(drawn(renderer, graphic(json), t, 4), "drawImage"))
            if (text(call, 1) == "panel")
                return number(call, 2);
        return std::nan("");
    };
    EXPECT_EQ(panelX(R"({"template":"panel","lines":["A"]})", 3), 0);
    EXPECT_LT(panelX(R"({"template":"panel","lines":["A"]})", 3.9), -1000);
    EXPECT_EQ(panelX(R"({"template":"panel","lines":["A"],"exit":false})", 3.9), 0);
    EXPECT_LT(panelX(R"({"template":"panel","lines":["A"],"pace":2})", 3.8), -1000);
}

TEST(BuiltInRenderer, FittingShrinksByFoursToSixty) {
    const BuiltInRenderer renderer = plainRenderer();
    const auto sizes = [&](std::string_view json) {
        std::vector<double> found;
        for (const auto& call : named(drawn(renderer, graphic(json), 3), "font"))
            found.push_back(number(call, 2));
        return found;
    };
    // 60 or less: unchanged even when far too wide, and never measured.
    auto small = sizes(R"({"template":"title","lines":["WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"],"size":60})");
    EXPECT_EQ(small.front(), 60);
    // An overlong line steps down 200, 196, … and stops at 60.
    auto fitted = sizes(R"({"template":"title","lines":["WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"]})");
    EXPECT_EQ(fitted[0], 200);
    EXPECT_EQ(fitted[1], 196);
    EXPECT_EQ(fitted.back(), 60);
    // A line that fits at 124: ⌊0.6 × 124 × 20 × 0.98⌋ + 80 = 1538 ≤ 1560; at 128 it is 1585.
    auto exact = sizes(R"({"template":"panel","lines":["WWWWWWWWWWWWWWWWWWWW"],"size":140,"exit":false})");
    EXPECT_EQ(exact[0], 140);
    EXPECT_EQ(exact.back(), 124);
}

TEST(BuiltInRenderer, CardsLogoAndExit) {
    // A kit without a logo declaration draws no logo but a card with logo "large" keeps
    // the large layout.
    BuiltInRenderer renderer = plainRenderer();
    renderer.brand.logo.reset();
    auto log = drawn(renderer, graphic(R"({"template":"title","heading":"Tut","lines":["A"],"logo":"large"})"), 4);
    for (const auto& call : named(log, "drawImage"))
        EXPECT_NE(text(call, 1), "logo");
    EXPECT_EQ(std::get<2>(texts(log)[0]), 635);
    const auto rects = named(log, "rect");
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(number(rects[0], 2), 700);

    // The end card draws the large logo, the address, then the note below it.
    renderer = plainRenderer();
    log = drawn(renderer, graphic(R"({"template":"end","heading":"E","lines":["A"],"url":"example.org/x","note":"Go"})"), 5);
    bool large = false;
    for (const auto& call : named(log, "drawImage"))
        if (text(call, 1) == "logo") {
            large = true;
            EXPECT_EQ(number(call, 4), 900);
            EXPECT_EQ(number(call, 5), 225);
        }
    EXPECT_TRUE(large);
    const auto drawnTexts = texts(log);
    ASSERT_EQ(drawnTexts.size(), 4u);
    EXPECT_EQ(drawnTexts[2], std::make_tuple(std::string("example.org/x"), 307.0, 950.0 + 160));
    EXPECT_EQ(drawnTexts[3], std::make_tuple(std::string("GO"), 307.0, 950.0 + 252));

    // A title card stays unless its exit is true; then its clip's left edge follows.
    const auto clipLeft = [&](std::string_view json, double t) {
        return number(named(drawn(renderer, graphic(json), t, 4.5), "moveTo").front(), 1);
    };
    EXPECT_EQ(clipLeft(R"({"template":"title","lines":["A"]})", 4.4), 0);
    EXPECT_GT(clipLeft(R"({"template":"title","lines":["A"],"exit":true})", 4.4), 3000);
    EXPECT_EQ(clipLeft(R"({"template":"end","lines":["A"],"exit":true})", 4.4), 0);
}

TEST(BuiltInRenderer, LowerThirdLayoutAndBox) {
    BuiltInRenderer renderer = plainRenderer();
    renderer.brand.lowerThird = LowerThirdStyle{20, std::nullopt, BrandColor(1, 2, 3, 1), std::nullopt};
    const Graphic topRight = graphic(R"({"template":"lower-third","kicker":"Step 01","lines":["Create"],"position":"top-right"})");
    const auto box = renderer.lowerThirdBox(topRight, measurer());
    ASSERT_TRUE(box);
    // Main box: 0.6 × 104 × 6 = 374.4 → ⌊366.912⌋ + 80 = 446; kicker: 0.6 × 46 × 7 + 3 × 7 = 214.2 → 274.
    EXPECT_EQ(*box, (BuiltInRenderer::Box{2740 - 446, 150, 446, 254 + 172 - 150}));
    EXPECT_EQ(box->x + box->width, 2740);
    EXPECT_FALSE(renderer.lowerThirdBox(graphic(R"({"template":"title"})"), measurer()));

    // Fully shown: the kicker box in the kicker colour above the main box at 254.
    const auto log = drawn(renderer, topRight, 1.5);
    const auto fills = named(log, "fillStyle");
    EXPECT_EQ(fills[0], JSONValue::array({"fillStyle", RecordingCanvas::logged(BrandColor(1, 2, 3, 1))}));
    const auto rounds = named(log, "roundRect");
    ASSERT_EQ(rounds.size(), 2u);
    EXPECT_EQ(number(rounds[0], 2), 254 - 84 - 20);
    EXPECT_EQ(number(rounds[1], 2), 254);
    EXPECT_EQ(number(named(log, "translate").front(), 1), 0);  // no slide once in

    // A bottom-left one ends at 1470 and slides in from the left.
    const Graphic left = graphic(R"({"template":"lower-third","lines":["Create"]})");
    EXPECT_EQ(*renderer.lowerThirdBox(left, measurer()), (BuiltInRenderer::Box{140, 1298, 446, 172}));
    EXPECT_LT(number(named(drawn(renderer, left, 0), "translate").front(), 1), -600);
}

TEST(BuiltInRenderer, FeatureListGrid) {
    const BuiltInRenderer renderer = plainRenderer();
    std::string items;
    for (int i = 0; i < 13; ++i)
        items += std::string(i ? "," : "") + R"({"text":"item )" + std::to_string(i) + "\"}";
    auto log = drawn(renderer, graphic(R"({"template":"list","items":[)" + items + "]}"), 30, 40);
    // 12 shown, in two columns of 6; 7 items give 2 columns of 4 at size 88.
    EXPECT_EQ(named(log, "fillText").size(), 24u);
    log = drawn(renderer, graphic(R"({"template":"list","items":[)" + items.substr(0, items.find(R"({"text":"item 7)") - 1) + "]}"), 30, 40);
    const auto drawnTexts = texts(log);
    ASSERT_EQ(drawnTexts.size(), 14u);
    EXPECT_EQ(drawnTexts[0], std::make_tuple(std::string("\u2713"), 307.0, 520 + 88 * 0.8));
    EXPECT_EQ(drawnTexts[1], std::make_tuple(std::string("ITEM 0"), 307 + 88 * 1.25, 520 + 88 * 0.8));
    EXPECT_EQ(drawnTexts[8], std::make_tuple(std::string("\u2713"), 1607.0, 520 + 88 * 0.8));
    for (const auto& call : named(log, "font"))
        EXPECT_EQ(number(call, 2), 88);
}

TEST(BuiltInRenderer, LogosRowsChipsAndScrim) {
    const BuiltInRenderer renderer = plainRenderer();
    const Graphic logos = graphic(R"({"template":"logos","heading":"Made with","title":"Just HTML & CSS",
        "rows":[{"items":[{"name":"HTML","path":"M1 1h2","color":"#E34F26"},{"name":"X","path":"M0 0h1","color":"nope"}]},
                {"items":[{"name":"CSS","path":"M0 0h2"}]}],
        "chips":[{"text":"fast"},{"text":"small"}]})");
    const auto log = drawn(renderer, logos, 4);
    // The scrim is a radial gradient with stops 0, 0.7 and 1.
    const auto stops = named(log, "addColorStop");
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_EQ(number(stops[1], 2), 0.7);
    // Rows without y all sit at 330: the two rows' first logos share a place.
    std::vector<double> ys;
    for (const auto& call : named(log, "translate"))
        if (number(call, 1) != -150 && number(call, 2) > 0 && number(call, 2) < 1000)
            ys.push_back(number(call, 2));
    ASSERT_EQ(ys.size(), 3u);
    EXPECT_EQ(ys[0], 480);
    EXPECT_EQ(ys[2], 480);
    // Logo colours: the valid one, else the text colour.
    const auto paths = named(log, "fillPath");
    ASSERT_EQ(paths.size(), 3u);
    const auto fills = named(log, "fillStyle");
    EXPECT_EQ(fills[1], JSONValue::array({"fillStyle", RecordingCanvas::logged(BrandColor::fromCSS("#E34F26"))}));
    EXPECT_EQ(fills[3], JSONValue::array({"fillStyle", RecordingCanvas::logged(renderer.brand.colors.text)}));
    // Names centred below, the heading centred, the title box centred and rounded half up.
    const auto aligns = named(log, "textAlign");
    EXPECT_EQ(text(aligns[0], 1), "center");
    const auto drawnTexts = texts(log);
    EXPECT_EQ(drawnTexts[0], std::make_tuple(std::string("HTML"), 1140.0, 330 + 300 + 44 + 76.0));
    EXPECT_EQ(std::get<0>(drawnTexts[3]), "MADE WITH");
    const auto rects = named(log, "rect");
    ASSERT_EQ(rects.size(), 1u);
    // "JUST HTML & CSS": 15 characters at 180 → 0.6 × 180 × 15 × 0.98 = 1587.6 → 1667.
    EXPECT_EQ(number(rects[0], 1), 607);  // (2880 − 1667) / 2 = 606.5, half up
    // Chips: a check mark and the text each, the text after the mark and 24.
    EXPECT_EQ(std::get<0>(drawnTexts[5]), "\u2713");
    EXPECT_EQ(std::get<0>(drawnTexts[6]), "FAST");
    EXPECT_DOUBLE_EQ(std::get<1>(drawnTexts[6]) - std::get<1>(drawnTexts[5]), 0.6 * 70 + 4 + 24);

    // Without a scrim no gradient; fully faded at the end.
    const auto quiet = drawn(renderer, graphic(R"({"template":"logos","scrim":false,"title":"T"})"), 9, 8);
    EXPECT_TRUE(named(quiet, "createRadialGradient").empty());
    EXPECT_TRUE(named(quiet, "fillText").empty());
}

TEST(BuiltInRenderer, BrandGradientFollowsTheCSSAngle) {
    RecordingCanvas canvas(2880, 1620, nullptr);
    BrandGradient gradient;
    gradient.angle = 90;
    gradient.stops = {{BrandColor(255, 0, 0, 1), 0}, {BrandColor(0, 0, 255, 1), 1}};
    const auto linear = brandGradient(gradient, canvas);
    const auto upwardGradient = [&] {
        gradient.angle = 0;  // bottom edge to top edge
        return brandGradient(gradient, canvas);
    };
    const auto& geometry = std::get<CanvasGradient::Linear>(linear->geometry());
    EXPECT_NEAR(geometry.x0, 0, 1e-9);
    EXPECT_NEAR(geometry.y0, 810, 1e-9);
    EXPECT_NEAR(geometry.x1, 2880, 1e-9);
    EXPECT_NEAR(geometry.y1, 810, 1e-9);
    EXPECT_EQ(names(canvas.log()), (std::vector<std::string>{"createLinearGradient", "addColorStop", "addColorStop"}));
    const auto second = upwardGradient();
    const auto& upward = std::get<CanvasGradient::Linear>(second->geometry());
    EXPECT_NEAR(upward.y0, 1620, 1e-9);
    EXPECT_NEAR(upward.y1, 0, 1e-9);
}

TEST(BuiltInRenderer, Backgrounds) {
    BuiltInRenderer renderer = plainRenderer();
    renderer.brand.colors.background = BrandColor(100, 50, 201, 1);
    const auto background = [&](std::string_view json, const std::map<std::string, CanvasImage>& pictures = {}) {
        RecordingCanvas canvas(2880, 1620, nullptr);
        std::optional<Graphic::Background> bg;
        if (!json.empty())
            bg = Graphic::Background::fromJSON(DodedaZid::JSONParser::parse(json), "background");
        renderer.drawBackground(bg, pictures, canvas);
        EXPECT_TRUE(balanced(canvas.log()));
        return canvas.log();
    };
    // None: the brand gradient and the watermark at 16 % in multiply, no dim.
    auto log = background("");
    EXPECT_EQ(names(log), (std::vector<std::string>{"save", "scale", "createLinearGradient", "addColorStop",
                                                     "addColorStop", "fillStyle", "fillRect", "save", "globalAlpha",
                                                     "globalCompositeOperation", "drawImage", "restore", "restore"}));
    EXPECT_EQ(number(named(log, "globalAlpha")[0], 1), 0.16);
    EXPECT_EQ(text(named(log, "globalCompositeOperation")[0], 1), "multiply");
    EXPECT_EQ(named(log, "drawImage")[0], JSONValue::array({"drawImage", "watermark", 1720, 260, 1300, 1340}));

    // A colour that does not parse fills with the kit's background.
    log = background(R"({"type":"color","color":"no colour"})");
    EXPECT_EQ(named(log, "fillStyle")[0], JSONValue::array({"fillStyle", RecordingCanvas::logged(BrandColor(100, 50, 201, 1))}));

    // A square picture is cover-fitted; blur 100 blurs by 60, blur 0 sets no filter.
    const std::map<std::string, CanvasImage> pictures = {{"bg.png", CanvasImage("image:bg.png", 1000, 1000)}};
    log = background(R"({"type":"image","path":"bg.png","blur":100})", pictures);
    EXPECT_EQ(named(log, "drawImage")[0], JSONValue::array({"drawImage", "image:bg.png", 0, -630, 2880, 2880}));
    EXPECT_EQ(named(log, "filter"),
              (std::vector<JSONValue>{JSONValue::array({"filter", JSONValue::object({{"blur", 60}})}),
                                      JSONValue::array({"filter", "none"})}));
    EXPECT_TRUE(named(background(R"({"type":"image","path":"bg.png","blur":0})", pictures), "filter").empty());
    // A missing picture falls back to the brand look.
    EXPECT_EQ(names(background(R"({"type":"image","path":"other.png"})", pictures)), names(background("")));

    // Dim: the background halved towards black (integer part), alpha clamped.
    log = background(R"({"type":"color","color":"#000","dim":0.5})");
    EXPECT_EQ(named(log, "fillStyle")[1], JSONValue::array({"fillStyle", RecordingCanvas::logged(BrandColor(50, 25, 100, 0.5))}));
    log = background(R"({"type":"color","color":"#000","dim":2})");
    EXPECT_EQ(named(log, "fillStyle")[1], JSONValue::array({"fillStyle", RecordingCanvas::logged(BrandColor(50, 25, 100, 1))}));
    renderer.brand.colors.dim = BrandColor(9, 8, 7, 0.2);
    log = background(R"({"type":"brand","dim":0.25})");
    EXPECT_EQ(named(log, "fillStyle").back(), JSONValue::array({"fillStyle", RecordingCanvas::logged(BrandColor(9, 8, 7, 0.25))}));

    // The surface is the brand background; time plays no part for a plain kit.
    RecordingCanvas first(1280, 720, nullptr), later(1280, 720, nullptr);
    renderer.drawSurface(0, first);
    renderer.drawSurface(12.5, later);
    EXPECT_EQ(first.log(), later.log());
}

TEST(BuiltInRenderer, LowerThirdPositions) {
    EXPECT_EQ(LowerThirdPosition::all(), (std::vector<std::string>{"left", "right", "top-left", "top-right"}));
    EXPECT_TRUE(LowerThirdPosition::isTop("top-left"));
    EXPECT_FALSE(LowerThirdPosition::isTop("Top-left"));
    EXPECT_FALSE(LowerThirdPosition::isTop(std::nullopt));
    EXPECT_TRUE(LowerThirdPosition::isRight("top-right"));
    EXPECT_TRUE(LowerThirdPosition::isRight("right"));
    EXPECT_FALSE(LowerThirdPosition::isRight("left"));
}

// A size no frame can show still ends its fitting: it counts as 10,000, stepping down by 4.
TEST(BuiltInRenderer, EnormousSizesFitInBoundedSteps) {
    const BuiltInRenderer renderer = plainRenderer();
    for (const char* json : {R"({"template":"title","lines":["Wide words"],"size":1e300})",
                             R"({"template":"panel","lines":["Wide words"],"size":1e17,"exit":false})"}) {
        const auto log = drawn(renderer, graphic(json), 3);
        const auto fonts = named(log, "font");
        ASSERT_FALSE(fonts.empty()) << json;
        EXPECT_EQ(number(fonts.front(), 2), 10000) << json;
        EXPECT_LE(fonts.size(), 2600u) << json;
        EXPECT_LT(number(fonts.back(), 2), 2000) << json;
    }
    Graphic nan = graphic(R"({"template":"title","lines":["A"]})");
    nan.size = std::nan("");
    EXPECT_FALSE(drawn(renderer, nan, 3).empty());
}
