// Scene transitions: on pixels over flat-colour pictures (where each picture shows at
// which progress) and as call logs (what each draws, in order).
#include "../Canvas/CanvasTestSupport.h"
#include "GraphicsKit/BuiltIn/BuiltInCatalog.h"
#include "GraphicsKit/BuiltIn/MovingFrame.h"
#include "RendererTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

using namespace GraphicsKit;
using namespace RendererTests;
using CanvasTests::Pixel;

namespace {

constexpr int width = 320;
constexpr int height = 180;
const BrandColor incoming(220, 30, 40, 1);
const BrandColor outgoing(20, 40, 210, 1);
const BrandColor fillColour(20, 200, 60, 1);

CanvasImage flat(const std::string& name, const BrandColor& colour, int w = width, int h = height) {
    auto picture = std::make_shared<PlatformKit::PixelPicture>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = picture->row(y) + x * 4;
            p[0] = colour.blue;
            p[1] = colour.green;
            p[2] = colour.red;
            p[3] = 255;
        }
    return CanvasImage(name, picture);
}

Pixel pixel(const BrandColor& colour) { return {colour.red, colour.green, colour.blue, 255}; }

struct Frame {
    PlatformKit::PixelPicture picture;
    Pixel at(int x, int y) const { return CanvasTests::pixelAt(picture, x, y); }
    // The share of pixels within 8 levels of the colour.
    double share(const BrandColor& colour) const {
        int count = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                count += CanvasTests::near(at(x, y), pixel(colour), 8);
        return static_cast<double>(count) / (picture.width * picture.height);
    }
};

BuiltInRenderer renderer() {
    BuiltInRenderer r(plainKit(), BrandImages{});
    r.brand.colors.background = fillColour;
    return r;
}

// The incoming picture on the canvas, then the transition over it.
Frame transitionFrame(const TransitionSpec& spec, double p, bool withPrevious = true) {
    CoreGraphicsCanvas canvas(width, height);
    canvas.reset(incoming);
    const auto current = BuiltInRenderer::needsCurrent(spec.type) ? std::optional(flat("current", incoming))
                                                                   : std::nullopt;
    const auto previous = withPrevious ? std::optional(flat("previous", outgoing)) : std::nullopt;
    renderer().drawTransition(spec, p, previous, current, canvas);
    EXPECT_TRUE(canvas.stack.empty()) << spec.type << " " << p;
    return {CanvasTests::decoded(canvas)};
}

std::vector<JSONValue> transitionLog(const TransitionSpec& spec, double p, bool withPrevious = true,
                                     double w = 1920, double h = 1080) {
    RecordingCanvas canvas(w, h, nullptr);
    const std::optional<CanvasImage> previous =
        withPrevious ? std::optional(CanvasImage("previous", w, h)) : std::nullopt;
    const std::optional<CanvasImage> current =
        BuiltInRenderer::needsCurrent(spec.type) ? std::optional(CanvasImage("current", w, h)) : std::nullopt;
    renderer().drawTransition(spec, p, previous, current, canvas);
    EXPECT_TRUE(balanced(canvas.log())) << spec.type << " " << p;
    return canvas.log();
}

} // namespace

TEST(Transitions, EveryTransitionGoesFromTheOutgoingToTheIncomingPicture) {
    ASSERT_EQ(BuiltInCatalog::allTransitions().size(), 21u);
    for (const auto& info : BuiltInCatalog::allTransitions()) {
        const TransitionSpec spec(info.id);
        const std::vector<std::optional<std::string>> directions =
            info.directions.empty() ? std::vector<std::optional<std::string>>{std::nullopt}
                                    : std::vector<std::optional<std::string>>(info.directions.begin(), info.directions.end());
        for (const auto& direction : directions) {
            TransitionSpec directed = spec;
            directed.direction = direction;
            const std::string label = info.id + " " + direction.value_or("-");
            if (info.id == "cut") {
                EXPECT_EQ(transitionFrame(directed, 0).share(incoming), 1) << label;
                continue;
            }
            EXPECT_GE(transitionFrame(directed, 0).share(outgoing), 0.97) << label;
            EXPECT_GE(transitionFrame(directed, 0, false).share(fillColour), 0.97) << label;
            EXPECT_GE(transitionFrame(directed, 0.999).share(incoming), 0.97) << label;
            EXPECT_EQ(transitionFrame(directed, 1).share(incoming), 1) << label;
            // Halfway the frame holds something of the new picture or of the fill.
            const Frame half = transitionFrame(directed, 0.5);
            EXPECT_LT(half.share(outgoing), 0.97) << label;
        }
    }
}

TEST(Transitions, RegionsOfTheQuietAndRevealingTransitions) {
    // Fade: an even blend halfway.
    const Pixel blend = transitionFrame(TransitionSpec("fade"), 0.5).at(160, 90);
    EXPECT_TRUE(CanvasTests::near(blend, {120, 35, 125, 255}, 2)) << blend[0] << "," << blend[1] << "," << blend[2];
    // Dip: all the dip colour at the midpoint; a quarter in, the outgoing picture half veiled.
    TransitionSpec dip("dip");
    dip.color = "#ffd000";
    EXPECT_EQ(transitionFrame(dip, 0.5).share(BrandColor(255, 208, 0, 1)), 1);
    EXPECT_TRUE(CanvasTests::near(transitionFrame(dip, 0.25).at(10, 10), {138, 124, 105, 255}, 2));
    // Circle: the hole is centred on the origin.
    Frame circle = transitionFrame(TransitionSpec("circle"), 0.3);
    EXPECT_EQ(circle.at(160, 90), pixel(incoming));
    EXPECT_EQ(circle.at(2, 2), pixel(outgoing));
    EXPECT_EQ(circle.at(317, 177), pixel(outgoing));
    TransitionSpec corner("circle");
    corner.origin = std::vector<double>{0, 0};
    circle = transitionFrame(corner, 0.3);
    EXPECT_EQ(circle.at(2, 2), pixel(incoming));
    EXPECT_EQ(circle.at(317, 177), pixel(outgoing));
    // Wipe: the new picture comes from the side the edge leaves.
    const auto sides = [](const std::string& type, const std::optional<std::string>& direction) {
        TransitionSpec spec(type);
        spec.direction = direction;
        const Frame frame = transitionFrame(spec, 0.5);
        return std::array<Pixel, 4>{frame.at(20, 90), frame.at(300, 90), frame.at(160, 10), frame.at(160, 170)};
    };
    auto wipe = sides("wipe", std::nullopt);
    EXPECT_EQ(wipe[0], pixel(incoming));
    EXPECT_EQ(wipe[1], pixel(outgoing));
    wipe = sides("wipe", "left");
    EXPECT_EQ(wipe[0], pixel(outgoing));
    EXPECT_EQ(wipe[1], pixel(incoming));
    wipe = sides("wipe", "down");
    EXPECT_EQ(wipe[2], pixel(incoming));
    EXPECT_EQ(wipe[3], pixel(outgoing));
    // Push: both pictures slide the same way; left is the default.
    for (const std::optional<std::string>& direction : {std::optional<std::string>(), std::optional<std::string>("left")}) {
        auto push = sides("push", direction);
        EXPECT_EQ(push[0], pixel(outgoing));
        EXPECT_EQ(push[1], pixel(incoming));
    }
    auto push = sides("push", "right");
    EXPECT_EQ(push[0], pixel(incoming));
    EXPECT_EQ(push[1], pixel(outgoing));
    push = sides("push", "up");
    EXPECT_EQ(push[2], pixel(outgoing));
    EXPECT_EQ(push[3], pixel(incoming));
    // Split opens from the middle; letterbox closes fully at the midpoint.
    const Frame split = transitionFrame(TransitionSpec("split"), 0.5);
    EXPECT_EQ(split.at(160, 90), pixel(incoming));
    EXPECT_EQ(split.at(160, 2), pixel(outgoing));
    EXPECT_EQ(transitionFrame(TransitionSpec("letterbox"), 0.5).share(fillColour), 1);
}

TEST(Transitions, FramesAreTheSameOnEveryDrawAndThread) {
    const auto draw = [] {
        CoreGraphicsCanvas canvas(width, height);
        canvas.reset(incoming);
        const BuiltInRenderer r = renderer();
        TransitionSpec rings("rings");
        rings.origin = std::vector<double>{0.3, 0.6};
        r.drawTransition(rings, 0.45, flat("previous", outgoing), std::nullopt, canvas);
        r.drawTransition(TransitionSpec("panel"), 0.4, std::nullopt, std::nullopt, canvas);
        r.drawTransition(TransitionSpec("blur"), 0.5, flat("previous", outgoing), flat("current", incoming), canvas);
        r.drawGraphic(graphic(R"({"template":"title","heading":"Tutorial","lines":["Build","it"]})"), 1.3,
                      std::nullopt, canvas);
        return canvas.picture().bytes;
    };
    const auto reference = draw();
    EXPECT_EQ(draw(), reference);
    std::vector<std::vector<std::uint8_t>> results(8);
    std::vector<std::thread> threads;
    for (auto& result : results)
        threads.emplace_back([&result, &draw] { result = draw(); });
    for (auto& thread : threads)
        thread.join();
    for (const auto& result : results)
        EXPECT_TRUE(result == reference);
}

TEST(Transitions, DispatchAndItsLogs) {
    // Nothing at all at the end, for a cut, an empty type or no transition.
    EXPECT_TRUE(transitionLog(TransitionSpec("fade"), 1).empty());
    EXPECT_TRUE(transitionLog(TransitionSpec("wipe"), 1.5).empty());
    EXPECT_TRUE(transitionLog(TransitionSpec("cut"), 0.5).empty());
    EXPECT_TRUE(transitionLog(TransitionSpec(""), 0.5).empty());
    RecordingCanvas none(100, 100, nullptr);
    renderer().drawTransition(std::nullopt, 0.5, std::nullopt, std::nullopt, none);
    EXPECT_TRUE(none.log().empty());
    // A word matched with its case: "Push" is neither a moving type nor drawn.
    EXPECT_TRUE(transitionLog(TransitionSpec("Push"), 0.5).empty());
    RecordingCanvas unknown(100, 100, nullptr);
    renderer().drawMovingTransition(TransitionSpec("Push"), 0.5, std::nullopt, std::nullopt, fillColour, unknown);
    EXPECT_EQ(names(unknown.log()), (std::vector<std::string>{"save", "restore"}));

    EXPECT_EQ(BuiltInRenderer::movingTransitionTypes().size(), 17u);
    for (const auto& info : BuiltInCatalog::allTransitions()) {
        const bool moving = BuiltInRenderer::movingTransitionTypes().contains(info.id);
        EXPECT_EQ(moving, !(info.id == "cut" || info.id == "fade" || info.id == "dip" || info.id == "panel")) << info.id;
        const bool needs = info.id == "push" || info.id == "zoom" || info.id == "blur" || info.id == "mosaic" ||
                           info.id == "halftone";
        EXPECT_EQ(BuiltInRenderer::needsCurrent(info.id), needs) << info.id;
    }
    EXPECT_FALSE(BuiltInRenderer::needsCurrent("Push"));

    // Dip at the midpoint: the colour at full alpha and no outgoing picture.
    TransitionSpec dip("dip");
    dip.color = "rgb(1, 2, 3)";
    EXPECT_EQ(transitionLog(dip, 0.5),
              (std::vector<JSONValue>{JSONValue::array({"save"}), JSONValue::array({"globalAlpha", 1}),
                                      JSONValue::array({"fillStyle", RecordingCanvas::logged(BrandColor(1, 2, 3, 1))}),
                                      JSONValue::array({"fillRect", 0, 0, 1920, 1080}), JSONValue::array({"restore"})}));
    // Brand panel: the logo only around the midpoint.
    BuiltInRenderer withLogo = renderer();
    withLogo.images.logo = CanvasImage("logo", 600, 150);
    const auto panel = [&](double p) {
        RecordingCanvas canvas(1920, 1080, nullptr);
        withLogo.drawTransition(TransitionSpec("panel"), p, std::nullopt, std::nullopt, canvas);
        std::vector<JSONValue> logos;
        for (const auto& call : named(canvas.log(), "drawImage"))
            if (text(call, 1) == "logo")
                logos.push_back(call);
        return logos;
    };
    EXPECT_TRUE(panel(0.25).empty());
    ASSERT_EQ(panel(0.5).size(), 1u);
    EXPECT_EQ(panel(0.5)[0], JSONValue::array({"drawImage", "logo", 990, 697.5, 900, 225}));
}

TEST(Transitions, MovingTransitionLogs) {
    // Push offsets are whole numbers; without a direction both pictures go left.
    auto log = transitionLog(TransitionSpec("push"), 0.3, true, 333, 187);
    const auto images = named(log, "drawImage");
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(text(images[0], 1), "current");
    const double ox = number(images[1], 2);
    EXPECT_EQ(ox, std::round(ox));
    EXPECT_LT(ox, 0);
    EXPECT_EQ(number(images[0], 2), ox + 333);

    // Blocks start in the lower-left corner without a direction.
    TransitionSpec blocks("blocks");
    log = transitionLog(blocks, 0.04, true, 600, 300);
    auto moves = named(log, "moveTo");
    ASSERT_EQ(moves.size(), 2u);  // the frame and one hole
    const double k = 0.04 / 0.3, M = 50 * ((k * k) * (2 - k));
    EXPECT_DOUBLE_EQ(number(moves[1], 1), 0);
    EXPECT_DOUBLE_EQ(number(moves[1], 2), 300 - M);
    // With "right" every row of a column opens together and the last column starts at 0.7.
    blocks.direction = "right";
    EXPECT_EQ(named(transitionLog(blocks, 0.05, true, 600, 300), "moveTo").size(), 1u + 6);
    EXPECT_EQ(named(transitionLog(blocks, 0.7, true, 600, 300), "moveTo").size(), 1u + 6 * 11);
    EXPECT_EQ(named(transitionLog(blocks, 0.7001, true, 600, 300), "moveTo").size(), 1u + 6 * 12);

    // Tiles: only the outgoing picture at 0; at 1 every hole and no fading group.
    EXPECT_EQ(names(transitionLog(TransitionSpec("tiles"), 0)),
              (std::vector<std::string>{"save", "save", "drawImage", "restore", "restore"}));
    log = transitionLog(TransitionSpec("tiles"), 1 - 1e-12);
    EXPECT_TRUE(named(log, "globalAlpha").empty());
    EXPECT_EQ(named(log, "clip").size(), 1u);
    EXPECT_EQ(named(log, "moveTo").size(), 1u + 22 * 12);  // 1920 / 90 → 22 columns, 12 rows
    log = transitionLog(TransitionSpec("tiles"), 0.4);
    std::vector<double> alphas;
    for (const auto& call : named(log, "globalAlpha"))
        alphas.push_back(number(call, 1));
    EXPECT_FALSE(alphas.empty());
    EXPECT_TRUE(std::is_sorted(alphas.begin(), alphas.end()));
    EXPECT_EQ(log, transitionLog(TransitionSpec("tiles"), 0.4));

    // Letterbox closes fully halfway with no edges.
    log = transitionLog(TransitionSpec("letterbox"), 0.5);
    EXPECT_TRUE(named(log, "globalAlpha").empty());
    EXPECT_EQ(named(log, "fillRect")[0], JSONValue::array({"fillRect", 0, 0, 1920, 541}));

    // Mosaic draws no blocks when 24 is not below W / 1.5.
    log = transitionLog(TransitionSpec("mosaic"), 0.5, true, 30, 20);
    EXPECT_TRUE(named(log, "imageSmoothingEnabled").empty());
    EXPECT_EQ(named(log, "drawImage").size(), 1u);

    // Sheet halfway: no outgoing part, the sheet over the whole frame with its surface.
    log = transitionLog(TransitionSpec("sheet"), 0.5);
    EXPECT_EQ(named(log, "fillRect")[0], JSONValue::array({"fillRect", 0, 0, 1920, 1080}));
    EXPECT_TRUE(named(log, "drawImage").empty());
    EXPECT_EQ(named(log, "createLinearGradient").size(), 1u);

    // Rings: from the middle, no ring of half a unit or less.
    log = transitionLog(TransitionSpec("rings"), 0.0001);
    EXPECT_TRUE(named(log, "fill").empty());
    log = transitionLog(TransitionSpec("rings"), 0.5);
    EXPECT_EQ(named(log, "fill").size(), 2u);
    EXPECT_EQ(number(named(log, "moveTo")[1], 2), 540);

    // Stripes without a direction: 8 bands down the frame; "Up" is no direction.
    TransitionSpec stripes("stripes");
    stripes.direction = "Up";
    log = transitionLog(stripes, 0.3);
    EXPECT_EQ(log, transitionLog(TransitionSpec("stripes"), 0.3));
    for (const auto& call : named(log, "fillRect"))
        EXPECT_EQ(number(call, 4), 1080.0 / 8);

    // Window and zoom without an area start from the middle third.
    log = transitionLog(TransitionSpec("window"), 0.5);
    EXPECT_EQ(named(log, "shadowBlur")[0], JSONValue::array({"shadowBlur", 1080 * 0.04}));
    log = transitionLog(TransitionSpec("zoom"), 0);
    const auto camera = named(log, "translate");
    ASSERT_FALSE(camera.empty());
    EXPECT_EQ(number(camera[0], 1), 0);
    EXPECT_EQ(named(log, "scale")[0], JSONValue::array({"scale", 1, 1}));
}

TEST(Transitions, SharedOperations) {
    using V = MovingFrame::Vector;
    EXPECT_EQ(MovingFrame::unit("up", {1, 0}), (V{0, -1}));
    EXPECT_EQ(MovingFrame::unit("down-left", {1, 0}), (V{-0.7071067811865475, 0.7071067811865475}));
    EXPECT_EQ(MovingFrame::unit("Up", {1, 0}), (V{1, 0}));
    EXPECT_EQ(MovingFrame::unit(std::nullopt, {1, 1}), (V{1 / std::hypot(1.0, 1.0), 1 / std::hypot(1.0, 1.0)}));
    EXPECT_EQ(MovingFrame::point(std::vector<double>{1.5, -2}), (V{1, 0}));
    EXPECT_FALSE(MovingFrame::point(std::vector<double>{0.5}));
    EXPECT_FALSE(MovingFrame::point(std::vector<double>{NAN, 0.5}));
    EXPECT_EQ(MovingFrame::box(std::vector<double>{0.8, 0.5, 0.5, 0.25}), (MovingFrame::Box{0.8, 0.5, 1 - 0.8, 0.25}));
    EXPECT_FALSE(MovingFrame::box(std::vector<double>{0.2, 0.2, 0, 0.5}));
    EXPECT_FALSE(MovingFrame::box(std::vector<double>{1, 0.2, 0.5, 0.5}));
    EXPECT_FALSE(MovingFrame::box(std::vector<double>{0.2, 0.2, 0.5}));
    const std::vector<std::pair<std::optional<std::string>, std::pair<int, int>>> blocks = {
        {std::nullopt, {1, -1}}, {"up-right", {1, -1}}, {"up-left", {-1, -1}}, {"down-right", {1, 1}},
        {"down-left", {-1, 1}},  {"left", {-1, 0}},     {"right", {1, 0}},     {"up", {0, -1}},
        {"down", {0, 1}},        {"sideways", {1, -1}}};
    for (const auto& [word, steps] : blocks)
        EXPECT_EQ(MovingFrame::blockDirection(word), steps) << word.value_or("-");

    // A blurred picture is made small and keeps a flat picture flat to its edges.
    const CanvasImage source = flat("previous", outgoing);
    const auto blurred = MovingFrame::blurred(source, 8);
    ASSERT_TRUE(blurred);
    EXPECT_EQ(blurred->name(), "previous#blur");
    EXPECT_EQ(blurred->width(), 80);
    EXPECT_EQ(blurred->height(), 45);
    EXPECT_EQ(CanvasTests::pixelAt(*blurred->cgImage(), 0, 0), pixel(outgoing));
    EXPECT_EQ(CanvasTests::pixelAt(*blurred->cgImage(), 79, 44), pixel(outgoing));
    EXPECT_FALSE(MovingFrame::blurred(CanvasImage("bare", 100, 100), 8));

    // The mosaic's blocks average their part of the picture.
    auto halves = std::make_shared<PlatformKit::PixelPicture>(*flat("halves", outgoing).cgImage());
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x) {
            std::uint8_t* p = halves->row(y) + x * 4;
            p[0] = incoming.blue, p[1] = incoming.green, p[2] = incoming.red;
        }
    const auto averaged = MovingFrame::averaged(CanvasImage("halves", halves), 24);
    ASSERT_TRUE(averaged);
    EXPECT_EQ(averaged->name(), "halves#mosaic24");
    EXPECT_EQ(averaged->height(), 14);  // 180 × 24 / 320 = 13.5, rounded
    EXPECT_TRUE(CanvasTests::near(CanvasTests::pixelAt(*averaged->cgImage(), 2, 7), pixel(outgoing), 2));
    EXPECT_TRUE(CanvasTests::near(CanvasTests::pixelAt(*averaged->cgImage(), 21, 7), pixel(incoming), 2));
    EXPECT_FALSE(MovingFrame::averaged(CanvasImage("halves", halves), 0));
}

// A blurred picture background of an extreme shape: the cover fit makes it tens of
// thousands of pixels tall, but only what reaches the frame is blurred; the frame shows
// the picture's colour dimmed, flat up to its top and bottom rows, where the picture goes
// on beyond the frame (its left and right sides are its own edges, which the blur softens).
TEST(BuiltInBackgrounds, BlurredPicturesOfAnyShape) {
    const BuiltInRenderer r = renderer();
    const std::map<std::string, CanvasImage> pictures = {{"tall.png", flat("image:tall.png", outgoing, 1, 10000)}};
    CoreGraphicsCanvas canvas(1920, 1080);
    r.drawBackground(Graphic::Background::fromJSON(
                         DodedaZid::JSONParser::parse(R"({"type":"image","path":"tall.png","blur":30,"dim":0.25})"),
                         "background"),
                     pictures, canvas);
    const Frame frame{CanvasTests::decoded(canvas)};
    // A quarter of the background halved towards black, (10, 100, 30), over the picture.
    const Pixel dimmed = frame.at(960, 540);
    EXPECT_TRUE(CanvasTests::near(dimmed, {18, 55, 165, 255}, 3)) << dimmed[0] << "," << dimmed[1] << "," << dimmed[2];
    EXPECT_TRUE(CanvasTests::near(frame.at(960, 0), dimmed, 1));
    EXPECT_TRUE(CanvasTests::near(frame.at(960, 1079), dimmed, 1));
}
